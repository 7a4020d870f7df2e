#pragma once
// One update offered by the feed: the build and the version shown for it, its release notes and
// the archive to fetch with its signature.

#include <QMap>
#include <QString>
#include <QUrl>

#include <optional>

struct AppcastItem {
    // The build number, compared with the running build.
    QString build;
    // The version shown to users; the build when the feed gives none.
    QString displayVersion;
    // The item's description (the Korean release notes), when it has one.
    std::optional<QString> description;
    // Every simple child element of the item by name: "kelvara:name" for the product's own
    // namespace, the bare name for elements without one.
    QMap<QString, QString> properties;

    QUrl url;
    // The announced size in bytes, when the feed gives one.
    std::optional<qint64> length;
    // Base64 Ed25519 signature over the whole archive.
    QString signature;
    QString os;
};
