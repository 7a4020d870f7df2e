#pragma once
// The "PDF" card of the Settings window: whether merging files into one PDF asks for their order
// first. The title is the same word in every language.

#include "SettingsCard.h"

class SettingsStore;
class SwitchRow;

class PdfCard : public SettingsCard {
    Q_OBJECT
public:
    explicit PdfCard(SettingsStore& store, QWidget* parent = nullptr);

    SwitchRow* asksOrderRow() const { return asks; }
    // Shows the store's value.
    void sync();

private:
    SettingsStore& store;
    SwitchRow* asks;
};
