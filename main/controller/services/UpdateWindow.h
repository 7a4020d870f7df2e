#pragma once
// The update window: shown when an update has been downloaded, with its version and release
// notes, from which the user installs at once or later. One at a time: showing it again closes
// the one before.

#include <QDialog>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>

namespace UpdateWindow {

// The window last shown; kept after it closes, until the next one replaces it.
extern QPointer<QDialog> window;

// Shows a new window for the version and the raw release notes, in front, centred on the screen;
// Install Now closes it and runs install.
void show(const QString& version, const QString& notes, std::function<void()> install);

// The release notes as plain lines: the markup's blocks and line breaks end lines as the notes'
// own line breaks do, character references are resolved, and each line loses its list marks
// ("-", "·", "•") and blanks; empty lines go.
QStringList lines(const QString& notes);

} // namespace UpdateWindow
