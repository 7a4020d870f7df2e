#include "LoginItem.h"

#include "platform/AppInfo.h"
#include "platform/DesktopEntry.h"
#include "platform/TemporaryFile.h"
#include "platform/desktop/Sounds.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace {

// What the desktop reads of an entry: its keys in the main group, as written (no unescaping is
// needed for the two switches it looks at).
QHash<QString, QString> mainGroup(const QString& path) {
    QFile file(path);
    QHash<QString, QString> keys;
    if (!file.open(QIODevice::ReadOnly)) return keys;
    bool inMain = false;
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        if (line.startsWith(QLatin1Char('['))) {
            inMain = line == QLatin1String("[Desktop Entry]");
            continue;
        }
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        if (!inMain || line.startsWith(QLatin1Char('#')) || equals <= 0) continue;
        keys.insert(line.left(equals).trimmed(), line.mid(equals + 1).trimmed());
    }
    return keys;
}

} // namespace

LoginItem::LoginItem(QString folder, QString program)
    : folder(std::move(folder))
    , program(std::move(program)) {}

QString LoginItem::defaultFolder() {
    const QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
    const QString base =
        QDir::isAbsolutePath(config) ? config : QDir::homePath() + QStringLiteral("/.config");
    return base + QStringLiteral("/autostart");
}

QString LoginItem::defaultProgram() {
    const QString appImage = qEnvironmentVariable("APPIMAGE");
    if (QDir::isAbsolutePath(appImage) && QFileInfo(appImage).isFile()) return appImage;
    const QString self = QCoreApplication::applicationFilePath();
    const QString canonical = QFileInfo(self).canonicalFilePath();
    return canonical.isEmpty() ? self : canonical;
}

QString LoginItem::entryName() {
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9][A-Za-z0-9._-]*$"));
    const QString identifier = AppInfo::current().bundleIdentifier().value_or(QString());
    return (plain.match(identifier).hasMatch() ? identifier : QStringLiteral("kelvara")) +
           QStringLiteral(".desktop");
}

QString LoginItem::folderPath() const {
    return folder.isEmpty() ? defaultFolder() : folder;
}

QString LoginItem::programPath() const {
    return program.isEmpty() ? defaultProgram() : program;
}

QString LoginItem::entryPath() const {
    return folderPath() + QLatin1Char('/') + entryName();
}

QString LoginItem::entryText() const {
    return QStringLiteral("[Desktop Entry]\n"
                          "Type=Application\n"
                          "Name=Kelvara\n"
                          "Exec=%1\n"
                          "Terminal=false\n"
                          "X-GNOME-Autostart-enabled=true\n")
        .arg(DesktopEntry::execArgument(programPath()));
}

bool LoginItem::isEnabled() const {
    const QFileInfo entry(entryPath());
    if (!entry.isFile()) return false;
    const QHash<QString, QString> keys = mainGroup(entry.filePath());
    if (keys.isEmpty()) return false;
    return keys.value(QStringLiteral("Hidden")) != QLatin1String("true") &&
           keys.value(QStringLiteral("X-GNOME-Autostart-enabled")) != QLatin1String("false");
}

bool LoginItem::enable() const {
    const QString folder = folderPath();
    if (!QDir().mkpath(folder)) return false;
    // A new file renamed over the entry: whatever stood there, a link included, is replaced and
    // never written through.
    std::optional<TemporaryFile> file = TemporaryFile::create(folder, QStringLiteral("desktop"));
    if (!file || !file->write(entryText().toUtf8())) return false;
    return file->placeAt(entryPath(), true);
}

bool LoginItem::disable() const {
    const QString path = entryPath();
    const QFileInfo entry(path);
    if (!entry.exists() && !entry.isSymLink()) return true;
    // Removes a link itself, never what it points at.
    return QFile::remove(path);
}

void LoginItem::toggle() {
    const bool done = isEnabled() ? disable() : enable();
    if (!done) Sounds::current().beep();
}
