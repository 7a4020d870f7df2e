#pragma once
// The program's one updater: it starts the update framework in builds that carry a feed address,
// a public key and a bundle that can be replaced; gives the framework the relayed feed that
// carries the usage counts; runs the checks the user asks for, with their messages and a silent
// time-out; and, once an update is downloaded, shows the update window with the release notes in
// the interface language. Everything happens on the main thread.

#include "engine/Lang.h"
#include "platform/AppInfo.h"
#include "platform/update/SoftwareUpdater.h"

#include <QDateTime>
#include <QMap>
#include <QObject>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class QWidget;

class AppUpdater : public QObject, public SoftwareUpdaterDelegate {
    Q_OBJECT
public:
    // What the updater stands on: the program's information entries and bundle, the usage
    // counters and the alerts. Tests put in their own.
    struct Environment {
        AppInfo info;
        // The installed bundle and the rest the framework needs of this machine; the bundle is
        // empty when the program runs from no bundle.
        SoftwareUpdater::Installation installation;
        // The usage counters' side of the feed request.
        std::function<std::optional<QString>(bool manual)> relayFeed;
        std::function<void()> delivered;
        std::function<void()> relayFailed;
        std::function<void(const QString& key)> count;
        // Shows an alert: modal, or as a sheet on parent when there is one.
        std::function<void(const QString& title, const QString& message, QWidget* parent)> alert;
        // The Settings window while it is open, else nullptr.
        std::function<QWidget*()> settingsWindow;

        static Environment standard();
    };

    explicit AppUpdater(Environment environment = Environment::standard(), QObject* parent = nullptr);
    ~AppUpdater() override;

    // The program's own updater, made on first use.
    static AppUpdater& shared();

    // The display version of a downloaded update waiting to be installed.
    std::optional<QString> readyVersion() const { return ready; }
    // A check the user asked for is under way.
    bool checking() const { return isChecking; }
    // When the last check ended with an answer.
    std::optional<QDateTime> checkedAt() const { return lastAnswer; }
    // The ready update's release notes in the interface language, with their markup.
    QString notes() const { return readyNotes; }
    bool viaRelay() const { return relayed; }
    SoftwareUpdater* controller() const { return framework.get(); }
    // The mirror feed for the checks the user asks for when the relay is not used; empty when no
    // mirror host is configured.
    QString manualFeedURL() const;

    // Starts the framework, once, when the build carries what updates need.
    void start();
    bool isAvailable() const { return framework != nullptr; }
    bool automatic() const;
    void setAutomatic(bool on);
    void checkNow();
    void installAndRelaunch();
    void markChecked();
    void nothingNew();
    void failed();
    void tell(const QString& message);

    static bool isOffline(const UpdateError& error);
    static QString notes(const AppcastItem& item, Lang lang);
    static QString notes(const QMap<QString, QString>& elements, const std::optional<QString>& description,
                         Lang lang);

    // The framework's questions and notices.
    std::optional<QString> feedURLString() override;
    void didFinishLoadingAppcast() override;
    bool willInstallUpdateOnQuit(const AppcastItem& item, std::function<void()> installNow) override;
    void didNotFindUpdate() override;
    void didAbortWithError(const UpdateError& error) override;

Q_SIGNALS:
    // readyVersion, checking, checkedAt or whether updates are available changed.
    void changed();

private:
    void setChecking(bool on);
    // The update window for the ready update, whose Install Now installs it.
    void showReady();
    void retryPastRelay();

    Environment env;
    std::optional<QString> ready;
    bool isChecking = false;
    std::optional<QDateTime> lastAnswer;
    QString readyNotes;
    std::function<void()> installNow;
    bool relayed = false;
    // Install Now is under way.
    bool installing = false;
    // The feed of the session under way has answered: the counts it carried are delivered.
    bool feedLoaded = false;
    std::unique_ptr<SoftwareUpdater> framework;
};
