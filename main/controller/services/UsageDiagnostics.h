#pragma once
// Counting the moments the interface hung: a hang watchdog on the main thread whose episodes are
// added to the "hang" count, by the counters' own rules (switch on, not a test run, capped).
// Started once at launch; it stops and joins its thread when the program quits.

#include <QtGlobal>

class UsageDiagnostics {
public:
    // Starts the watchdog, unless this is a test run or it already runs; needs the application
    // object.
    static void start();
    // Stops and joins the watchdog's thread; also done when the application is about to quit.
    static void stop();
    static bool isRunning();

    // Hang reports: adds them to "hang" when there is at least one.
    static void didReceive(qint64 hangs);
};
