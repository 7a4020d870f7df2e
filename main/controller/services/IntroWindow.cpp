#include "IntroWindow.h"

#include "platform/Scheduler.h"

IntroWindow::IntroWindow(QObject* parent)
    : QObject(parent) {}

void IntroWindow::show(const std::optional<QString>&, std::function<void(bool)> onDone) {
    Scheduler::current().schedule(std::chrono::milliseconds(0), [onDone = std::move(onDone)] {
        if (onDone) onDone(false);
    });
}
