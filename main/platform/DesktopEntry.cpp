#include "DesktopEntry.h"

#include "TemporaryFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

namespace {

const QString programKey = QStringLiteral("X-Kelvara-Program=");

// Launchers and "Open With" on GIO desktops read the folder's MIME cache, which only this tool
// renews; where it is missing, the desktop renews the cache by itself.
void refreshDatabase(const QString& folder) {
    const QString tool = QStandardPaths::findExecutable(QStringLiteral("update-desktop-database"));
    if (tool.isEmpty()) return;
    QProcess process;
    process.setProgram(tool);
    process.setArguments({QStringLiteral("-q"), folder});
    process.setStandardInputFile(QProcess::nullDevice());
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    process.startDetached();
}

} // namespace

namespace DesktopEntry {

QString filePath(const QString& identifier) {
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
           QStringLiteral("/applications/") + identifier + QStringLiteral(".desktop");
}

QString stringValue(const QString& text) {
    QString value;
    for (QChar c : text) {
        if (c == u'\\')
            value += QStringLiteral("\\\\");
        else if (c == u'\n')
            value += QStringLiteral("\\n");
        else if (c == u'\r')
            value += QStringLiteral("\\r");
        else if (c == u'\t')
            value += QStringLiteral("\\t");
        else
            value += c;
    }
    return value;
}

QString quotedArgument(const QString& path) {
    QString quoted;
    for (QChar c : path) {
        if (c == u'"' || c == u'`' || c == u'$' || c == u'\\') quoted += u'\\';
        // A field code would be expanded by the launcher.
        if (c == u'%') quoted += u'%';
        quoted += c;
    }
    return u'"' + quoted + u'"';
}

QString execArgument(const QString& path) {
    return stringValue(quotedArgument(path));
}

const QStringList& mimeTypes() {
    static const QStringList types = {
        "image/jpeg", "image/png", "image/heic",    "image/heif",      "image/webp",      "image/tiff",
        "image/gif",  "image/bmp", "image/svg+xml", "application/pdf", "inode/directory",
    };
    return types;
}

QString text(const QString& launchPath, const QString& iconPath) {
    QString entry = QStringLiteral("[Desktop Entry]\nType=Application\nVersion=1.0\nName=Kelvara\n"
                                   "Comment=Convert images and PDFs by dropping them on the orb\n");
    entry += QStringLiteral("Exec=") + execArgument(launchPath) + QStringLiteral(" %U\n");
    if (!iconPath.isEmpty()) entry += QStringLiteral("Icon=") + stringValue(iconPath) + u'\n';
    entry += QStringLiteral("Terminal=false\nCategories=Graphics;Utility;\nStartupNotify=false\n");
    entry += QStringLiteral("MimeType=") + mimeTypes().join(u';') + QStringLiteral(";\n");
    // The program as a plain value, so a later launch can tell whether it is still there.
    entry += programKey + QString(launchPath).replace(QStringLiteral("\\"), QStringLiteral("\\\\")) + u'\n';
    return entry;
}

bool install(const QString& identifier, const QString& launchPath, const QString& iconPath) {
    // A path with a line break would end the Exec line and start a key of its own.
    if (launchPath.contains(u'\n') || launchPath.contains(u'\r') || iconPath.contains(u'\n') ||
        iconPath.contains(u'\r'))
        return false;
    const QString path = filePath(identifier);
    const QString folder = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(folder)) return false;
    // A new file renamed over the entry: whatever stood there, a link to another program's file
    // included, is replaced and never written through.
    std::optional<TemporaryFile> file = TemporaryFile::create(folder, QStringLiteral("desktop"));
    if (!file || !file->write(text(launchPath, iconPath).toUtf8()) || !file->placeAt(path, true))
        return false;
    // Readable by the desktop's own services, as entry files are.
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
    refreshDatabase(folder);
    return true;
}

std::optional<QString> program(const QString& identifier) {
    QFile file(filePath(identifier));
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    for (const QString& line : QString::fromUtf8(file.read(64 * 1024)).split(u'\n'))
        if (line.startsWith(programKey))
            return line.mid(programKey.size()).replace(QStringLiteral("\\\\"), QStringLiteral("\\"));
    return std::nullopt;
}

void remove(const QString& identifier) {
    // Removes a link itself, never what it points at.
    if (QFile::remove(filePath(identifier))) refreshDatabase(QFileInfo(filePath(identifier)).absolutePath());
}

} // namespace DesktopEntry
