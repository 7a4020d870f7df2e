// The command line: the self-test switch and the files to open.

#include "app/LaunchArguments.h"

#include <gtest/gtest.h>

#include <optional>

// The report path exists only when some argument follows the first "--qa", whatever that argument
// looks like: with "--qa --qa" the second is taken as a file name and gives "/work/--qa". A
// relative name is resolved against the folder passed in, an absolute one is kept, and a later
// switch does not replace the first one's report.
TEST(LaunchArguments, theSelfTestSwitchNeedsAnArgumentAfterIt) {
    const QString here = QStringLiteral("/work");
    struct Case {
        QStringList arguments;
        std::optional<QString> report;
    };
    const Case cases[] = {
        {{"kelvara"}, std::nullopt},
        {{"kelvara", "--qa"}, std::nullopt},
        {{"kelvara", "--qa", "out/report.txt"}, QStringLiteral("/work/out/report.txt")},
        {{"kelvara", "--qa", "/tmp/r.txt"}, QStringLiteral("/tmp/r.txt")},
        {{"kelvara", "--qa", "--qa"}, QStringLiteral("/work/--qa")},
        {{"kelvara", "a.png", "--qa"}, std::nullopt},
        {{"kelvara", "a.png", "--qa", "r.txt", "--qa", "s.txt"}, QStringLiteral("/work/r.txt")},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(LaunchArguments::selfTestReport(c.arguments, here), c.report)
            << qPrintable(c.arguments.join(' '));
        // A switch with no report after it still marks a test run, so "kelvara --qa" must give
        // true here although its report is nullopt above.
        EXPECT_EQ(LaunchArguments::isTestRun(c.arguments), c.arguments.contains("--qa"));
    }
}

// Files from paths and file URLs, in order; options, the switch with its report, other URLs and
// another machine's files are left out.
TEST(LaunchArguments, filesToOpen) {
    const QString here = QStringLiteral("/work");
    struct Case {
        QStringList arguments;
        QStringList files;
    };
    // "--" ends the options, so "-x.png" after it counts as a file, yet a "--qa" after it is still
    // dropped. The escaped space in the file URL is decoded, and an empty argument adds no entry.
    const Case cases[] = {
        {{"kelvara"}, {}},
        {{"kelvara", "a.png", "/tmp/b.pdf"}, {"/work/a.png", "/tmp/b.pdf"}},
        {{"kelvara", "file:///tmp/c%20d.jpg", "https://example.com/e.png", "file://host/f.png"},
         {"/tmp/c d.jpg"}},
        {{"kelvara", "--qa", "report.txt", "a.png"}, {"/work/a.png"}},
        {{"kelvara", "a.png", "--qa"}, {"/work/a.png"}},
        {{"kelvara", "--qa", "--qa"}, {}},
        {{"kelvara", "-x", "--verbose", "a.png"}, {"/work/a.png"}},
        {{"kelvara", "--", "-x.png", "--qa"}, {"/work/-x.png"}},
        {{"kelvara", "", "b.png"}, {"/work/b.png"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LaunchArguments::files(c.arguments, here), c.files) << qPrintable(c.arguments.join(' '));
}
