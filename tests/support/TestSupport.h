#pragma once
// Helpers shared by the tests.

#include "platform/Defaults.h"

#include <QTemporaryDir>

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
