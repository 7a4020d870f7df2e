#pragma once
// What the desktop does for the program with files and links: shows files selected in the file
// manager, and opens a link (a mail draft) with the user's own program for it. Tests install a
// workspace of their own that only writes the requests down.

#include <QStringList>
#include <QUrl>

class Workspace {
public:
    virtual ~Workspace() = default;

    // The installed one, or the desktop's.
    static Workspace& current();
    // Not owned; nullptr goes back to the desktop's.
    static void install(Workspace* workspace);

    // Shows the files or folders (absolute local paths) selected in the file manager. Returns at
    // once; where no file manager answers, the folders that hold them are opened instead.
    virtual void reveal(const QStringList& paths) = 0;
    // Opens a link with the program the desktop has for it; nothing is reported when none answers.
    virtual void open(const QUrl& url) = 0;
};
