/*
 * Makes the inputs of an update with libsodium, libarchive and plain string building. The entries
 * from bundleEntries can be packed by writeArchive or laid out on disk by writeFolder. sign reads
 * the finished archive back, so it has to run after writeArchive, and its result goes into a
 * FeedItem for feed to write out. The functions share no state: keys, paths and signatures pass
 * through the caller.
 */
#include "UpdateFixtures.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <archive.h>
#include <archive_entry.h>
#include <sodium.h>

#include <stdexcept>

namespace UpdateFixtures {

KeyPair makeKeyPair() {
    // sodium_init() gives 0 the first time and 1 when already done, so only a negative value is a
    // failure and repeated calls are fine.
    if (sodium_init() < 0) throw std::runtime_error("sodium_init");
    unsigned char pk[crypto_sign_PUBLICKEYBYTES];
    unsigned char sk[crypto_sign_SECRETKEYBYTES];
    crypto_sign_keypair(pk, sk);
    // Both arrays are on the stack, and QByteArray copies them before they go. The public key's 32
    // bytes become 44 base64 characters, while the secret key stays raw, as sign() takes it.
    return {QString::fromLatin1(QByteArray(reinterpret_cast<char*>(pk), sizeof pk).toBase64()),
            QByteArray(reinterpret_cast<char*>(sk), sizeof sk)};
}

QString sign(const QString& path, const QByteArray& secretKey) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) throw std::runtime_error("cannot read the archive");
    const QByteArray bytes = file.readAll();
    unsigned char signature[crypto_sign_BYTES];
    // A detached signature has a fixed length, so none is asked for. secretKey must hold
    // crypto_sign_SECRETKEYBYTES bytes: libsodium gets only a pointer and cannot check.
    crypto_sign_detached(signature, nullptr, reinterpret_cast<const unsigned char*>(bytes.constData()),
                         bytes.size(), reinterpret_cast<const unsigned char*>(secretKey.constData()));
    return QString::fromLatin1(QByteArray(reinterpret_cast<char*>(signature), sizeof signature).toBase64());
}

// The arg() with three values fills every place in one pass, so a value that itself contains %2 is
// not expanded again.
QByteArray infoJson(const QString& identifier, const QString& build, const QString& version) {
    return QStringLiteral("{\"CFBundleIdentifier\": \"%1\", \"CFBundleVersion\": \"%2\", "
                          "\"CFBundleShortVersionString\": \"%3\"}")
        .arg(identifier, build, version)
        .toUtf8();
}

// Each folder comes before what lies in it, so the list can be unpacked from top to bottom.
QList<Entry> bundleEntries(const QString& name, const QString& identifier, const QString& build,
                           const QString& version) {
    return {
        {name, Entry::folder, {}, {}, 0755},
        {name + QStringLiteral("/bin"), Entry::folder, {}, {}, 0755},
        {name + QStringLiteral("/bin/kelvara"), Entry::file, "#!/bin/sh\nexit 0\n", {}, 0755},
        {name + QStringLiteral("/share"), Entry::folder, {}, {}, 0755},
        {name + QStringLiteral("/share/kelvara"), Entry::folder, {}, {}, 0755},
        {name + QStringLiteral("/share/kelvara/Info.json"), Entry::file,
         infoJson(identifier, build, version)},
    };
}

void writeArchive(const QString& path, const QList<Entry>& entries) {
    archive* out = archive_write_new();
    archive_write_add_filter_gzip(out);
    archive_write_set_format_pax_restricted(out);
    if (archive_write_open_filename(out, QFile::encodeName(path).constData()) != ARCHIVE_OK)
        throw std::runtime_error("cannot write the archive");
    for (const Entry& e : entries) {
        archive_entry* entry = archive_entry_new();
        archive_entry_set_pathname(entry, e.path.toUtf8().constData());
        archive_entry_set_perm(entry, e.mode);
        switch (e.kind) {
        case Entry::file:
            archive_entry_set_filetype(entry, AE_IFREG);
            // A tar header holds the size ahead of the data, so it has to be set before
            // archive_write_header().
            archive_entry_set_size(entry, e.content.size());
            break;
        case Entry::folder:
            archive_entry_set_filetype(entry, AE_IFDIR);
            break;
        case Entry::symlink:
            archive_entry_set_filetype(entry, AE_IFLNK);
            archive_entry_set_symlink(entry, e.target.toUtf8().constData());
            break;
        case Entry::hardlink:
            // A hard link goes in as a regular file with a link target and no data of its own.
            archive_entry_set_filetype(entry, AE_IFREG);
            archive_entry_set_hardlink(entry, e.target.toUtf8().constData());
            break;
        }
        archive_write_header(out, entry);
        if (e.kind == Entry::file && !e.content.isEmpty())
            archive_write_data(out, e.content.constData(), e.content.size());
        archive_entry_free(entry);
    }
    archive_write_close(out);
    archive_write_free(out);
}

void writeFolder(const QString& folder, const QList<Entry>& entries) {
    for (const Entry& e : entries) {
        const QString at = folder + QLatin1Char('/') + e.path;
        if (e.kind == Entry::folder) {
            QDir().mkpath(at);
            continue;
        }
        // A file may come without an entry for its folder, so the parents are made here.
        QDir().mkpath(QFileInfo(at).absolutePath());
        QFile file(at);
        if (!file.open(QIODevice::WriteOnly)) throw std::runtime_error("cannot write a bundle file");
        file.write(e.content);
        // Only the owner's execute bit of mode counts, and group and others get nothing: 0755
        // gives 0700, 0644 gives 0600.
        file.setPermissions(e.mode & 0100 ? QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner
                                          : QFile::ReadOwner | QFile::WriteOwner);
    }
}

QByteArray feed(const QList<FeedItem>& items) {
    QByteArray xml = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
                     "<rss version=\"2.0\" xmlns:kelvara=\"https://kelvara.app/xml/update\">\n"
                     "<channel><title>Kelvara</title>\n";
    for (const FeedItem& item : items) {
        xml += "<item><title>Kelvara " + item.version.toHtmlEscaped().toUtf8() + "</title>\n";
        xml += "<kelvara:version>" + item.build.toUtf8() + "</kelvara:version>\n";
        xml += "<kelvara:shortVersionString>" + item.version.toHtmlEscaped().toUtf8() +
               "</kelvara:shortVersionString>\n";
        // An unset optional leaves its element out, while a set but empty one still writes an
        // empty element.
        if (item.description)
            xml += "<description><![CDATA[" + item.description->toUtf8() + "]]></description>\n";
        if (item.notesEn)
            xml += "<kelvara:notesEn><![CDATA[" + item.notesEn->toUtf8() + "]]></kelvara:notesEn>\n";
        if (item.notesJa)
            xml += "<kelvara:notesJa><![CDATA[" + item.notesJa->toUtf8() + "]]></kelvara:notesJa>\n";
        // The address is percent-encoded first and then escaped for the attribute, so the &
        // between two query items becomes an entity and the XML stays well formed.
        xml += "<enclosure url=\"" + QString::fromUtf8(item.url.toEncoded()).toHtmlEscaped().toUtf8() + "\"";
        if (item.length) xml += " length=\"" + QByteArray::number(*item.length) + "\"";
        xml += " type=\"application/gzip\" kelvara:edSignature=\"" + item.signature.toUtf8() +
               "\" kelvara:os=\"" + item.os.toUtf8() + "\"/>\n</item>\n";
    }
    xml += "</channel></rss>\n";
    return xml;
}

} // namespace UpdateFixtures
