#pragma once
// Update archives, signatures and feeds made at run time for the update tests: a key pair, a
// small bundle folder with its information file, archives written entry by entry (bad ones too),
// and a feed around them.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QUrl>

#include <optional>

namespace UpdateFixtures {

struct KeyPair {
    QString publicKey;
    QByteArray secretKey;
};
KeyPair makeKeyPair();

// The base64 Ed25519 signature of the file's bytes.
QString sign(const QString& path, const QByteArray& secretKey);

struct Entry {
    enum Kind { file, folder, symlink, hardlink };
    Entry(QString path, Kind kind = file, QByteArray content = {}, QString target = {}, int mode = 0644)
        : path(std::move(path))
        , kind(kind)
        , content(std::move(content))
        , target(std::move(target))
        , mode(mode) {}
    QString path;
    Kind kind;
    QByteArray content;
    QString target;
    int mode;
};

// A bundle's entries under name: bin/kelvara and share/kelvara/Info.json saying identifier,
// build and version.
QList<Entry> bundleEntries(const QString& name, const QString& identifier, const QString& build,
                           const QString& version);
QByteArray infoJson(const QString& identifier, const QString& build, const QString& version);

// A gzip-compressed tar of the entries, in order.
void writeArchive(const QString& path, const QList<Entry>& entries);
// The entries made as files under folder.
void writeFolder(const QString& folder, const QList<Entry>& entries);

struct FeedItem {
    FeedItem(QString build, QString version, QUrl url, std::optional<qint64> length = {},
             QString signature = {})
        : build(std::move(build))
        , version(std::move(version))
        , url(std::move(url))
        , length(length)
        , signature(std::move(signature)) {}
    QString build;
    QString version;
    QUrl url;
    std::optional<qint64> length;
    QString signature;
    QString os = QStringLiteral("linux");
    std::optional<QString> description;
    std::optional<QString> notesEn;
    std::optional<QString> notesJa;
};
QByteArray feed(const QList<FeedItem>& items);

} // namespace UpdateFixtures
