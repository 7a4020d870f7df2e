#pragma once
// Where outputs are saved when a folder was chosen: the default save folder of the whole program,
// kept as a folder bookmark in the user defaults, and the bookmarks of slots' own folders. A
// folder is resolved afresh at every use and counts only while it exists, is a folder and can be
// written to; nothing is cached, so a folder that comes back is usable again at the next drop.

#include <QByteArray>
#include <QString>

#include <optional>

namespace SaveLocation {

struct Resolved {
    // The folder to save in; none means next to each original.
    std::optional<QString> destination;
    // A default folder is set but cannot be used now.
    bool missing = false;

    friend bool operator==(const Resolved&, const Resolved&) = default;
};

// The stored bookmark; none when there is none, and always none while user settings are ignored.
std::optional<QByteArray> bookmark();
// Stores the bookmark of folder as the default save folder, or removes it for none. Returns false
// when no bookmark can be made for folder; the previous setting is then kept.
bool set(const std::optional<QString>& folder);
// A new bookmark of folder; none when it cannot be made.
std::optional<QByteArray> makeBookmark(const QString& folder);
// The folder a bookmark resolves to when it exists, is a folder and can be written to, else none.
std::optional<QString> usable(const QByteArray& bookmark);
// The default save folder as a drop should use it now.
Resolved resolved();
// The name the file manager shows for the folder a bookmark resolves to, whether or not it
// exists or can be written to; none for no bytes or a bookmark that does not resolve.
std::optional<QString> name(const std::optional<QByteArray>& bookmark);
// The folder a bookmark resolves to, unchecked; none when it does not resolve.
std::optional<QString> path(const QByteArray& bookmark);

} // namespace SaveLocation
