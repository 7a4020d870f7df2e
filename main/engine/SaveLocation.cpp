/*
 * Keeps the default save folder as bookmark bytes in the user settings and turns bookmarks back
 * into paths on demand. resolved reads the stored bytes and passes them through usable, which adds
 * a writability check to path; name goes through path alone, so a folder can still be named while
 * it is unusable.
 */
#include "SaveLocation.h"

#include "platform/FolderBookmark.h"
#include "platform/UserSettings.h"

#include <QFileInfo>

namespace SaveLocation {

std::optional<QByteArray> bookmark() {
    return UserSettings::saveFolder.stored();
}

bool set(const std::optional<QString>& folder) {
    if (!folder) {
        UserSettings::saveFolder.remove();
        return true;
    }
    const auto bytes = makeBookmark(*folder);
    if (!bytes) return false;
    return UserSettings::saveFolder.set(*bytes);
}

std::optional<QByteArray> makeBookmark(const QString& folder) {
    return FolderBookmark::make(folder);
}

std::optional<QString> usable(const QByteArray& bookmark) {
    const auto folder = path(bookmark);
    if (!folder || !FolderBookmark::isWritableFolder(*folder)) return std::nullopt;
    return folder;
}

Resolved resolved() {
    const auto stored = bookmark();
    if (!stored) return {};
    const auto folder = usable(*stored);
    // A stored folder that fails the check gives no destination but sets missing, which tells it
    // apart from the empty result returned when nothing was stored.
    return {folder, !folder.has_value()};
}

std::optional<QString> name(const std::optional<QByteArray>& bookmark) {
    if (!bookmark) return std::nullopt;
    const auto folder = path(*bookmark);
    if (!folder) return std::nullopt;
    const QString last = QFileInfo(*folder).fileName();
    // The last component is empty for a root such as "/", so the whole path is shown instead.
    return last.isEmpty() ? *folder : last;
}

std::optional<QString> path(const QByteArray& bookmark) {
    return FolderBookmark::resolve(bookmark);
}

} // namespace SaveLocation
