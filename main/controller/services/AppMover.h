#pragma once
// Offering to move the program into the user's Applications folder (~/Applications), where its
// desktop entry lets launchers and "Open With" find it. Only a bundle (the portable folder an
// install lays out) is offered a move; a build tree or a system prefix never is.

#include <QString>

#include <optional>

class AppMover {
public:
    // Makes the offer where it applies, before anything is shown. Answers whether launching goes
    // on; false when the program was moved and is ending to start again from its new place.
    static bool offerIfNeeded();

    // The running bundle's folder; none when the program runs from anything else.
    static std::optional<QString> originalBundleURL();
    // Whether path lies in the Applications folder (links resolved), or in a system folder that
    // is looked after by the system.
    static bool isInApplications(const QString& path);
    // ~/Applications.
    static QString applicationsFolder();
    // Moves the bundle into the Applications folder, an older copy of the same name going to the
    // Trash first; answers the new path, or none with the reason in error, in the interface
    // language.
    static std::optional<QString> move(const QString& bundle, QString* error);
    // Asks the other running copy to quit and waits for it, at most 3 seconds.
    static void quitOtherCopies();
    // Starts the moved bundle once this process has ended; answers whether that could be set up.
    static bool relaunch(const QString& bundle);
    // Writes the desktop entry of a bundle in the Applications folder, or removes an entry whose
    // program is gone.
    static void updateDesktopEntry(const std::optional<QString>& bundle);
};
