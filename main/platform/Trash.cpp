/*
 * Moves an item by renaming it, paired with an info file that records where it came from. The info
 * file comes first because it reserves the entry name. The rename follows, and if it fails the
 * info file is removed again.
 */
#include "Trash.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QUrl>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace Trash {

QString folder() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/Trash");
}

bool moveToTrash(const QString& path) {
    const QString base = folder();
    if (!QDir().mkpath(base + QStringLiteral("/files")) || !QDir().mkpath(base + QStringLiteral("/info")))
        return false;
    const QFileInfo source(path);
    const QString absolute = QDir::cleanPath(source.absoluteFilePath());
    const QString name = source.fileName();
    // A taken name moves on to the next number: a.txt, then a.txt.2, up to a.txt.999; an error
    // other than EEXIST ends the search at once.
    for (int n = 1; n < 1000; ++n) {
        const QString entry = n == 1 ? name : QStringLiteral("%1.%2").arg(name).arg(n);
        const QString info = base + QStringLiteral("/info/") + entry + QStringLiteral(".trashinfo");
        // The info file is created exclusively: it claims the name against other programs.
        const int fd = ::open(QFile::encodeName(info).constData(), O_WRONLY | O_CREAT | O_EXCL, 0600);
        if (fd < 0) {
            if (errno == EEXIST) continue;
            return false;
        }
        // The slash stays unencoded so the path keeps its separators, while a space becomes %20.
        const QByteArray text =
            "[Trash Info]\nPath=" + QUrl::toPercentEncoding(absolute, "/") +
            "\nDeletionDate=" + QDateTime::currentDateTime().toString(Qt::ISODate).toUtf8() + "\n";
        const bool written = ::write(fd, text.constData(), size_t(text.size())) == text.size();
        ::close(fd);
        // rename fails across file systems, which is what refuses such items.
        if (written && ::rename(QFile::encodeName(absolute).constData(),
                                QFile::encodeName(base + QStringLiteral("/files/") + entry).constData()) == 0)
            return true;
        QFile::remove(info);
        return false;
    }
    return false;
}

} // namespace Trash
