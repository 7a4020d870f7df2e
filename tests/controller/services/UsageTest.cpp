// The usage counters: what is counted, what the feed request carries, and what an answer or a
// failed relay does to the counts.

#include "controller/services/Usage.h"

#include "TestSupport.h"
#include "engine/ImageFormat.h"
#include "platform/AppInfo.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QJsonObject>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QTimeZone>
#include <QUrl>
#include <QUrlQuery>

#include <memory>

namespace {

using Items = QList<std::pair<QString, QString>>;

// A time in Seoul.
QDateTime seoul(int day, int hour, int minute) {
    return QDateTime(QDate(2026, 12, day), QTime(hour, minute), QTimeZone(9 * 3600));
}

AppInfo info(const QString& server, const QString& build = QStringLiteral("27"),
             const QString& key = QStringLiteral("c2lnbmluZy1rZXktZm9yLXRlc3RzLW9ubHktMzJieXRlcw==")) {
    return AppInfo(QJsonObject{
        {"KelvaraPublicEDKey", key}, {"KelvaraUpdateServer", server}, {"CFBundleVersion", build}});
}

class UsageTest : public ::testing::Test {
protected:
    std::unique_ptr<ScopedDefaults> defaults = std::make_unique<ScopedDefaults>();
    QDateTime now = seoul(17, 12, 0);
    std::unique_ptr<Usage> usage;

    void SetUp() override {
        AppInfo::install(info(QStringLiteral("https://updates.kelvara.example")));
        restart();
    }
    void TearDown() override { AppInfo::install(AppInfo()); }

    // A new run: nothing in flight, the test's clock.
    void restart() {
        usage = std::make_unique<Usage>([this] { return now; });
    }

    static qint64 stored(const QString& key) { return UserSettings::usageCount(key).value(); }
    static void store(const QString& key, qint64 count) { UserSettings::usageCount(key).set(count); }

    // The items of the automatic request, or none.
    std::optional<Items> request(bool manual = false) {
        const std::optional<QString> url = usage->feedURL(manual);
        if (!url) return std::nullopt;
        return QUrlQuery(QUrl(*url)).queryItems(QUrl::FullyDecoded);
    }
};

} // namespace

// The request of a first launch, of a normal day and of the day after the statistics were
// switched off and on again, as the server receives it.
TEST_F(UsageTest, feedRequestsCarryTheItemsInTheirOrder) {
#if !defined(__x86_64__)
    GTEST_SKIP() << "the processor item is pinned for x86-64 builds";
#endif
    // The operating system's major version, from its release number ("12", "22.04").
    const QString os = usage->feedURL(false).value().section(QStringLiteral("os="), 1).section('&', 0, 0);
    ASSERT_FALSE(os.isEmpty());
    EXPECT_TRUE(QSysInfo::productVersion().startsWith(os) || QSysInfo::kernelVersion().startsWith(os))
        << os.toStdString();
    const QString head = "?s=1&os=" + os + "&cpu=intel&b=27";
    const QString server = QStringLiteral("https://updates.kelvara.example");

    struct Case {
        const char* name;
        std::function<void()> before;
        bool manual;
        QString url;
    };
    const Case cases[] = {
        {"first launch", [] {}, false, server + "/appcast.xml" + head + "&n=1&first=1"},
        {"first launch, checked by hand", [] {}, true, server + "/appcast-now.xml" + head + "&n=1&first=1"},
        {"a normal day",
         [&] {
             UserSettings::usageFirstSent.set(true);
             UserSettings::usageLastDay.set(QStringLiteral("2026-12-17"));
             Usage::add(ImageFormat::jpeg);
             Usage::add(ImageFormat::pdf);
             Usage::add(QStringLiteral("merge"));
             Usage::add(QStringList{QStringLiteral("e_read"), QStringLiteral("e_read")});
             Usage::add(QStringLiteral("hang"));
         },
         false, server + "/appcast.xml" + head + "&jpg=1&pdf=1&merge=1&e_read=2&hang=1"},
        {"the day after a switch-off",
         [&] {
             UserSettings::usageFirstSent.set(true);
             UserSettings::usageLastDay.set(QStringLiteral("2026-12-16"));
             Usage::add(QStringLiteral("crop"), 4);
             usage->setEnabled(false);
             Usage::add(ImageFormat::png);
             usage->setEnabled(true);
             Usage::add(ImageFormat::png);
         },
         false, server + "/appcast.xml" + head + "&n=1&png=1"},
    };
    for (const Case& c : cases) {
        defaults.reset();
        defaults = std::make_unique<ScopedDefaults>();
        restart();
        c.before();
        EXPECT_EQ(usage->feedURL(c.manual), c.url) << c.name;
    }

    // Switched off, nothing is sent at all and the request goes past the relay.
    usage->setEnabled(false);
    EXPECT_EQ(usage->feedURL(false), std::nullopt);
}

TEST_F(UsageTest, theRelayIsHttpsOrALoopbackAddress) {
    struct Case {
        const char* server;
        const char* feed;
    };
    const Case cases[] = {
        {"https://updates.kelvara.example", "https://updates.kelvara.example/appcast.xml"},
        {"https://updates.kelvara.example/kelvara/", "https://updates.kelvara.example/kelvara/appcast.xml"},
        {"https://updates.kelvara.example/?id=1#x", "https://updates.kelvara.example/appcast.xml"},
        {"http://127.0.0.1:8080", "http://127.0.0.1:8080/appcast.xml"},
        {"http://[::1]:8080", "http://[::1]:8080/appcast.xml"},
        {"http://localhost", "http://localhost/appcast.xml"},
        {"http://updates.kelvara.example", ""},
        {"http://127.example", ""},
        {"ftp://updates.kelvara.example", ""},
        {"updates.kelvara.example", ""},
        {"", ""},
    };
    for (const Case& c : cases) {
        AppInfo::install(info(QString::fromUtf8(c.server)));
        EXPECT_EQ(Usage::relayFeed(), QString::fromUtf8(c.feed)) << c.server;
        // No relay: the request goes elsewhere with no items, and nothing can be confirmed.
        if (!*c.feed) {
            EXPECT_EQ(usage->feedURL(false), std::nullopt) << c.server;
        }
    }
}

TEST_F(UsageTest, theBuildItemIsAWholeNumberAboveZero) {
    struct Case {
        const char* build;
        std::optional<QString> item;
    };
    const Case cases[] = {
        {"27", "27"},
        {"+27", "27"},
        {"0", std::nullopt},
        {"-3", std::nullopt},
        {"2.3", std::nullopt},
        {"", std::nullopt},
        {"99999999999999999999", std::nullopt},
        {"٢٧", std::nullopt},
    };
    for (const Case& c : cases) {
        AppInfo::install(info(QStringLiteral("https://updates.kelvara.example"), QString::fromUtf8(c.build)));
        const Items items = request().value();
        std::optional<QString> b;
        for (const auto& [name, value] : items)
            if (name == QLatin1String("b")) b = value;
        EXPECT_EQ(b, c.item) << c.build;
    }
}

TEST_F(UsageTest, countsFollowTheSwitchTheKeysAndTheCap) {
    Usage::add(QStringLiteral("merge"));
    Usage::add(QStringLiteral("merge"), 2);
    EXPECT_EQ(stored(QStringLiteral("merge")), 3);

    // Nothing for none or fewer, or for a key that is not counted.
    Usage::add(QStringLiteral("merge"), 0);
    Usage::add(QStringLiteral("merge"), -4);
    Usage::add(QStringLiteral("convert"));
    Usage::add(QStringLiteral("usage.enabled"));
    EXPECT_EQ(stored(QStringLiteral("merge")), 3);
    EXPECT_FALSE((*defaults)->contains(QStringLiteral("usage.count.convert")));

    store(QStringLiteral("split"), 99998);
    Usage::add(QStringLiteral("split"), 5);
    EXPECT_EQ(stored(QStringLiteral("split")), Usage::cap);
    Usage::add(QStringLiteral("split"), std::numeric_limits<qint64>::max());
    EXPECT_EQ(stored(QStringLiteral("split")), Usage::cap);

    // A job to each format; a failure under its own key, one not known under "e_other".
    for (const ImageFormat format : {ImageFormat::jpeg, ImageFormat::heic, ImageFormat::bmp})
        Usage::add(format);
    Usage::add(QStringList{QStringLiteral("e_lock"), QStringLiteral("e_fit"), QStringLiteral("jpg"),
                           QStringLiteral("e_update")});
    EXPECT_EQ(stored(QStringLiteral("jpg")), 1);
    EXPECT_EQ(stored(QStringLiteral("heic")), 1);
    EXPECT_EQ(stored(QStringLiteral("bmp")), 1);
    EXPECT_EQ(stored(QStringLiteral("e_lock")), 1);
    EXPECT_EQ(stored(QStringLiteral("e_fit")), 1);
    EXPECT_EQ(stored(QStringLiteral("e_other")), 2);
    EXPECT_EQ(stored(QStringLiteral("e_update")), 0);

    // Off: nothing is counted. A test run: neither.
    usage->setEnabled(false);
    Usage::add(QStringLiteral("fit"));
    usage->setEnabled(true);
    {
        IgnoringUserSettings testRun;
        Usage::add(QStringLiteral("fit"));
    }
    AppInfo::install(
        info(QStringLiteral("https://updates.kelvara.example"), QStringLiteral("27"), QString()));
    Usage::add(QStringLiteral("fit"));
    EXPECT_EQ(stored(QStringLiteral("fit")), 0);
}

TEST_F(UsageTest, switchingOffDeletesEveryCountAndForgetsTheRequest) {
    EXPECT_TRUE(Usage::enabled());
    for (const QString& key : Usage::keys())
        Usage::add(key, 2);
    UserSettings::usageLastDay.set(QStringLiteral("2026-12-16"));
    UserSettings::usageFirstSent.set(true);
    UserSettings::usageRunning.set(true);
    ASSERT_TRUE(request());

    usage->setEnabled(false);
    EXPECT_FALSE(Usage::enabled());
    for (const QString& key : Usage::keys())
        EXPECT_FALSE(UserSettings::usageCount(key).isStored()) << key.toStdString();
    EXPECT_EQ(UserSettings::usageLastDay.stored(), QStringLiteral("2026-12-16"));
    EXPECT_TRUE(UserSettings::usageFirstSent.value());
    EXPECT_TRUE(UserSettings::usageRunning.value());

    // Counted again after switching on, the new counts are not taken for the ones sent before.
    usage->setEnabled(true);
    Usage::add(QStringLiteral("gif"));
    usage->delivered();
    EXPECT_EQ(stored(QStringLiteral("gif")), 1);
}

TEST_F(UsageTest, anAnswerSubtractsWhatTheRequestCarried) {
    store(QStringLiteral("jpg"), 3);
    store(QStringLiteral("fit"), 1);
    ASSERT_TRUE(request());
    // Counted while the request was under way: kept.
    Usage::add(ImageFormat::jpeg);
    Usage::add(ImageFormat::jpeg);
    // Deleted and counted again meanwhile: lower than what was sent, and no lower than 0.
    UserSettings::usageCount(QStringLiteral("fit")).remove();
    usage->delivered();
    EXPECT_EQ(stored(QStringLiteral("jpg")), 2);
    EXPECT_EQ(stored(QStringLiteral("fit")), 0);
    EXPECT_TRUE(UserSettings::usageFirstSent.value());
    EXPECT_EQ(UserSettings::usageLastDay.stored(), QStringLiteral("2026-12-17"));

    // Already answered today, with nothing to confirm: nothing is written at all.
    ASSERT_TRUE(request());
    restart();
    int writes = 0;
    QObject::connect(&**defaults, &Defaults::changed, [&writes] { ++writes; });
    usage->delivered();
    EXPECT_EQ(writes, 0);
}

TEST_F(UsageTest, twoRequestsBeforeAnAnswerSubtractOnlyTheSecond) {
    store(QStringLiteral("png"), 2);
    ASSERT_TRUE(request());
    Usage::add(ImageFormat::png);
    const Items second = request().value();
    EXPECT_TRUE(second.contains({QStringLiteral("png"), QStringLiteral("3")}));
    Usage::add(ImageFormat::png);
    usage->delivered();
    EXPECT_EQ(stored(QStringLiteral("png")), 1);
}

TEST_F(UsageTest, aFailedRelayKeepsTheCountsAndSkipsTheRelayOnce) {
    // Switched off or a test run: no request, and a skip owed stays owed.
    UserSettings::usageSkipRelayOnce.set(true);
    usage->setEnabled(false);
    EXPECT_EQ(request(), std::nullopt);
    usage->setEnabled(true);
    {
        IgnoringUserSettings testRun;
        EXPECT_EQ(request(), std::nullopt);
    }
    EXPECT_TRUE(UserSettings::usageSkipRelayOnce.value());
    EXPECT_EQ(request(), std::nullopt);
    EXPECT_FALSE(UserSettings::usageSkipRelayOnce.value());

    store(QStringLiteral("tiff"), 4);
    ASSERT_TRUE(request());
    usage->relayFailed();
    EXPECT_EQ(stored(QStringLiteral("tiff")), 4);
    EXPECT_TRUE(UserSettings::usageSkipRelayOnce.value());

    // The request right after goes past the relay and confirms nothing; the next one carries the
    // counts again.
    EXPECT_EQ(request(), std::nullopt);
    usage->delivered();
    EXPECT_EQ(stored(QStringLiteral("tiff")), 4);
    EXPECT_TRUE(request().value().contains({QStringLiteral("tiff"), QStringLiteral("4")}));
}

// What the updater does with its framework's moments: the relayed feed loaded, then the update's
// download failed. The counts the server has already counted are never sent again.
TEST_F(UsageTest, countsConfirmedByALoadedFeedAreNeverSentTwice) {
    class FakeUpdateSession : public QObject {
    public:
        std::function<void()> feedLoaded, failed;
    };
    FakeUpdateSession session;
    bool loaded = false;
    session.feedLoaded = [this, &loaded] {
        loaded = true;
        usage->delivered();
    };
    // The updater reports a relay failure only before the feed loaded; a careless one reports it
    // anyway, which the counters must shrug off.
    session.failed = [this] { usage->relayFailed(); };

    store(QStringLiteral("webp"), 5);
    ASSERT_TRUE(request().value().contains({QStringLiteral("webp"), QStringLiteral("5")}));
    session.feedLoaded();
    session.failed();
    EXPECT_TRUE(loaded);
    EXPECT_EQ(stored(QStringLiteral("webp")), 0);
    EXPECT_FALSE(UserSettings::usageSkipRelayOnce.value());

    // The next request goes through the relay again, without the confirmed counts.
    Usage::add(QStringLiteral("e_update"));
    const std::optional<Items> next = request();
    ASSERT_TRUE(next);
    EXPECT_FALSE(next->contains({QStringLiteral("webp"), QStringLiteral("5")}));
    EXPECT_TRUE(next->contains({QStringLiteral("e_update"), QStringLiteral("1")}));

    // A failure before the feed loaded is a relay failure as ever.
    session.failed();
    EXPECT_EQ(stored(QStringLiteral("e_update")), 1);
    EXPECT_TRUE(UserSettings::usageSkipRelayOnce.value());
}

TEST_F(UsageTest, aNewDayBeginsAtMidnightInSeoul) {
    // Whatever the machine's own zone.
    EXPECT_EQ(Usage::dayOf(QDateTime(QDate(2026, 12, 17), QTime(14, 59), QTimeZone::utc())), "2026-12-17");
    EXPECT_EQ(Usage::dayOf(QDateTime(QDate(2026, 12, 17), QTime(15, 1), QTimeZone::utc())), "2026-12-18");
    EXPECT_EQ(Usage::dayOf(QDateTime(QDate(2026, 12, 17), QTime(23, 0), QTimeZone("America/Los_Angeles"))),
              "2026-12-18");

    const auto carriesNew = [](const Items& items) {
        return items.contains({QStringLiteral("n"), QStringLiteral("1")});
    };
    now = seoul(17, 23, 59);
    ASSERT_TRUE(carriesNew(request().value()));
    usage->delivered();
    EXPECT_FALSE(carriesNew(request().value()));
    now = seoul(18, 0, 1);
    EXPECT_TRUE(carriesNew(request().value()));
    usage->delivered();
    EXPECT_EQ(UserSettings::usageLastDay.stored(), QStringLiteral("2026-12-18"));

    // A clock set back across midnight: another day, so the item goes again and the day follows.
    now = seoul(17, 23, 58);
    EXPECT_TRUE(carriesNew(request().value()));
    usage->delivered();
    EXPECT_EQ(UserSettings::usageLastDay.stored(), QStringLiteral("2026-12-17"));
}

TEST_F(UsageTest, aRunThatNeverEndedCountsAsACrash) {
    usage->launched();
    EXPECT_TRUE(UserSettings::usageRunning.value());
    EXPECT_EQ(stored(QStringLiteral("crash")), 0);
    // Called twice in one run, as a quick second launch might: this run has not crashed.
    usage->launched();
    EXPECT_EQ(stored(QStringLiteral("crash")), 0);
    Usage::terminating();
    EXPECT_FALSE(UserSettings::usageRunning.value());

    // The running mark left by a run that was killed.
    restart();
    UserSettings::usageRunning.set(true);
    usage->launched();
    EXPECT_EQ(stored(QStringLiteral("crash")), 1);
    EXPECT_TRUE(UserSettings::usageRunning.value());

    // Switched off: no crash is counted, but the run is marked all the same.
    restart();
    usage->setEnabled(false);
    usage->launched();
    EXPECT_EQ(stored(QStringLiteral("crash")), 0);
    EXPECT_TRUE(UserSettings::usageRunning.value());

    // A test run touches neither the mark nor the counts.
    restart();
    usage->setEnabled(true);
    store(QStringLiteral("crash"), 7);
    IgnoringUserSettings testRun;
    usage->launched();
    EXPECT_EQ(stored(QStringLiteral("crash")), 7);
    Usage::terminating();
    EXPECT_TRUE(UserSettings::usageRunning.value());
}

// Values another version, a hand edit or a damaged file left behind.
TEST_F(UsageTest, damagedStoredValuesEndInSaneCounts) {
    defaults.reset();
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("defaults.json"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(R"({
        "usage.enabled": "false",
        "usage.running": 1,
        "usage.firstSent": "yes",
        "usage.lastDay": 20261217,
        "usage.count.jpg": "12",
        "usage.count.png": -4,
        "usage.count.heic": 99999999999999999999999,
        "usage.count.webp": 250000,
        "usage.count.tiff": 3.5,
        "usage.count.gif": 2,
        "usage.count.evil": 9
    })");
    file.close();
    Defaults damaged(path);
    Defaults::setStandard(&damaged);

    EXPECT_TRUE(Usage::enabled());
    usage->launched();
    EXPECT_EQ(stored(QStringLiteral("crash")), 0);
    const Items items = request().value();
    const Items counts = items.mid(items.indexOf({QStringLiteral("first"), QStringLiteral("1")}) + 1);
    EXPECT_EQ(counts, (Items{{"webp", "100000"}, {"gif", "2"}}));
    EXPECT_TRUE(items.contains({QStringLiteral("n"), QStringLiteral("1")}));

    for (const char* key : {"jpg", "png", "heic", "webp", "tiff"})
        Usage::add(QString::fromLatin1(key));
    EXPECT_EQ(stored(QStringLiteral("jpg")), 1);
    EXPECT_EQ(stored(QStringLiteral("png")), 1);
    EXPECT_EQ(stored(QStringLiteral("heic")), 1);
    EXPECT_EQ(stored(QStringLiteral("webp")), Usage::cap);
    EXPECT_EQ(stored(QStringLiteral("tiff")), 1);
    usage->delivered();
    EXPECT_EQ(stored(QStringLiteral("webp")), 0);
    EXPECT_EQ(stored(QStringLiteral("gif")), 0);
    Defaults::setStandard(nullptr);
}
