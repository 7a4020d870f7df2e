#include "FixedMenu.h"

#include <QSignalBlocker>

FixedMenu::FixedMenu(QWidget* parent)
    : PopUpButton(parent) {
    setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    // As wide as it is made, whatever its titles.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(this, &QComboBox::activated, this, &FixedMenu::pick);
}

void FixedMenu::refresh(const Titles& titles, int selected, std::function<void(int)> select) {
    onSelect = std::move(select);
    chosen = selected;
    const QSignalBlocker quiet(this);
    if (titles != shownTitles) {
        shownTitles = titles;
        ++rebuilt;
        clear();
        for (const std::optional<QString>& title : titles) {
            if (title)
                addItem(*title);
            else
                insertSeparator(count());
        }
    }
    if (currentIndex() != chosen) setCurrentIndex(chosen);
}

void FixedMenu::pick(int index) {
    {
        // Back to the model's choice until the model has taken the pick.
        const QSignalBlocker quiet(this);
        setCurrentIndex(chosen);
    }
    const std::function<void(int)> select = onSelect;
    select(index);
}
