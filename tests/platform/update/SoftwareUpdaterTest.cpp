/*
 * Runs the whole update path in one process: a local HTTP server offers a feed and an archive,
 * SoftwareUpdater fetches, verifies and stages them, and a recording delegate keeps the callbacks
 * that tell how the check ended. A test sets up the routes first, then starts a check and waits
 * until the delegate has heard of an end, and only then looks at the disk. After a check that
 * fails, the installed bundle must be unchanged, no staging folder or download may remain, and a
 * new check must be possible. Relaunching and quitting are only recorded.
 */
#include "platform/update/SoftwareUpdater.h"
#include "platform/AppInfo.h"
#include "platform/UserSettings.h"
#include "platform/update/UpdateDownloader.h"

#include "LocalHttpServer.h"
#include "PeakMemory.h"
#include "TestSupport.h"
#include "UpdateFixtures.h"
#include "doubles/VirtualScheduler.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QNetworkReply>
#include <QTemporaryDir>
#include <QThread>
#include <QTimeZone>

#include <csignal>

#include <sys/resource.h>

using UpdateFixtures::Entry;
using UpdateFixtures::FeedItem;

namespace {

const QString identifier = QStringLiteral("app.kelvara.prototype");

// Keeps the callbacks in the order they come, so a test can compare the whole run with one list: a
// check that finds an update gives address, loaded, ready.
struct RecordingDelegate : SoftwareUpdaterDelegate {
    // While this is empty the updater falls back on the feedUrl of its config; a value here goes
    // before it.
    std::optional<QString> address;
    QStringList calls;
    std::optional<AppcastItem> item;
    std::function<void()> installNow;
    std::optional<UpdateError> error;

    std::optional<QString> feedURLString() override {
        calls.append(QStringLiteral("address"));
        return address;
    }
    void didFinishLoadingAppcast() override { calls.append(QStringLiteral("loaded")); }
    bool willInstallUpdateOnQuit(const AppcastItem& found, std::function<void()> action) override {
        calls.append(QStringLiteral("ready"));
        item = found;
        // The action is kept and not run, so the update stays staged until the test calls
        // installNow or installStaged.
        installNow = std::move(action);
        return true;
    }
    void didNotFindUpdate() override { calls.append(QStringLiteral("nothing")); }
    void didAbortWithError(const UpdateError& e) override {
        calls.append(QStringLiteral("error"));
        error = e;
    }
    bool ended() const {
        return calls.contains(QStringLiteral("ready")) || calls.contains(QStringLiteral("nothing")) ||
               calls.contains(QStringLiteral("error"));
    }
};

class UpdatePath : public ::testing::Test {
protected:
    ScopedDefaults defaults;
    QTemporaryDir folder;
    LocalHttpServer server;
    UpdateFixtures::KeyPair keys = UpdateFixtures::makeKeyPair();
    RecordingDelegate delegate;
    QStringList relaunched;
    int quits = 0;
    // Members are initialised in the order they are declared, so folder must stay above bundle,
    // whose path it gives.
    QString bundle = folder.filePath(QStringLiteral("Applications/Kelvara"));

    UpdatePath() {
        UpdateFixtures::writeFolder(folder.filePath(QStringLiteral("Applications")),
                                    UpdateFixtures::bundleEntries(QStringLiteral("Kelvara"), identifier,
                                                                  QStringLiteral("1"),
                                                                  QStringLiteral("1.0")));
    }

    // The callbacks in the config point to this fixture, so an updater made from it must not
    // outlive the test.
    SoftwareUpdater::Config config() {
        SoftwareUpdater::Config c;
        c.feedUrl = server.url(QStringLiteral("/appcast.xml")).toString();
        c.publicKey = keys.publicKey;
        c.identifier = identifier;
        c.build = QStringLiteral("1");
        c.installation.bundlePath = bundle;
        c.installation.launchPath = bundle + QStringLiteral("/bin/kelvara");
        c.installation.cacheFolder = folder.filePath(QStringLiteral("cache"));
        // The transfer timeout is much shorter than the deadlines, so a silent server and a slow
        // but steady one end for different reasons: 400 ms without data, or 2000 ms in all.
        c.installation.transferTimeout = std::chrono::milliseconds(400);
        c.installation.feedDeadline = std::chrono::milliseconds(2000);
        c.installation.downloadDeadline = std::chrono::milliseconds(2000);
        c.installation.relaunch = [this](const QString& path) {
            relaunched.append(path);
            return true;
        };
        c.installation.quit = [this] { ++quits; };
        return c;
    }

    // Serves a signed archive of the entries at /k.tar.gz and a feed offering it as build 2.
    FeedItem offer(const QList<Entry>& entries) {
        // The archive also stays on disk, because some cases read it again to damage it or to sign
        // it with another key.
        const QString path = folder.filePath(QStringLiteral("k.tar.gz"));
        QFile::remove(path);
        UpdateFixtures::writeArchive(path, entries);
        QFile file(path);
        file.open(QIODevice::ReadOnly);
        LocalHttpServer::Response archive;
        archive.body = file.readAll();
        server.route(QStringLiteral("/k.tar.gz"), archive);
        // Length and signature are taken from the very file that is served, so the offer is valid
        // until a test changes one of its parts.
        FeedItem item{QStringLiteral("2"), QStringLiteral("2.0"), server.url(QStringLiteral("/k.tar.gz")),
                      archive.body.size(), UpdateFixtures::sign(path, keys.secretKey)};
        serveFeed(UpdateFixtures::feed({item}));
        return item;
    }
    FeedItem offerBuild2() {
        return offer(UpdateFixtures::bundleEntries(QStringLiteral("Kelvara"), identifier, QStringLiteral("2"),
                                                   QStringLiteral("2.0")));
    }
    void serveFeed(const QByteArray& feed) {
        LocalHttpServer::Response r;
        r.body = feed;
        // A later call replaces the answer of an earlier one; cases rely on this when they offer a
        // good build first and then serve a changed feed.
        server.route(QStringLiteral("/appcast.xml"), r);
    }

    static QString buildOf(const QString& at) {
        return AppInfo::fromFile(AppInfo::filePathFor(at + QStringLiteral("/bin")))
            .build()
            .value_or(QString());
    }
    QStringList besideBundle() const {
        return QDir(folder.filePath(QStringLiteral("Applications")))
            .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot | QDir::System);
    }
    // A leftover archive of build 5 is listed as 5/update.tar.gz, an empty folder of that build as
    // 5/; without a cache folder the list is empty.
    QStringList downloads() const {
        QStringList found;
        QDir cache(folder.filePath(QStringLiteral("cache/updates")));
        // A build's folder counts even when empty: nothing of a session may stay.
        for (const QString& build : cache.entryList(QDir::AllEntries | QDir::NoDotAndDotDot))
            found += build + QLatin1Char('/') + QDir(cache.filePath(build)).entryList(QDir::Files).join(u' ');
        return found;
    }
};

} // namespace

TEST_F(UpdatePath, checksDownloadsVerifiesStagesAndInstallsThenRelaunches) {
    offerBuild2();
    SoftwareUpdater updater(config(), &delegate);
    updater.start();
    EXPECT_TRUE(updater.canCheckForUpdates());
    updater.checkForUpdatesInBackground();
    EXPECT_FALSE(updater.canCheckForUpdates());
    ASSERT_TRUE(eventually([&] { return delegate.ended(); }, 20000));
    EXPECT_EQ(delegate.calls, (QStringList{"address", "loaded", "ready"}));
    ASSERT_TRUE(delegate.item);
    EXPECT_EQ(delegate.item->displayVersion, QStringLiteral("2.0"));
    EXPECT_EQ(server.paths(), (QStringList{"/appcast.xml", "/k.tar.gz"}));
    // The archive is no longer needed once it is unpacked beside the bundle, so the cache is
    // already empty here.
    EXPECT_TRUE(downloads().isEmpty());
    // Staged, not installed; no more checks.
    EXPECT_TRUE(updater.hasStagedUpdate());
    EXPECT_FALSE(updater.canCheckForUpdates());
    EXPECT_EQ(buildOf(bundle), QStringLiteral("1"));
    EXPECT_EQ(besideBundle().size(), 2);

    delegate.installNow();
    EXPECT_EQ(buildOf(bundle), QStringLiteral("2"));
    EXPECT_EQ(besideBundle(), QStringList{QStringLiteral("Kelvara")});
    EXPECT_EQ(relaunched, QStringList{bundle + QStringLiteral("/bin/kelvara")});
    EXPECT_EQ(quits, 1);
    // Quitting afterwards installs nothing more.
    EXPECT_FALSE(updater.installStaged());
    EXPECT_EQ(buildOf(bundle), QStringLiteral("2"));
}

TEST_F(UpdatePath, theStagedUpdateIsInstalledWhenTheProgramQuits) {
    offerBuild2();
    delegate.address = server.url(QStringLiteral("/appcast.xml")).toString();
    SoftwareUpdater::Config c = config();
    // The .invalid domain is reserved and does not resolve, so reaching ready proves that the
    // delegate's address was used.
    c.feedUrl = QStringLiteral("https://unused.invalid/appcast.xml");
    SoftwareUpdater updater(c, &delegate);
    updater.start();
    updater.checkForUpdatesInBackground();
    ASSERT_TRUE(eventually([&] { return delegate.ended(); }, 20000));
    ASSERT_EQ(delegate.calls.last(), QStringLiteral("ready"));
    // The false value says that there was no error; the new build on disk shows that the install
    // took place. Unlike the action given to the delegate, this way neither relaunches nor quits,
    // as the program is already on its way out.
    EXPECT_FALSE(updater.installStaged());
    EXPECT_EQ(buildOf(bundle), QStringLiteral("2"));
    EXPECT_TRUE(relaunched.isEmpty());
    EXPECT_EQ(quits, 0);
}

// Every way the feed, the server or the archive can go wrong ends in silence (no update) or a
// typed error, with the installed copy untouched and nothing staged or downloaded left behind.
TEST_F(UpdatePath, badFeedsServersAndArchivesChangeNothing) {
    const auto bundleOf = [](const QString& name, const QString& id, const QString& build,
                             const QString& version) {
        return UpdateFixtures::bundleEntries(name, id, build, version);
    };
    using Domain = UpdateError::Domain;
    struct Case {
        const char* what;
        std::function<void()> prepare;
        // No domain means that the check must end without an update and without an error; a
        // negative code leaves the exact network error open and checks the domain alone.
        std::optional<Domain> domain;
        int code;
    };
    const auto feedBody = [this](const QByteArray& body) { return [this, body] { serveFeed(body); }; };
    // Offers a good build 2, changes the item and serves the feed again, so the change is the only
    // thing that sets the case apart from a working update.
    const auto withItem = [this](std::function<void(FeedItem&)> change) {
        return [this, change] {
            FeedItem item = offerBuild2();
            change(item);
            serveFeed(UpdateFixtures::feed({item}));
        };
    };
    // An item of build 1 is not above the running build 1, so it ends in silence. The announced
    // length is held strictly: ten bytes more or fewer than the real size give the same size
    // error. The feed of 2 MiB gets that error too, and not the one for bad XML, so its size is
    // what counts. An address that is neither https nor loopback is refused with one code, whether
    // it comes from the feed or from a redirect.
    const QList<Case> cases = {
        {"a feed that is not XML", feedBody("garbage"), Domain::updater, 2000},
        {"a feed of 2 MiB", feedBody(QByteArray(2 << 20, ' ')), Domain::updater, 3001},
        {"a feed with entities",
         feedBody("<?xml version=\"1.0\"?><!DOCTYPE rss [<!ENTITY a \"b\">]><rss><channel/></rss>"),
         Domain::updater, 2000},
        {"a feed for other platforms only",
         withItem([](FeedItem& i) { i.os = QStringLiteral("macos"); }),
         {},
         0},
        {"a feed offering an older build",
         withItem([](FeedItem& i) { i.build = QStringLiteral("1"); }),
         {},
         0},
        {"a missing signature", withItem([](FeedItem& i) { i.signature.clear(); }), Domain::updater, 3002},
        {"a wrong signature", withItem([this](FeedItem& i) {
             // A signature by a fresh key over the same file is well formed, so only the check
             // against the configured public key refuses it.
             i.signature = UpdateFixtures::sign(folder.filePath(QStringLiteral("k.tar.gz")),
                                                UpdateFixtures::makeKeyPair().secretKey);
         }),
         Domain::updater, 3002},
        {"a flipped byte in the archive",
         [this] {
             offerBuild2();
             LocalHttpServer::Response r;
             QFile file(folder.filePath(QStringLiteral("k.tar.gz")));
             file.open(QIODevice::ReadOnly);
             r.body = file.readAll();
             // The length stays as announced, so the size check passes and the error must come
             // from the signature.
             r.body[r.body.size() / 3] = char(r.body[r.body.size() / 3] ^ 0x10);
             server.route(QStringLiteral("/k.tar.gz"), r);
         },
         Domain::updater, 3002},
        {"more bytes than the feed announces", withItem([](FeedItem& i) { *i.length -= 10; }),
         Domain::updater, 3001},
        {"fewer bytes than the feed announces", withItem([](FeedItem& i) { *i.length += 10; }),
         Domain::updater, 3001},
        {"an archive that is not there",
         withItem([this](FeedItem& i) { i.url = server.url(QStringLiteral("/gone.tar.gz")); }),
         Domain::updater, 2001},
        {"a server that closes without answering",
         [this] {
             LocalHttpServer::Response r;
             r.closeAtOnce = true;
             server.route(QStringLiteral("/appcast.xml"), r);
         },
         Domain::network, -1},
        {"a server that stalls",
         [this] {
             const FeedItem item = offerBuild2();
             LocalHttpServer::Response r;
             r.stall = true;
             // The announced length agrees with the feed, so it is the silence of the server that
             // must end the download, not a wrong size.
             r.announcedLength = item.length;
             server.route(QStringLiteral("/k.tar.gz"), r);
         },
         Domain::network, -1},
        {"a feed that trickles in past its deadline",
         [this] {
             offerBuild2();
             LocalHttpServer::Response r;
             // This is a valid feed without items: read to its end it would give nothing, so only
             // the deadline can make it an error.
             r.body = UpdateFixtures::feed({});
             // Steps of 100 ms stay under the 400 ms transfer timeout, so it is the 2000 ms
             // deadline that has to stop it.
             r.trickle = std::chrono::milliseconds(100);
             server.route(QStringLiteral("/appcast.xml"), r);
         },
         Domain::network, QNetworkReply::TimeoutError},
        {"an archive that trickles in past its deadline",
         [this] {
             const FeedItem item = offerBuild2();
             LocalHttpServer::Response r;
             QFile file(folder.filePath(QStringLiteral("k.tar.gz")));
             file.open(QIODevice::ReadOnly);
             r.body = file.readAll();
             r.trickle = std::chrono::milliseconds(100);
             server.route(QStringLiteral("/k.tar.gz"), r);
         },
         Domain::network, QNetworkReply::TimeoutError},
        {"a redirect to plain http elsewhere",
         [this] {
             offerBuild2();
             server.redirect(QStringLiteral("/k.tar.gz"),
                             QUrl(QStringLiteral("http://example.com/k.tar.gz")));
         },
         Domain::updater, 2002},
        {"an archive address that is plain http elsewhere",
         withItem([](FeedItem& i) { i.url = QUrl(QStringLiteral("http://example.com/k.tar.gz")); }),
         Domain::updater, 2002},
        {"an old signed archive under a higher claimed build",
         [&] {
             // The signature is genuine and the feed says build 2, but the archive holds build 1.
             // The information inside is compared with the item, so the mismatch is refused
             // although the bytes verify.
             offer(
                 bundleOf(QStringLiteral("Kelvara"), identifier, QStringLiteral("1"), QStringLiteral("1.0")));
         },
         Domain::updater, 3004},
        {"another program's archive",
         [&] {
             offer(bundleOf(QStringLiteral("Kelvara"), QStringLiteral("app.other"), QStringLiteral("2"),
                            QStringLiteral("2.0")));
         },
         Domain::updater, 3004},
        {"an archive with a ../ entry",
         [&] {
             QList<Entry> entries =
                 bundleOf(QStringLiteral("Kelvara"), identifier, QStringLiteral("2"), QStringLiteral("2.0"));
             // From the bundle's folder in the staging folder, two steps up lead to Applications,
             // so the file would land beside the bundle, where besideBundle lists it.
             entries.append({QStringLiteral("Kelvara/../../escaped"), Entry::file, "x"});
             offer(entries);
         },
         Domain::updater, 3003},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RecordingDelegate recorder;
        // The routes must be in place before the check starts. Bundle and cache carry over from
        // case to case, so the checks at the end of one also guard the start of the next.
        c.prepare();
        SoftwareUpdater updater(config(), &recorder);
        updater.start();
        updater.checkForUpdatesInBackground();
        ASSERT_TRUE(eventually([&] { return recorder.ended(); }, 20000));
        if (!c.domain) {
            EXPECT_EQ(recorder.calls, (QStringList{"address", "loaded", "nothing"}));
        } else {
            ASSERT_TRUE(recorder.error);
            EXPECT_EQ(recorder.error->domain, *c.domain) << qPrintable(recorder.error->describe());
            if (c.code >= 0) {
                EXPECT_EQ(recorder.error->code, c.code) << qPrintable(recorder.error->describe());
            }
            EXPECT_EQ(recorder.error->isNetwork(), c.domain == Domain::network);
        }
        EXPECT_TRUE(updater.canCheckForUpdates());
        EXPECT_FALSE(updater.hasStagedUpdate());
        EXPECT_EQ(buildOf(bundle), QStringLiteral("1"));
        EXPECT_EQ(besideBundle(), QStringList{QStringLiteral("Kelvara")});
        EXPECT_TRUE(downloads().isEmpty()) << qPrintable(downloads().join(' '));
        EXPECT_FALSE(QFileInfo::exists(folder.filePath(QStringLiteral("escaped"))));
    }
}

namespace {

// The server on a thread of its own, as a real one is: it sends as fast as the network takes it,
// whatever the program's main thread is doing.
class ServerThread {
public:
    ServerThread() {
        thread.start();
        home.moveToThread(&thread);
        // The server is made on the thread it will run on, because a QObject belongs to the thread
        // that creates it and its sockets are served by that thread's event loop. The call blocks,
        // so the server exists when the constructor returns.
        QMetaObject::invokeMethod(
            &home, [this] { server = new LocalHttpServer; }, Qt::BlockingQueuedConnection);
    }
    ~ServerThread() {
        // The server is deleted on its own thread while the event loop still runs; after quit a
        // blocking call would wait for an answer that does not come.
        QMetaObject::invokeMethod(
            &home, [this] { delete server; }, Qt::BlockingQueuedConnection);
        thread.quit();
        thread.wait();
    }
    void route(const QString& path, const LocalHttpServer::Response& response) {
        // Blocking also keeps the captures by reference valid, as the arguments live until the
        // lambda has run. The call must not come from the server's own thread, where it would wait
        // for itself.
        QMetaObject::invokeMethod(
            &home, [&] { server->route(path, response); }, Qt::BlockingQueuedConnection);
    }
    QUrl url(const QString& path) const { return server->url(path); }

private:
    QThread thread;
    QObject home;
    LocalHttpServer* server = nullptr;
};

} // namespace

// A server that pours zeros with no length of its own: the archive goes to its file as it comes,
// never into memory however much faster the server is than the disk, stops at the length the
// feed gave, and nothing of it stays in the cache.
TEST_F(UpdatePath, anEndlessArchiveStopsAtItsLengthInBoundedMemory) {
    ServerThread pouring;
    LocalHttpServer::Response endless;
    endless.endless = true;
    pouring.route(QStringLiteral("/k.tar.gz"), endless);
    FeedItem item = offerBuild2();
    item.url = pouring.url(QStringLiteral("/k.tar.gz"));
    // 384 MiB is 393216 kB, more than the 327680 kB of growth allowed below, so an archive kept in
    // memory even once would fail the test.
    item.length = qint64(384) << 20;
    serveFeed(UpdateFixtures::feed({item}));

    SoftwareUpdater::Config c = config();
    // The 2 seconds of config() could end the download with a timeout before the length is
    // reached.
    c.installation.downloadDeadline = std::chrono::minutes(2);
    SoftwareUpdater updater(c, &delegate);
    updater.start();
    // The peak is reset once the server and the feed are set up, so that they do not count towards
    // what the check needs.
    resetPeakKB();
    const qint64 before = peakKB();
    updater.checkForUpdatesInBackground();
    ASSERT_TRUE(eventually([&] { return delegate.ended(); }, 120000));
    ASSERT_TRUE(delegate.error);
    EXPECT_EQ(delegate.error->code, UpdateError::badSize) << qPrintable(delegate.error->describe());
    // Held in memory, the archive cost about three times its size here; the address sanitizer
    // keeps up to 256 MB of freed memory aside, which a program without it does not.
    EXPECT_LT(peakKB() - before, 320 * 1024) << "before " << before << " kB";
    EXPECT_TRUE(QDir(folder.filePath(QStringLiteral("cache/updates")))
                    .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden)
                    .isEmpty());
    EXPECT_TRUE(updater.canCheckForUpdates());
}

TEST_F(UpdatePath, anOfflineMachineGivesANetworkError) {
    quint16 port = 0;
    {
        // The system picks a free port and the socket closes at the end of the block, which leaves
        // an address where a connection is refused.
        QTcpServer closed;
        closed.listen(QHostAddress::LocalHost, 0);
        port = closed.serverPort();
    }
    SoftwareUpdater::Config c = config();
    c.feedUrl = QStringLiteral("http://127.0.0.1:%1/appcast.xml").arg(port);
    SoftwareUpdater updater(c, &delegate);
    updater.checkForUpdatesInBackground();
    ASSERT_TRUE(eventually([&] { return delegate.ended(); }));
    ASSERT_TRUE(delegate.error);
    EXPECT_TRUE(delegate.error->isNetwork());
    EXPECT_FALSE(delegate.calls.contains(QStringLiteral("loaded")));
}

TEST_F(UpdatePath, aBundleThatCannotBeReplacedIsNotDownloaded) {
    offerBuild2();
    ReadOnlyFolder locked(folder.filePath(QStringLiteral("Applications")));
    if (!locked.holds()) GTEST_SKIP() << "cannot take write access away here";
    SoftwareUpdater updater(config(), &delegate);
    updater.checkForUpdatesInBackground();
    ASSERT_TRUE(eventually([&] { return delegate.ended(); }));
    ASSERT_TRUE(delegate.error);
    EXPECT_EQ(delegate.error->code, UpdateError::notWritable);
    // Only the feed was asked for: the folder is tested before the archive is fetched, so nothing
    // is downloaded in vain.
    EXPECT_EQ(server.paths(), QStringList{"/appcast.xml"});
}

// A cache the download cannot be put in, or a disk that fills up while it comes: a write failure,
// not a damaged archive, and nothing of it stays in the cache.
TEST_F(UpdatePath, aDownloadTheDiskCannotHoldIsAWriteFailure) {
    // Noise does not compress: the archive is larger than the file size limit below.
    QByteArray noise(256 << 10, '\0');
    quint32 state = 7;
    for (char& byte : noise) {
        // A fixed start value gives the same noise in every run. The top byte is used because the
        // low bits of such a generator repeat after few steps.
        state = state * 1103515245u + 12345u;
        byte = char(state >> 24);
    }
    QList<Entry> entries = UpdateFixtures::bundleEntries(QStringLiteral("Kelvara"), identifier,
                                                         QStringLiteral("2"), QStringLiteral("2.0"));
    entries.append({QStringLiteral("Kelvara/share/kelvara/noise"), Entry::file, noise});
    offer(entries);

    struct Case {
        const char* what;
        // Takes the disk away; undoes it when the answer has come.
        std::function<std::function<void()>()> block;
    };
    const Case cases[] = {
        {"a cache folder that cannot be made",
         [this] {
             QDir().mkpath(folder.filePath(QStringLiteral("cache")));
             // A plain file in the place of the updates folder keeps the folder from being made.
             QFile blocker(folder.filePath(QStringLiteral("cache/updates")));
             blocker.open(QIODevice::WriteOnly);
             return [this] { QFile::remove(folder.filePath(QStringLiteral("cache/updates"))); };
         }},
        {"a disk that fills up while downloading",
         [] {
             // A file size limit makes every write past it fail as a full disk does.
             rlimit before{};
             getrlimit(RLIMIT_FSIZE, &before);
             const auto previous = std::signal(SIGXFSZ, SIG_IGN);
             rlimit small = before;
             // Lowering only the soft limit lets it be raised again. It counts for files and not
             // for sockets, so the feed and the archive still arrive, and writing fails past 65536
             // bytes.
             small.rlim_cur = 64 << 10;
             setrlimit(RLIMIT_FSIZE, &small);
             return [before, previous] {
                 setrlimit(RLIMIT_FSIZE, &before);
                 std::signal(SIGXFSZ, previous);
             };
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RecordingDelegate recorder;
        SoftwareUpdater updater(config(), &recorder);
        const std::function<void()> undo = c.block();
        updater.checkForUpdatesInBackground();
        const bool ended = eventually([&] { return recorder.ended(); });
        // Undone before the first ASSERT, which would return at once and leave the limit in force
        // for the tests that follow.
        undo();
        ASSERT_TRUE(ended);
        ASSERT_TRUE(recorder.error);
        EXPECT_EQ(recorder.error->domain, UpdateError::Domain::updater);
        EXPECT_EQ(recorder.error->code, UpdateError::writeFailed) << qPrintable(recorder.error->describe());
        EXPECT_TRUE(downloads().isEmpty());
        EXPECT_EQ(besideBundle(), QStringList{QStringLiteral("Kelvara")});
        EXPECT_TRUE(updater.canCheckForUpdates());
    }
}

TEST_F(UpdatePath, startingRemovesWhatEarlierRunsLeft) {
    QDir().mkpath(folder.filePath(QStringLiteral("Applications/.Kelvara-update-5/Kelvara")));
    QDir().mkpath(folder.filePath(QStringLiteral("cache/updates/5")));
    QFile leftover(folder.filePath(QStringLiteral("cache/updates/5/update.tar.gz")));
    ASSERT_TRUE(leftover.open(QIODevice::WriteOnly));
    leftover.close();
    SoftwareUpdater updater(config(), &delegate);
    // Cleaning is part of start() and is done when it returns, both beside the bundle and in the
    // cache; no check is needed for it.
    updater.start();
    EXPECT_EQ(besideBundle(), QStringList{QStringLiteral("Kelvara")});
    EXPECT_FALSE(QFileInfo::exists(folder.filePath(QStringLiteral("cache/updates"))));
}

TEST_F(UpdatePath, automaticChecksRunDailyFromStartOrTheLastAttempt) {
    serveFeed(UpdateFixtures::feed({}));
    const QDateTime t0 = QDateTime(QDate(2026, 3, 1), QTime(9, 0), Qt::UTC);
    struct Case {
        const char* what;
        std::optional<qint64> lastCheckAgoSeconds;
        bool automatic;
        // A check that is due comes 10 seconds after the start, otherwise when the day since the
        // last attempt is over. Checked an hour ago, that leaves 86400 - 3600 = 82800 seconds.
        std::optional<qint64> firstAfterSeconds;
    };
    const Case cases[] = {
        {"never checked", std::nullopt, true, 10},
        {"checked two days ago", 2 * 86400, true, 10},
        {"checked an hour ago", 3600, true, 86400 - 3600},
        {"automatic checks off", std::nullopt, false, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        VirtualScheduler scheduler;
        // Settings outlast a turn of the loop, so the time that the previous case stored is
        // removed first.
        UserSettings::updateLastCheckTime.remove();
        if (c.lastCheckAgoSeconds) UserSettings::updateLastCheckTime.set(t0.addSecs(-*c.lastCheckAgoSeconds));
        UserSettings::updateAutomaticChecks.set(c.automatic);
        QDateTime now = t0;
        SoftwareUpdater::Config config = this->config();
        // The clock is t0 plus the scheduler's time, so advancing the scheduler moves timers and
        // timestamps together. Both captured locals are declared before the updater and outlive
        // it.
        config.now = [&] { return now.addMSecs(scheduler.now().count()); };
        RecordingDelegate recorder;
        SoftwareUpdater updater(config, &recorder);
        updater.start();
        if (!c.firstAfterSeconds) {
            // Switched off means that no timer is waiting at all, not one that does nothing when
            // it fires.
            EXPECT_EQ(scheduler.pending(), 0u);
            continue;
        }
        // One millisecond short nothing may happen; the last millisecond sets off the check, so
        // the wait is exact.
        scheduler.advance(std::chrono::seconds(*c.firstAfterSeconds) - std::chrono::milliseconds(1));
        EXPECT_TRUE(recorder.calls.isEmpty());
        scheduler.advance(std::chrono::milliseconds(1));
        EXPECT_EQ(recorder.calls, QStringList{"address"});
        // The timers are virtual but the feed still comes from the local server, so the end needs
        // a real wait.
        ASSERT_TRUE(eventually([&] { return recorder.ended(); }));
        // What is stored is the virtual time at which the check began, and the next day counts
        // from there.
        EXPECT_EQ(UserSettings::updateLastCheckTime.stored(), t0.addSecs(*c.firstAfterSeconds));
        // The next one a day later.
        recorder.calls.clear();
        scheduler.advance(std::chrono::hours(24) - std::chrono::milliseconds(1));
        EXPECT_TRUE(recorder.calls.isEmpty());
        scheduler.advance(std::chrono::milliseconds(1));
        EXPECT_EQ(recorder.calls, QStringList{"address"});
        ASSERT_TRUE(eventually([&] { return recorder.ended(); }));
    }
}

TEST(UpdateDownloaderRules, onlyHttpsOrLoopbackHttpAddressesAreFetched) {
    struct Case {
        const char* url;
        bool allowed;
    };
    const Case cases[] = {
        {"https://updates.kelvara.app/appcast.xml", true},
        {"http://127.0.0.1:8080/a", true},
        {"http://127.1.2.3/a", true},
        {"http://[::1]/a", true},
        {"http://localhost/a", true},
        {"http://updates.kelvara.app/a", false},
        {"ftp://127.0.0.1/a", false},
        {"file:///etc/passwd", false},
        {"https://user:pw@updates.kelvara.app/a", false},
        {"", false},
        {"https:///nohost", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(UpdateDownloader::isAllowed(QUrl(QString::fromLatin1(c.url))), c.allowed) << c.url;
}
