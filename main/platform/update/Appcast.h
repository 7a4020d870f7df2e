#pragma once
// The update feed: RSS 2.0 with the product's own namespace for builds, versions, signatures and
// the notes in other languages. Only items for Linux count, and of those the highest build above
// the running one. The feed is plain data: a document type declaration (and with it any entity)
// makes it unreadable, and it is read only up to maxBytes.

#include "AppcastItem.h"

#include <QByteArray>
#include <QString>

#include <optional>
#include <vector>

namespace Appcast {

inline const QString ns = QStringLiteral("https://kelvara.app/xml/update");
inline constexpr qint64 maxBytes = 1 << 20;

// The Linux items of the feed, in feed order; none when it is not a readable feed.
std::optional<std::vector<AppcastItem>> parse(const QByteArray& feed);

// The item with the highest build above currentBuild; the first of equal ones. None when no item
// is newer or currentBuild is not a build number.
std::optional<AppcastItem> best(const std::vector<AppcastItem>& items, const QString& currentBuild);

} // namespace Appcast
