#pragma once
// The store behind the Settings window.

#include <QString>
#include <QtGlobal>

#include <optional>

class SettingsStore {
public:
    // A typed size limit in bytes ("1.5MB", "300 KB", "2"), or none.
    static std::optional<qint64> bytes(const QString& text);
};
