#include "MainMenu.h"

#include "AppDelegate.h"
#include "engine/LS.h"

#include <QMenu>

namespace MainMenu {

namespace {

const char* const delegateTarget = "delegateTarget";

QAction* add(QMenu* menu, const QString& title, const char* name, const QKeySequence& keys,
             std::function<void()> action, bool toDelegate) {
    QAction* item = menu->addAction(title);
    item->setObjectName(QString::fromLatin1(name));
    if (!keys.isEmpty()) {
        item->setShortcut(keys);
        // Wherever a Kelvara window is active, as a menu bar's shortcuts would be.
        item->setShortcutContext(Qt::ApplicationShortcut);
    }
    item->setProperty(delegateTarget, toDelegate);
    QObject::connect(item, &QAction::triggered, menu, [action = std::move(action)] { action(); });
    return item;
}

} // namespace

QMenu* make(AppDelegate& delegate, bool withHide) {
    auto* menu = new QMenu(QStringLiteral("Kelvara"));
    AppDelegate* d = &delegate;
    add(
        menu, L("Kelvara에 관하여"), "orderFrontAboutPanel", {}, [d] { d->orderFrontAboutPanel(); }, false);
    menu->addSeparator();
    add(
        menu, L("설정…"), "openSettings", QKeySequence(Qt::CTRL | Qt::Key_Comma), [d] { d->openSettings(); },
        true);
    menu->addSeparator();
    add(
        menu, L("파일 선택…"), "chooseFiles", QKeySequence(Qt::CTRL | Qt::Key_O), [d] { d->chooseFiles(); },
        true);
    add(
        menu, L("마지막 결과 Finder에서 보기"), "reveal", QKeySequence(Qt::CTRL | Qt::Key_R),
        [d] { d->reveal(); }, true);
    add(
        menu, L("바탕화면에 고정"), "togglePinned", {}, [d] { d->togglePinned(); }, true)
        ->setCheckable(true);
    add(
        menu, L("로그인 시 열기"), "toggleLogin", {}, [d] { d->toggleLogin(); }, true)
        ->setCheckable(true);
    add(
        menu, L("피드백 보내기…"), "feedback", {}, [d] { d->feedback(); }, true);
    menu->addSeparator();
    if (withHide)
        add(
            menu, L("Kelvara 가리기"), "hideApplication", QKeySequence(Qt::CTRL | Qt::Key_H),
            [d] { d->hideApplication(); }, false);
    add(
        menu, L("Kelvara 종료"), "terminate", QKeySequence(Qt::CTRL | Qt::Key_Q), [d] { d->terminate(); },
        false);

    QObject::connect(menu, &QMenu::aboutToShow, menu, [d, menu] {
        for (QAction* item : menu->actions())
            if (targetsDelegate(item)) item->setEnabled(d->validateMenuItem(item));
    });
    return menu;
}

bool targetsDelegate(const QAction* item) {
    return item->property(delegateTarget).toBool();
}

} // namespace MainMenu
