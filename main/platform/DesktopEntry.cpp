#include "DesktopEntry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

namespace {
const QString programKey = QStringLiteral("X-Kelvara-Program=");
}

namespace DesktopEntry {

QString filePath(const QString& identifier) {
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
           QStringLiteral("/applications/") + identifier + QStringLiteral(".desktop");
}

QString execArgument(const QString& path) {
    QString quoted;
    for (QChar c : path) {
        if (c == u'"' || c == u'`' || c == u'$' || c == u'\\') quoted += u'\\';
        // A field code would be expanded by the launcher.
        if (c == u'%') quoted += u'%';
        quoted += c;
    }
    quoted = u'"' + quoted + u'"';
    // Then the rules of every string value of the entry file: backslashes doubled, line breaks
    // and tabs escaped.
    QString value;
    for (QChar c : quoted) {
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
    if (!iconPath.isEmpty()) entry += QStringLiteral("Icon=") + iconPath + u'\n';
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
    if (!QDir().mkpath(QFileInfo(path).absolutePath())) return false;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return false;
    file.write(text(launchPath, iconPath).toUtf8());
    return file.commit();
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
    QFile::remove(filePath(identifier));
}

} // namespace DesktopEntry
