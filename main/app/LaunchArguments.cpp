/*
 * Reads the argument list by position: both the report and the file list look for the first
 * self-test switch, so the path after it counts as the report and not as a file to open.
 */
#include "LaunchArguments.h"

#include "platform/FileUrl.h"

#include <QDir>
#include <QFileInfo>

namespace LaunchArguments {

std::optional<QString> selfTestReport(const QStringList& arguments, const QString& folder) {
    const qsizetype at = arguments.indexOf(qaSwitch);
    // A switch that comes last has no path after it and gives no report, though isTestRun() may
    // still see a test run.
    if (at < 0 || at + 1 >= arguments.size()) return std::nullopt;
    const QString& report = arguments[at + 1];
    return QDir(folder).filePath(report);
}

QStringList files(const QStringList& arguments, const QString& folder) {
    const qsizetype qa = arguments.indexOf(qaSwitch);
    const bool selfTest = qa >= 0 && qa + 1 < arguments.size();
    QStringList paths;
    bool optionsEnded = false;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        if (i == qa || (selfTest && i == qa + 1)) continue;
        // Only the first "--" is dropped: "-x -- -b.png" skips -x but tries -b.png as a file.
        if (!optionsEnded && argument == QLatin1String("--")) {
            optionsEnded = true;
            continue;
        }
        if (!optionsEnded && argument.startsWith(QLatin1Char('-'))) continue;
        if (const std::optional<QString> path = FileUrl::fromArgument(argument, folder)) paths.append(*path);
    }
    return paths;
}

bool isTestRun(const QStringList& arguments) {
    return TestRun::requested(arguments);
}

} // namespace LaunchArguments
