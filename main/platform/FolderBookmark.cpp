/*
 * Turns a folder into a small JSON object of path and mount point, and back into a path if that
 * mount point is still in the kernel's mount table. make and resolve share the two keys and the
 * same table parser, so the mount point is written and compared in the same unescaped form.
 * isWritableFolder stands apart and asks the system directly.
 */
#include "FolderBookmark.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString pathKey = QStringLiteral("path");
const QString mountKey = QStringLiteral("mount");

// The mount table of this thread's mount namespace; empty when it cannot be read.
QByteArray mountTable() {
    // The process-wide table is the fallback when the thread's own cannot be opened.
    for (const char* name : {"/proc/thread-self/mountinfo", "/proc/self/mountinfo"}) {
        QFile file(QString::fromLatin1(name));
        if (file.open(QIODevice::ReadOnly)) return file.readAll();
    }
    return {};
}

// The table writes blanks, tabs, line breaks and backslashes in paths as three octal digits.
QString unescaped(const QByteArray& field) {
    const auto octal = [](char c) { return c >= '0' && c <= '7'; };
    QByteArray bytes;
    for (qsizetype i = 0; i < field.size(); ++i) {
        // Needs three octal digits after the backslash; anything else is copied as it stands. For
        // \040 the sum is 0 * 64 + 4 * 8 + 0 = 32, a blank.
        if (field[i] == '\\' && i + 3 < field.size() && octal(field[i + 1]) && octal(field[i + 2]) &&
            octal(field[i + 3])) {
            bytes.append(char((field[i + 1] - '0') * 64 + (field[i + 2] - '0') * 8 + (field[i + 3] - '0')));
            i += 3;
            continue;
        }
        bytes.append(field[i]);
    }
    return QFile::decodeName(bytes);
}

// The fifth field is the mount point: "25 1 8:2 / /media/usb rw" gives "/media/usb". Splitting at
// blanks works because those inside paths are escaped, so unescaping must come after it.
std::vector<QString> mountPoints(const QByteArray& table) {
    std::vector<QString> points;
    for (const QByteArray& line : table.split('\n')) {
        const QList<QByteArray> fields = line.split(' ');
        if (fields.size() > 4) points.push_back(unescaped(fields[4]));
    }
    return points;
}

// The added slash keeps "/media/usb2" from counting as inside "/media/usb". The root is handled
// apart, as adding a slash to it would give "//".
bool lies(const QString& path, const QString& mountPoint) {
    if (mountPoint == QLatin1String("/")) return path.startsWith(QLatin1Char('/'));
    return path == mountPoint || path.startsWith(mountPoint + QLatin1Char('/'));
}

} // namespace

namespace FolderBookmark {

// For "/media/usb/pics", both "/" and "/media/usb" match, and the longer one wins. None when no
// mount point matches, as with an empty table.
std::optional<QString> mountPointOf(const QString& path, const QByteArray& table) {
    std::optional<QString> best;
    for (const QString& point : mountPoints(table))
        if (lies(path, point) && (!best || point.size() > best->size())) best = point;
    return best;
}

std::optional<QByteArray> make(const QString& path) {
    if (!QDir::isAbsolutePath(path)) return std::nullopt;
    const QFileInfo info(path);
    // Empty when the path does not exist. The mount point is then sought for this resolved path,
    // so a link is recorded with the volume of its target.
    const QString folder = info.canonicalFilePath();
    if (folder.isEmpty() || !info.isDir()) return std::nullopt;
    QJsonObject reference{{pathKey, folder}};
    // Without a readable table the key is left out, and resolve then skips the mount check.
    if (const auto mount = mountPointOf(folder, mountTable())) reference.insert(mountKey, *mount);
    return QJsonDocument(reference).toJson(QJsonDocument::Compact);
}

std::optional<QString> resolve(const QByteArray& bookmark) {
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(bookmark, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) return std::nullopt;
    const QJsonObject reference = document.object();
    const QJsonValue path = reference.value(pathKey);
    if (!path.isString() || !path.toString().startsWith(QLatin1Char('/')) ||
        path.toString().contains(QChar()))
        return std::nullopt;
    const QString folder = QDir::cleanPath(path.toString());
    const QJsonValue mount = reference.value(mountKey);
    if (!mount.isUndefined()) {
        if (!mount.isString()) return std::nullopt;
        // A table that cannot be read tells nothing; a mount point missing from it does.
        const QByteArray table = mountTable();
        if (!table.isEmpty()) {
            const auto points = mountPoints(table);
            // Looks for the recorded mount point itself: after an unmount, mountPointOf would
            // still find a parent such as "/" and hide the loss.
            if (std::find(points.begin(), points.end(), mount.toString()) == points.end())
                return std::nullopt;
        }
    }
    return folder;
}

bool isWritableFolder(const QString& path) {
    const QByteArray name = QFile::encodeName(path);
    struct stat status {};
    if (fstatat(AT_FDCWD, name.constData(), &status, AT_NO_AUTOMOUNT) != 0) return false;
    if (!S_ISDIR(status.st_mode)) return false;
    // Creating a file needs both write and search permission on the folder.
    return faccessat(AT_FDCWD, name.constData(), W_OK | X_OK, AT_EACCESS) == 0;
}

} // namespace FolderBookmark
