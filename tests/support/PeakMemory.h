#pragma once
// The most memory this process has held: the high-water mark of its own resident memory, which,
// unlike the process's usage counters, does not start from its parent's and can be reset.

#include <QByteArray>
#include <QFile>
#include <QIODevice>
#include <QList>

// Kilobytes at the high-water mark since the process began or the last resetPeakKB(); -1 when
// it cannot be read.
inline qint64 peakKB() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:")) return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    return -1;
}

// Starts the high-water mark again from what the process holds now.
inline void resetPeakKB() {
    QFile reset(QStringLiteral("/proc/self/clear_refs"));
    if (reset.open(QIODevice::WriteOnly)) reset.write("5");
}
