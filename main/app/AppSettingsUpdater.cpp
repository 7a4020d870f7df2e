/*
 * Passes the Settings window's reads and commands straight on and keeps no state but a reference
 * to the updater, which must therefore outlive this object.
 */
#include "AppSettingsUpdater.h"

#include "controller/OrbController.h"
#include "controller/services/AppUpdater.h"
#include "controller/services/Usage.h"

AppSettingsUpdater::AppSettingsUpdater(AppUpdater& updater, QObject* parent)
    : SettingsUpdater(parent)
    , updater(updater) {
    // Signal to signal: a change the updater reports goes out again as this object's own, so
    // listeners need no link to AppUpdater.
    connect(&updater, &AppUpdater::changed, this, &SettingsUpdater::changed);
}

bool AppSettingsUpdater::isAvailable() const {
    return updater.isAvailable();
}

QString AppSettingsUpdater::version() const {
    return OrbController::version();
}

std::optional<QString> AppSettingsUpdater::readyVersion() const {
    return updater.readyVersion();
}

bool AppSettingsUpdater::checking() const {
    return updater.checking();
}

std::optional<QDateTime> AppSettingsUpdater::checkedAt() const {
    return updater.checkedAt();
}

bool AppSettingsUpdater::automatic() const {
    return updater.automatic();
}

void AppSettingsUpdater::setAutomatic(bool on) {
    updater.setAutomatic(on);
}

void AppSettingsUpdater::checkNow() {
    updater.checkNow();
}

void AppSettingsUpdater::installAndRelaunch() {
    updater.installAndRelaunch();
}

void AppSettingsUpdater::setUsageEnabled(bool on) {
    // The usage switch bypasses the updater held here and goes to the shared Usage object.
    Usage::shared().setEnabled(on);
}
