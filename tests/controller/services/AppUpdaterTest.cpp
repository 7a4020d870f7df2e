/*
 * Drives AppUpdater from start to install with a local HTTP server, a throwaway bundle on disk and
 * a virtual clock. The fixture's environment() turns the updater's outward calls (alerts, counts,
 * relaunch, quit) into recorded values that the tests compare afterwards. A typical test sets the
 * served feeds first, calls started(), then triggers a check with checkNow() or by advancing the
 * clock, and waits in settles() until a result shows. Which address was asked matters as much as
 * the outcome, so the server's list of paths is checked too. The last tests call the static
 * helpers for errors and notes directly.
 */
#include "controller/services/AppUpdater.h"
#include "controller/services/UpdateWindow.h"
#include "platform/UserSettings.h"

#include "LocalHttpServer.h"
#include "TestSupport.h"
#include "UpdateFixtures.h"
#include "doubles/VirtualScheduler.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QJsonObject>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

using UpdateFixtures::FeedItem;

namespace {

// Goes into both the updater's own entries and the bundles written to disk, so the installed copy,
// the running program and the offered build all carry the same identifier.
const QString identifier = QStringLiteral("app.kelvara.prototype");
const QString upToDate = QStringLiteral("You're up to date.");
const QString couldNotCheck =
    QStringLiteral("Couldn't check for updates. Check your internet connection and try again.");

// One call of the environment's alert. A null parent means the alert stands alone, otherwise it
// belongs to that window.
struct Alert {
    QString title;
    QString message;
    QWidget* parent;
};

// Members are built in the order they are declared, and that order counts: bundle takes its path
// from folder, so folder has to come first. The updaters are locals of the test bodies and are
// destroyed before the fixture, which lets the callbacks in environment() keep a plain pointer to
// it.
class Updates : public ::testing::Test {
protected:
    ScopedDefaults defaults;
    LangScope english{Lang::en};
    VirtualScheduler scheduler;
    QTemporaryDir folder;
    LocalHttpServer server;
    UpdateFixtures::KeyPair keys = UpdateFixtures::makeKeyPair();
    QString bundle = folder.filePath(QStringLiteral("Applications/Kelvara"));

    // What the usage counters would answer and what they were told.
    bool statisticsOn = false;
    // Set by relayFailed and used up by the next relayFeed call made with statistics on, so one
    // failure turns exactly one later request away from the relay.
    bool skipRelayOnce = false;
    // The manual flag of each relayFeed call, in order: true for a check the user asked for, false
    // for an automatic one. It is noted even when no relay address is given back.
    QList<bool> relayAsked;
    int delivered = 0;
    int relayFailed = 0;
    QStringList counted;
    QList<Alert> alerts;
    QWidget* settingsWindow = nullptr;
    QStringList relaunched;
    int quits = 0;

    // Puts build 1, version 1.0, in place and gives every feed an empty answer, so a test that
    // serves nothing itself sees an up-to-date program.
    Updates() {
        UpdateFixtures::writeFolder(folder.filePath(QStringLiteral("Applications")),
                                    UpdateFixtures::bundleEntries(QStringLiteral("Kelvara"), identifier,
                                                                  QStringLiteral("1"),
                                                                  QStringLiteral("1.0")));
        serveNothingNew();
    }
    // The window pointer is static and outlives a test. A window left open would still be there
    // for the next test, with actions that refer to an updater already destroyed.
    ~Updates() override {
        if (UpdateWindow::window) delete UpdateWindow::window.data();
    }

    // The version entries repeat those of the bundle on disk. The feed and the mirror are separate
    // entries because automatic checks go to the first and user checks to the second; a test that
    // wants both to fail has to replace both.
    QJsonObject info() const {
        return QJsonObject{{"CFBundleIdentifier", identifier},
                           {"CFBundleShortVersionString", "1.0"},
                           {"CFBundleVersion", "1"},
                           {"KelvaraFeedURL", server.url(QStringLiteral("/appcast.xml")).toString()},
                           {"KelvaraPublicEDKey", keys.publicKey},
                           {"KelvaraMirrorHost", server.url(QString()).toString()}};
    }

    // Takes the entries as an argument so a test can drop or replace one before the updater sees
    // it. The returned value can still be changed, as the test for missing parts does with the
    // bundle path.
    AppUpdater::Environment environment(QJsonObject entries) {
        AppUpdater::Environment e;
        e.info = AppInfo(std::move(entries));
        e.installation.bundlePath = bundle;
        e.installation.launchPath = bundle + QStringLiteral("/bin/kelvara");
        e.installation.cacheFolder = folder.filePath(QStringLiteral("cache"));
        e.installation.transferTimeout = std::chrono::seconds(5);
        // Only notes the path and reports success, so no program is started and the test process
        // runs on.
        e.installation.relaunch = [this](const QString& path) {
            relaunched.append(path);
            return true;
        };
        e.installation.quit = [this] { ++quits; };
        e.relayFeed = [this](bool manual) -> std::optional<QString> {
            relayAsked.append(manual);
            // The order of the two conditions matters: with statistics off, the exchange is not
            // reached and the flag stays set. With statistics on after a failure, the first call
            // clears the flag and returns nothing, and the second call gives the relay address
            // again.
            if (!statisticsOn || std::exchange(skipRelayOnce, false)) return std::nullopt;
            return server
                .url(manual ? QStringLiteral("/relay/appcast-now.xml") : QStringLiteral("/relay/appcast.xml"))
                .toString();
        };
        e.delivered = [this] { ++delivered; };
        // Mirrors what the updater relies on for its retry: after this report the next relayFeed
        // call must yield no address, or the retry would go to the failed relay again.
        e.relayFailed = [this] {
            ++relayFailed;
            skipRelayOnce = true;
        };
        e.count = [this](const QString& key) { counted.append(key); };
        e.alert = [this](const QString& title, const QString& message, QWidget* parent) {
            alerts.append({title, message, parent});
        };
        // Reads the member when called, so a test may set the window after the updater is built.
        e.settingsWindow = [this] { return settingsWindow; };
        return e;
    }

    // Calls start() as well as building the updater, so automatic checks are already scheduled
    // when this returns.
    std::unique_ptr<AppUpdater> started(QJsonObject entries) {
        auto updater = std::make_unique<AppUpdater>(environment(std::move(entries)));
        updater->start();
        return updater;
    }
    std::unique_ptr<AppUpdater> started() { return started(info()); }

    void serve(const QString& path, const QByteArray& body, int status = 200) {
        LocalHttpServer::Response r;
        r.status = status;
        r.body = body;
        server.route(path, r);
    }
    // Covers the four feed addresses: automatic and manual, each direct and through the relay. As
    // the answers are the same, a wrong choice of address shows only in server.paths().
    void serveNothingNew() {
        for (const char* path : {"/appcast.xml", "/kelvara-download/appcast-now.xml", "/relay/appcast.xml",
                                 "/relay/appcast-now.xml"})
            serve(QString::fromLatin1(path), UpdateFixtures::feed({}));
    }
    // Offers a signed build 2 on every feed.
    void offerBuild2(std::optional<QString> notesEn = std::nullopt) {
        // The archive has to be complete on disk before it is read and signed: the served bytes,
        // the announced size and the signature all come from this one file and must agree for the
        // update to be accepted.
        const QString path = folder.filePath(QStringLiteral("k.tar.gz"));
        UpdateFixtures::writeArchive(path, UpdateFixtures::bundleEntries(QStringLiteral("Kelvara"),
                                                                         identifier, QStringLiteral("2"),
                                                                         QStringLiteral("2.0")));
        QFile file(path);
        file.open(QIODevice::ReadOnly);
        const QByteArray archive = file.readAll();
        serve(QStringLiteral("/k.tar.gz"), archive);
        FeedItem item(QStringLiteral("2"), QStringLiteral("2.0"), server.url(QStringLiteral("/k.tar.gz")),
                      archive.size(), UpdateFixtures::sign(path, keys.secretKey));
        // The description is Korean while the fixture runs in English, so it reaches the user here
        // only when notesEn is not given.
        item.description = QStringLiteral("<ul><li>한국어 메모</li></ul>");
        item.notesEn = notesEn;
        const QByteArray feed = UpdateFixtures::feed({item});
        for (const char* at : {"/appcast.xml", "/kelvara-download/appcast-now.xml", "/relay/appcast.xml",
                               "/relay/appcast-now.xml"})
            serve(QString::fromLatin1(at), feed);
    }

    // Lets the delayed steps due now run and the network answer until the condition holds.
    bool settles(const std::function<bool()>& condition) {
        // Real time passes here for the network, but the virtual clock stands still: runDue() runs
        // what is already due. A step set for later, such as the retry after 300 ms, needs
        // scheduler.advance() first, or the wait ends without it.
        return eventually(
            [&] {
                scheduler.runDue();
                return condition();
            },
            20000);
    }
    // Reads the build from disk each time, so it tells which copy is installed now and not what
    // the updater believes. An unreadable or missing build gives an empty string, which equals
    // neither "1" nor "2".
    QString buildOfBundle() const {
        return AppInfo::fromFile(AppInfo::filePathFor(bundle + QStringLiteral("/bin")))
            .build()
            .value_or(QString());
    }
};

} // namespace

// Each case removes one requirement and leaves the others whole, so a failure points to that
// requirement. An unavailable updater must also report no automatic checks and ignore checkNow().
TEST_F(Updates, aBuildWithoutWhatUpdatesNeedOffersNone) {
    struct Case {
        const char* what;
        const char* drop;
        QString bundlePath;
    };
    const Case cases[] = {
        {"no public key", "KelvaraPublicEDKey", bundle},
        {"no feed address", "KelvaraFeedURL", bundle},
        {"no bundle", nullptr, QString()},
        {"a bundle that is gone", nullptr, folder.filePath(QStringLiteral("Gone/Kelvara"))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QJsonObject entries = info();
        // The two bundle cases have a null drop and keep all entries; only the path set below
        // differs for them.
        if (c.drop) entries.remove(QLatin1String(c.drop));
        AppUpdater::Environment e = environment(entries);
        e.installation.bundlePath = c.bundlePath;
        AppUpdater updater(e);
        updater.start();
        EXPECT_FALSE(updater.isAvailable());
        EXPECT_FALSE(updater.automatic());
        updater.checkNow();
        EXPECT_FALSE(updater.checking());
    }
    // An entry that is present but not a usable key must count the same as a missing one.
    QJsonObject badKey = info();
    badKey.insert(QStringLiteral("KelvaraPublicEDKey"), QStringLiteral("bm90IGEga2V5"));
    EXPECT_FALSE(started(badKey)->isAvailable());
    // The updaters are destroyed by now. Two days of virtual time would bring up any step they
    // left scheduled, and the request list covers the checkNow() calls above as well.
    scheduler.advance(std::chrono::hours(48));
    EXPECT_TRUE(server.requests().isEmpty());
}

TEST_F(Updates, anInstallPlaceThatCannotBeWrittenMakesUpdatesUnavailable) {
    // Locks the folder that holds the bundle, since replacing the bundle needs write access there.
    // The lock has to be in place before the updater starts.
    ReadOnlyFolder locked(folder.filePath(QStringLiteral("Applications")));
    // Some accounts, such as root, can write despite the permission bits, and then the condition
    // under test cannot be produced.
    if (!locked.holds()) GTEST_SKIP() << "cannot take write access away here";
    EXPECT_FALSE(started()->isAvailable());
}

TEST_F(Updates, aUserCheckWithStatisticsOffAsksTheMirrorAndSaysUpToDate) {
    auto updater = started();
    ASSERT_TRUE(updater->isAvailable());
    EXPECT_TRUE(updater->automatic());
    EXPECT_FALSE(updater->checkedAt());
    updater->checkNow();
    // The check counts as running as soon as checkNow() returns, before any answer can have
    // arrived.
    EXPECT_TRUE(updater->checking());
    ASSERT_TRUE(settles([&] { return !alerts.isEmpty(); }));
    // With no relay address, a user check takes the mirror host and not the feed entry. The exact
    // list also shows that one request was enough.
    EXPECT_EQ(server.paths(), QStringList{"/kelvara-download/appcast-now.xml"});
    EXPECT_EQ(relayAsked, QList<bool>{true});
    EXPECT_FALSE(updater->viaRelay());
    EXPECT_EQ(delivered, 0);
    ASSERT_EQ(alerts.size(), 1);
    EXPECT_EQ(alerts[0].title, QStringLiteral("Kelvara 1.0"));
    EXPECT_EQ(alerts[0].message, upToDate);
    EXPECT_EQ(alerts[0].parent, nullptr);
    EXPECT_FALSE(updater->checking());
    ASSERT_TRUE(updater->checkedAt());
    // The time is compared loosely because it comes from the real clock, not the virtual one.
    EXPECT_LT(updater->checkedAt()->secsTo(QDateTime::currentDateTimeUtc()), 60);
    // The stored setting must match what the updater reports, so the time of the last check
    // survives a restart.
    EXPECT_EQ(UserSettings::updateCheckedAt.stored(), updater->checkedAt());
}

TEST_F(Updates, anAutomaticCheckAsksTheBundlesFeedAndShowsNothing) {
    auto updater = started();
    // Ten seconds of virtual time is enough for the first automatic check after start() to fall
    // due.
    scheduler.advance(std::chrono::seconds(10));
    // A silent check leaves no alert to wait for, so the recorded time serves as the sign that it
    // finished.
    ASSERT_TRUE(settles([&] { return updater->checkedAt().has_value(); }));
    EXPECT_EQ(server.paths(), QStringList{"/appcast.xml"});
    EXPECT_EQ(relayAsked, QList<bool>{false});
    EXPECT_TRUE(alerts.isEmpty());
    EXPECT_EQ(delivered, 0);
}

// The answer of the relay is what confirms delivery: delivered goes to 1 here, while the direct
// checks in the tests above leave it at 0.
TEST_F(Updates, withStatisticsOnTheRelayIsAskedAndItsAnswerDeliversTheCountsOnce) {
    statisticsOn = true;
    auto updater = started();
    updater->checkNow();
    ASSERT_TRUE(settles([&] { return !alerts.isEmpty(); }));
    EXPECT_EQ(server.paths(), QStringList{"/relay/appcast-now.xml"});
    EXPECT_TRUE(updater->viaRelay());
    EXPECT_EQ(delivered, 1);
    EXPECT_EQ(alerts.size(), 1);
    EXPECT_EQ(alerts[0].message, upToDate);
}

TEST_F(Updates, anOfflineCheckSaysSoWhenAskedAndCountsNothing) {
    quint16 port = 0;
    {
        // Port 0 lets the system pick a free port. The listener closes at the end of the block, so
        // connections to that port are refused at once and the test does not depend on the machine
        // being offline.
        QTcpServer closed;
        closed.listen(QHostAddress::LocalHost, 0);
        port = closed.serverPort();
    }
    QJsonObject entries = info();
    entries.insert(QStringLiteral("KelvaraFeedURL"),
                   QStringLiteral("http://127.0.0.1:%1/appcast.xml").arg(port));
    // The user check goes to the mirror and the later automatic one to the feed, so both have to
    // point at the closed port.
    entries.insert(QStringLiteral("KelvaraMirrorHost"), QStringLiteral("http://127.0.0.1:%1").arg(port));
    auto updater = started(entries);
    updater->checkNow();
    ASSERT_TRUE(settles([&] { return !alerts.isEmpty(); }));
    EXPECT_EQ(alerts[0].message, couldNotCheck);
    EXPECT_TRUE(counted.isEmpty());
    // A failed check leaves no time behind, or the program would claim a check that never got an
    // answer.
    EXPECT_FALSE(updater->checkedAt());

    // The same failure on an automatic check: nothing shown, nothing counted.
    alerts.clear();
    scheduler.advance(std::chrono::seconds(10));
    // Nothing is shown or recorded by a failed automatic check, so the controller being ready for
    // another one is the sign of its end. The short real wait after it gives a late alert the
    // chance to appear.
    ASSERT_TRUE(settles([&] { return updater->controller()->canCheckForUpdates(); }));
    QTest::qWait(50);
    EXPECT_TRUE(alerts.isEmpty());
    EXPECT_TRUE(counted.isEmpty());
}

TEST_F(Updates, aFailedRelayIsRetriedOncePastItAndTheAnswerSaysUpToDate) {
    statisticsOn = true;
    // Has to come before the check starts, and replaces the empty feed the constructor set for
    // this path.
    serve(QStringLiteral("/relay/appcast-now.xml"), "broken", 502);
    auto updater = started();
    updater->checkNow();
    ASSERT_TRUE(settles([&] { return relayFailed == 1; }));
    EXPECT_EQ(counted, QStringList{"e_update"});
    // The failure is counted, but to the user the check is still going on: no alert may appear
    // until the retry has its own result.
    EXPECT_TRUE(updater->checking());
    EXPECT_TRUE(alerts.isEmpty());
    // The retry waits 300 ms. At 299 ms the server has still seen one request, and the last
    // millisecond releases the second.
    scheduler.advance(std::chrono::milliseconds(299));
    EXPECT_EQ(server.paths().size(), 1);
    scheduler.advance(std::chrono::milliseconds(1));
    ASSERT_TRUE(settles([&] { return !alerts.isEmpty(); }));
    EXPECT_EQ(server.paths(), (QStringList{"/relay/appcast-now.xml", "/kelvara-download/appcast-now.xml"}));
    ASSERT_EQ(alerts.size(), 1);
    EXPECT_EQ(alerts[0].message, upToDate);
    // The relay answered with an error, so the counts were not taken and must stay for a later
    // attempt. viaRelay() describes the retry, which went direct.
    EXPECT_EQ(delivered, 0);
    EXPECT_FALSE(updater->viaRelay());
}

// Once the relayed feed has answered, the server has counted what it carried: a failure after that
// does not report a relay failure, so the counts are never sent twice, and is not retried.
TEST_F(Updates, aFailureAfterTheRelayedFeedLoadedDoesNotSendTheCountsAgain) {
    statisticsOn = true;
    offerBuild2();
    // Must follow offerBuild2(), which sets a working archive on the same path. The feed still
    // loads, and the failure comes only with the download.
    serve(QStringLiteral("/k.tar.gz"), "gone", 404);
    auto updater = started();
    updater->checkNow();
    ASSERT_TRUE(settles([&] { return !alerts.isEmpty(); }));
    QTest::qWait(50);
    // One second is longer than the 300 ms retry delay, so a retry wrongly scheduled would fall
    // due here.
    scheduler.advance(std::chrono::seconds(1));
    EXPECT_EQ(delivered, 1);
    EXPECT_EQ(relayFailed, 0);
    EXPECT_EQ(counted, QStringList{"e_update"});
    EXPECT_EQ(server.paths(), (QStringList{"/relay/appcast-now.xml", "/k.tar.gz"}));
    ASSERT_EQ(alerts.size(), 1);
    EXPECT_EQ(alerts[0].message, couldNotCheck);
    EXPECT_EQ(buildOfBundle(), QStringLiteral("1"));
}

TEST_F(Updates, anUpdateFoundInTheBackgroundOpensTheWindowAndALaterCheckReopensIt) {
    offerBuild2(QStringLiteral("<ul><li>- Faster merges</li><li>• Fixed &amp; polished</li></ul>"));
    auto updater = started();
    scheduler.advance(std::chrono::seconds(10));
    ASSERT_TRUE(settles([&] { return updater->readyVersion().has_value(); }));
    EXPECT_EQ(updater->readyVersion(), QStringLiteral("2.0"));
    // The updater keeps the notes with their markup; turning them into plain lines is left to
    // UpdateWindow::lines().
    EXPECT_EQ(updater->notes(),
              QStringLiteral("<ul><li>- Faster merges</li><li>• Fixed &amp; polished</li></ul>"));
    ASSERT_TRUE(UpdateWindow::window);
    QPointer<QDialog> first = UpdateWindow::window;
    EXPECT_TRUE(first->isVisible());
    EXPECT_TRUE(alerts.isEmpty());
    EXPECT_TRUE(updater->checkedAt());
    // Taken once the update is ready. The later checkNow() must reuse it and reopen the window,
    // leaving this number unchanged.
    const int requests = server.requests().size();

    // Later hides the window but drops nothing: the update stays ready, and the bundle is still
    // build 1 further down.
    first->findChild<QPushButton*>(QStringLiteral("later"))->click();
    EXPECT_FALSE(first->isVisible());
    updater->checkNow();
    EXPECT_EQ(server.requests().size(), requests);
    EXPECT_FALSE(updater->checking());
    ASSERT_TRUE(UpdateWindow::window);
    EXPECT_NE(UpdateWindow::window.data(), first.data());
    EXPECT_TRUE(UpdateWindow::window->isVisible());
    EXPECT_EQ(buildOfBundle(), QStringLiteral("1"));

    // Install Now swaps the bundle and starts the program again.
    UpdateWindow::window->findChild<QPushButton*>(QStringLiteral("install"))->click();
    EXPECT_EQ(buildOfBundle(), QStringLiteral("2"));
    EXPECT_EQ(relaunched, QStringList{bundle + QStringLiteral("/bin/kelvara")});
    EXPECT_EQ(quits, 1);
    EXPECT_FALSE(UpdateWindow::window->isVisible());
}

// The install folder became unwritable after the update was staged: Install Now says that it
// failed, the installed copy stays and runs on, and the update stays ready.
TEST_F(Updates, installNowThatCannotInstallTellsTheUser) {
    offerBuild2();
    auto updater = started();
    scheduler.advance(std::chrono::seconds(10));
    ASSERT_TRUE(settles([&] { return updater->readyVersion().has_value(); }));
    ASSERT_TRUE(UpdateWindow::window);
    // Locking earlier would make updates unavailable from the start, and no update would ever
    // become ready.
    ReadOnlyFolder locked(folder.filePath(QStringLiteral("Applications")));
    if (!locked.holds()) GTEST_SKIP() << "cannot take write access away here";

    UpdateWindow::window->findChild<QPushButton*>(QStringLiteral("install"))->click();
    EXPECT_FALSE(UpdateWindow::window->isVisible());
    ASSERT_EQ(alerts.size(), 1);
    EXPECT_EQ(alerts[0].message, couldNotCheck);
    EXPECT_EQ(alerts[0].title, QStringLiteral("Kelvara 1.0"));
    EXPECT_EQ(buildOfBundle(), QStringLiteral("1"));
    // Relaunch and quit must both be held back when the swap fails, otherwise the user would lose
    // the running program.
    EXPECT_TRUE(relaunched.isEmpty());
    EXPECT_EQ(quits, 0);
    EXPECT_EQ(updater->readyVersion(), QStringLiteral("2.0"));
}

TEST_F(Updates, aCheckWithoutAnswerEndsSilentlyWhenTheFirstTimeOutFires) {
    LocalHttpServer::Response stall;
    stall.stall = true;
    // Announces 100 bytes and then stalls, so the client keeps waiting for a body and gets neither
    // an answer nor an error.
    stall.announcedLength = 100;
    server.route(QStringLiteral("/kelvara-download/appcast-now.xml"), stall);
    auto updater = started();
    updater->checkNow();
    scheduler.runDue();
    scheduler.advance(std::chrono::seconds(50));
    // A second request during a running check must not restart its limit. The first began at 0 s
    // and this one comes at 50 s; the check is still running at 59.999 s and ends at 60 s, not at
    // 110 s.
    updater->checkNow();
    scheduler.runDue();
    EXPECT_TRUE(updater->checking());
    scheduler.advance(std::chrono::seconds(10) - std::chrono::milliseconds(1));
    EXPECT_TRUE(updater->checking());
    scheduler.advance(std::chrono::milliseconds(1));
    EXPECT_FALSE(updater->checking());
    // Even a check the user asked for ends without a message in this case, unlike one that fails
    // with an error.
    EXPECT_TRUE(alerts.isEmpty());
}

TEST_F(Updates, anAlertWhileSettingsIsOpenComesAsASheetOnIt) {
    // Declared before the updater so that it is still alive whenever the updater uses it as a
    // parent.
    QWidget settings;
    settingsWindow = &settings;
    auto updater = started();
    updater->tell(QStringLiteral("x"));
    ASSERT_EQ(alerts.size(), 1);
    EXPECT_EQ(alerts[0].parent, &settings);
}

TEST_F(Updates, installNowWithoutAnActionOnlyClosesTheWindow) {
    auto updater = started();
    // Opens the window directly although no update was found, so installAndRelaunch() has nothing
    // to install. The action refers to the local updater and must run before this test returns.
    UpdateWindow::show(QStringLiteral("2.0"), QString(), [&updater] { updater->installAndRelaunch(); });
    ASSERT_TRUE(UpdateWindow::window);
    UpdateWindow::window->findChild<QPushButton*>(QStringLiteral("install"))->click();
    EXPECT_FALSE(UpdateWindow::window->isVisible());
    EXPECT_TRUE(relaunched.isEmpty());
    EXPECT_EQ(quits, 0);
}

// The kind of the outer error does not decide: badResponse counts as offline with a network cause
// beneath it and not with an HTTP 500, since a server that answered was reached.
TEST(UpdateErrors, offlineMeansANetworkErrorAnywhereInTheChain) {
    const auto network = std::make_shared<const UpdateError>(
        UpdateError::make(UpdateError::Domain::network, 1, QStringLiteral("refused")));
    const auto http =
        std::make_shared<const UpdateError>(UpdateError::make(UpdateError::Domain::http, 500, QString()));
    EXPECT_TRUE(AppUpdater::isOffline(*network));
    EXPECT_TRUE(AppUpdater::isOffline(UpdateError::ofUpdater(UpdateError::badResponse, QString(), network)));
    EXPECT_FALSE(AppUpdater::isOffline(UpdateError::ofUpdater(UpdateError::badResponse, QString(), http)));
    EXPECT_FALSE(AppUpdater::isOffline(UpdateError::ofUpdater(UpdateError::badSignature, QString())));
}

TEST(UpdateNotes, eachLanguageTakesItsNotesThenFallsBack) {
    using Map = QMap<QString, QString>;
    const std::optional<QString> ko = QStringLiteral("한국어");
    struct Case {
        const char* what;
        Map elements;
        std::optional<QString> description;
        Lang lang;
        QString notes;
    };
    // Notes made only of white space count as missing, so " \n\t" falls back, yet " EN " comes
    // back with its spaces untouched. Korean does not borrow the English notes even when it has
    // nothing else, while Japanese takes them ahead of the description.
    const Case cases[] = {
        {"ko takes the description", {{"kelvara:notesEn", "EN"}}, ko, Lang::ko, *ko},
        {"ko without description", {{"kelvara:notesEn", "EN"}}, std::nullopt, Lang::ko, QString()},
        {"en takes notesEn", {{"kelvara:notesEn", " EN "}}, ko, Lang::en, QStringLiteral(" EN ")},
        {"en falls back to the description", {{"kelvara:notesEn", " \n\t"}}, ko, Lang::en, *ko},
        {"the bare name counts too", {{"notesEn", "bare"}}, ko, Lang::en, QStringLiteral("bare")},
        {"the prefixed name first",
         {{"notesEn", "bare"}, {"kelvara:notesEn", "prefixed"}},
         ko,
         Lang::en,
         QStringLiteral("prefixed")},
        {"ja takes notesJa",
         {{"kelvara:notesJa", "JA"}, {"kelvara:notesEn", "EN"}},
         ko,
         Lang::ja,
         QStringLiteral("JA")},
        {"ja with only notesEn", {{"kelvara:notesEn", "EN"}}, ko, Lang::ja, QStringLiteral("EN")},
        {"ja with nothing", {}, std::nullopt, Lang::ja, QString()},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AppUpdater::notes(c.elements, c.description, c.lang), c.notes) << c.what;
}

TEST(UpdateNotes, notesBecomePlainLinesWithoutMarksOrTags) {
    struct Case {
        const char* what;
        QString notes;
        QStringList lines;
    };
    // Marks are removed only at the ends of a line, and a line with nothing else disappears: "  -
    // " gives no entry, while "well-known" keeps its hyphen. References are resolved as text, so
    // &lt;b&gt; ends up as a visible <b> and is not taken for a tag.
    const QList<Case> cases = {
        {"two paragraphs with a blank and a hyphen line between",
         QStringLiteral("First paragraph.\n\n  -  \n\u00B7 Second paragraph."),
         {"First paragraph.", "Second paragraph."}},
        {"a list with a hyphen and a bullet",
         QStringLiteral("<ul><li>- One</li><li>\u2022 Two</li></ul>"),
         {"One", "Two"}},
        {"markup and references",
         QStringLiteral("<p>Fast &amp; small &lt;b&gt; &#x263A;</p><br/>Next"),
         {"Fast & small <b> \u263A", "Next"}},
        {"every kind of line break",
         QStringLiteral("a\rb\vc\fd\u0085e\u2028f\u2029g"),
         {"a", "b", "c", "d", "e", "f", "g"}},
        {"tabs and inner marks stay inside",
         QStringLiteral("\t- well-known · fine -\t"),
         {"well-known · fine"}},
        // Read as the rich-text reader reads them: inline markup keeps a line whole, any named
        // reference resolves, and what is no text (an image, a reference to no character) goes.
        {"inline markup",
         QStringLiteral("<p>Now <b>twice</b> as <a href=\"https://x\">fast</a></p>"),
         {"Now twice as fast"}},
        {"a tag across lines", QStringLiteral("<a\nhref=\"https://x\">Read more</a>"), {"Read more"}},
        {"an image", QStringLiteral("<li>A<img src=\"x.png\">B</li>"), {"AB"}},
        {"named references", QStringLiteral("&eacute;t&eacute; &copy;"), {"\u00E9t\u00E9 \u00A9"}},
        {"references to no character", QStringLiteral("a&#0;b&#xD800;c"), {"abc"}},
        {"a head with a title and a style",
         QStringLiteral("<head><title>T</title><style>p {}</style></head><p>Body</p>"),
         {"Body"}},
        {"nothing", QString(), {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(UpdateWindow::lines(c.notes), c.lines) << c.what;
}
