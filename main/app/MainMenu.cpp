/*
 * Builds the menu through one helper, which ties each item to a member function of the delegate
 * and marks whether the delegate also validates it. Before each showing, the marked items go
 * through validateMenuItem(), which sets the check marks and returns the enabled state. The items
 * hold the delegate by plain pointer, so it must outlive the menu.
 */
#include "MainMenu.h"

#include "AppDelegate.h"
#include "engine/LS.h"

#include <QMenu>

namespace MainMenu {

namespace {

const char* const delegateTarget = "delegateTarget";

using Action = void (AppDelegate::*)();

QAction* add(QMenu* menu, AppDelegate* delegate, const QString& title, const char* name, Action action,
             bool toDelegate, const QKeySequence& keys = {}) {
    QAction* item = menu->addAction(title);
    // validateMenuItem() finds the two checkable items by this name, so a name changed here must
    // change there too.
    item->setObjectName(QString::fromLatin1(name));
    if (!keys.isEmpty()) {
        item->setShortcut(keys);
        // Wherever a Kelvara window is active, as a menu bar's shortcuts would be.
        item->setShortcutContext(Qt::ApplicationShortcut);
    }
    // This only selects the item for validation; a click calls the delegate whichever value it
    // has.
    item->setProperty(delegateTarget, toDelegate);
    QObject::connect(item, &QAction::triggered, menu, [delegate, action] { (delegate->*action)(); });
    return item;
}

} // namespace

QMenu* make(AppDelegate& delegate, bool withHide) {
    auto* menu = new QMenu(QStringLiteral("Kelvara"));
    AppDelegate* d = &delegate;
    add(menu, d, L("Kelvara에 관하여"), "orderFrontAboutPanel", &AppDelegate::orderFrontAboutPanel, false);
    menu->addSeparator();
    add(menu, d, L("설정…"), "openSettings", &AppDelegate::openSettings, true,
        QKeySequence(Qt::CTRL | Qt::Key_Comma));
    menu->addSeparator();
    add(menu, d, L("파일 선택…"), "chooseFiles", &AppDelegate::chooseFiles, true,
        QKeySequence(Qt::CTRL | Qt::Key_O));
    add(menu, d, L("마지막 결과 Finder에서 보기"), "reveal", &AppDelegate::reveal, true,
        QKeySequence(Qt::CTRL | Qt::Key_R));
    // Qt flips a checkable item's mark on a click even if the setting did not change; the next
    // showing sets it from the controller again.
    add(menu, d, L("바탕화면에 고정"), "togglePinned", &AppDelegate::togglePinned, true)->setCheckable(true);
    add(menu, d, L("로그인 시 열기"), "toggleLogin", &AppDelegate::toggleLogin, true)->setCheckable(true);
    add(menu, d, L("피드백 보내기…"), "feedback", &AppDelegate::feedback, true);
    menu->addSeparator();
    if (withHide)
        add(menu, d, L("Kelvara 가리기"), "hideApplication", &AppDelegate::hideApplication, false,
            QKeySequence(Qt::CTRL | Qt::Key_H));
    add(menu, d, L("Kelvara 종료"), "terminate", &AppDelegate::terminate, false,
        QKeySequence(Qt::CTRL | Qt::Key_Q));

    QObject::connect(menu, &QMenu::aboutToShow, menu, [d, menu] {
        for (QAction* item : menu->actions())
            if (targetsDelegate(item)) item->setEnabled(d->validateMenuItem(item));
    });
    return menu;
}

bool targetsDelegate(const QAction* item) {
    // Separators never get the property, and an unset one reads as false, so validation passes
    // over them.
    return item->property(delegateTarget).toBool();
}

} // namespace MainMenu
