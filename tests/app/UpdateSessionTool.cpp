// The update server of the desktop session: given an installed bundle (build 1), it makes a key
// pair, points the bundle's information file at itself, builds and signs the same bundle as
// build 2 ("1.1"), and serves the feed and the archive on 127.0.0.1 until it is ended. It prints
// "ready <port>" once it serves.
//
//   update_session_tool <bundle folder>

#include "LocalHttpServer.h"
#include "UpdateFixtures.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <cstdio>

namespace {

const QString identifier = QStringLiteral("app.kelvara.prototype");

QByteArray info(const QString& build, const QString& version, const QString& feed, const QString& key,
                const QString& mirror) {
    return QJsonDocument(QJsonObject{{"CFBundleIdentifier", identifier},
                                     {"CFBundleShortVersionString", version},
                                     {"CFBundleVersion", build},
                                     {"KelvaraFeedURL", feed},
                                     {"KelvaraPublicEDKey", key},
                                     {"KelvaraMirrorHost", mirror}})
        .toJson();
}

// The bundle's files as archive entries under "Kelvara", the archive's standard top folder whatever
// the installed folder is called, with infoJson in place of its own.
QList<UpdateFixtures::Entry> entriesOf(const QString& bundle, const QByteArray& infoJson) {
    using UpdateFixtures::Entry;
    const QDir root(bundle);
    const QString name = QStringLiteral("Kelvara");
    QList<Entry> entries{{name, Entry::folder, {}, {}, 0755}};
    QDirIterator it(bundle, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo file(it.next());
        const QString path = name + QLatin1Char('/') + root.relativeFilePath(file.filePath());
        if (file.isDir()) {
            entries.append({path, Entry::folder, {}, {}, 0755});
            continue;
        }
        const bool isInfo = path.endsWith(QLatin1String("share/kelvara/Info.json"));
        QFile content(file.filePath());
        content.open(QIODevice::ReadOnly);
        entries.append({path,
                        Entry::file,
                        isInfo ? infoJson : content.readAll(),
                        {},
                        file.isExecutable() ? 0755 : 0644});
    }
    return entries;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: update_session_tool <bundle folder>\n");
        return 2;
    }
    const QString bundle = QString::fromLocal8Bit(argv[1]);
    LocalHttpServer server;
    const UpdateFixtures::KeyPair keys = UpdateFixtures::makeKeyPair();
    const QString feed = server.url(QStringLiteral("/appcast.xml")).toString();
    const QString mirror = server.url(QString()).toString();

    QTemporaryDir work;
    const QString archive = work.filePath(QStringLiteral("kelvara-1.1.tar.gz"));
    UpdateFixtures::writeArchive(archive, entriesOf(bundle, info("2", "1.1", feed, keys.publicKey, mirror)));
    QFile installed(bundle + QStringLiteral("/share/kelvara/Info.json"));
    if (!installed.open(QIODevice::WriteOnly | QIODevice::Truncate)) return 1;
    installed.write(info("1", "1.0", feed, keys.publicKey, mirror));
    installed.close();

    QFile bytes(archive);
    bytes.open(QIODevice::ReadOnly);
    LocalHttpServer::Response body;
    body.body = bytes.readAll();
    server.route(QStringLiteral("/kelvara-1.1.tar.gz"), body);
    UpdateFixtures::FeedItem item(QStringLiteral("2"), QStringLiteral("1.1"),
                                  server.url(QStringLiteral("/kelvara-1.1.tar.gz")), body.body.size(),
                                  UpdateFixtures::sign(archive, keys.secretKey));
    item.description = QStringLiteral("<ul><li>PDF 합치기가 빨라졌습니다.</li></ul>");
    item.notesEn =
        QStringLiteral("<ul><li>Merging PDFs is twice as fast.</li><li>HEIC photos keep their colour "
                       "profile.</li></ul>");
    LocalHttpServer::Response appcast;
    appcast.body = UpdateFixtures::feed({item});
    server.route(QStringLiteral("/appcast.xml"), appcast);
    server.route(QStringLiteral("/kelvara-download/appcast-now.xml"), appcast);

    std::printf("ready %s\n", qPrintable(mirror));
    std::fflush(stdout);
    return app.exec();
}
