/*
 * Plays the user and reads the storage for the settings tests. OwnWindow holds one window at a
 * time and replaces it on request; pick() and the chooser functions send input and then wait for
 * the menu or dialog to go; the slot functions read the stored bytes without asking the store
 * under test. The waits end with a result the caller has to check, since these helpers mostly
 * return null or false and do not fail the test themselves.
 */
#include "SettingsTesting.h"

#include "settings/FixedPopUp.h"

#include "engine/Slots.h"
#include "platform/UserSettings.h"
#include "platform/desktop/Accessibility.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QFileDialog>
#include <QFileInfo>
#include <QJsonDocument>
#include <QPointer>
#include <QTest>

namespace SettingsTesting {

OwnWindow::OwnWindow(SettingsUpdater* updater)
    : updater(updater) {
    // Before the window is made, so it starts with reduced motion.
    Accessibility::instance().forceReduceMotion(true);
    renew();
}

OwnWindow::~OwnWindow() {
    settings.reset();
    Accessibility::instance().forceReduceMotion(std::nullopt);
}

QWidget* OwnWindow::open() {
    settings->show();
    QWidget* window = settings->window();
    if (!window || !QTest::qWaitForWindowExposed(window)) return nullptr;
    return window;
}

void OwnWindow::renew() {
    // Destroys the old window before it makes the new one: pointers into the old one are dead from
    // here on. The new one knows no updater yet.
    settings.emplace();
    settings->setUpdater(updater);
}

void OwnWindow::inEachLanguage(const std::function<void(Lang, QWidget&)>& check) {
    for (Lang lang : {Lang::ko, Lang::en, Lang::ja}) {
        // Set before renew(), so the window is built in this language and not switched to it
        // later.
        LangScope language(lang);
        renew();
        QWidget* window = open();
        ASSERT_TRUE(window) << int(lang);
        check(lang, *window);
        // A failed ASSERT inside check leaves check alone, so the loop has to look for it.
        if (::testing::Test::HasFatalFailure()) return;
    }
}

bool pick(FixedPopUp& popUp, qint64 tag) {
    const int index = popUp.findData(QVariant::fromValue(tag));
    if (index < 0) return false;
    popUp.showPopup();
    QAbstractItemView* menu = popUp.view();
    if (!QTest::qWaitFor([&] { return menu->isVisible(); })) return false;
    // Read once the menu is visible and laid out. The rectangle is in the viewport's coordinates,
    // so the click goes to the viewport.
    const QRect item = menu->visualRect(popUp.model()->index(index, 0));
    QTest::mouseClick(menu->viewport(), Qt::LeftButton, {}, item.center());
    return QTest::qWaitFor([&] { return !menu->isVisible(); });
}

QFileDialog* shownChooser(QWidget& window) {
    QFileDialog* shown = nullptr;
    (void)QTest::qWaitFor([&] {
        // Looked up in each round, because the dialog may not exist yet when the wait begins.
        shown = window.findChild<QFileDialog*>();
        return shown && shown->isVisible();
    });
    return shown && shown->isVisible() ? shown : nullptr;
}

namespace {

bool closed(QPointer<QFileDialog>& chooser) {
    return QTest::qWaitFor([&] { return chooser.isNull(); });
}

} // namespace

bool cancelChooser(QFileDialog& chooser) {
    // Taken before the dialog closes. It turns null when the dialog is deleted, so closed() waits
    // for that and not just for hiding.
    QPointer<QFileDialog> closing(&chooser);
    chooser.reject();
    return closed(closing);
}

bool chooseFolder(QFileDialog& chooser, const QString& folder) {
    QPointer<QFileDialog> closing(&chooser);
    chooser.setDirectory(QFileInfo(folder).path());
    chooser.selectFile(folder);
    // Called by name, because accept() is protected in QFileDialog.
    QMetaObject::invokeMethod(&chooser, "accept");
    return closed(closing);
}

QJsonArray storedRecords() {
    const auto bytes = UserSettings::slotList.stored();
    if (!bytes) return {};
    return QJsonDocument::fromJson(*bytes).array();
}

std::vector<Slot> storedSlots() {
    std::vector<Slot> slots;
    // A record that does not read as a slot is left out, so the list can be shorter than the
    // records.
    for (const QJsonValue& record : storedRecords())
        if (const auto slot = Slot::fromJson(record)) slots.push_back(*slot);
    return slots;
}

std::vector<Slot> storeSixSlots() {
    std::vector<Slot> slots = Slots::defaults();
    Slots::save(slots);
    return slots;
}

std::vector<QUuid> idsOf(const std::vector<Slot>& slots) {
    std::vector<QUuid> ids;
    for (const Slot& slot : slots)
        ids.push_back(slot.id);
    return ids;
}

WriteCount::WriteCount(Defaults& store, QString key) {
    connect(&store, &Defaults::changed, this, [this, key](const QString& written) {
        if (written == key) ++count;
    });
}

} // namespace SettingsTesting
