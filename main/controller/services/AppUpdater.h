#pragma once
// Checking for, fetching and installing updates. Not part of this build yet: the updater is never
// available, so no menu or window offers a check.

#include <QObject>
#include <QString>

#include <optional>

class AppUpdater : public QObject {
    Q_OBJECT
public:
    static AppUpdater& shared();

    // Whether this build can update itself at all.
    bool isAvailable() const { return false; }
    // A check the user asked for is under way.
    bool checking() const { return false; }
    // The version of a downloaded update that waits to be installed.
    std::optional<QString> readyVersion() const { return std::nullopt; }

    // Starts the automatic checks; once, at launch.
    void start() {}
    // A check the user asked for.
    void checkNow() {}

Q_SIGNALS:
    // Any of the states above changed.
    void changed();
};
