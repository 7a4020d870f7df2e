#pragma once
// The user's Trash ($XDG_DATA_HOME/Trash, the freedesktop layout): a file or folder moved there
// can be put back from the file manager. Only what lies on the same file system as the Trash is
// taken; anything else is refused, never copied or deleted.
//
// Not QFile::moveToTrash: Qt 6.4 moves the file into "files/" under the working folder, and
// answers true, when the user's data folder (~/.local/share) does not exist yet.

#include <QString>

namespace Trash {

// Moves path into the Trash; answers whether it went.
bool moveToTrash(const QString& path);
// The Trash's folder.
QString folder();

} // namespace Trash
