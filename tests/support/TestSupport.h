#pragma once
// Helpers shared by the tests.

#include "engine/Loc.h"
#include "platform/Defaults.h"
#include "platform/UserSettings.h"

#include <QTemporaryDir>

#include <functional>
#include <memory>

// A fresh, empty user-defaults store in a temporary folder, installed as the program-wide one
// for the lifetime of this object.
class ScopedDefaults {
public:
    ScopedDefaults();
    ~ScopedDefaults();
    Defaults& operator*() { return *store; }
    Defaults* operator->() { return store.get(); }
    QString filePath() const { return store->filePath(); }

private:
    QTemporaryDir folder;
    std::unique_ptr<Defaults> store;
};

// The interface language set for the lifetime of this object.
struct LangScope {
    explicit LangScope(Lang lang)
        : previous(Loc::lang()) {
        Loc::setLang(lang);
    }
    ~LangScope() { Loc::setLang(previous); }
    Lang previous;
};

// The user's choices ignored for the lifetime of this object.
struct IgnoringUserSettings {
    IgnoringUserSettings() { UserSettings::setIgnored(true); }
    ~IgnoringUserSettings() { UserSettings::setIgnored(false); }
};

// Waits, letting events through, until the condition holds or the time is up; answers whether it
// holds.
bool eventually(const std::function<bool()>& condition, int milliseconds = 5000);

// Takes write access to a folder away for this process: mode bits for a normal user; root
// ignores those, so for root the folder is made immutable (chattr +i) instead. Undone on
// destruction. holds() tells whether it worked here.
class ReadOnlyFolder {
public:
    explicit ReadOnlyFolder(QString path);
    ~ReadOnlyFolder();
    bool holds() const;

private:
    QString folder;
    bool immutable = false;
};
