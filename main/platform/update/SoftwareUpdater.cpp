/*
 * Runs an update session as a chain of callbacks: startSession fetches the feed, feedArrived picks
 * an item and downloads it, downloaded and verified pass the archive through the signature check
 * and staging on worker threads, and stagedResult keeps the staged path. The running flag is set
 * for the whole chain, and endSession, reached directly or through abort, clears it and arms the
 * next timer. A staged path stops further checks and waits for installStaged, called at quit or by
 * installNow.
 */
#include "SoftwareUpdater.h"

#include "Appcast.h"
#include "Ed25519Verifier.h"
#include "UpdateInstaller.h"
#include "UpdateStager.h"
#include "platform/Relauncher.h"
#include "platform/Scheduler.h"
#include "platform/UserSettings.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QPointer>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>

// The members are declared with config before downloader, so the time-out can be read from config
// here.
SoftwareUpdater::SoftwareUpdater(Config c, SoftwareUpdaterDelegate* delegate, QObject* parent)
    : QObject(parent)
    , config(std::move(c))
    , delegate(delegate)
    , downloader(config.installation.transferTimeout) {
    if (!config.installation.relaunch) config.installation.relaunch = Relauncher::relaunch;
    if (!config.installation.quit) config.installation.quit = [] { QCoreApplication::quit(); };
    if (!config.now) config.now = [] { return QDateTime::currentDateTimeUtc(); };
    // Without an application object at this point there is no quit hook. A failed installation at
    // quit goes to the log, not to the delegate.
    if (QCoreApplication* app = QCoreApplication::instance())
        connect(app, &QCoreApplication::aboutToQuit, this, [this] {
            if (std::optional<UpdateError> failed = installStaged())
                qWarning("update not installed: %s", qPrintable(failed->describe()));
        });
}

SoftwareUpdater::~SoftwareUpdater() {
    // The scheduled task holds a plain this, so it must not outlive the updater.
    if (pendingCheck) Scheduler::current().cancel(pendingCheck);
}

QString SoftwareUpdater::downloadsFolder() const {
    return config.installation.cacheFolder + QStringLiteral("/updates");
}

void SoftwareUpdater::start() {
    // A second call would delete the folder of a download under way and could remove a staged
    // copy.
    if (started) return;
    started = true;
    startedAt = config.now();
    QDir(downloadsFolder()).removeRecursively();
    UpdateStager::removeStale(config.installation.bundlePath);
    scheduleNext();
}

bool SoftwareUpdater::automaticallyChecksForUpdates() const {
    return UserSettings::updateAutomaticChecks.value();
}

void SoftwareUpdater::setAutomaticallyChecksForUpdates(bool on) {
    UserSettings::updateAutomaticChecks.set(on);
    scheduleNext();
}

bool SoftwareUpdater::automaticallyDownloadsUpdates() const {
    return UserSettings::updateAutomaticDownloads.value();
}

void SoftwareUpdater::setAutomaticallyDownloadsUpdates(bool on) {
    UserSettings::updateAutomaticDownloads.set(on);
}

bool SoftwareUpdater::canCheckForUpdates() const {
    return !running && !hasStagedUpdate();
}

void SoftwareUpdater::checkForUpdatesInBackground() {
    if (canCheckForUpdates()) startSession(false);
}

void SoftwareUpdater::scheduleNext() {
    // Replaces the timer rather than adding one, so it may be called at any moment, also while a
    // session runs; 0 means none is pending.
    if (pendingCheck) Scheduler::current().cancel(pendingCheck);
    pendingCheck = 0;
    if (!started || !automaticallyChecksForUpdates() || hasStagedUpdate()) return;
    QDateTime due = startedAt.addSecs(firstCheckDelay.count());
    // Started at 12:00:00 with the last scheduled attempt at 09:00 that day, the check is due at
    // 09:00 tomorrow; with the last one two days ago, at 12:00:10.
    if (const std::optional<QDateTime> last = UserSettings::updateLastCheckTime.stored())
        due = std::max(due, last->addSecs(std::chrono::seconds(checkInterval).count()));
    // The due time may have passed, as when automatic checks are switched on an hour after start;
    // the check then runs without delay.
    const qint64 wait = std::max<qint64>(0, config.now().msecsTo(due));
    pendingCheck =
        Scheduler::current().schedule(std::chrono::milliseconds(wait), [this] { scheduledCheck(); });
}

void SoftwareUpdater::scheduledCheck() {
    // This timer has fired, so its number must not be cancelled later.
    pendingCheck = 0;
    if (!canCheckForUpdates()) {
        // A check the user asked for is under way: count it as today's.
        UserSettings::updateLastCheckTime.set(config.now());
        // The time just stored puts the next check a day ahead. With an old one the wait would be
        // 0, and this would repeat for as long as the session runs.
        return scheduleNext();
    }
    startSession(true);
}

void SoftwareUpdater::startSession(bool scheduled) {
    running = true;
    // Stored before the fetch, so a scheduled check that fails also waits a day for the next.
    // Checks asked for leave the time alone.
    if (scheduled) UserSettings::updateLastCheckTime.set(config.now());
    const std::optional<QString> answer = delegate->feedURLString();
    const QUrl url(answer.value_or(config.feedUrl), QUrl::StrictMode);
    downloader.fetch(url, Appcast::maxBytes, config.installation.feedDeadline,
                     [this, scheduled](std::variant<QByteArray, UpdateError> result) {
                         if (const UpdateError* error = std::get_if<UpdateError>(&result))
                             return abort(*error);
                         feedArrived(std::get<QByteArray>(result), scheduled);
                     });
}

void SoftwareUpdater::feedArrived(const QByteArray& feed, bool scheduled) {
    const std::optional<std::vector<AppcastItem>> items = Appcast::parse(feed);
    if (!items)
        return abort(UpdateError::ofUpdater(UpdateError::feedUnreadable, QStringLiteral("not a feed")));
    delegate->didFinishLoadingAppcast();
    const std::optional<AppcastItem> item = Appcast::best(*items, config.build);
    if (!item) {
        // The session ends before the delegate hears of it, so the delegate may start another
        // check from its callback.
        endSession();
        delegate->didNotFindUpdate();
        return;
    }
    // The setting holds back scheduled checks alone; one that was asked for goes on to the
    // download.
    if (scheduled && !automaticallyDownloadsUpdates()) return endSession();
    // Tested before the download, so that no archive is fetched for a copy that cannot be
    // replaced.
    if (!UpdateInstaller::canReplace(config.installation.bundlePath))
        return abort(UpdateError::ofUpdater(UpdateError::notWritable, QStringLiteral("cannot replace ") +
                                                                          config.installation.bundlePath));
    // The build is dotted numbers (Appcast::best), so it makes a safe folder name.
    const QString folder = downloadsFolder() + QLatin1Char('/') + item->build;
    if (!QDir().mkpath(folder))
        return abort(
            UpdateError::ofUpdater(UpdateError::writeFailed, QStringLiteral("cannot create ") + folder));
    const QString archive = folder + QStringLiteral("/update.tar.gz");
    // The callback may hold this because the downloader is a member, and its destructor drops the
    // transfer without calling back. The item is copied since the local one is gone by then.
    downloader.download(item->url, item->length, maxArchiveBytes, config.installation.downloadDeadline,
                        archive, [this, item = *item, folder, archive](std::optional<UpdateError> error) {
                            if (error) {
                                // Nothing of a failed download stays in the cache.
                                QDir(folder).removeRecursively();
                                return abort(*error);
                            }
                            downloaded(item, archive);
                        });
}

void SoftwareUpdater::downloaded(const AppcastItem& item, const QString& archive) {
    // The whole archive is read on a worker thread; then(this, ...) brings the answer back to this
    // object's thread, and the continuation does not run once the object is destroyed.
    QtConcurrent::run(Ed25519Verifier::verify, archive, item.signature, config.publicKey)
        .then(this, [this, item, archive](bool valid) { verified(item, archive, valid); });
}

void SoftwareUpdater::verified(const AppcastItem& item, const QString& archive, bool valid) {
    // Staging is reached only past this test, so an archive with a bad signature is deleted before
    // the stager gets it.
    if (!valid) {
        QDir(QFileInfo(archive).absolutePath()).removeRecursively();
        return abort(UpdateError::ofUpdater(UpdateError::badSignature,
                                            QStringLiteral("the signature does not match")));
    }
    const UpdateStager::Expected expected{config.identifier, item.build, item.displayVersion};
    QtConcurrent::run(UpdateStager::stage, archive, config.installation.bundlePath, expected)
        .then(this, [this, item, archive](const std::variant<QString, UpdateError>& result) {
            stagedResult(item, archive, result);
        });
}

void SoftwareUpdater::stagedResult(const AppcastItem& item, const QString& archive,
                                   const std::variant<QString, UpdateError>& result) {
    // The archive has served its purpose whether staging worked or not.
    QDir(QFileInfo(archive).absolutePath()).removeRecursively();
    if (const UpdateError* error = std::get_if<UpdateError>(&result)) return abort(*error);
    // Set before endSession, whose scheduleNext then sees a staged update and arms no timer.
    staged = std::get<QString>(result);
    endSession();
    // The delegate may keep the function longer than the updater lives; calling it then does
    // nothing.
    QPointer<SoftwareUpdater> self(this);
    delegate->willInstallUpdateOnQuit(item, [self] {
        if (self) self->installNow();
    });
}

void SoftwareUpdater::abort(const UpdateError& error) {
    endSession();
    delegate->didAbortWithError(error);
}

void SoftwareUpdater::endSession() {
    running = false;
    scheduleNext();
}

std::optional<UpdateError> SoftwareUpdater::installStaged() {
    // No error means either that the installation worked or that there was nothing to do. The
    // installed flag is set only on success, so a failed attempt can be repeated at quit.
    if (staged.isEmpty() || installed) return std::nullopt;
    std::optional<UpdateError> failed = UpdateInstaller::install(staged, config.installation.bundlePath);
    if (!failed) installed = true;
    return failed;
}

void SoftwareUpdater::installNow() {
    if (std::optional<UpdateError> failed = installStaged()) return delegate->didAbortWithError(*failed);
    // Tells a finished installation from an empty call, which must not restart the program. The
    // quit below reaches installStaged again through aboutToQuit, where the flag prevents a second
    // installation.
    if (!installed) return;
    config.installation.relaunch(config.installation.launchPath);
    config.installation.quit();
}
