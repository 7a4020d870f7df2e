#pragma once
// The "Kelvara" menu: About, Settings, Choose Files, Show Last Result, Keep on Desktop, Open at
// Login, Send Feedback, Hide and Quit, with their Ctrl shortcuts. Titles are read from the
// catalogue once, when the menu is made.
//
// Each item's object name is its action's name; items whose target is the delegate carry the
// property "delegateTarget" and are validated by it before the menu shows.

class AppDelegate;
class QMenu;
class QAction;

namespace MainMenu {

// A new menu whose items call the delegate; without withHide the Hide item is left out (nothing
// could bring hidden windows back). The caller owns it.
QMenu* make(AppDelegate& delegate, bool withHide);

// Whether the delegate is the item's target.
bool targetsDelegate(const QAction* item);

} // namespace MainMenu
