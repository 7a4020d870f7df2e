// The Settings window over the program's own usage counters: switching statistics off there
// deletes the stored counts.

#include "app/AppSettingsUpdater.h"
#include "controller/services/AppUpdater.h"
#include "platform/UserSettings.h"
#include "settings/SettingsView.h"
#include "settings/SettingsWindow.h"
#include "settings/SwitchButton.h"
#include "settings/SwitchRow.h"
#include "settings/UpdatesCard.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

namespace {

// The program's adapter over an updater that counts as available, as in an updating build.
class AvailableUpdater : public AppSettingsUpdater {
public:
    using AppSettingsUpdater::AppSettingsUpdater;
    bool isAvailable() const override { return true; }
};

QJsonObject storedFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    return QJsonDocument::fromJson(file.readAll()).object();
}

} // namespace

TEST(AppSettingsUpdater, switchingStatisticsOffDeletesTheStoredCounts) {
    ScopedDefaults defaults;
    UserSettings::usageCount(QStringLiteral("jpg")).set(5);
    UserSettings::usageCount(QStringLiteral("e_other")).set(2);
    AppUpdater updater;
    AvailableUpdater link(updater);
    SettingsWindow settings;
    settings.setUpdater(&link);
    settings.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(settings.window()));
    SwitchButton* usage = settings.view()->updatesCard()->usageRow()->toggle();
    ASSERT_TRUE(usage->isVisible());
    ASSERT_TRUE(usage->isChecked());

    QTest::mouseClick(usage, Qt::LeftButton, {}, usage->rect().center());
    const QJsonObject stored = storedFile(defaults.filePath());
    EXPECT_EQ(stored.value(QStringLiteral("usage.enabled")), QJsonValue(false));
    for (const QString& key : stored.keys())
        EXPECT_FALSE(key.startsWith(QStringLiteral("usage.count."))) << qPrintable(key);

    // On again: nothing comes back.
    QTest::mouseClick(usage, Qt::LeftButton, {}, usage->rect().center());
    EXPECT_TRUE(UserSettings::usageEnabled.value());
    EXPECT_FALSE(UserSettings::usageCount(QStringLiteral("jpg")).isStored());
}

// The updater's alerts go on the program's Settings window while it shows. The window is the
// program's own, so it stays, hidden, until this test program ends.
TEST(AppSettingsUpdater, theUpdatersAlertsHaveTheSettingsWindowWhileItShows) {
    ScopedDefaults defaults;
    const AppUpdater::Environment standard = AppUpdater::Environment::standard();
    EXPECT_EQ(standard.settingsWindow(), nullptr);
    SettingsWindow& settings = SettingsWindow::shared();
    settings.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(settings.window()));
    EXPECT_EQ(standard.settingsWindow(), settings.window());
    settings.window()->close();
    EXPECT_EQ(standard.settingsWindow(), nullptr);
}
