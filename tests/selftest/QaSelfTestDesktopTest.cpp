// The whole self-test against a live orb whose conversions report no progress: the run must catch
// it, say so with the right failed line, and still write its report.

#include "controller/OrbController.h"
#include "selftest/QaSelfTest.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// An orb whose jobs run as usual but never tell their progress.
class SilentProgressOrb : public OrbController {
protected:
    QFuture<JobOutcome> startConversion(const ImageConverter::JobRequest& request,
                                        ImageConverter::JobProgress) override {
        return OrbController::startConversion(request, {});
    }
};

} // namespace

TEST(QaSelfTestDesktop, anOrbThatDropsProgressFailsTheProgressCheckOnly) {
    SilentProgressOrb orb;
    orb.arguments = {QStringLiteral("kelvara"), QStringLiteral("--qa")};
    orb.show();
    QTemporaryDir scratch;
    const QString report = scratch.path() + QStringLiteral("/report.txt");
    QaSelfTest test(orb, report);
    test.albumSide = 64;
    std::optional<int> status;
    test.exitWith = [&](int code) { status = code; };
    test.run();

    EXPECT_EQ(status, 1);
    const QStringList& lines = test.loggedLines();
    auto failed = [&](const QString& start) {
        return std::any_of(lines.begin(), lines.end(), [&](const QString& line) {
            return line.startsWith(QStringLiteral("  ✗ ") + start);
        });
    };
    EXPECT_TRUE(failed(QStringLiteral("진행률이 뒤로 가지 않음 (")));
    // The conversions themselves still work.
    EXPECT_TRUE(lines.contains(QStringLiteral("  ✓ '앨범 (JPG)' 폴더에 40장 (40)")));
    EXPECT_TRUE(lines.contains(QStringLiteral("  ✓ '사진 1 외 2장.pdf' 생김")));
    EXPECT_TRUE(lines.last().startsWith(QStringLiteral("결과: 문제 ")));

    QFile written(report);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(written.readAll()), lines.join(QLatin1Char('\n')) + QLatin1Char('\n'));
    // Only the report is left behind.
    EXPECT_TRUE(test.workPath().isEmpty() || !QFile::exists(test.workPath()));
}

// With a temporary folder it cannot use the run has no work folder: every scenario that writes a
// file fails with its own line, and nothing is written anywhere else (the file system's root
// included, where a run as root could write).
TEST(QaSelfTestDesktop, withoutAWorkFolderNothingIsWrittenAndTheScenariosFail) {
    OrbController orb;
    orb.arguments = {QStringLiteral("kelvara"), QStringLiteral("--qa")};
    orb.show();
    QTemporaryDir scratch;
    const QByteArray savedTemp = qgetenv("TMPDIR");
    qputenv("TMPDIR", QFile::encodeName(scratch.path() + QStringLiteral("/missing")));
    const QStringList rootBefore =
        QDir::root().entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    QaSelfTest test(orb, scratch.path() + QStringLiteral("/report.txt"));
    std::optional<int> status;
    test.exitWith = [&](int code) { status = code; };
    test.run();
    qputenv("TMPDIR", savedTemp);

    EXPECT_EQ(status, 1);
    EXPECT_TRUE(test.workPath().isEmpty());
    const QStringList& lines = test.loggedLines();
    EXPECT_EQ(lines.count(QStringLiteral("  ✗ 중단: 작업 폴더가 없음")), 6) << lines.join('\n').toStdString();
    EXPECT_EQ(QDir::root().entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), rootBefore);
    EXPECT_EQ(QDir(scratch.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
              QStringList{QStringLiteral("report.txt")});
}
