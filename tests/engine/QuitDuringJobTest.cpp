// A quit signal in the middle of a long encoding: the job stops, its hidden temporary file goes,
// and the program exits normally.

#include "Fixtures.h"

#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <vips/vips8>

#include <csignal>

namespace {

QStringList hiddenIn(const QString& folder) {
    return QDir(folder).entryList({".kelvara-*"}, QDir::Files | QDir::Hidden | QDir::System);
}

} // namespace

TEST(QuitDuringJob, sigtermMidEncodeLeavesNoTemporaryFile) {
    QTemporaryDir dir;
    const QString source = dir.path() + "/large.png";
    // Noise keeps the encoder busy long enough to be caught in the middle.
    vips::VImage::bandjoin({vips::VImage::gaussnoise(3000, 2000), vips::VImage::gaussnoise(3000, 2000),
                            vips::VImage::gaussnoise(3000, 2000)})
        .cast(VIPS_FORMAT_UCHAR)
        .pngsave(QFile::encodeName(source).constData(), vips::VImage::option()->set("compression", 1));
    const QString out = dir.path() + "/out";
    ASSERT_TRUE(QDir().mkpath(out));

    QProcess helper;
    helper.start(QStringLiteral(KELVARA_QUIT_HELPER), {source, "heic", out});
    ASSERT_TRUE(helper.waitForStarted());
    // Waits for the state, not for a time: the encoder's hidden file is there.
    QDeadlineTimer deadline(120'000);
    while (hiddenIn(out).isEmpty() && helper.state() == QProcess::Running && !deadline.hasExpired())
        QThread::msleep(5);
    ASSERT_EQ(hiddenIn(out).size(), 1) << "the encoding never started";
    ::kill(pid_t(helper.processId()), SIGTERM);
    ASSERT_TRUE(helper.waitForFinished(180'000));
    EXPECT_EQ(helper.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(helper.exitCode(), 0) << helper.readAllStandardError().right(2000).toStdString();
    EXPECT_TRUE(helper.readAllStandardOutput().contains("stopped"));
    EXPECT_EQ(hiddenIn(out), QStringList());
    EXPECT_EQ(QDir(out).entryList(QDir::Files), QStringList());
}
