#pragma once
// A pop-up menu whose shown choice always follows its model: a pick is handed on, and the menu
// shows it only once the model has taken it and refreshed the menu. A pick the model does not
// take (a dialog the user cancels) leaves the old choice shown.

#include "orb/PopUpButton.h"

#include <QString>

#include <functional>
#include <optional>
#include <vector>

class FixedMenu : public PopUpButton {
    Q_OBJECT
public:
    // An absent title is a separator line.
    using Titles = std::vector<std::optional<QString>>;

    explicit FixedMenu(QWidget* parent = nullptr);

    // Shows the titles (rebuilt only when they differ from the ones shown), the entry selected
    // (counted over all entries, separators included) and what a pick calls.
    void refresh(const Titles& titles, int selected, std::function<void(int)> onSelect);

    const Titles& titles() const { return shownTitles; }
    int selected() const { return chosen; }
    // How often the entries were rebuilt.
    int rebuilds() const { return rebuilt; }

    // The user picks entry index.
    void pick(int index);

private:
    Titles shownTitles;
    int chosen = 0;
    int rebuilt = 0;
    std::function<void(int)> onSelect = [](int) {};
};
