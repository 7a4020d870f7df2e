#pragma once
// A pop-up button of fixed width with tagged items and separators, as every pop-up of the
// Settings window is. It shows the item tagged with the model's value and reports only the user's
// picks, a pick of the item already shown included; rebuilding it never reports. An item tagged
// SettingsStore::custom opens a dialog or a chooser: after its pick the model's value shows
// again, until the model changes. It is as wide as its widest title needs, and never narrower than
// it is made; only a name of the user's own (a folder's) may be longer, and shows shortened with
// "…".

#include "orb/PopUpButton.h"

#include <QString>

#include <limits>
#include <vector>

class FixedPopUp : public PopUpButton {
    Q_OBJECT
public:
    struct Item {
        QString title;
        qint64 tag = 0;
        bool isSeparator = false;
        // A name of the user's own, which the button's width does not follow.
        bool isName = false;

        static Item separator() { return {QString(), std::numeric_limits<qint64>::min(), true}; }
        friend bool operator==(const Item&, const Item&) = default;
    };

    // width is the least width of the button.
    explicit FixedPopUp(QWidget* parent = nullptr, int width = 140);

    // Shows the items in order with the one tagged selected as chosen (none when no item has
    // that tag), enabled or not. The menu is rebuilt only when the items differ.
    void update(const std::vector<Item>& items, qint64 selected, bool enabled = true);

    const std::vector<Item>& items() const { return shown; }
    qint64 selectedTag() const { return selection; }
    // The tag of the item shown as chosen; none when no item shows.
    std::optional<qint64> shownTag() const;
    // The width the shown title has inside the button.
    int textRoom() const;

Q_SIGNALS:
    // The user picked the item with the tag.
    void picked(qint64 tag);

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void pick(int index);
    void showSelection();
    // As wide as the widest title that is no name needs, at least the least width.
    void fitWidth();
    // The room for the shown title in a button width wide.
    int textRoom(int width) const;

    std::vector<Item> shown;
    qint64 selection = 0;
    int leastWidth;
};
