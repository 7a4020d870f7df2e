/*
 * Defines the updater interface's destructor, which has nothing of its own to release.
 */
#include "SettingsUpdater.h"

SettingsUpdater::~SettingsUpdater() = default;
