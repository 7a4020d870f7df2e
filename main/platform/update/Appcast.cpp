/*
 * Reads an update feed into its Linux items and picks the newest one above the running build.
 * parse walks the XML and gives each item to readItem, which merges the enclosure's attributes
 * with the child elements. best then works on that list alone. A feed that cannot be accepted
 * gives no list, while a sound one without Linux items gives an empty list.
 */
#include "Appcast.h"

#include "VersionCompare.h"

#include <QXmlStreamReader>

namespace Appcast {

namespace {

const QString osLinux = QStringLiteral("linux");

QString keyOf(const QXmlStreamReader& xml) {
    // Matches the namespace rather than the prefix, so a feed that binds another prefix to it
    // still yields keys such as "kelvara:version".
    if (xml.namespaceUri() == ns) return QStringLiteral("kelvara:") + xml.name().toString();
    return xml.qualifiedName().toString();
}

// Reads the enclosure's attributes into item.
void readEnclosure(const QXmlStreamAttributes& attributes, AppcastItem& item) {
    item.url = QUrl(attributes.value(QStringLiteral("url")).toString().trimmed(), QUrl::StrictMode);
    bool ok = false;
    const qint64 length = attributes.value(QStringLiteral("length")).toLongLong(&ok);
    // A missing, unreadable, zero or negative length leaves the item's default in place.
    if (ok && length > 0) item.length = length;
    item.signature = attributes.value(ns, QStringLiteral("edSignature")).toString().trimmed();
    item.os = attributes.value(ns, QStringLiteral("os")).toString().trimmed();
    const QString build = attributes.value(ns, QStringLiteral("version")).toString().trimmed();
    if (!build.isEmpty() && item.build.isEmpty()) item.build = build;
    const QString shown = attributes.value(ns, QStringLiteral("shortVersionString")).toString().trimmed();
    if (!shown.isEmpty() && item.displayVersion.isEmpty()) item.displayVersion = shown;
}

// Reads one item, the reader standing on its start; answers whether it had an enclosure.
bool readItem(QXmlStreamReader& xml, AppcastItem& item) {
    bool enclosure = false;
    while (xml.readNextStartElement()) {
        if (xml.namespaceUri().isEmpty() && xml.name() == QLatin1String("enclosure")) {
            readEnclosure(xml.attributes(), item);
            enclosure = true;
            // Moves on to the enclosure's end tag; without this the loop would take that tag for
            // the end of the item and miss the elements after it.
            xml.skipCurrentElement();
            continue;
        }
        const QString key = keyOf(xml);
        const QString text = xml.readElementText(QXmlStreamReader::IncludeChildElements);
        // The first of several elements with the same key wins.
        if (!item.properties.contains(key)) item.properties.insert(key, text);
    }
    // Elements win over the enclosure's attributes of the same meaning.
    const QString build = item.properties.value(QStringLiteral("kelvara:version")).trimmed();
    if (!build.isEmpty()) item.build = build;
    const QString shown = item.properties.value(QStringLiteral("kelvara:shortVersionString")).trimmed();
    if (!shown.isEmpty()) item.displayVersion = shown;
    if (item.displayVersion.isEmpty()) item.displayVersion = item.build;
    if (item.properties.contains(QStringLiteral("description")))
        item.description = item.properties.value(QStringLiteral("description"));
    return enclosure;
}

} // namespace

std::optional<std::vector<AppcastItem>> parse(const QByteArray& feed) {
    if (feed.size() > maxBytes) return std::nullopt;
    QXmlStreamReader xml(feed);
    std::vector<AppcastItem> items;
    bool sawRss = false;
    while (!xml.atEnd()) {
        const QXmlStreamReader::TokenType token = xml.readNext();
        // Refusing a DTD keeps a feed from defining entities of its own that would expand while
        // being read.
        if (token == QXmlStreamReader::DTD || token == QXmlStreamReader::EntityReference) return std::nullopt;
        if (token != QXmlStreamReader::StartElement) continue;
        if (!sawRss) {
            // The first element must be the rss root; any other document is refused.
            if (xml.name() != QLatin1String("rss")) return std::nullopt;
            sawRss = true;
            continue;
        }
        if (xml.name() != QLatin1String("item") || !xml.namespaceUri().isEmpty()) continue;
        AppcastItem item;
        const bool enclosure = readItem(xml, item);
        if (enclosure && item.os == osLinux) items.push_back(std::move(item));
    }
    // An error anywhere discards the items already read, so a feed cut off halfway gives none
    // rather than a partial list.
    if (xml.hasError() || !sawRss) return std::nullopt;
    return items;
}

std::optional<AppcastItem> best(const std::vector<AppcastItem>& items, const QString& currentBuild) {
    if (!VersionCompare::parse(currentBuild)) return std::nullopt;
    const AppcastItem* found = nullptr;
    for (const AppcastItem& item : items) {
        const std::optional<int> newer = VersionCompare::compare(item.build, currentBuild);
        // Items whose build cannot be compared are passed over, as are equal and older ones.
        if (!newer || *newer <= 0) continue;
        // With 5 running and builds 6, 8 and 7 on offer, 8 is found; between equal builds the
        // earlier item stays.
        if (!found || *VersionCompare::compare(item.build, found->build) > 0) found = &item;
    }
    if (!found) return std::nullopt;
    return *found;
}

} // namespace Appcast
