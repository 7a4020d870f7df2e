#pragma once
// Runs one engine writer in a process of its own (the fault_writer helper), so a file-size limit
// can stand for a full disk, the writer's peak memory can be measured, and a crash fails the test
// instead of ending the test program.

#include <QString>
#include <QStringList>

#include <optional>

struct WriterRun {
    QStringList outputs;
    QStringList failures;
    QStringList warnings;
    // The helper's peak resident memory, in kilobytes.
    qint64 peakKB = 0;
};

// arguments: the operation and its arguments, as fault_writer takes them. With a file-size limit,
// every file the writer writes stops growing there.
WriterRun runWriter(const QStringList& arguments, std::optional<qint64> fileSizeLimit = std::nullopt);

// The path of the helper program.
QString faultWriter();
