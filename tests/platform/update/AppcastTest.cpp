/*
 * Checks that versions are ordered number by number and that an update feed is read strictly. A
 * feed goes through Appcast::parse, which yields the Linux items or no value when it refuses the
 * bytes; Appcast::best then picks one of the items by its build. An empty list is therefore a good
 * answer, while an empty optional means that the feed was refused.
 */
#include "platform/update/Appcast.h"
#include "platform/update/VersionCompare.h"

#include "UpdateFixtures.h"

#include <gtest/gtest.h>

using UpdateFixtures::FeedItem;

TEST(VersionCompare, comparesDottedNumbersAndRefusesAnythingElse) {
    struct Case {
        const char* a;
        const char* b;
        std::optional<int> order;
    };
    // Parts are compared as numbers, so 1.10 is above 1.9, and absent parts count as zero, so 2
    // equals 2.0. The last number is past the signed 64-bit range and gets no order instead of a
    // wrapped one.
    const Case cases[] = {
        {"2", "1", 1},     {"1", "2", -1},    {"2", "2.0", 0}, {"1.10", "1.9", 1},
        {"1.0.1", "1", 1}, {"010", "10", 0},  {"", "1", {}},   {"1a", "1", {}},
        {"-1", "1", {}},   {"1..2", "1", {}}, {"1.", "1", {}}, {"1", "9999999999999999999", {}},
    };
    for (const Case& c : cases) {
        std::optional<int> got = VersionCompare::compare(QString::fromLatin1(c.a), QString::fromLatin1(c.b));
        // Only the sign of the result matters, so it is brought to -1, 0 or 1 before comparing.
        if (got) *got = *got < 0 ? -1 : *got > 0 ? 1 : 0;
        EXPECT_EQ(got, c.order) << c.a << " vs " << c.b;
    }
}

TEST(Appcast, readsTheLinuxItemsWithTheirNotesAndSignature) {
    // The macOS item has the higher build, so it would stand out if the platform were ignored.
    FeedItem mac{QStringLiteral("9"), QStringLiteral("9.0"), QUrl(QStringLiteral("https://x.test/mac.zip"))};
    mac.os = QStringLiteral("macos");
    FeedItem linux{QStringLiteral("3"), QStringLiteral("1.2"),
                   QUrl(QStringLiteral("https://x.test/k.tar.gz")), 1234, QStringLiteral("c2ln")};
    linux.description = QStringLiteral("<ul><li>한국어</li></ul>");
    linux.notesEn = QStringLiteral("English");
    const auto items = Appcast::parse(UpdateFixtures::feed({mac, linux}));
    ASSERT_TRUE(items);
    ASSERT_EQ(items->size(), 1u);
    const AppcastItem& item = items->front();
    EXPECT_EQ(item.build, QStringLiteral("3"));
    EXPECT_EQ(item.displayVersion, QStringLiteral("1.2"));
    EXPECT_EQ(item.url, QUrl(QStringLiteral("https://x.test/k.tar.gz")));
    EXPECT_EQ(item.length, 1234);
    EXPECT_EQ(item.signature, QStringLiteral("c2ln"));
    EXPECT_EQ(item.description, QStringLiteral("<ul><li>한국어</li></ul>"));
    EXPECT_EQ(item.properties.value(QStringLiteral("kelvara:notesEn")), QStringLiteral("English"));
    EXPECT_FALSE(item.properties.contains(QStringLiteral("kelvara:notesJa")));
}

TEST(Appcast, picksTheHighestBuildAboveOurs) {
    const auto at = [](const char* build) {
        return FeedItem{QString::fromLatin1(build), QString::fromLatin1(build),
                        QUrl(QStringLiteral("https://x.test/a"))};
    };
    const auto items =
        Appcast::parse(UpdateFixtures::feed({at("4"), at("12"), at("7"), at("x"), at("12.0")}));
    ASSERT_TRUE(items);
    const std::optional<AppcastItem> best = Appcast::best(*items, QStringLiteral("5"));
    ASSERT_TRUE(best);
    // 12 and 12.0 are equal, and the one that comes first in the feed is kept; x is no version and
    // is passed over.
    EXPECT_EQ(best->build, QStringLiteral("12"));
    // The build must be strictly above ours, so 12 against 12 offers nothing; neither does an own
    // build that cannot be read.
    EXPECT_FALSE(Appcast::best(*items, QStringLiteral("12")));
    EXPECT_FALSE(Appcast::best(*items, QStringLiteral("not a build")));
}

TEST(Appcast, refusesWhatIsNotAPlainFeed) {
    const QByteArray good = UpdateFixtures::feed({});
    QByteArray huge = good;
    // The comment leaves the XML well formed, so size alone is the reason to refuse it.
    huge.insert(huge.indexOf("<channel>"), "<!--" + QByteArray(2 << 20, 'x') + "-->");
    const QByteArray entities =
        "<?xml version=\"1.0\"?>\n<!DOCTYPE rss [<!ENTITY a \"aaaa\">]>\n"
        "<rss version=\"2.0\"><channel><item><title>&a;</title></item></channel></rss>";
    const QByteArray external =
        "<?xml version=\"1.0\"?>\n<!DOCTYPE rss [<!ENTITY e SYSTEM \"file:///etc/passwd\">]>"
        "<rss version=\"2.0\"><channel><title>&e;</title></channel></rss>";
    const QByteArray cases[] = {
        "not xml at all", "<html><body>hello</body></html>", "<rss><channel>", huge, entities, external, ""};
    for (const QByteArray& feed : cases)
        EXPECT_FALSE(Appcast::parse(feed)) << feed.left(80).constData();
    ASSERT_TRUE(Appcast::parse(good));
    EXPECT_TRUE(Appcast::parse(good)->empty());
}
