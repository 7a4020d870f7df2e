/*
 * Checks what AppInfo reads out of an Info.json file. The first two tests write a file into a
 * temporary folder, load it by name and compare the entries; the others check the path built from
 * the executable's folder and what the test program itself sees.
 */
#include "platform/AppInfo.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

TEST(AppInfo, readsTextEntriesOnly) {
    QTemporaryDir folder;
    QFile file(folder.path() + "/Info.json");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(R"({"CFBundleIdentifier": "app.kelvara.prototype", "CFBundleShortVersionString": "2.3",
                  "CFBundleVersion": 27, "KelvaraFeedURL": ""})");
    // Closing flushes the buffered bytes, so the reader that opens the file by name finds all of
    // them.
    file.close();
    const AppInfo info = AppInfo::fromFile(file.fileName());
    EXPECT_EQ(info.bundleIdentifier(), "app.kelvara.prototype");
    EXPECT_EQ(info.version(), "2.3");
    // 27 stands in the file as a JSON number, and a number is not turned into text.
    EXPECT_EQ(info.build(), std::nullopt);
    EXPECT_EQ(info.feedUrl(), "");
    EXPECT_EQ(info.publicKey(), "");
}

TEST(AppInfo, missingOrDamagedFileGivesEmptyEntries) {
    EXPECT_EQ(AppInfo::fromFile("/nonexistent/Info.json").bundleIdentifier(), std::nullopt);
    QTemporaryDir folder;
    QFile file(folder.path() + "/Info.json");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The array is never closed, so parsing fails and no entries remain.
    file.write("[1, 2");
    file.close();
    EXPECT_TRUE(AppInfo::fromFile(file.fileName()).entries().isEmpty());
}

TEST(AppInfo, liesBesideTheExecutable) {
    EXPECT_EQ(AppInfo::filePathFor("/opt/kelvara/bin"), "/opt/kelvara/share/kelvara/Info.json");
}

TEST(AppInfo, testProgramsReadNone) {
    EXPECT_EQ(AppInfo::current().bundleIdentifier(), std::nullopt);
}
