/*
 * Turns a snapshot of state and a set of callbacks into a new menu, its items in the order they
 * are added. Every entry goes through add, which wires the click; addCheckable builds on it for
 * the toggles. State is read only while building, so an open menu does not follow later changes.
 */
#include "OrbMenu.h"

#include "engine/LS.h"

#include <QMenu>

namespace OrbMenu {

namespace {

QAction* add(QMenu* menu, const QString& title, const char* name, const std::function<void()>& action,
             bool enabled = true) {
    QAction* item = menu->addAction(title);
    item->setObjectName(QString::fromLatin1(name));
    item->setEnabled(enabled);
    // The lambda keeps its own copy of the callback, so the caller's Actions may be gone before a
    // click. An empty callback, as the version line passes, does nothing.
    QObject::connect(item, &QAction::triggered, menu, [action] {
        if (action) action();
    });
    return item;
}

QAction* addCheckable(QMenu* menu, const QString& title, const char* name,
                      const std::function<void()>& action, bool checked) {
    QAction* item = add(menu, title, name, action);
    item->setCheckable(true);
    // Setting the initial mark emits toggled, not triggered, so building the menu runs no action.
    item->setChecked(checked);
    return item;
}

} // namespace

QMenu* make(const State& state, const Actions& actions) {
    auto* menu = new QMenu;
    menu->setObjectName(QStringLiteral("orbMenu"));
    add(menu, L("파일 선택…"), "menuChooseFiles", actions.menuChooseFiles);
    add(menu, L("마지막 결과 Finder에서 보기"), "revealLastOutputs", actions.revealLastOutputs,
        state.hasLastResult);
    add(menu, L("방금 만든 파일 자르기…"), "cropLastOutputs", actions.cropLastOutputs,
        state.hasCroppableResult);
    add(menu, L("이미지 골라 자르기…"), "chooseAndCrop", actions.chooseAndCrop);
    menu->addSeparator();
    addCheckable(menu, L("바탕화면에 고정"), "togglePinned", actions.togglePinned, state.pinnedToDesktop);
    addCheckable(menu, L("로그인 시 열기"), "toggleLaunchAtLogin", actions.toggleLaunchAtLogin,
                 state.launchesAtLogin);
    menu->addSeparator();
    add(menu, L("설정…"), "openSettings", actions.openSettings);
    add(menu, L("피드백 보내기…"), "openFeedbackMail", actions.openFeedbackMail);
    // The product's name is no catalogue text.
    add(menu, QStringLiteral("Kelvara ") + state.version, "version", {}, false);
    add(menu, L("Kelvara 종료"), "terminate", actions.terminate);
    return menu;
}

} // namespace OrbMenu
