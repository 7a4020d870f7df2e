#pragma once
// Starts the program again once this process has ended: a detached shell waits for this process
// to go, then starts the program and checks that it stays up, trying three times. A start that
// ended cleanly within the check (quit by the user or by another copy, or handed over to a copy
// already running) counts as started: only a failed start is tried again. The path and the
// process id reach the shell only as its positional parameters, never as script text.

#include <QString>

namespace Relauncher {

// Answers whether the waiting shell could be started. The caller quits afterwards either way.
bool relaunch(const QString& launchPath);

// The shell script; $0 is the program to start, $1 the id of the process to wait for.
QString script();

} // namespace Relauncher
