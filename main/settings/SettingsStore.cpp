#include "SettingsStore.h"

#include "engine/SizeLimit.h"

std::optional<qint64> SettingsStore::bytes(const QString& text) {
    return SizeLimit::parse(text);
}
