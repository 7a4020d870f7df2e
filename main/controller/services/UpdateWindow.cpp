#include "UpdateWindow.h"

#include "UpdateView.h"
#include "orb/ScreenCentring.h"
#include "orb/Theme.h"
#include "orb/WindowBackground.h"

#include <QRegularExpression>
#include <QTextDocumentFragment>
#include <QVBoxLayout>

namespace UpdateWindow {

QPointer<QDialog> window;

namespace {

// Keeps the characters that are text: drops the stand-ins of images, NUL and lone halves of
// surrogate pairs, which references such as "&#0;" or "&#xD800;" can make.
QString textOnly(const QString& text) {
    QString kept;
    kept.reserve(text.size());
    for (qsizetype k = 0; k < text.size(); ++k) {
        const QChar c = text.at(k);
        if (c.isHighSurrogate() && k + 1 < text.size() && text.at(k + 1).isLowSurrogate()) {
            kept += c;
            kept += text.at(++k);
        } else if (!c.isSurrogate() && !c.isNull() && c != QChar::ObjectReplacementCharacter) {
            kept += c;
        }
    }
    return kept;
}

// Trims the characters of set from both ends.
QString trimmed(const QString& text, QStringView set) {
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && set.contains(text.at(start)))
        ++start;
    while (end > start && set.contains(text.at(end - 1)))
        --end;
    return text.mid(start, end - start);
}

} // namespace

QStringList lines(const QString& notes) {
    static const QRegularExpression breaks(
        QStringLiteral("[\\x{000A}\\x{000B}\\x{000C}\\x{000D}\\x{0085}\\x{2028}\\x{2029}]"));
    // Read as rich text by Qt, line breaks and blanks kept as in plain notes: blocks and breaks of
    // the markup end lines, character references are resolved.
    const QString text =
        textOnly(QTextDocumentFragment::fromHtml(QStringLiteral("<div style=\"white-space: pre-wrap\">") +
                                                 notes + QStringLiteral("</div>"))
                     .toPlainText());
    QStringList kept;
    for (const QString& piece : text.split(breaks, Qt::SkipEmptyParts)) {
        const QString line = trimmed(trimmed(piece, u" \t"), u"-\u00B7\u2022 ");
        if (!line.isEmpty()) kept.append(line);
    }
    return kept;
}

void show(const QString& version, const QString& notes, std::function<void()> install) {
    if (window) {
        window->close();
        window->deleteLater();
    }
    auto* dialog = new QDialog(nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                                            Qt::WindowCloseButtonHint);
    dialog->setWindowTitle(QString());
    dialog->setObjectName(QStringLiteral("updateWindow"));
    const auto close = [] {
        if (window) window->close();
    };
    auto* view = new UpdateView(
        version, lines(notes), close,
        [close, install = std::move(install)] {
            close();
            install();
        },
        dialog);
    auto* layout = new QVBoxLayout(dialog);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->addWidget(view);
    useKelvaraBackground(dialog, Win::veil);
    window = dialog;

    dialog->adjustSize();
    centreOnScreen(dialog);
    dialog->show();
    dialog->raise();
    dialog->activateWindow();
}

} // namespace UpdateWindow
