#pragma once
// Helpers of the Settings tests: a Settings window of the test's own, the slot list as stored,
// counting writes of it, and six known slots to start from.

#include "engine/Lang.h"
#include "engine/Slot.h"
#include "platform/Defaults.h"
#include "settings/SettingsUpdater.h"
#include "settings/SettingsWindow.h"

#include <QJsonArray>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

#include <vector>

class FixedPopUp;
class QFileDialog;
class QWidget;

namespace SettingsTesting {

// A Settings window of the test's own, over the updater given (none: no Updates card), with
// motion reduced while it lives. Going, it deletes the window before motion is back as the
// desktop wants it.
class OwnWindow {
public:
    explicit OwnWindow(SettingsUpdater* updater = nullptr);
    ~OwnWindow();

    SettingsWindow& operator*() { return *settings; }
    SettingsWindow* operator->() { return &*settings; }

    // Shows the window and waits until it is exposed; null when it did not show.
    QWidget* open();
    // Puts a new window in place of this one, over the same updater, as a new run of the program
    // would make it.
    void renew();
    // Runs check over a window made anew and shown in each interface language, in that language;
    // stops at the first fatal failure.
    void inEachLanguage(const std::function<void(Lang, QWidget& window)>& check);

private:
    SettingsUpdater* updater;
    std::optional<SettingsWindow> settings;
};

// Picks the item with the tag from the pop-up's menu with the mouse, as the user does; false when
// the menu did not show or the item is not there.
bool pick(FixedPopUp& popUp, qint64 tag);

// The folder chooser the window shows once it is visible; null when none shows.
QFileDialog* shownChooser(QWidget& window);
// Cancels the chooser, or chooses the folder with it, and waits until it has closed; false
// when it did not close.
bool cancelChooser(QFileDialog& chooser);
bool chooseFolder(QFileDialog& chooser, const QString& folder);

// The "slots.v1" records as stored; empty when there is no readable list.
QJsonArray storedRecords();
// The stored records read back as slots.
std::vector<Slot> storedSlots();
// Six plain slots of the default menu's formats (JPG first), stored.
std::vector<Slot> storeSixSlots();
// The ids of slots in order.
std::vector<QUuid> idsOf(const std::vector<Slot>& slots);

// How often a key was written to the store since this was made.
class WriteCount : public QObject {
public:
    WriteCount(Defaults& store, QString key);
    int count = 0;
};

// An updater whose published state the test sets, counting what the card asks of it.
class FakeUpdater : public SettingsUpdater {
public:
    bool available = true;
    QString shortVersion = QStringLiteral("2.3");
    std::optional<QString> ready;
    bool isChecking = false;
    std::optional<QDateTime> lastAnswer;
    bool automaticOn = true;
    std::vector<bool> automaticSet;
    std::vector<bool> usageSet;
    int checks = 0;
    int installs = 0;

    // Back to an available updater that has never checked.
    void reset() {
        available = true;
        ready.reset();
        isChecking = false;
        lastAnswer.reset();
    }
    // Changes the state and tells observers, as the updater does.
    void publish(const std::function<void(FakeUpdater&)>& change) {
        change(*this);
        Q_EMIT changed();
    }

    bool isAvailable() const override { return available; }
    QString version() const override { return shortVersion; }
    std::optional<QString> readyVersion() const override { return ready; }
    bool checking() const override { return isChecking; }
    std::optional<QDateTime> checkedAt() const override { return lastAnswer; }
    bool automatic() const override { return automaticOn; }
    void setAutomatic(bool on) override {
        automaticSet.push_back(on);
        publish([on](FakeUpdater& u) { u.automaticOn = on; });
    }
    void checkNow() override { ++checks; }
    void installAndRelaunch() override { ++installs; }
    void setUsageEnabled(bool on) override { usageSet.push_back(on); }
};

} // namespace SettingsTesting
