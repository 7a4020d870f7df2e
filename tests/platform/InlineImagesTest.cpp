// Images written inside PDF content streams are found by their dictionaries, whatever the
// content around them and whatever their data holds.

#include "platform/InlineImages.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Width × height of each image found, in order, as "W×H" with the keys as written.
std::vector<std::string> found(std::string_view content) {
    std::vector<std::string> sizes;
    InlineImages::each(content, [&](QPDFObjectHandle dictionary) {
        std::string size;
        for (const std::string& key : dictionary.getKeys())
            size += key + "=" + std::to_string(dictionary.getKey(key).getIntValue()) + " ";
        sizes.push_back(size);
        return true;
    });
    return sizes;
}

} // namespace

TEST(InlineImages, dictionariesAreReadAsTheRendererReadsThem) {
    using namespace std::string_literals;
    struct Case {
        std::string content;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"q BI /W 4 /H 2 /BPC 8 /CS /G ID 01234567 EI Q", {"/BPC=8 /H=2 /W=4 "}},
        // Arrays and dictionaries as values, and names spelled with escapes.
        {"BI /F [/AHx /Fl] /DP << /Predictor 12 /Columns 3 >> /#57idth 30 /Height 40.9 ID 00> EI",
         {"/Height=40 /Width=30 "}},
        // A key given twice keeps its larger value.
        {"BI /W 1 /H 5 /W 20000 ID x EI", {"/H=5 /W=20000 "}},
        // The data is not content: what it holds is not read as images.
        {"BI /W 24 /H 1 /BPC 8 /CS /G ID BI /W 20000 /H 20000 ID x EI\nBI /W 2 /H 2 ID \xff\x00\x01\x02 EI",
         {"/BPC=8 /H=1 /W=24 ", "/H=2 /W=2 "}},
        // A word in a value's place is its value, as the renderer takes it, not the dictionary's end.
        {"BI /W ID /W 7 /H 8 ID x EI", {"/H=8 /W=7 "}},
        // Strings, comments and damaged bytes around images.
        {"(BI /W 9 ID) Tj % BI /W 9 ID\n\x80\x81) BI /W 3 /H 3 ID x EI", {"/H=3 /W=3 "}},
        // A stream that ends inside a dictionary or the data.
        {"BI /W 5 /H", {}},
        {"BI /W 6 /H 6 ID xyz", {"/H=6 /W=6 "}},
        {"99999999999999999999999 BI /W 99999999999999999999999 /H 1 ID x EI",
         {"/H=1 /W=9223372036854775807 "}},
    };
    for (const Case& test : cases)
        EXPECT_EQ(found(test.content), test.expected) << test.content;
}

TEST(InlineImages, theVisitCanStopTheReading) {
    int seen = 0;
    EXPECT_FALSE(InlineImages::each("BI /W 1 ID x EI BI /W 2 ID x EI", [&](QPDFObjectHandle) {
        ++seen;
        return false;
    }));
    EXPECT_EQ(seen, 1);
    EXPECT_TRUE(InlineImages::each("0 0 1 1 re f", [](QPDFObjectHandle) { return false; }));
}
