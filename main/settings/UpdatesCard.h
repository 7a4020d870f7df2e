#pragma once
// The "Updates" card of the Settings window, shown only while the program can update itself:
// automatic updates, sharing usage statistics, and the version row with its note and its
// "Install Now" or "Check Now" button. It follows the updater's published state and the stored
// usage switch, whoever changes them.

#include "SettingsCard.h"
#include "SettingsUpdater.h"

#include <QPointer>

class SwitchRow;
class VersionRow;

class UpdatesCard : public SettingsCard {
    Q_OBJECT
public:
    explicit UpdatesCard(QWidget* parent = nullptr);

    // The updater shown; none hides the card.
    void setUpdater(SettingsUpdater* updater);
    SettingsUpdater* updater() const { return source; }

    SwitchRow* automaticRow() const { return automatic; }
    SwitchRow* usageRow() const { return usage; }
    VersionRow* versionRow() const { return version; }

    // Shows the updater's state and the stored usage switch as they are now.
    void sync();

private:
    void act();

    QPointer<SettingsUpdater> source;
    QMetaObject::Connection following;
    SwitchRow* automatic;
    SwitchRow* usage;
    VersionRow* version;
};
