#pragma once
// The switch that marks a test run: "--qa" anywhere on the command line. A test run speaks
// Korean, counts no usage, shows no after-conversion notice and skips the introductions; with a
// report path after the switch it runs the self-test.

#include <QString>
#include <QStringList>

namespace TestRun {

// The switch's one spelling.
inline const QString qaSwitch = QStringLiteral("--qa");

// Whether the command line holds the switch anywhere.
inline bool requested(const QStringList& arguments) {
    return arguments.contains(qaSwitch);
}

} // namespace TestRun
