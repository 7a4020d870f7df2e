/*
 * Drives the size prompt through its own field and buttons and checks what reaches the callback.
 * With a window, ask returns while the dialog is still open, and a later click delivers the
 * answer. Without one, the answer has arrived by the time ask returns, so the click must be
 * arranged beforehand.
 */
#include "engine/widgets/SizeLimitDialog.h"
#include "engine/Loc.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

namespace {

SizeLimitDialog* openDialog(QWidget& window) {
    return window.findChild<SizeLimitDialog*>();
}

} // namespace

TEST(SizeLimitDialog, textsFieldAndFocus) {
    const LangScope english(Lang::en);
    // Units are decimal: 5,000,000 bytes reads as 5 MB.
    SizeLimitDialog pdf(ImageFormat::pdf, 5'000'000);
    EXPECT_EQ(pdf.title(), "Maximum PDF size");
    EXPECT_EQ(pdf.message(), "Keeps the whole PDF under this size.");
    EXPECT_EQ(pdf.field()->text(), "5 MB");
    EXPECT_EQ(pdf.field()->placeholderText(), "e.g. 1.5 MB, 300 KB");
    EXPECT_EQ(pdf.field()->size(), QSize(230, 24));
    EXPECT_TRUE(pdf.okButton()->isDefault());
    SizeLimitDialog jpeg(ImageFormat::jpeg, std::nullopt);
    EXPECT_EQ(jpeg.message(), "Keeps each file under this size.");
    EXPECT_TRUE(jpeg.field()->text().isEmpty());
}

TEST(SizeLimitDialog, asSheetRefusesUntilASizeInRange) {
    QWidget window;
    window.show();
    int calls = 0;
    std::optional<qint64> answer;
    SizeLimit::ask(ImageFormat::png, std::nullopt, &window, [&](std::optional<qint64> limit) {
        ++calls;
        answer = limit;
    });
    SizeLimitDialog* dialog = openDialog(window);
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->isVisible());

    // Out of range, unparseable, a grouping comma: beep, and the dialog stays with the typed text.
    for (const char* typed : {"9.9kb", "201", "1e30", "k", "10,000 KB"}) {
        // A bare number counts as megabytes, so 201 is too large, while 9.9kb is 9,900 bytes and
        // too small; the modal test below accepts 10kb.
        dialog->field()->setText(typed);
        dialog->okButton()->click();
        EXPECT_TRUE(dialog->isVisible()) << typed;
        EXPECT_EQ(dialog->field()->text(), typed);
    }
    EXPECT_EQ(dialog->beeps(), 5);
    EXPECT_EQ(calls, 0);

    // This is 200,000,000.1 bytes, yet it is accepted as exactly 200,000,000, the fraction of a
    // byte being dropped.
    dialog->field()->setText("200.0000001");
    dialog->okButton()->click();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(answer, 200'000'000);
}

TEST(SizeLimitDialog, asSheetCancelGivesNoValue) {
    QWidget window;
    window.show();
    int calls = 0;
    // Starts with a value, so that an empty answer at the end must have come from the callback.
    std::optional<qint64> answer = 1;
    SizeLimit::ask(ImageFormat::pdf, 2'000'000, &window, [&](std::optional<qint64> limit) {
        ++calls;
        answer = limit;
    });
    openDialog(window)->cancelButton()->click();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(answer, std::nullopt);
}

TEST(SizeLimitDialog, modalAnswersAtOnce) {
    // Queued before ask, which blocks here: the timer fires once the dialog's event loop runs.
    QTimer::singleShot(0, [] {
        // With no window to search from, the dialog is looked for among the top-level widgets.
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (auto* dialog = qobject_cast<SizeLimitDialog*>(w); dialog && dialog->isVisible()) {
                dialog->field()->setText("10kb");
                dialog->okButton()->click();
            }
        }
    });
    std::optional<qint64> answer;
    int calls = 0;
    SizeLimit::ask(ImageFormat::jpeg, std::nullopt, nullptr, [&](std::optional<qint64> limit) {
        ++calls;
        answer = limit;
    });
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(answer, 10'000);
}
