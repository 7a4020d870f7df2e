/*
 * Carries a signal from its handler to the event loop: handle() writes a byte into the pipe, the
 * notifier wakes on it, and drain() empties the pipe and runs the callback.
 */
#include "QuitSignals.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <array>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr std::array<int, 3> signals{SIGTERM, SIGINT, SIGHUP};

int pipeEnds[2] = {-1, -1};
std::array<struct sigaction, 3> previous{};
QSocketNotifier* notifier = nullptr;
std::function<void()> callback;

void handle(int number) {
    // The signal may land between a failed call and the code that reads its errno, so write() must
    // not change it.
    const int saved = errno;
    const char byte = static_cast<char>(number);
    [[maybe_unused]] const ssize_t written = ::write(pipeEnds[1], &byte, 1);
    errno = saved;
}

void drain() {
    char bytes[64];
    bool arrived = false;
    // The read end does not block, so an empty pipe ends the loop. Three signals waiting together
    // make one callback.
    while (::read(pipeEnds[0], bytes, sizeof bytes) > 0)
        arrived = true;
    if (arrived && callback) callback();
}

} // namespace

namespace QuitSignals {

void install(std::function<void()> onSignal) {
    callback = std::move(onSignal);
    // Registering again would record handle() itself in previous, and uninstall() could no longer
    // restore the earlier handlers.
    if (notifier) return;
    if (::pipe2(pipeEnds, O_CLOEXEC | O_NONBLOCK) != 0) return;
    notifier = new QSocketNotifier(pipeEnds[0], QSocketNotifier::Read);
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, [] { drain(); });
    struct sigaction action {};
    action.sa_handler = handle;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (std::size_t i = 0; i < signals.size(); ++i)
        sigaction(signals[i], &action, &previous[i]);
}

void uninstall() {
    if (!notifier) return;
    // The handlers go back before the pipe closes, so that no signal writes to a closed
    // descriptor.
    for (std::size_t i = 0; i < signals.size(); ++i)
        sigaction(signals[i], &previous[i], nullptr);
    delete notifier;
    notifier = nullptr;
    ::close(pipeEnds[0]);
    ::close(pipeEnds[1]);
    pipeEnds[0] = pipeEnds[1] = -1;
    callback = nullptr;
}

void quitApplication() {
    QCoreApplication::quit();
    // Every event loop, the alert's own included.
    QCoreApplication::exit(0);
}

} // namespace QuitSignals
