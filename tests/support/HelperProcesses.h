#pragma once
// The helper programs this test program runs now, and the limits they run under, as the system
// shows them in /proc.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <set>
#include <utility>

#include <unistd.h>

// The running children of this process started from the program of that file name
// ("kelvara-draw"), by process number.
inline std::set<pid_t> helperProcesses(const QString& program) {
    std::set<pid_t> found;
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs);
    for (const QString& entry : entries) {
        bool number = false;
        const pid_t pid = entry.toInt(&number);
        if (!number) continue;
        QFile stat(QStringLiteral("/proc/%1/stat").arg(entry));
        QFile command(QStringLiteral("/proc/%1/cmdline").arg(entry));
        if (!stat.open(QIODevice::ReadOnly) || !command.open(QIODevice::ReadOnly)) continue;
        const QByteArray line = stat.readAll();
        const qsizetype close = line.lastIndexOf(')');
        if (close < 0) continue;
        const QList<QByteArray> fields = line.mid(close + 2).split(' ');
        const QByteArray started = command.readAll().split('\0').front();
        if (QFileInfo(QFile::decodeName(started)).fileName() == program && fields.size() > 1 &&
            fields[0] != "Z" && fields[1].toInt() == ::getpid())
            found.insert(pid);
    }
    return found;
}

// The soft and hard values of one of a process's limits ("Max address space").
inline std::pair<QByteArray, QByteArray> limitOf(pid_t pid, const QByteArray& name) {
    QFile limits(QStringLiteral("/proc/%1/limits").arg(pid));
    if (!limits.open(QIODevice::ReadOnly)) return {};
    for (const QByteArray& line : limits.readAll().split('\n'))
        if (line.startsWith(name)) {
            const QList<QByteArray> values = line.mid(name.size()).simplified().split(' ');
            if (values.size() >= 2) return {values[0], values[1]};
        }
    return {};
}

// The address space, in bytes, each running helper of the program may take.
inline std::set<QByteArray> addressSpaceOf(const QString& program) {
    std::set<QByteArray> sizes;
    for (pid_t pid : helperProcesses(program))
        sizes.insert(limitOf(pid, "Max address space").first);
    return sizes;
}
