/*
 * Tests with real files and processes how the program finds its own folder and how it is started
 * again. The first test builds several folder layouts and checks that only the complete portable
 * one is recognised. The other two run the relauncher's script in /bin/sh, with small shell
 * scripts in the program's place that leave files behind; those files show whether, and how often,
 * the program was started.
 */
#include "platform/AppBundle.h"
#include "platform/Relauncher.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <limits>
#include <memory>
#include <vector>

namespace {

// Creates the parent folders as well. By default the file is not executable, so the layouts below
// are judged by which files exist, not by whether the program could run.
void touch(const QString& path, QFile::Permissions permissions = QFile::ReadOwner | QFile::WriteOwner) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("{}");
    file.close();
    file.setPermissions(permissions);
}

} // namespace

// Kelvara is the complete layout. Each of the others differs in one respect: Build also has a
// CMakeCache.txt, Bare lacks Info.json, Flat has the program outside bin, and Missing doesn't
// exist at all.
TEST(AppBundle, isThePortableFolderAroundTheExecutableAndNothingElse) {
    QTemporaryDir folder;
    const QString root = folder.path();
    touch(root + "/Kelvara/bin/kelvara");
    touch(root + "/Kelvara/share/kelvara/Info.json");
    touch(root + "/Build/bin/kelvara");
    touch(root + "/Build/share/kelvara/Info.json");
    touch(root + "/Build/CMakeCache.txt");
    touch(root + "/Bare/bin/kelvara");
    touch(root + "/Flat/kelvara");
    touch(root + "/Flat/share/kelvara/Info.json");
    QFile::link(root + "/Kelvara", root + "/Linked");

    const std::optional<AppBundle> bundle = AppBundle::locate(root + "/Linked/bin/kelvara");
    ASSERT_TRUE(bundle);
    // Located through the link, the bundle still reports the real folder. The expected path is
    // made canonical too, since the temporary folder may itself lie behind a link.
    EXPECT_EQ(bundle->path(), QFileInfo(root + "/Kelvara").canonicalFilePath());
    EXPECT_EQ(bundle->launchPath(), bundle->path() + "/bin/kelvara");
    for (const char* other :
         {"/Build/bin/kelvara", "/Bare/bin/kelvara", "/Flat/kelvara", "/Missing/bin/kelvara"})
        EXPECT_FALSE(AppBundle::locate(root + other)) << other;
}

// The shell waits for the process to end, then starts the program; the path reaches it only as a
// parameter, so a name full of shell syntax runs nothing else.
TEST(Relauncher, startsTheProgramOnceTheProcessHasEndedWhateverItsName) {
    QTemporaryDir folder;
    // Holds a command substitution, a double quote that would close a quoted string, a separator
    // and a single quote. Pasted into the script's text, it would create a file named pwned.
    const QString program = folder.filePath(QStringLiteral("K$(touch pwned)\"; touch pwned; 'a"));
    QFile script(program);
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    script.write("#!/bin/sh\necho started > \"$(dirname \"$0\")/started\"\nsleep 5\n");
    // Writes the text out; Linux also refuses to execute a file that is still open for writing.
    script.close();
    script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    QProcess running;
    running.start(QStringLiteral("/bin/sleep"), {QStringLiteral("1")});
    ASSERT_TRUE(running.waitForStarted());
    QProcess shell;
    // A relative "touch pwned" would put its file here, where the last check looks for it.
    shell.setWorkingDirectory(folder.path());
    // After -c and the script, sh takes the next arguments as $0 and $1: the program's path and
    // the id of the process to wait for.
    shell.start(QStringLiteral("/bin/sh"),
                {QStringLiteral("-c"), Relauncher::script(), program, QString::number(running.processId())});
    ASSERT_TRUE(shell.waitForStarted());
    // Looked at while the one-second sleep should still be running, so a program started too early
    // would show.
    EXPECT_FALSE(QFile::exists(folder.filePath(QStringLiteral("started"))));
    ASSERT_TRUE(running.waitForFinished());
    ASSERT_TRUE(shell.waitForFinished(15000));
    EXPECT_EQ(shell.exitCode(), 0);
    EXPECT_TRUE(QFile::exists(folder.filePath(QStringLiteral("started"))));
    EXPECT_FALSE(QFile::exists(folder.filePath(QStringLiteral("pwned"))));
}

// A start that ends cleanly within the check, as a program quit at once or handing over to a copy
// already running does, is not repeated; a start that fails is, three times in all.
TEST(Relauncher, triesAgainOnlyAfterAFailedStart) {
    // status is what the program exits with, starts how often it is expected to run, and
    // shellStatus what the relauncher's shell then returns: a program that exits with 1 runs three
    // times, and the shell ends with 1 as well.
    struct Case {
        const char* name;
        int status;
        int starts;
        int shellStatus;
    };
    const Case cases[] = {{"quits", 0, 1, 0}, {"fails", 1, 3, 1}};
    QTemporaryDir folder;
    // Held by pointer because a QProcess can be neither copied nor moved. Both shells run side by
    // side, so their waiting times overlap.
    std::vector<std::unique_ptr<QProcess>> shells;
    for (const Case& c : cases) {
        const QString program = folder.filePath(QString::fromLatin1(c.name));
        QFile script(program);
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        // Each start appends one line feed to a file named after the program, so counting line
        // feeds counts starts.
        script.write(QByteArray("#!/bin/sh\necho >> \"$0.starts\"\nexit ") + QByteArray::number(c.status) + "\n");
        script.close();
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        // The reference is used only within this round, as a later emplace_back may move the
        // vector's elements.
        auto& shell = shells.emplace_back(std::make_unique<QProcess>());
        // A process id that has already ended: the shell starts the program at once.
        shell->start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), Relauncher::script(), program,
                                                 QString::number(std::numeric_limits<int>::max())});
        ASSERT_TRUE(shell->waitForStarted());
    }
    for (size_t i = 0; i < shells.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        // Leaves ample time for the failing program's three starts and the pauses between them.
        ASSERT_TRUE(shells[i]->waitForFinished(30'000));
        EXPECT_EQ(shells[i]->exitCode(), cases[i].shellStatus);
        QFile starts(folder.filePath(QString::fromLatin1(cases[i].name) + ".starts"));
        ASSERT_TRUE(starts.open(QIODevice::ReadOnly));
        EXPECT_EQ(starts.readAll().count('\n'), cases[i].starts);
    }
}
