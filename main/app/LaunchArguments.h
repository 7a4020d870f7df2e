#pragma once
// What the command line asks of a launch: the self-test switch ("--qa" followed by the report
// path) and the files to open with the program.

#include "platform/TestRun.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace LaunchArguments {

// The switch that runs the self-test and marks a test run.
using TestRun::qaSwitch;

// The self-test's report path when the first "--qa" has an argument after it, taken as a path
// (a relative one from folder); none for a normal launch. Argument zero is the program.
std::optional<QString> selfTestReport(const QStringList& arguments, const QString& folder);

// The files named on the command line, as absolute local paths in order: paths and file URLs;
// options (arguments that start with "-", unless they follow "--"), the self-test switch and
// its report path, other URLs and empty arguments are left out.
QStringList files(const QStringList& arguments, const QString& folder);

// Whether "--qa" appears anywhere: a test run, which runs without handing over to another
// instance.
bool isTestRun(const QStringList& arguments);

} // namespace LaunchArguments
