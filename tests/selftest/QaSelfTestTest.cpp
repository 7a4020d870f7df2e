// The self-test's report texts and its refusal of a report it could not write.

#include "selftest/QaSelfTest.h"
#include "controller/OrbController.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

// Checks the self-test's text and progress helpers on literal values, then the notes its sampler
// keeps about a position, and last a whole run that cannot open its report.
TEST(QaSelfTestReport, resultLineListsEveryProblemOnItsOwnLine) {
    EXPECT_EQ(QaSelfTest::resultLine({}), QStringLiteral("결과: 모든 항목 통과"));
    EXPECT_EQ(QaSelfTest::resultLine({QStringLiteral("A"), QStringLiteral("B")}),
              QStringLiteral("결과: 문제 2건\n - A\n - B"));
}

TEST(QaSelfTestReport, pairsAlwaysShowTheSignAndOneDecimal) {
    EXPECT_EQ(QaSelfTest::signedPair(0, -0.5), QStringLiteral("+0.0, -0.5"));
    EXPECT_EQ(QaSelfTest::signedPair(-120, -80), QStringLiteral("-120.0, -80.0"));
}

// Equal neighbours such as 3, 3 pass; the step from 3 to 2 fails.
TEST(QaSelfTestReport, progressMustNeverGoBack) {
    EXPECT_TRUE(QaSelfTest::nonDecreasing({0, 3, 3, 40}));
    EXPECT_FALSE(QaSelfTest::nonDecreasing({0, 3, 2}));
}

TEST(QaSelfTestSampler, movesOfMoreThanOnePointAreNotedWithYUpAndAtMostThree) {
    QaSelfTest::Stats stats;
    const QPointF home(500, 500);
    QaSelfTest::notePosition(stats, QPointF(501, 500), home, QStringLiteral("idle"));
    EXPECT_TRUE(stats.moved.isEmpty()) << "exactly one point is no move";
    for (int k = 0; k < 5; ++k)
        QaSelfTest::notePosition(stats, QPointF(502, 510), home, QStringLiteral("idle"));
    ASSERT_EQ(stats.moved.size(), 3);
    // From home (500, 500) to (502, 510) is +2.0 across; y is turned to point up, so 500 - 510
    // gives -10.0. Five such calls leave three notes.
    EXPECT_EQ(stats.moved.first(), QStringLiteral("idle 중 +2.0, -10.0"));
}

TEST(QaSelfTestRun, aReportFolderThatIsMissingEndsTheRunAtOnceWithFailure) {
    OrbController orb;
    QTemporaryDir scratch;
    QaSelfTest test(orb, scratch.path() + QStringLiteral("/missing/report.txt"));
    std::optional<int> status;
    // Takes the exit code in place of ending the process; an empty status would mean the run never
    // asked to exit.
    test.exitWith = [&](int code) { status = code; };
    test.run();
    EXPECT_EQ(status, 1);
    EXPECT_TRUE(test.loggedLines().isEmpty());
}
