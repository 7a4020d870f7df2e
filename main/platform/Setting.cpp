#include "Setting.h"

#include "UserSettings.h"

bool SettingKey::isHidden() const {
    return kind == SettingScope::userChoice && UserSettings::areIgnored();
}

bool SettingKey::isStored(const Defaults& store) const {
    return !isHidden() && store.contains(name);
}

QVariant SettingKey::storedValue(const Defaults& store) const {
    if (isHidden()) return {};
    return store.value(name);
}

void SettingKey::remove(Defaults& store) const {
    if (!isHidden()) store.remove(name);
}

bool SettingKey::write(const QVariant& value, Defaults& store) const {
    // A hidden choice is dropped but not refused: the value itself was fine.
    if (isHidden()) return true;
    return store.set(name, value);
}
