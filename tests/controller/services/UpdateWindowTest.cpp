/*
 * Checks the update window at two levels: UpdateView alone for its texts, buttons and look, and
 * UpdateWindow for keys, flags and the rule of one open window. Language and colour scheme come
 * from scoped objects that must exist before a view is built. The window tests work through a
 * static pointer that outlives each test, so the test that opens windows deletes the last one
 * itself. The final test also writes a picture for each language and scheme.
 */
#include "controller/services/UpdateWindow.h"
#include "controller/services/UpdateView.h"
#include "orb/Theme.h"

#include "ScopedScheme.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QTest>

namespace {

// Gathers the visible wording from all nested children, labels first and buttons after them. The
// order says nothing about the layout, so callers sort or search the result.
QStringList texts(const QWidget* root) {
    QStringList found;
    for (const QLabel* label : root->findChildren<QLabel*>())
        if (!label->text().isEmpty()) found.append(label->text());
    for (const QPushButton* button : root->findChildren<QPushButton*>())
        found.append(button->text());
    return found;
}

struct Recorder {
    int laters = 0;
    int installs = 0;
};

} // namespace

TEST(UpdateView, speaksEachLanguageAndShowsNotesAsPlainLines) {
    struct Case {
        Lang lang;
        QStringList expected;
    };
    // The first note holds a tag on purpose: it must appear letter by letter. The leading "· " is
    // added by the view and is not part of the notes passed in.
    const QList<Case> cases = {
        {Lang::ko,
         {"Kelvara 2.0", "업데이트 내용", "· <b>Faster</b>", "· Smaller", "설치하면 Kelvara이 다시 열립니다.",
          "나중에", "지금 설치"}},
        {Lang::en,
         {"Kelvara 2.0", "What's New", "· <b>Faster</b>", "· Smaller",
          "Kelvara will reopen after installing.", "Later", "Install Now"}},
        {Lang::ja,
         {"Kelvara 2.0", "アップデート内容", "· <b>Faster</b>", "· Smaller",
          "インストールするとKelvaraが再び開きます。", "後で", "今すぐインストール"}},
    };
    for (const Case& c : cases) {
        LangScope language(c.lang);
        UpdateView view(
            QStringLiteral("2.0"), {QStringLiteral("<b>Faster</b>"), QStringLiteral("Smaller")}, [] {},
            [] {});
        QStringList shown = texts(&view);
        QStringList expected = c.expected;
        // Both lists are sorted because only the set of texts is compared, including how often
        // each occurs.
        shown.sort();
        expected.sort();
        EXPECT_EQ(shown, expected);
        // By default a QLabel guesses the format and may treat a text with tags as rich text, so
        // each label has to be set to plain text explicitly.
        for (const QLabel* label : view.findChildren<QLabel*>())
            EXPECT_EQ(label->textFormat(), Qt::PlainText) << qPrintable(label->text());
    }
}

// Only the heading and its card depend on the notes. The line about reopening has to stay, since
// it concerns the installation.
TEST(UpdateView, withoutNotesThereIsNoCard) {
    LangScope language(Lang::en);
    UpdateView view(
        QStringLiteral("2.0"), {}, [] {}, [] {});
    const QStringList shown = texts(&view);
    EXPECT_FALSE(shown.contains(QStringLiteral("What's New")));
    EXPECT_TRUE(shown.contains(QStringLiteral("Kelvara will reopen after installing.")));
}

TEST(UpdateWindow, escapeIsLaterReturnIsInstallAndOnlyOneWindowIsOpen) {
    LangScope language(Lang::en);
    UpdateWindow::show(QStringLiteral("2.0"), QStringLiteral("<p>One</p>"), [] {});
    QPointer<QDialog> first = UpdateWindow::window;
    ASSERT_TRUE(first);
    EXPECT_TRUE(first->isVisible());
    EXPECT_TRUE(first->windowTitle().isEmpty());
    EXPECT_FALSE(first->windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(first->windowFlags() & Qt::WindowMaximizeButtonHint);
    // The key goes to the dialog itself, without focus on a button first.
    QTest::keyClick(first, Qt::Key_Escape);
    EXPECT_FALSE(first->isVisible());

    UpdateWindow::show(QStringLiteral("2.0"), QStringLiteral("<p>One</p>"), [] {});
    QPointer<QDialog> second = UpdateWindow::window;
    ASSERT_NE(second.data(), first.data());
    // Opening a window while another is visible must replace it, even for a different version.
    UpdateWindow::show(QStringLiteral("2.1"), QString(), [] {});
    // No event loop runs here, so a deletion put off with deleteLater() has to be carried out by
    // hand before the pointer to the replaced window can turn null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(second);
    auto* install = UpdateWindow::window->findChild<QPushButton*>(QStringLiteral("install"));
    ASSERT_TRUE(install);
    EXPECT_TRUE(install->isDefault());
    // Return reaches the install button only because it is the default one, which the line above
    // establishes.
    QTest::keyClick(UpdateWindow::window, Qt::Key_Return);
    EXPECT_FALSE(UpdateWindow::window->isVisible());
    // There is no fixture to clean up, and the static pointer would carry this window into later
    // tests.
    delete UpdateWindow::window.data();
}

// The view passes on every click and does not block a second one: two clicks on install give two
// calls. The recorder is declared first so that it outlives the view whose actions refer to it.
TEST(UpdateView, theButtonsRunTheirActions) {
    Recorder recorder;
    UpdateView view(
        QStringLiteral("2.0"), {}, [&] { ++recorder.laters; }, [&] { ++recorder.installs; });
    view.laterButton()->click();
    view.installButton()->click();
    view.installButton()->click();
    EXPECT_EQ(recorder.laters, 1);
    EXPECT_EQ(recorder.installs, 2);
}

TEST(UpdateWindow, pictures) {
    const QString folder = QStringLiteral(KELVARA_UPDATE_PICTURES_DIR);
    QDir().mkpath(folder);
    const QString notes = QStringLiteral(
        "<ul><li>Merging many PDFs is twice as fast.</li><li>HEIC photos keep their colour profile when "
        "converted to JPEG.</li><li>Fixed: the orb forgot its place after a screen was unplugged.</li></ul>");
    for (Lang lang : {Lang::ko, Lang::en, Lang::ja})
        for (ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
            LangScope language(lang);
            ScopedScheme forced(scheme);
            UpdateView view(
                QStringLiteral("1.4"), UpdateWindow::lines(notes), [] {}, [] {});
            // The size has to be settled before the image is created from it.
            view.adjustSize();
            // Twice the size in pixels with a ratio of 2 gives a sharp picture: a view 368 wide
            // becomes 736 pixels, while drawing still uses the view's own units.
            QImage picture(view.size() * 2, QImage::Format_ARGB32_Premultiplied);
            picture.setDevicePixelRatio(2);
            // A new QImage holds undefined pixels, so it is cleared before the view is drawn onto
            // it.
            picture.fill(Qt::transparent);
            view.render(&picture);
            const QString name =
                QStringLiteral("update-") +
                (lang == Lang::ko   ? QStringLiteral("ko")
                 : lang == Lang::en ? QStringLiteral("en")
                                    : QStringLiteral("ja")) +
                (scheme == ColorScheme::dark ? QStringLiteral("-dark") : QStringLiteral("-light"));
            ASSERT_TRUE(picture.save(folder + QLatin1Char('/') + name + QStringLiteral(".png")));
            // Four pixels from the corner are two units of the view, well inside the margin of 18,
            // so only the background colour can be there. A mismatch means the scheme did not
            // reach the view.
            EXPECT_EQ(picture.pixel(picture.width() - 4, picture.height() - 4),
                      Win::veil.resolve(scheme).rgba());
            // The column's fixed width and the margins: 18 + 56 + 14 + 262 + 18.
            EXPECT_EQ(view.width(), 368);
        }
}
