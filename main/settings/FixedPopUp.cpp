#include "FixedPopUp.h"

#include "SettingsStore.h"

#include <QEvent>
#include <QSignalBlocker>
#include <QStyleOptionComboBox>
#include <QStylePainter>

#include <cmath>

FixedPopUp::FixedPopUp(QWidget* parent, int width)
    : PopUpButton(parent)
    , leastWidth(width) {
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
        fitWidth();
    }
    showSelection();
    setEnabled(enabled);
}

std::optional<qint64> FixedPopUp::shownTag() const {
    if (currentIndex() < 0) return std::nullopt;
    return currentData().toLongLong();
}

int FixedPopUp::textRoom() const {
    return textRoom(width());
}

int FixedPopUp::textRoom(int buttonWidth) const {
    QStyleOptionComboBox option;
    initStyleOption(&option);
    option.rect.setWidth(buttonWidth);
    // The style draws the title a pixel inside the field on either side.
    return style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this).width() -
           2;
}

void FixedPopUp::fitWidth() {
    const QFontMetricsF metrics(font());
    const int chrome = leastWidth - textRoom(leastWidth);
    int needed = leastWidth;
    for (const Item& item : shown)
        if (!item.isSeparator && !item.isName)
            needed = std::max(needed, chrome + int(std::ceil(metrics.horizontalAdvance(item.title))));
    setFixedWidth(needed);
}

void FixedPopUp::changeEvent(QEvent* event) {
    PopUpButton::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) fitWidth();
}

void FixedPopUp::paintEvent(QPaintEvent*) {
    // As the combo box paints itself, with a title longer than the room shortened in the middle.
    QStylePainter painter(this);
    painter.setPen(palette().color(QPalette::Text));
    QStyleOptionComboBox option;
    initStyleOption(&option);
    painter.drawComplexControl(QStyle::CC_ComboBox, option);
    option.currentText = fontMetrics().elidedText(option.currentText, Qt::ElideMiddle, textRoom());
    painter.drawControl(QStyle::CE_ComboBoxLabel, option);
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
