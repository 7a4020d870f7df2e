/*
 * Holds the ignore switch, which SettingKey asks again at each read, write and removal, so
 * flipping it takes effect at once, and builds the settings whose keys are put together at run
 * time.
 */
#include "UserSettings.h"

#include <atomic>

namespace {

std::atomic<bool> ignoring{false};

bool atLeastOneByte(const qint64& bytes) {
    return bytes >= 1;
}

bool notNegative(const qint64& count) {
    return count >= 0;
}

} // namespace

namespace UserSettings {

bool areIgnored() {
    return ignoring.load();
}

void setIgnored(bool on) {
    ignoring.store(on);
}

QString sizeLimitPrefix() {
    return QStringLiteral("size.");
}

// The fallback 0 is not put through the check: a stored 0 or -5 is rejected, and value() then
// answers 0.
Setting<qint64> sizeLimit(const QString& formatWord) {
    return {sizeLimitPrefix() + formatWord, SettingScope::userChoice, 0, atLeastOneByte};
}

QString usageCountPrefix() {
    return QStringLiteral("usage.count.");
}

Setting<qint64> usageCount(const QString& counterKey) {
    return {usageCountPrefix() + counterKey, SettingScope::programState, 0, notNegative};
}

const std::vector<const SettingKey*>& all() {
    // Pointers to inline objects, one instance in the whole program; a setting declared in the
    // header shows up here only when added by hand.
    static const std::vector<const SettingKey*> settings = {
        &orbCenter,
        &orbHomeFraction,
        &orbPinnedToDesktop,
        &orbOnboarded,
        &orbLastBuild,
        &slotList,
        &slotListBackup,
        &formatMenu,
        &saveFolder,
        &mergeAsksOrder,
        &usageEnabled,
        &usageRunning,
        &usageLastDay,
        &usageFirstSent,
        &usageSkipRelayOnce,
        &updateAutomaticChecks,
        &updateAutomaticDownloads,
        &updateLastCheckTime,
        &updateCheckedAt,
        &cropRatio,
        &cropSize,
        &cropFormat,
        &cropLimit,
        &moverDontAsk,
    };
    return settings;
}

} // namespace UserSettings
