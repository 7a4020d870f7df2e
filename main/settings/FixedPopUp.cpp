#include "FixedPopUp.h"

#include "SettingsStore.h"

#include <QSignalBlocker>

FixedPopUp::FixedPopUp(QWidget* parent, int width)
    : QComboBox(parent) {
    setFixedWidth(width);
    setFocusPolicy(Qt::StrongFocus);
    // Picks only: activated comes from the user, also for the item already shown, and never
    // from a rebuild.
    connect(this, &QComboBox::activated, this, &FixedPopUp::pick);
}

void FixedPopUp::update(const std::vector<Item>& items, qint64 selected, bool enabled) {
    selection = selected;
    if (items != shown) {
        const QSignalBlocker quiet(this);
        clear();
        for (const Item& item : items) {
            if (item.isSeparator)
                insertSeparator(count());
            else
                addItem(item.title, QVariant::fromValue(item.tag));
        }
        shown = items;
    }
    showSelection();
    setEnabled(enabled);
}

std::optional<qint64> FixedPopUp::shownTag() const {
    if (currentIndex() < 0) return std::nullopt;
    return currentData().toLongLong();
}

void FixedPopUp::showSelection() {
    const QSignalBlocker quiet(this);
    setCurrentIndex(findData(QVariant::fromValue(selection)));
}

void FixedPopUp::pick(int index) {
    const QVariant data = itemData(index);
    if (!data.isValid()) return;
    const qint64 tag = data.toLongLong();
    Q_EMIT picked(tag);
    // A dialog or chooser decides the value; until then the model's value shows.
    if (tag == SettingsStore::custom) showSelection();
}
