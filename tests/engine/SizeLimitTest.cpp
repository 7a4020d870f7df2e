/*
 * Checks how byte counts turn into text and how a size limit per format is stored and read back.
 * Sizes are decimal, so 1 MB is 1,000,000 bytes. The table of labels is run twice, once plainly
 * and once under a number locale with a decimal comma, to show that the text depends on the app's
 * language alone.
 */
#include "engine/SizeLimit.h"
#include "engine/Loc.h"
#include "platform/UserSettings.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QProcess>

#include <QTemporaryDir>
#include <limits>

#include <clocale>

namespace {

void expectLabels() {
    // The language is fixed because Korean labels leave out the blank before the unit.
    const LangScope english(Lang::en);
    // Megabytes are rounded to one decimal and lose a trailing zero, so 10,040,000 gives 10 MB.
    // The nearest double to 1.05 lies just above it and the one to 1.95 just below, hence 1.1 and
    // 1.9. Kilobytes are cut, not rounded: 999,999 stays 999 KB instead of becoming 1000 KB.
    const std::pair<qint64, const char*> cases[] = {
        {1'000'000, "1 MB"},   {2'000'000, "2 MB"},   {10'000'000, "10 MB"},   {1'000'001, "1 MB"},
        {1'050'000, "1.1 MB"}, {1'500'000, "1.5 MB"}, {1'950'000, "1.9 MB"},   {1'960'000, "2 MB"},
        {10'040'000, "10 MB"}, {999'999, "999 KB"},   {10'000, "10 KB"},       {1'500, "1 KB"},
        {500'000, "500 KB"},   {0, "0 KB"},           {200'000'000, "200 MB"},
    };
    for (const auto& [bytes, text] : cases)
        EXPECT_EQ(SizeLimit::label(bytes), text) << bytes;
    // Measured sizes keep the decimal even when it is zero, and kilobytes are cut but never fall
    // below one: 0 and 1,999 both give 1KB.
    const std::pair<qint64, const char*> measured[] = {
        {1'000'000, "1.0MB"}, {2'000'000, "2.0MB"}, {1'500'000, "1.5MB"}, {512, "1KB"},
        {0, "1KB"},           {999, "1KB"},         {1'999, "1KB"},       {2'000, "2KB"},
    };
    for (const auto& [bytes, text] : measured)
        EXPECT_EQ(SizeLimit::measured(bytes), text) << bytes;
}

} // namespace

TEST(SizeLimit, labelsAndMeasuredSizes) {
    expectLabels();
}

TEST(SizeLimit, koreanLabelHasNoBlank) {
    const LangScope korean(Lang::ko);
    EXPECT_EQ(SizeLimit::label(1'000'000), "1MB");
    EXPECT_EQ(SizeLimit::label(1'500'000), "1.5MB");
    EXPECT_EQ(SizeLimit::label(300'000), "300KB");
}

TEST(SizeLimit, labelsIgnoreTheProcessLocale) {
    // A German number locale writes "1,5" through printf; the labels must not follow it.
    QTemporaryDir locales;
    const int built =
        QProcess::execute("localedef", {"-i", "de_DE", "-f", "UTF-8", locales.path() + "/de_DE.UTF-8"});
    // localedef ends with 1 when it had warnings but still wrote the locale, so only other codes
    // mean there is nothing to test with.
    if (built != 0 && built != 1) GTEST_SKIP() << "localedef is not available";
    // The C library looks here for locales, so this has to be set before setlocale is called.
    qputenv("LOCPATH", locales.path().toUtf8());
    const char* set = std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
    ASSERT_NE(set, nullptr);
    char printed[16];
    // Proves that the comma locale is really in force; otherwise the label checks below would pass
    // without testing anything.
    std::snprintf(printed, sizeof printed, "%.1f", 1.5);
    EXPECT_STREQ(printed, "1,5");
    expectLabels();
    // Locale and environment belong to the whole process, so both are put back for the tests that
    // follow.
    std::setlocale(LC_NUMERIC, "C");
    qunsetenv("LOCPATH");
}

TEST(SizeLimit, presets) {
    EXPECT_EQ(SizeLimit::presets(ImageFormat::pdf), (std::vector<qint64>{10'000'000, 5'000'000, 2'000'000}));
    for (ImageFormat f : {ImageFormat::webp, ImageFormat::bmp, ImageFormat::jpeg})
        EXPECT_EQ(SizeLimit::presets(f), (std::vector<qint64>{2'000'000, 1'000'000, 500'000}));
}

TEST(SizeLimit, olderStoredLimit) {
    ScopedDefaults defaults;
    const LangScope english(Lang::en);
    EXPECT_EQ(SizeLimit::bytes(ImageFormat::png), std::nullopt);
    // Out of the range the size window takes, a stored limit is none: "0 KB" is no limit.
    for (qint64 stored : {qint64(0), qint64(-5), qint64(1), qint64(9'999), qint64(200'000'001),
                          std::numeric_limits<qint64>::min(), std::numeric_limits<qint64>::max()}) {
        // The key is spelled out, so a change to the stored name would fail here instead of losing
        // users' limits.
        defaults->set("size.png", stored);
        EXPECT_EQ(SizeLimit::bytes(ImageFormat::png), std::nullopt) << stored;
        EXPECT_EQ(SizeLimit::badge(ImageFormat::png), std::nullopt) << stored;
        EXPECT_EQ(SizeLimit::spec(ImageFormat::png), std::nullopt) << stored;
    }
    for (qint64 stored : {SizeLimit::smallestTyped, SizeLimit::largestTyped}) {
        defaults->set("size.png", stored);
        EXPECT_EQ(SizeLimit::bytes(ImageFormat::png), stored);
    }
    // Garbage under the key reads as no limit.
    for (const QVariant& garbage : {QVariant("2000000"), QVariant(true), QVariant(1.5), QVariant(1e300)}) {
        // QVariant would convert the text 2000000 to a number well within the range, so the stored
        // type has to be checked before the value is.
        defaults->set("size.png", garbage);
        EXPECT_EQ(SizeLimit::bytes(ImageFormat::png), std::nullopt) << garbage.toString().toStdString();
    }
    SizeLimit::set(1'500'000, ImageFormat::jpeg);
    EXPECT_EQ(defaults->integer("size.jpeg"), 1'500'000);
    EXPECT_EQ(SizeLimit::bytes(ImageFormat::jpeg), 1'500'000);
    EXPECT_EQ(SizeLimit::badge(ImageFormat::jpeg), "1.5 MB");
    EXPECT_EQ(SizeLimit::spec(ImageFormat::jpeg), "Up to 1.5 MB");

    // Ignoring affects reading only here: the stored 1,500,000 is still under its key, but all
    // three readers act as if it were not.
    UserSettings::setIgnored(true);
    EXPECT_EQ(SizeLimit::bytes(ImageFormat::jpeg), std::nullopt);
    EXPECT_EQ(SizeLimit::badge(ImageFormat::jpeg), std::nullopt);
    EXPECT_EQ(SizeLimit::spec(ImageFormat::jpeg), std::nullopt);
    UserSettings::setIgnored(false);

    // No limit is stored as an absent key, not as zero.
    SizeLimit::set(std::nullopt, ImageFormat::jpeg);
    EXPECT_FALSE(defaults->contains("size.jpeg"));
}
