#pragma once
// Durable references to folders the user chose, kept as bytes in the user defaults. A reference
// holds the folder's absolute path and the mount point of the volume it lies on, so that a folder
// on a volume that has since been unmounted counts as gone instead of resolving to the empty
// mount-point folder left behind on the system disk.

#include <QByteArray>
#include <QString>

#include <optional>

namespace FolderBookmark {

// A reference to the existing folder at path (symbolic links resolved); none when path is not
// absolute or names no existing folder.
std::optional<QByteArray> make(const QString& path);

// The folder a reference points to, without checking the folder itself; none when the bytes are
// no reference or the volume it was made on is no longer mounted. Never mounts anything.
std::optional<QString> resolve(const QByteArray& bookmark);

// Whether path exists, is a folder (symbolic links followed) and this process may create files
// in it. Asks the file system only, never mounting anything on the way.
bool isWritableFolder(const QString& path);

// The mount point that holds path, from a mount table in the kernel's mountinfo layout; the
// longest mount point that is path itself or one of its parents.
std::optional<QString> mountPointOf(const QString& path, const QByteArray& mountTable);

} // namespace FolderBookmark
