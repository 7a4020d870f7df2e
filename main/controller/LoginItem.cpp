/*
 * Turns start at login on and off by writing, reading and removing one desktop entry. No state is
 * cached: paths left empty are worked out again at each call, and isEnabled() parses the file on
 * disk. enable() builds the text with entryText() and puts a finished file in place, disable()
 * removes it, and toggle() picks between them from what isEnabled() finds.
 */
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

#include <glib.h>

#include <memory>

namespace {

// The desktop's own switch of an autostart entry.
constexpr char autostartKey[] = "X-GNOME-Autostart-enabled";

using KeyFile = std::unique_ptr<GKeyFile, decltype(&g_key_file_free)>;

// The deleter travels with the pointer, so each early return still frees the key file.
KeyFile newKeyFile() {
    return KeyFile(g_key_file_new(), &g_key_file_free);
}

// A switch of the entry as the desktop reads it; fallback when it is missing or no boolean.
bool flag(GKeyFile* file, const char* key, bool fallback) {
    // GLib reports a missing key and a malformed value alike through error, which the caller has
    // to free.
    GError* error = nullptr;
    const bool value = g_key_file_get_boolean(file, G_KEY_FILE_DESKTOP_GROUP, key, &error);
    if (!error) return value;
    g_error_free(error);
    return fallback;
}

void setString(GKeyFile* file, const char* key, const QString& value) {
    g_key_file_set_string(file, G_KEY_FILE_DESKTOP_GROUP, key, value.toUtf8().constData());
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
    // Inside an AppImage the executable's own path lies in a mount that is gone after exit, so the
    // image file itself has to be started. A stale variable that names no file is ignored.
    if (QDir::isAbsolutePath(appImage) && QFileInfo(appImage).isFile()) return appImage;
    const QString self = QCoreApplication::applicationFilePath();
    const QString canonical = QFileInfo(self).canonicalFilePath();
    // canonicalFilePath() is empty when the file no longer exists, for instance when it was
    // removed while running; the unresolved path then serves.
    return canonical.isEmpty() ? self : canonical;
}

QString LoginItem::entryName() {
    // The identifier becomes a file name, so one with a slash or a leading dot is refused: "../x"
    // gives "kelvara.desktop", as does a missing identifier.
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
    const KeyFile file = newKeyFile();
    setString(file.get(), G_KEY_FILE_DESKTOP_KEY_TYPE, QStringLiteral(G_KEY_FILE_DESKTOP_TYPE_APPLICATION));
    setString(file.get(), G_KEY_FILE_DESKTOP_KEY_NAME, QStringLiteral("Kelvara"));
    // Two layers of quoting: quotedArgument() prepares the path for the Exec line, then the
    // key-file writer escapes the value again, so a backslash from the first layer is stored as
    // two.
    setString(file.get(), G_KEY_FILE_DESKTOP_KEY_EXEC, DesktopEntry::quotedArgument(programPath()));
    g_key_file_set_boolean(file.get(), G_KEY_FILE_DESKTOP_GROUP, G_KEY_FILE_DESKTOP_KEY_TERMINAL, false);
    g_key_file_set_boolean(file.get(), G_KEY_FILE_DESKTOP_GROUP, autostartKey, true);
    gchar* data = g_key_file_to_data(file.get(), nullptr, nullptr);
    const QString text = QString::fromUtf8(data);
    g_free(data);
    return text;
}

bool LoginItem::isEnabled() const {
    const QFileInfo entry(entryPath());
    if (!entry.isFile()) return false;
    const KeyFile file = newKeyFile();
    if (!g_key_file_load_from_file(file.get(), QFile::encodeName(entry.filePath()).constData(),
                                   G_KEY_FILE_NONE, nullptr))
        return false;
    // Stays 0 when the group is missing. Without this test a file with no desktop entry in it
    // would count as on, since both flags below would take their fallbacks.
    gsize keys = 0;
    g_strfreev(g_key_file_get_keys(file.get(), G_KEY_FILE_DESKTOP_GROUP, &keys, nullptr));
    if (keys == 0) return false;
    // With neither key present the entry is on; Hidden=true or a false autostart switch each turns
    // it off.
    return !flag(file.get(), G_KEY_FILE_DESKTOP_KEY_HIDDEN, false) && flag(file.get(), autostartKey, true);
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
    // exists() follows links, so a link to a missing file needs the second test to be removed at
    // all. Nothing there counts as success.
    if (!entry.exists() && !entry.isSymLink()) return true;
    // Removes a link itself, never what it points at.
    return QFile::remove(path);
}

void LoginItem::toggle() {
    // An entry that exists but is switched off goes to enable(), which replaces the whole file
    // rather than editing its keys.
    const bool done = isEnabled() ? disable() : enable();
    if (!done) Sounds::current().beep();
}
