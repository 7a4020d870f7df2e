#pragma once
// The "Save" card of the Settings window: the default save folder, chosen from a pop-up of "Next
// to original", the stored folder (or "Folder not found" when it is gone) and "Choose Folder…".

#include "SettingsCard.h"
#include "SlotChoices.h"

#include <QByteArray>

#include <optional>

class FixedPopUp;
class SettingsStore;

class SaveCard : public SettingsCard {
    Q_OBJECT
public:
    static constexpr int rowHeight = 38;
    static constexpr qint64 nextToOriginal = 0;
    static constexpr qint64 storedFolder = 1;

    explicit SaveCard(SettingsStore& store, QWidget* parent = nullptr);

    FixedPopUp* popUp() const { return choice; }
    // Shows what is stored now; a folder may have been renamed or removed meanwhile.
    void sync();

    // The pop-up's items and the chosen one for a stored bookmark, or none.
    static SlotChoices::Menu choices(const std::optional<QByteArray>& saveFolder);
    // What a pick does: next to the originals removes the folder, Choose Folder… asks for a new one,
    // the stored folder changes nothing.
    static void pick(SettingsStore& store, qint64 tag);

private:
    SettingsStore& store;
    FixedPopUp* choice;
};
