#pragma once
// Turning what other programs hand us (dropped URLs, command-line arguments, URIs sent over the
// session bus) into paths of local files. Only a file URL without a host (or with "localhost")
// names a file here: a file URL with another host would read as a path on this machine, and
// other schemes would make us fetch something. Nothing is resolved or checked on disk.

#include <QString>
#include <QUrl>

#include <optional>

namespace FileUrl {

// The absolute local path of a file URL; none for any other URL.
std::optional<QString> localPath(const QUrl& url);

// A command-line argument: a file URL, or else a path (a relative one taken from folder). Texts
// that begin with a URL scheme other than "file:" give none, unless a file of that name exists
// in folder.
std::optional<QString> fromArgument(const QString& argument, const QString& folder);

} // namespace FileUrl
