/*
 * Checks the wording and figures a user gets when dropped files can't be converted. The first test
 * writes small files into a temporary folder, passes different selections to unsupported(), and
 * compares the reason shown and the request that may come with it. The second checks formatLabel()
 * alone, since the labels decide whether a reason can name one format or must stay general.
 */
#include "engine/ImageConverter.h"

#include "Fixtures.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

using namespace ImageConverter;

TEST(Refusals, whatADropOfUnusableFilesIsToldAndReported) {
    QTemporaryDir dir;
    const auto at = [&](const QString& name) { return dir.path() + "/" + name; };
    QDir(dir.path()).mkdir("empty");
    Fixtures::bytes(at("a.mp4"), "12345");
    Fixtures::bytes(at("b.MP4"), "123");
    Fixtures::bytes(at("c.mkv"), "1");
    Fixtures::bytes(at("README"), "read me");
    for (const char* name : {"d.aaa", "e.bbb", "f.ccc", "g.ddd"})
        Fixtures::bytes(at(name), "x");
    // The expected texts below are English, so this scope has to outlive every call that builds
    // one.
    const LangScope english(Lang::en);

    // A path that doesn't exist gives no refusal by itself, and beside an empty folder it leaves
    // the folder's reason unchanged.
    EXPECT_FALSE(unsupported({at("missing")}));
    const auto folder = unsupported({at("empty"), at("missing")});
    ASSERT_TRUE(folder);
    EXPECT_EQ(folder->reason, "No images or PDFs in this folder");
    EXPECT_FALSE(folder->request);

    // The extensions differ only in case, so they share one label and one format entry.
    const auto mp4 = unsupported({at("a.mp4"), at("b.MP4")});
    ASSERT_TRUE(mp4 && mp4->request);
    EXPECT_EQ(mp4->reason, "MP4 files can't be converted");
    EXPECT_EQ(mp4->request->subject, "MP4 files");
    EXPECT_EQ(mp4->request->stage, "When dropping files on Kelvara");
    EXPECT_EQ(mp4->request->count, 2);
    // 5 bytes in a.mp4 plus 3 in b.MP4.
    EXPECT_EQ(mp4->request->bytes, 8);
    EXPECT_TRUE(mp4->request->errors.isEmpty());
    ASSERT_EQ(mp4->request->formats.size(), 1);
    EXPECT_TRUE(mp4->request->formats[0].endsWith(" (.mp4)"));
    EXPECT_FALSE(mp4->request->formats[0].startsWith("Unknown format"));

    const auto two = unsupported({at("a.mp4"), at("c.mkv")});
    EXPECT_EQ(two->reason, "This file format can't be converted");
    EXPECT_EQ(two->request->subject, QString::fromUtf8("MP4·MKV files"));

    const auto six =
        unsupported({at("a.mp4"), at("c.mkv"), at("d.aaa"), at("e.bbb"), at("f.ccc"), at("g.ddd")});
    // Six distinct labels went in; the subject keeps the first four, in drop order.
    EXPECT_EQ(six->request->subject, QString::fromUtf8("MP4·MKV·AAA·BBB files"));

    const auto readme = unsupported({at("README")});
    EXPECT_EQ(readme->reason, "This file format can't be converted");
    EXPECT_EQ(readme->request->subject, "Unknown format");
    EXPECT_EQ(readme->request->formats, QStringList{"Unknown format (no extension)"});
    // A file without a label counts as a value of its own; the subject still names MP4 alone.
    const auto mixed = unsupported({at("a.mp4"), at("README")});
    EXPECT_EQ(mixed->reason, "This file format can't be converted");
    EXPECT_EQ(mixed->request->subject, "MP4 files");
    EXPECT_EQ(formatDescriptions({at("d.aaa")}), QStringList{"Unknown format (.aaa)"});
}

// Six letters still make a label, while eight characters, a hyphen, an accented letter or a name
// with only a leading dot give none.
TEST(Refusals, formatLabels) {
    const std::pair<const char*, std::optional<QString>> cases[] = {
        {"x.jpeg", QString("JPEG")},     {"x.mp4", QString("MP4")}, {"x.longext1", std::nullopt},
        {"x.tar-gz", std::nullopt},      {"x.café", std::nullopt},  {"README", std::nullopt},
        {"x.abcdef", QString("ABCDEF")}, {".hidden", std::nullopt},
    };
    for (const auto& [name, label] : cases)
        EXPECT_EQ(formatLabel(QString::fromUtf8(name)), label) << name;
}
