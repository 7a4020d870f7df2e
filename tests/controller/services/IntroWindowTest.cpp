// The introduction as the orb sees it: the helper program is started with the page for the
// system's language and a version only when it is digits and points, and its end becomes exactly
// one answer. Stand-in helpers are small shell scripts.

#include "controller/services/IntroWindow.h"

#include "TestSupport.h"
#include "engine/Lang.h"
#include "engine/Loc.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

class IntroWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(folder.isValid());
        QDir(folder.path()).mkpath(QStringLiteral("pages"));
        for (const char* lang : {"ko", "en", "ja"})
            writeFile(pages() + "/intro-" + lang + ".html", "<p>hi</p>");
    }

    QString pages() const { return folder.filePath(QStringLiteral("pages")); }
    QString argsFile() const { return folder.filePath(QStringLiteral("args")); }

    static void writeFile(const QString& path, const QByteArray& text) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    }

    // A helper that writes its arguments, one a line, then runs tail (its end).
    QString helper(const QByteArray& tail) {
        const QString path = folder.filePath(QStringLiteral("helper"));
        writeFile(path, "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" +
                            argsFile().toUtf8() + "'\n" + tail + "\n");
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return path;
    }

    QStringList arguments() const {
        QFile file(argsFile());
        if (!file.open(QIODevice::ReadOnly)) return {};
        return QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
    }

    // Shows the introduction and waits for its answers; answers them all.
    QList<bool> showAndWait(IntroWindow& window, const std::optional<QString>& updatedTo = std::nullopt) {
        QList<bool> answers;
        window.show(updatedTo, [&answers](bool shown) { answers << shown; });
        EXPECT_TRUE(answers.isEmpty()) << "answered inside the call";
        EXPECT_TRUE(eventually([&] { return !answers.isEmpty(); }, 20000));
        QCoreApplication::processEvents();
        return answers;
    }

    QTemporaryDir folder;
};

TEST_F(IntroWindowTest, TheHelpersEndIsTheAnswerGivenOnce) {
    const struct {
        const char* tail;
        bool shown;
    } cases[] = {
        {"exit 0", true},
        {"exit 1", false},
        {"exit 3", false},
        {"kill -SEGV $$", false},
    };
    for (const auto& c : cases) {
        IntroWindow window(helper(c.tail), pages());
        EXPECT_EQ(showAndWait(window), QList<bool>{c.shown}) << c.tail;
    }
}

TEST_F(IntroWindowTest, ThePageOfTheSystemsLanguageIsShownWithAVersionOnlyWhenItIsDigitsAndPoints) {
    const QString page = QDir(pages()).absoluteFilePath("intro-" + toString(Loc::systemLang()) + ".html");
    const struct {
        std::optional<QString> updatedTo;
        QStringList expected;
    } cases[] = {
        {std::nullopt, {page}},
        {QStringLiteral("2.3.1"), {page, QStringLiteral("2.3.1")}},
        {QStringLiteral(""), {page}},
        {QStringLiteral("2.3a"), {page}},
        {QStringLiteral("2. 3"), {page}},
        {QStringLiteral("2.3\n"), {page}},
        {QString::fromUtf8("\u0662.\u0663"), {page}}, // Arabic-Indic digits are not ASCII
        {QStringLiteral("$(touch x)"), {page}},
    };
    for (const auto& c : cases) {
        QFile::remove(argsFile());
        IntroWindow window(helper("exit 0"), pages());
        showAndWait(window, c.updatedTo);
        EXPECT_EQ(arguments(), c.expected) << c.updatedTo.value_or("(none)").toStdString();
    }
}

TEST_F(IntroWindowTest, WithoutTheHelperOrAPageItEndsNotShownAndStartsNothing) {
    QFile::remove(argsFile());
    IntroWindow noHelper(folder.filePath("missing-helper"), pages());
    EXPECT_EQ(showAndWait(noHelper), QList<bool>{false});

    const QString notExecutable = folder.filePath("plain");
    writeFile(notExecutable, "#!/bin/sh\nexit 0\n");
    IntroWindow plain(notExecutable, pages());
    EXPECT_EQ(showAndWait(plain), QList<bool>{false});

    IntroWindow noPages(helper("exit 0"), folder.filePath("no-pages"));
    EXPECT_EQ(showAndWait(noPages), QList<bool>{false});
    EXPECT_FALSE(QFile::exists(argsFile())) << "the helper was started without a page";
}

TEST_F(IntroWindowTest, AHelperStillRunningEndsWithTheWindow) {
    const QString pidFile = folder.filePath("pid");
    bool answered = false;
    {
        IntroWindow window(helper("echo $$ > '" + pidFile.toUtf8() + "'; exec sleep 60"), pages());
        window.show(std::nullopt, [&answered](bool) { answered = true; });
        ASSERT_TRUE(eventually([&] { return QFile(pidFile).size() > 0; }, 20000));
    }
    QFile file(pidFile);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray pid = file.readAll().trimmed();
    EXPECT_FALSE(QDir("/proc/" + QString::fromLatin1(pid)).exists()) << "the helper outlived the window";
    EXPECT_FALSE(answered);
}

bool running(const QByteArray& pid) {
    QFile stat("/proc/" + pid + "/stat");
    if (!stat.open(QIODevice::ReadOnly)) return false;
    // A process ended but not yet reaped by its parent counts as ended.
    return !stat.readAll().contains(") Z ");
}

} // namespace

// A helper that stops answering after "ready" (stopped, or its page hung) is bounded by the
// program: after a moment a window of the program's own covers it and ends it on Escape or a
// click; after a few seconds it is ended anyway. Either way the introduction counts as not seen,
// and the helper is gone.
TEST_F(IntroWindowTest, AHelperThatStopsAnsweringIsEnded) {
    const QString pidFile = folder.filePath("pid");
    const QByteArray stuck = "echo $$ > '" + pidFile.toUtf8() + "'; echo ready; exec sleep 60";
    const auto pid = [&] {
        QFile file(pidFile);
        return file.open(QIODevice::ReadOnly) ? file.readAll().trimmed() : QByteArray();
    };
    enum class By { silence, escape, click };
    for (const By by : {By::silence, By::escape, By::click}) {
        QFile::remove(pidFile);
        IntroWindow window(helper(stuck), pages());
        QList<bool> answers;
        QElapsedTimer clock;
        clock.start();
        window.show(std::nullopt, [&answers](bool shown) { answers << shown; });
        ASSERT_TRUE(eventually([&] { return window.catcher() != nullptr; }, 20000));
        EXPECT_GE(clock.elapsed(), IntroWindow::catchAfterMs);
        EXPECT_TRUE(answers.isEmpty());
        if (by == By::escape) QTest::keyClick(window.catcher(), Qt::Key_Escape);
        if (by == By::click) QTest::mouseClick(window.catcher(), Qt::LeftButton);
        if (by != By::silence) {
            EXPECT_EQ(answers, QList<bool>{false}) << "not ended at once";
            EXPECT_LT(clock.elapsed(), IntroWindow::endAfterMs);
        }
        ASSERT_TRUE(eventually([&] { return !answers.isEmpty(); }, 20000));
        EXPECT_EQ(answers, QList<bool>{false});
        EXPECT_TRUE(eventually([&] { return !running(pid()); }, 5000)) << "the helper outlived its end";
        EXPECT_TRUE(eventually([&] { return window.catcher() == nullptr; }, 5000));
    }
}

// A helper that keeps answering stays as long as its page does.
TEST_F(IntroWindowTest, AHelperThatKeepsAnsweringIsLeftAlone) {
    IntroWindow window(helper("echo ready\n"
                              "end=$(($(date +%s) + 6))\n"
                              "while read line; do echo alive; [ $(date +%s) -ge $end ] && exit 0; done\n"
                              "exit 3"),
                       pages());
    QList<bool> answers;
    bool caught = false;
    window.show(std::nullopt, [&answers](bool shown) { answers << shown; });
    ASSERT_TRUE(eventually(
        [&] {
            caught = caught || window.catcher() != nullptr;
            return !answers.isEmpty();
        },
        20000));
    EXPECT_EQ(answers, QList<bool>{true});
    EXPECT_FALSE(caught);
}
