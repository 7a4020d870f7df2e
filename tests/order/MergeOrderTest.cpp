#include "order/MergeOrder.h"

#include "platform/UserSettings.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QFileInfo>

namespace {

// Restores the test-run switch however a test ends.

} // namespace

TEST(MergeOrder, switchReadsTrueUnlessAFalseBoolIsStored) {
    ScopedDefaults defaults;
    EXPECT_TRUE(MergeOrder::stored());
    EXPECT_TRUE(MergeOrder::asksFirst());

    defaults->set(UserSettings::mergeAsksOrder.key(), QStringLiteral("no"));
    EXPECT_TRUE(MergeOrder::stored());
    defaults->set(UserSettings::mergeAsksOrder.key(), 0);
    EXPECT_TRUE(MergeOrder::stored());

    MergeOrder::setStored(false);
    EXPECT_EQ(defaults->value(UserSettings::mergeAsksOrder.key()), QVariant(false));
    EXPECT_FALSE(MergeOrder::stored());
    EXPECT_FALSE(MergeOrder::asksFirst());

    MergeOrder::setStored(true);
    EXPECT_TRUE(MergeOrder::asksFirst());
    {
        // A self-test run never shows the window, whatever the user chose.
        const IgnoringUserSettings ignoring;
        EXPECT_TRUE(MergeOrder::stored());
        EXPECT_FALSE(MergeOrder::asksFirst());
    }
    EXPECT_TRUE(MergeOrder::asksFirst());
}

TEST(MergeOrder, cleansTypedNames) {
    const QString threeByte(100, QChar(0xD55C)); // 한
    const std::optional<QString> none;
    const struct {
        QString typed;
        std::optional<QString> expected;
    } cases[] = {
        {"  Report.PDF  ", "Report"},
        {"Report .pdf", "Report"},
        {"a.pdf.pdf", "a.pdf"},
        {"2024/05: notes", "2024-05- notes"},
        {"  My file.pdf ", "My file"},
        {"", none},
        {"   ", none},
        {".", none},
        {"..", none},
        {" .pdf", none},
        {"\n..\t", none},
        {"...", "..."},
        {"../../etc/passwd", "..-..-etc-passwd"},
        // Control characters inside the name would make a file name no one can type, or cut it.
        {"a\tb", "a-b"},
        {"line\nbreak", "line-break"},
        {QString("nul") + QChar(0) + "byte", "nul-byte"},
        {QString("sep") + QChar(0x2028) + "par" + QChar(0x2029), "sep-par"},
        {QString("c1") + QChar(0x85) + QChar(0x9f), "c1--"},
        {QString(300, 'x'), QString(200, 'x')},
        {threeByte, threeByte.left(66)},
        // The cut leaves "…x " at 200 bytes; the space goes.
        {QString(199, 'x') + " tail", QString(199, 'x')},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        EXPECT_EQ(MergeOrder::cleanName(c.typed), c.expected);
    }
    EXPECT_EQ(MergeOrder::cleanName(threeByte)->toUtf8().size(), 198);

    // An emoji sequence is never split: 198 bytes of letters leave no room for an 18-byte family.
    const QString family =
        QString::fromUtf8("\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA7");
    EXPECT_EQ(MergeOrder::cleanName(QString(190, 'y') + family), QString(190, 'y'));
    EXPECT_EQ(MergeOrder::cleanName(QString(182, 'y') + family), QString(182, 'y') + family);

    // A lone surrogate becomes three bytes in the file's name: the cut counts it so.
    const QString lone = QString(199, 'z') + QChar(0xd800) + QStringLiteral("zz");
    EXPECT_EQ(MergeOrder::cleanName(lone), QString(199, 'z'));
}

TEST(MergeOrder, movesBlocksOfPositions) {
    const struct {
        int count;
        std::vector<int> moving;
        int to;
        std::vector<int> expected;
    } cases[] = {
        {5, {3}, 1, {0, 3, 1, 2, 4}},
        {5, {1}, 4, {0, 2, 3, 1, 4}},
        {5, {1}, 5, {0, 2, 3, 4, 1}},
        {5, {4, 0}, 2, {1, 0, 4, 2, 3}},
        {4, {2}, -3, {2, 0, 1, 3}},
        {4, {0}, 10, {1, 2, 3, 0}},
        {3, {7}, 0, {0, 1, 2}},
        {3, {}, 1, {0, 1, 2}},
        {5, {0, 2}, 5, {1, 3, 4, 0, 2}},
        {4, {0}, 2, {1, 0, 2, 3}},
        // Positions outside the list are ignored; the rest still moves.
        {4, {-1, 3, 9}, 0, {3, 0, 1, 2}},
        {0, {0}, 0, {}},
        {0, {}, 0, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.moving) + " to " + std::to_string(c.to));
        EXPECT_EQ(MergeOrder::reordered(c.count, c.moving, c.to), c.expected);
    }
}

TEST(MergeOrder, sortsByNameWithNumbersByValue) {
    const std::vector<SourceImage> sources{
        {"/in/page10.pdf", {}}, {"/in/page2.pdf", {}}, {"/in/Page1.png", {}},
        {"/a/same.png", {}},    {"/b/same.png", {}},   {"/in/page3.pdf", "/in"},
    };
    QStringList names;
    for (const SourceImage& source : MergeOrder::byName(sources))
        names.append(source.path);
    EXPECT_EQ(names, (QStringList{"/in/Page1.png", "/in/page2.pdf", "/in/page3.pdf", "/in/page10.pdf",
                                  "/a/same.png", "/b/same.png"}));

    // The same names the other way round keep their own order: the sort is stable.
    const std::vector<SourceImage> twins{{"/b/same.png", {}}, {"/a/same.png", {}}};
    EXPECT_EQ(MergeOrder::byName(twins), twins);
}
