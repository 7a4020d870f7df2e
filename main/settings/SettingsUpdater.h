#pragma once
// What the Settings window's Updates card shows of the program's updater and does through it: the
// published state (a downloaded update, a check under way, the last answer), automatic updates,
// the two update actions and the usage statistics switch. The program's shell hands the window
// one over its updater and usage counters; without one, the window has no Updates card.

#include <QDateTime>
#include <QObject>
#include <QString>

#include <optional>

class SettingsUpdater : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~SettingsUpdater() override;

    // Whether the program can update itself; the Updates card shows only while it can.
    virtual bool isAvailable() const = 0;
    // The program's own short version.
    virtual QString version() const = 0;
    // The display version of a downloaded update waiting to be installed.
    virtual std::optional<QString> readyVersion() const = 0;
    // A check the user asked for is under way.
    virtual bool checking() const = 0;
    // When the last check ended with an answer.
    virtual std::optional<QDateTime> checkedAt() const = 0;
    virtual bool automatic() const = 0;
    virtual void setAutomatic(bool on) = 0;
    virtual void checkNow() = 0;
    virtual void installAndRelaunch() = 0;
    // Turns the usage statistics on or off; off deletes the counts kept so far.
    virtual void setUsageEnabled(bool on) = 0;

Q_SIGNALS:
    // Any of the values above changed.
    void changed();
};
