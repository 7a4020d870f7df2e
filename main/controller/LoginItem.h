#pragma once
// Opening the program when the user logs in: an entry in the user's autostart folder of the
// desktop (XDG autostart) that runs the program from where it is installed. It is on while that
// entry exists and is not switched off in it.
//
// The entry is read and written by GLib's key-file reader and writer, by the desktop-entry rules,
// as the desktop reads it. It is written whole or not at all, by replacing the file, so a link
// planted in its place is replaced and never written through; the program's path is quoted as
// the desktop-entry rules say, and nothing runs through a shell.

#include <QString>

class LoginItem {
public:
    // The user's autostart folder and the running program, as they are at each use.
    LoginItem() = default;
    LoginItem(QString folder, QString program);

    bool isEnabled() const;
    // Switches it off when it is on, else on; a refusal of the desktop only beeps.
    void toggle();

    // Writes or removes the entry; false when the folder refuses.
    bool enable() const;
    bool disable() const;

    // The entry's path and text.
    QString entryPath() const;
    QString entryText() const;

    // "$XDG_CONFIG_HOME/autostart", or "~/.config/autostart" where that is not an absolute path.
    static QString defaultFolder();
    // The program to start: the AppImage it runs from, else its own executable.
    static QString defaultProgram();
    // The entry's file name, from the program's identifier.
    static QString entryName();

private:
    QString folderPath() const;
    QString programPath() const;

    // Empty: the defaults.
    QString folder;
    QString program;
};
