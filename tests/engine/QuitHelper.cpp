// Converts one file in the background, as the program does, and quits the way the program does
// when a quit signal arrives: the job stops at its next step and the process exits.
// Usage: quit_helper <source> <format> <destination folder>

#include "engine/ImageConverter.h"
#include "platform/QuitSignals.h"

#include "SanitizerOptions.h"

#include <QCoreApplication>

#include <chrono>
#include <cstdio>

#include <unistd.h>

using namespace ImageConverter;

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc != 4) return 2;
    QuitSignals::install([] { QCoreApplication::quit(); });
    const QString source = QString::fromLocal8Bit(argv[1]);
    const auto format = ImageFormat::fromString(QString::fromLatin1(argv[2]));
    if (!format) return 2;
    QFuture<JobOutcome> job = convertAll(
        {.files = {{source, std::nullopt}}, .to = *format, .destination = QString::fromLocal8Bit(argv[3])});
    job.then(&app, [](const JobOutcome&) { QCoreApplication::quit(); });
    std::puts("started");
    std::fflush(stdout);
    const int status = app.exec();
    const bool stopped = stopJobs(std::chrono::minutes(10));
    QuitSignals::uninstall();
    std::puts(stopped ? "stopped" : "still busy");
    std::fflush(stdout);
    if (!stopped) ::_exit(3);
    return status;
}
