/*
 * Sorts mixed names with NaturalOrder::less and expects one fixed order: runs of digits count by
 * value, case only settles ties (File before file), and Hangul follows Latin.
 */
#include "platform/NaturalOrder.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <algorithm>

TEST(NaturalOrder, sortsLikeAFileManagerInAnyLocale) {
    QStringList names{"b10.png",  "B2.png",    "b9.png",      "a.png",      "Z.png",    "img007.png",
                      "img7.png", "img10.png", "사진 10.png", "사진 2.png", "file.png", "File.png"};
    std::sort(names.begin(), names.end(), NaturalOrder::less);
    EXPECT_EQ(names,
              (QStringList{"a.png", "B2.png", "b9.png", "b10.png", "File.png", "file.png", "img007.png",
                           "img7.png", "img10.png", "Z.png", "사진 2.png", "사진 10.png"}));
    EXPECT_EQ(NaturalOrder::compare("x", "x"), 0);
    EXPECT_LT(NaturalOrder::compare("x", "x1"), 0);
    // Both numbers exceed 64 bits, so digit runs have to compare correctly beyond the integer
    // range.
    EXPECT_LT(NaturalOrder::compare("99999999999999999999", "100000000000000000000"), 0);
}
