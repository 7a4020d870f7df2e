/*
 * Runs software updates on top of a framework object and turns its callbacks into state, alerts
 * and the update window. start() creates the framework once the build and its bundle qualify;
 * after that the framework asks feedURLString() where to look and reports back through the other
 * overrides. isChecking separates a check the user asked for, which ends in a message, from a
 * background one, which stays quiet unless it brings an update. relayed and feedLoaded describe
 * the current request and decide whether usage counts are confirmed and whether a failure is
 * retried. A downloaded update is held in ready, readyNotes and installNow.
 */
#include "AppUpdater.h"

#include "UpdateWindow.h"
#include "Usage.h"
#include "engine/LS.h"
#include "engine/Loc.h"
#include "platform/AppBundle.h"
#include "platform/MainTask.h"
#include "platform/UserSettings.h"
#include "platform/update/Ed25519Verifier.h"
#include "platform/update/UpdateInstaller.h"
#include "settings/SettingsWindow.h"

#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QStandardPaths>

namespace {

// With a parent the box opens window-modal and this returns at once; without one, exec() blocks
// here until the box is closed. nothingNew() and failed() therefore clear isChecking before they
// call tell(). Plain text keeps the strings from being read as markup.
void showAlert(const QString& title, const QString& message, QWidget* parent) {
    auto* box = new QMessageBox(QMessageBox::NoIcon, title, message, QMessageBox::Ok, parent);
    box->setTextFormat(Qt::PlainText);
    box->setText(title);
    box->setInformativeText(message);
    box->setWindowIcon(QApplication::windowIcon());
    box->setIconPixmap(QApplication::windowIcon().pixmap(64, 64));
    box->setAttribute(Qt::WA_DeleteOnClose);
    if (parent) {
        box->setWindowModality(Qt::WindowModal);
        box->open();
        box->raise();
        box->activateWindow();
        return;
    }
    box->raise();
    box->activateWindow();
    box->exec();
}

} // namespace

AppUpdater::Environment AppUpdater::Environment::standard() {
    Environment e;
    e.info = AppInfo::current();
    // Outside a bundle both paths stay empty, and start() then declines to create the framework.
    if (const std::optional<AppBundle> bundle = AppBundle::current()) {
        e.installation.bundlePath = bundle->path();
        e.installation.launchPath = bundle->launchPath();
    }
    e.installation.cacheFolder =
        QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) + QStringLiteral("/Kelvara");
    e.relayFeed = [](bool manual) { return Usage::shared().feedURL(manual); };
    e.delivered = [] { Usage::shared().delivered(); };
    e.relayFailed = [] { Usage::shared().relayFailed(); };
    e.count = [](const QString& key) { Usage::add(key); };
    e.alert = showAlert;
    // Alerts show as sheets on the Settings window while it is open.
    e.settingsWindow = [] { return SettingsWindow::shared().current(); };
    return e;
}

// The time of the last answer survives a restart because markChecked() writes it to the setting
// read here.
AppUpdater::AppUpdater(Environment environment, QObject* parent)
    : QObject(parent)
    , env(std::move(environment))
    , lastAnswer(UserSettings::updateCheckedAt.stored()) {}

AppUpdater::~AppUpdater() = default;

AppUpdater& AppUpdater::shared() {
    // Allocated and never deleted, so its destructor does not run during static teardown at exit.
    static AppUpdater* own = new AppUpdater;
    return *own;
}

QString AppUpdater::manualFeedURL() const {
    const QString host = env.info.mirrorHost();
    if (host.isEmpty()) return {};
    return host + QStringLiteral("/kelvara-download/appcast-now.xml");
}

void AppUpdater::start() {
    if (framework) return;
    const QString key = env.info.publicKey();
    const QString feed = env.info.feedUrl();
    if (key.isEmpty() || feed.isEmpty() || !Ed25519Verifier::isPublicKey(key)) return;
    // Nothing asks for an administrator here: a bundle the user cannot replace is never updated.
    const QString& bundle = env.installation.bundlePath;
    if (bundle.isEmpty() || !UpdateInstaller::canReplace(bundle)) return;
    SoftwareUpdater::Config config;
    config.feedUrl = feed;
    config.publicKey = key;
    config.identifier = env.info.bundleIdentifier().value_or(QString());
    config.build = env.info.build().value_or(QString());
    config.installation = env.installation;
    framework = std::make_unique<SoftwareUpdater>(config, this);
    framework->start();
    Q_EMIT changed();
}

bool AppUpdater::automatic() const {
    return framework && framework->automaticallyChecksForUpdates();
}

void AppUpdater::setAutomatic(bool on) {
    if (framework) {
        framework->setAutomaticallyChecksForUpdates(on);
        // Downloading stays on even when automatic checks are switched off, because an update
        // becomes ready only once downloaded: ready is set in willInstallUpdateOnQuit() alone.
        framework->setAutomaticallyDownloadsUpdates(true);
    }
    // Observers read the new value.
    Q_EMIT changed();
}

void AppUpdater::setChecking(bool on) {
    if (isChecking == on) return;
    isChecking = on;
    Q_EMIT changed();
}

void AppUpdater::checkNow() {
    if (ready) {
        showReady();
        return;
    }
    if (!framework) return;
    // Set before the framework is asked, since feedURLString() reads it to pick the feed. If the
    // framework cannot check now, nothing new starts, and the flag stays up until a session under
    // way reports or the time-out clears it without a message.
    setChecking(true);
    // Each check arms its own time-out; whichever ends first closes a check still open.
    MainTask::start(this, [this]() -> MainTask::Body {
        const bool slept = co_await MainTask::sleep(std::chrono::seconds(60));
        (void)slept;
        if (isChecking && !ready) setChecking(false);
    });
    if (framework->canCheckForUpdates()) {
        framework->setAutomaticallyDownloadsUpdates(true);
        framework->checkForUpdatesInBackground();
    }
}

void AppUpdater::installAndRelaunch() {
    if (!installNow) return;
    // A failure of the install itself is reported while this runs: the user asked for it.
    installing = true;
    // A failure inside this call reaches didAbortWithError() while the flag is up. The action is
    // not cleared afterwards, so Install Now can be tried again.
    installNow();
    installing = false;
}

void AppUpdater::markChecked() {
    lastAnswer = QDateTime::currentDateTimeUtc();
    UserSettings::updateCheckedAt.set(*lastAnswer);
    Q_EMIT changed();
}

void AppUpdater::nothingNew() {
    // Covers an answer that arrives without didFinishLoadingAppcast() before it; once that has
    // run, feedLoaded prevents a second confirmation.
    if (relayed && !feedLoaded) env.delivered();
    markChecked();
    if (!isChecking) return;
    setChecking(false);
    tell(L("최신 버전입니다."));
}

void AppUpdater::failed() {
    // A background failure ends silently, and lastAnswer keeps its old time because no answer
    // came.
    if (!isChecking) return;
    setChecking(false);
    tell(L("업데이트를 확인할 수 없습니다. 인터넷 연결을 확인한 다음 다시 시도하십시오."));
}

void AppUpdater::tell(const QString& message) {
    const std::optional<QString> version = env.info.version();
    // A missing or empty version shows as a dash: 2.1 gives "Kelvara 2.1", none gives "Kelvara –".
    const QString title =
        QStringLiteral("Kelvara ") + (version && !version->isEmpty() ? *version : QStringLiteral("–"));
    env.alert(title, message, env.settingsWindow ? env.settingsWindow() : nullptr);
}

bool AppUpdater::isOffline(const UpdateError& error) {
    return error.isNetwork();
}

QString AppUpdater::notes(const AppcastItem& item, Lang lang) {
    return notes(item.properties, item.description, lang);
}

QString AppUpdater::notes(const QMap<QString, QString>& elements, const std::optional<QString>& description,
                          Lang lang) {
    const auto pick = [&](const QString& name) -> std::optional<QString> {
        // The prefixed element wins over the plain one, and a blank element counts as absent so
        // that the next fallback gets its turn.
        for (const QString& key : {QStringLiteral("kelvara:") + name, name}) {
            const auto found = elements.constFind(key);
            if (found != elements.constEnd() && !found->trimmed().isEmpty()) return *found;
        }
        return std::nullopt;
    };
    std::optional<QString> chosen;
    // Japanese falls back to English and then to the description, Korean goes straight to the
    // description, and other languages start with English. For ja with a blank notesJa and notesEn
    // "Fixes", the result is "Fixes".
    if (lang == Lang::ja) chosen = pick(QStringLiteral("notesJa"));
    if (!chosen && lang != Lang::ko) chosen = pick(QStringLiteral("notesEn"));
    if (!chosen) chosen = description;
    return chosen.value_or(QString());
}

std::optional<QString> AppUpdater::feedURLString() {
    // Both flags are renewed for each request, so later callbacks judge this one and not the one
    // before. The relay's address comes first, then the mirror, which serves user-requested checks
    // alone.
    feedLoaded = false;
    const std::optional<QString> relay = env.relayFeed(isChecking);
    relayed = relay.has_value();
    if (relay) return relay;
    if (isChecking && !manualFeedURL().isEmpty()) return manualFeedURL();
    return std::nullopt;
}

void AppUpdater::didFinishLoadingAppcast() {
    // The server has answered: the counts it was sent are delivered, whatever fails later.
    if (relayed && !feedLoaded) env.delivered();
    feedLoaded = true;
}

bool AppUpdater::willInstallUpdateOnQuit(const AppcastItem& item, std::function<void()> action) {
    if (relayed && !feedLoaded) env.delivered();
    ready = item.displayVersion;
    readyNotes = notes(item, Loc::lang());
    installNow = std::move(action);
    // Cleared directly instead of through setChecking(), so changed() fires once, from
    // markChecked(), when the version, notes and action are all in place.
    isChecking = false;
    markChecked();
    showReady();
    return true;
}

void AppUpdater::didNotFindUpdate() {
    nothingNew();
}

void AppUpdater::didAbortWithError(const UpdateError& error) {
    // Finding no update is never an error here: the framework reports it as didNotFindUpdate().
    if (!isOffline(error)) env.count(QStringLiteral("e_update"));
    // Install Now that could not install: the update stays ready, and the user hears why nothing
    // happened.
    if (installing)
        return tell(L("업데이트를 확인할 수 없습니다. 인터넷 연결을 확인한 다음 다시 시도하십시오."));
    // A relayed request that failed before the server answered is tried once more past the relay;
    // one that failed later has been counted by the server and is not sent again.
    if (relayed && !feedLoaded) {
        // Reported before the retry, so the next feedURLString() can give another answer. If it
        // then gets no relay address, relayed is false and a second failure goes to failed(). A
        // background check is not repeated.
        env.relayFailed();
        if (isChecking) retryPastRelay();
        return;
    }
    failed();
}

void AppUpdater::showReady() {
    // ready must hold a value here: checkNow() tests it and willInstallUpdateOnQuit() fills it
    // first. The guarded pointer makes the button do nothing if the updater is gone.
    UpdateWindow::show(*ready, readyNotes, [self = QPointer<AppUpdater>(this)] {
        if (self) self->installAndRelaunch();
    });
}

void AppUpdater::retryPastRelay() {
    MainTask::start(this, [this]() -> MainTask::Body {
        const bool slept = co_await MainTask::sleep(std::chrono::milliseconds(300));
        (void)slept;
        // The time-out may have closed the check during the pause. If the framework still cannot
        // check, the user is told at once instead of waiting for the time-out.
        if (!isChecking) co_return;
        if (framework && framework->canCheckForUpdates())
            framework->checkForUpdatesInBackground();
        else
            failed();
    });
}
