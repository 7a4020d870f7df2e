#pragma once
// The Settings window's view of the program's updater and usage counters: the Updates card reads
// and drives AppUpdater through it, and its statistics switch reaches Usage.

#include "settings/SettingsUpdater.h"

class AppUpdater;

class AppSettingsUpdater : public SettingsUpdater {
    Q_OBJECT
public:
    explicit AppSettingsUpdater(AppUpdater& updater, QObject* parent = nullptr);

    bool isAvailable() const override;
    QString version() const override;
    std::optional<QString> readyVersion() const override;
    bool checking() const override;
    std::optional<QDateTime> checkedAt() const override;
    bool automatic() const override;
    void setAutomatic(bool on) override;
    void checkNow() override;
    void installAndRelaunch() override;
    void setUsageEnabled(bool on) override;

private:
    AppUpdater& updater;
};
