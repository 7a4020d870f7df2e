#pragma once
// The program's desktop entry in the user's applications folder ($XDG_DATA_HOME/applications):
// what launchers and the file manager's "Open With" list find. It is written for the copy in the
// Applications folder and rewritten or removed when that copy moves.

#include <QString>
#include <QStringList>

#include <optional>

namespace DesktopEntry {

// The entry's file: <data home>/applications/<identifier>.desktop.
QString filePath(const QString& identifier);
// A value as every string value of an entry file is written: backslashes doubled, line breaks
// and tabs as \n, \r, \t.
QString stringValue(const QString& text);
// A program path as one argument of an Exec value: quoted, with '"', '`', '$' and '\' escaped and
// '%' doubled, so no path can add arguments or field codes.
QString quotedArgument(const QString& path);
// The same as it stands in the file: escaped as every string value of an entry file is
// (backslashes doubled, line breaks and tabs as \n, \r, \t).
QString execArgument(const QString& path);
// The entry's text for the program at launchPath.
QString text(const QString& launchPath, const QString& iconPath);
// The document types the program converts.
const QStringList& mimeTypes();
// Writes the entry (replacing an older one whole, or a link, never writing through it) and
// renews the desktop's MIME cache; answers whether it was written.
bool install(const QString& identifier, const QString& launchPath, const QString& iconPath);
// The program the entry was written for; none without an entry.
std::optional<QString> program(const QString& identifier);
// Removes the entry when there is one.
void remove(const QString& identifier);

} // namespace DesktopEntry
