// A whole drop through the job runner, as the orb starts it.
//
//   job_bench <format> separate|combined <save folder> <files...>

#include "engine/ImageConverter.h"

#include <QCoreApplication>

#include <cstdio>

// Builds one job from the arguments, runs it to its end and passes its messages to stderr.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // More than four arguments means at least one file follows the folder.
    const auto format = argc > 4 ? ImageFormat::fromString(QString(argv[1])) : std::nullopt;
    if (!format) {
        std::fprintf(stderr, "usage: job_bench <format> separate|combined <save folder> <files...>\n");
        return 2;
    }
    ImageConverter::JobRequest request;
    request.to = *format;
    // Any word but "combined" gives separate pages.
    request.mode = QString(argv[2]) == "combined" ? PageMode::combined : PageMode::separate;
    request.destination = QString::fromLocal8Bit(argv[3]);
    for (int i = 4; i < argc; ++i)
        request.files.push_back({QString::fromLocal8Bit(argv[i]), std::nullopt});
    // result() blocks until the job is done.
    const JobOutcome outcome = ImageConverter::convertAll(request).result();
    for (const JobMessage& message : outcome.messages)
        std::fprintf(stderr, "%s\n", qPrintable(message.text));
    // A single message, whatever it says, makes the exit code 1.
    return outcome.messages.empty() ? 0 : 1;
}
