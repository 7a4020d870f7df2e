// What the hang watchdog costs and what it sees: the processor time of an idle orb over a span
// of seconds, in turns without and with the watchdog (the target is under 0.1% of one core with
// it), with the number of times its watcher woke, and a 1.2 s stall of the main thread made on
// purpose, which must be counted exactly once. Exits 1 when a target is missed.
//
//   watchdog_bench [seconds, 20 by default]

#include "controller/OrbController.h"
#include "platform/HangWatchdog.h"
#include "platform/Vips.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <thread>
#include <vector>

#include <sys/resource.h>

namespace {

double processorSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// The share of one core the process used while its event loop idled for the span.
double idleShare(double seconds) {
    QElapsedTimer wall;
    const double before = processorSeconds();
    wall.start();
    QEventLoop idle;
    QTimer::singleShot(int(seconds * 1000), Qt::PreciseTimer, &idle, &QEventLoop::quit);
    idle.exec();
    return (processorSeconds() - before) / (double(wall.nsecsElapsed()) / 1e9);
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const double span = argc > 1 ? std::atof(argv[1]) : 20;
    Vips::start();

    OrbController orb;
    orb.arguments = {QStringLiteral("kelvara")};
    orb.show();
    // Let the orb's appearance settle before measuring its rest.
    idleShare(2);

    // Spans without and with the watchdog, taken in turns so that the machine's own noise falls on
    // both alike; the medians are compared.
    HangWatchdog watchdog;
    int hangs = 0;
    QObject::connect(&watchdog, &HangWatchdog::hung, [&hangs] { ++hangs; });
    std::vector<double> without, with;
    qint64 looks = 0;
    for (int round = 0; round < 3; ++round) {
        without.push_back(idleShare(span / 3));
        watchdog.start();
        const qint64 before = watchdog.checks();
        with.push_back(idleShare(span / 3));
        looks += watchdog.checks() - before;
        watchdog.stop();
    }
    std::sort(without.begin(), without.end());
    std::sort(with.begin(), with.end());
    std::printf(
        "idle orb, 3 turns of %.0f s: %.3f%% of one core without the watchdog, %.3f%% with it (median; "
        "target under 0.1%%); the watcher looked %lld times in all, hangs counted while idle: %d\n",
        span / 3, without[1] * 100, with[1] * 100, static_cast<long long>(looks), hangs);

    watchdog.start();
    std::this_thread::sleep_for(std::chrono::milliseconds(1200));
    // Until the watcher has looked a few more times, with the main thread busy with small events.
    const qint64 until = watchdog.checks() + 3;
    QTimer activity;
    activity.start(30);
    QEventLoop after;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (watchdog.checks() >= until) after.quit();
    });
    poll.start(50);
    after.exec();
    std::printf("a 1.2 s stall of the main thread: counted %d time(s) (target exactly 1)\n", hangs);
    return with[1] < 0.001 && hangs == 1 ? 0 : 1;
}
