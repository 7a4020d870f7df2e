#pragma once
// The updater: checks the feed once a day and when asked, fetches the newest build for this
// platform, verifies its signature, stages it beside the installed copy and installs it when the
// program quits, or at once and starting the program again. Everything it finds out goes to its
// delegate, on the main thread; it shows nothing itself.
//
// A check is a session: feed address (asked of the delegate once), feed, item, download,
// verification, staging. One session at a time; once an update is staged no more checks run.
// Scheduled checks run every 24 hours while automatic checks are on, the first at the later of
// ten seconds after start and a day after the last scheduled attempt.

#include "AppcastItem.h"
#include "UpdateDownloader.h"
#include "UpdateError.h"

#include <QDateTime>
#include <QObject>
#include <QString>

#include <chrono>
#include <functional>
#include <optional>

class SoftwareUpdaterDelegate {
public:
    virtual ~SoftwareUpdaterDelegate() = default;
    // The feed's address for this session; none for the built-in one.
    virtual std::optional<QString> feedURLString() = 0;
    // The feed was fetched and read: whatever follows, the server has answered.
    virtual void didFinishLoadingAppcast() {}
    // An update is staged and will be installed on quit; installNow installs it at once and starts
    // the program again. Answers whether the delegate shows its own interface for it.
    virtual bool willInstallUpdateOnQuit(const AppcastItem& item, std::function<void()> installNow) = 0;
    virtual void didNotFindUpdate() = 0;
    virtual void didAbortWithError(const UpdateError& error) = 0;
};

class SoftwareUpdater : public QObject {
    Q_OBJECT
public:
    // Where the running copy stands on this machine and how it quits and starts again.
    struct Installation {
        // The installed copy and what starts it.
        QString bundlePath;
        QString launchPath;
        // Where downloads are kept; "updates" inside it is the updater's own.
        QString cacheFolder;
        // A transfer that goes silent this long ends, and one that trickles ends at its deadline.
        std::chrono::milliseconds transferTimeout = std::chrono::seconds(30);
        std::chrono::milliseconds feedDeadline = std::chrono::minutes(1);
        std::chrono::milliseconds downloadDeadline = std::chrono::minutes(30);
        std::function<bool(const QString& launchPath)> relaunch;
        std::function<void()> quit;
    };
    struct Config {
        // The built-in feed address and the key that update archives are signed with.
        QString feedUrl;
        QString publicKey;
        // What the running copy says of itself.
        QString identifier;
        QString build;
        Installation installation;
        std::function<QDateTime()> now;
    };
    static constexpr qint64 maxArchiveBytes = qint64(512) << 20;
    static constexpr std::chrono::hours checkInterval{24};
    static constexpr std::chrono::seconds firstCheckDelay{10};

    // Missing functions of config get the real ones (relaunch, quit, the clock).
    SoftwareUpdater(Config config, SoftwareUpdaterDelegate* delegate, QObject* parent = nullptr);
    ~SoftwareUpdater() override;

    // Removes what earlier runs left in the cache and beside the installed copy, and starts the
    // schedule. Once.
    void start();

    bool automaticallyChecksForUpdates() const;
    void setAutomaticallyChecksForUpdates(bool on);
    bool automaticallyDownloadsUpdates() const;
    void setAutomaticallyDownloadsUpdates(bool on);

    // No session runs and nothing is staged.
    bool canCheckForUpdates() const;
    // Starts a session that tells only the delegate; does nothing when one cannot start.
    void checkForUpdatesInBackground();

    bool hasStagedUpdate() const { return !staged.isEmpty(); }
    // Installs the staged update, if any, once; what runs when the program quits.
    std::optional<UpdateError> installStaged();

private:
    void scheduleNext();
    void scheduledCheck();
    void startSession(bool scheduled);
    void feedArrived(const QByteArray& feed, bool scheduled);
    void downloaded(const AppcastItem& item, const QString& archive);
    void verified(const AppcastItem& item, const QString& archive, bool valid);
    void stagedResult(const AppcastItem& item, const QString& archive,
                      const std::variant<QString, UpdateError>& r);
    void abort(const UpdateError& error);
    void endSession();
    void installNow();
    QString downloadsFolder() const;

    Config config;
    SoftwareUpdaterDelegate* delegate;
    UpdateDownloader downloader;
    QDateTime startedAt;
    bool started = false;
    bool running = false;
    bool installed = false;
    QString staged;
    std::uint64_t pendingCheck = 0;
};
