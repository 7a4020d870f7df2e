/*
 * Builds the size limit dialog and runs it for a caller that wants the result through a callback.
 * Both OK and Cancel close it through QDialog, but only accept() with a valid size fills the
 * limit, so an empty limit means cancelled. ask() opens it either without blocking on a parent
 * window or in a nested event loop, and reads the limit once it has finished.
 */
#include "SizeLimitDialog.h"

#include "engine/LS.h"
#include "engine/SizeLimit.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

SizeLimitDialog::SizeLimitDialog(ImageFormat format, std::optional<qint64> initial, QWidget* parent)
    : QDialog(parent) {
    setWindowTitle(QStringLiteral("Kelvara"));
    titleLabel = new QLabel(L(LS::format("%@ 최대 용량", format.label())));
    titleLabel->setTextFormat(Qt::PlainText);
    QFont bold = titleLabel->font();
    bold.setBold(true);
    titleLabel->setFont(bold);
    messageLabel = new QLabel(format == ImageFormat::pdf ? L("한 권을 이 크기 이하로 맞춥니다.")
                                                         : L("이 크기 이하로 맞춥니다."));
    messageLabel->setTextFormat(Qt::PlainText);
    messageLabel->setWordWrap(true);

    input = new QLineEdit(initial ? SizeLimit::label(*initial) : QString());
    input->setPlaceholderText(L("예: 1.5MB, 300KB"));
    input->setFixedSize(230, 24);
    QFont fieldFont = input->font();
    fieldFont.setPixelSize(13);
    input->setFont(fieldFont);

    ok = new QPushButton(L("확인"));
    // Return in the field presses this button and so goes through the same check as a click.
    ok->setDefault(true);
    cancel = new QPushButton(L("취소"));
    connect(ok, &QPushButton::clicked, this, &SizeLimitDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &SizeLimitDialog::reject);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cancel);
    buttons->addWidget(ok);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(titleLabel);
    layout->addWidget(messageLabel);
    layout->addWidget(input);
    layout->addLayout(buttons);
    setFocusProxy(input);
}

QString SizeLimitDialog::title() const {
    return titleLabel->text();
}

QString SizeLimitDialog::message() const {
    return messageLabel->text();
}

void SizeLimitDialog::accept() {
    // Unparsable text and a size out of range both arrive here as no value, so one branch answers
    // both.
    const auto typed = SizeLimit::bounded(SizeLimit::parse(input->text()));
    if (!typed) {
        // Asked again with exactly what the user typed.
        ++refused;
        QApplication::beep();
        input->setFocus();
        return;
    }
    // Set before the base call, because that call emits finished and the handler in ask() reads
    // limit() from it.
    accepted = typed;
    QDialog::accept();
}

namespace SizeLimit {

void ask(ImageFormat format, std::optional<qint64> initial, QWidget* window,
         std::function<void(std::optional<qint64>)> done) {
    if (window) {
        auto* dialog = new SizeLimitDialog(format, initial, window);
        // open() returns at once, so the dialog lives on the heap and deletes itself after
        // closing.
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        dialog->setWindowModality(Qt::WindowModal);
        // finished comes for acceptance and rejection alike, which gives done its single call on
        // either path.
        QObject::connect(dialog, &QDialog::finished, dialog,
                         [dialog, done = std::move(done)](int) { done(dialog->limit()); });
        dialog->open();
        // Runs once control is back in the event loop, after the dialog is shown. With the field
        // as context, the call is dropped if the field is destroyed first.
        QTimer::singleShot(0, dialog->field(), [field = dialog->field()] { field->setFocus(); });
        return;
    }
    SizeLimitDialog dialog(format, initial);
    dialog.setWindowModality(Qt::ApplicationModal);
    // Queued before exec(), which blocks until the dialog closes; the dialog's own event loop then
    // delivers it.
    QTimer::singleShot(0, dialog.field(), [field = dialog.field()] { field->setFocus(); });
    dialog.exec();
    done(dialog.limit());
}

} // namespace SizeLimit
