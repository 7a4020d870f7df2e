#pragma once
// Ending the program cleanly when the session or the terminal asks: SIGTERM (log-out, kill),
// SIGINT (Ctrl+C) and SIGHUP (the terminal went away) reach the event loop as an ordinary call,
// so everything that runs on the way out still runs. The handler itself only writes a byte into
// a pipe, which is all a signal handler may safely do.

#include <functional>

namespace QuitSignals {

// Calls onSignal on the main thread's event loop each time one of the three signals arrives.
// Installing again replaces the callback.
void install(std::function<void()> onSignal);
// Puts back the handlers that were there before install().
void uninstall();

// Ends the application as a signal orders it: its windows are asked to close as for any quit,
// so they keep what they hold, and it ends even where one refuses, such as an alert that waits
// for one of its buttons.
void quitApplication();

} // namespace QuitSignals
