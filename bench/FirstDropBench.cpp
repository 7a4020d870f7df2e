// The first drop after launch beside the second, in one process as the program runs them: the
// writable formats asked for on the main thread, then the job on the job thread. "cold" drops
// at once; "warm" lets the warm-up the program starts after the orb's first drawing finish
// first, as it has when a user drops a moment after launch. Prints the wall and CPU seconds of
// each drop: "<first wall> <first cpu> <second wall> <second cpu>".
//
//   first_drop_bench cold|warm <format> <save folder> <first file> <second file>

#include "engine/ImageConverter.h"
#include "platform/Vips.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <cstdio>

#include <sys/resource.h>

namespace {

double cpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

struct Timing {
    double wall;
    double cpu;
};

Timing drop(ImageFormat to, const QString& folder, const QString& file) {
    QElapsedTimer clock;
    clock.start();
    const double cpu = cpuSeconds();
    ImageFormat::available();
    ImageConverter::JobRequest request;
    request.to = to;
    request.destination = folder;
    request.files = {{file, std::nullopt}};
    const JobOutcome outcome = ImageConverter::convertAll(request).result();
    for (const JobMessage& message : outcome.messages)
        std::fprintf(stderr, "%s\n", qPrintable(message.text));
    return {double(clock.nsecsElapsed()) / 1e9, cpuSeconds() - cpu};
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const auto format = argc == 6 ? ImageFormat::fromString(QString(argv[2])) : std::nullopt;
    if (!format) {
        std::fprintf(stderr, "usage: first_drop_bench cold|warm <format> <save folder> <first> <second>\n");
        return 2;
    }
    // Started before the orb shows, as the program does.
    Vips::start();
    if (QString(argv[1]) == "warm") ImageConverter::warmUp().waitForFinished();
    const QString folder = QString::fromLocal8Bit(argv[3]);
    const Timing first = drop(*format, folder, QString::fromLocal8Bit(argv[4]));
    const Timing second = drop(*format, folder, QString::fromLocal8Bit(argv[5]));
    std::printf("%.4f %.4f %.4f %.4f\n", first.wall, first.cpu, second.wall, second.cpu);
    return 0;
}
