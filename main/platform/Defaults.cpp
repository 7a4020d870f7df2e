/*
 * Keeps typed values in memory and mirrors them to one JSON file. The constructor loads the file
 * through decode(); after that the getters answer from memory, and each accepted set() or remove()
 * rewrites the whole file through encode() before it signals the change. One mutex guards the map
 * and the writing, while the signal goes out after it is released. A value set passes through
 * encode() and decode() at once, so it has the same type now as after a restart.
 */
#include "Defaults.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QStandardPaths>
#include <QTemporaryFile>

#include <atomic>
#include <cmath>
#include <cstdio>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Far above what the settings ever hold (slots, bookmarks and counters fit in a few kilobytes).
constexpr qint64 maxFileBytes = 8 * 1024 * 1024;

// JSON has no dates or bytes: they are kept as one-key objects.
const QString dateTag = QStringLiteral("$date");
const QString dataTag = QStringLiteral("$data");

// Answers nullopt for a type not listed or a non-finite number, and one such item at any depth
// refuses the whole list or map around it. UInt widens to 64 bits without loss; an unsigned 64-bit
// number is refused, as it might not fit.
std::optional<QJsonValue> encode(const QVariant& value) {
    switch (value.metaType().id()) {
    case QMetaType::Bool:
        return QJsonValue(value.toBool());
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
        return QJsonValue(value.toLongLong());
    case QMetaType::Double: {
        const double d = value.toDouble();
        if (!std::isfinite(d)) return std::nullopt;
        return QJsonValue(d);
    }
    case QMetaType::QString:
        return QJsonValue(value.toString());
    case QMetaType::QDateTime: {
        const QDateTime t = value.toDateTime();
        if (!t.isValid()) return std::nullopt;
        // Written in UTC to the millisecond: the instant survives, the original time zone does
        // not. 14:00 at +02:00 is stored as 12:00 with a Z and reads back as UTC.
        return QJsonObject{{dateTag, t.toUTC().toString(Qt::ISODateWithMs)}};
    }
    case QMetaType::QByteArray:
        return QJsonObject{{dataTag, QString::fromLatin1(value.toByteArray().toBase64())}};
    case QMetaType::QStringList: {
        QJsonArray array;
        for (const QString& s : value.toStringList())
            array.append(s);
        // Reads back as a QVariantList of texts, which is why stringList() goes through array().
        return array;
    }
    case QMetaType::QVariantList: {
        QJsonArray array;
        for (const QVariant& item : value.toList()) {
            const auto encoded = encode(item);
            if (!encoded) return std::nullopt;
            array.append(*encoded);
        }
        return array;
    }
    case QMetaType::QVariantMap: {
        QJsonObject object;
        const QVariantMap map = value.toMap();
        for (auto it = map.begin(); it != map.end(); ++it) {
            const auto encoded = encode(it.value());
            if (!encoded) return std::nullopt;
            object.insert(it.key(), *encoded);
        }
        return object;
    }
    default:
        return std::nullopt;
    }
}

// The reverse of encode(), used for the file and for values just set. A JSON null, a bad date or
// bad Base64 gives an invalid QVariant, which load() leaves out when it stands at the top level.
QVariant decode(const QJsonValue& json) {
    switch (json.type()) {
    case QJsonValue::Bool:
        return json.toBool();
    case QJsonValue::Double: {
        // Qt keeps integers that fit 64 bits as integers; everything else is a double.
        const QVariant v = json.toVariant();
        if (v.metaType().id() == QMetaType::LongLong) return v.toLongLong();
        return json.toDouble();
    }
    case QJsonValue::String:
        return json.toString();
    case QJsonValue::Array: {
        QVariantList list;
        for (const QJsonValue& item : json.toArray())
            list.append(decode(item));
        return list;
    }
    case QJsonValue::Object: {
        const QJsonObject object = json.toObject();
        // The tag counts when it is the sole key and holds text; with a second key or another kind
        // of value the object is read as a plain map.
        if (object.size() == 1 && object.contains(dateTag) && object.value(dateTag).isString()) {
            const QDateTime t = QDateTime::fromString(object.value(dateTag).toString(), Qt::ISODateWithMs);
            return t.isValid() ? QVariant(t) : QVariant();
        }
        if (object.size() == 1 && object.contains(dataTag) && object.value(dataTag).isString()) {
            // Strict decoding: a stray character makes the value invalid instead of quietly
            // yielding other bytes.
            const auto decoded = QByteArray::fromBase64Encoding(object.value(dataTag).toString().toLatin1(),
                                                                QByteArray::AbortOnBase64DecodingErrors);
            return decoded ? QVariant(*decoded) : QVariant();
        }
        QVariantMap map;
        for (auto it = object.begin(); it != object.end(); ++it)
            map.insert(it.key(), decode(it.value()));
        return map;
    }
    default:
        return {};
    }
}

// Not owned, so an installed store must live until it is replaced here and no caller still uses
// it. Atomic because standard() may be called from several threads.
std::atomic<Defaults*> installed{nullptr};

} // namespace

Defaults::Defaults(QString filePath, QObject* parent)
    : QObject(parent)
    , path(std::move(filePath)) {
    load();
}

QString Defaults::standardFilePath() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/kelvara/defaults.json");
}

Defaults& Defaults::standard() {
    if (Defaults* store = installed.load()) return *store;
    // Built at the first call that finds no store installed, so a program that installs its own
    // beforehand does not load the user's file here.
    static Defaults fallback(standardFilePath());
    return fallback;
}

void Defaults::setStandard(Defaults* store) {
    installed.store(store);
}

// Runs from the constructor, before another thread can know the object, and therefore takes no
// lock.
void Defaults::load() {
    QByteArray bytes;
    bool damaged = false;
    // Opened without blocking: a FIFO put at the path must not hold up the start.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return;
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size > maxFileBytes) {
        // Only a regular file of a plausible size is settings; a device or a FIFO never ends.
        damaged = true;
    } else {
        QFile file;
        // One byte more than the limit is asked for: a file that grew after fstat gives 8388609
        // bytes and counts as damaged, instead of being cut off and parsed. QFile does not close a
        // descriptor it was handed, hence the close below.
        if (file.open(fd, QIODevice::ReadOnly)) bytes = file.read(maxFileBytes + 1);
        damaged = bytes.size() > maxFileBytes;
    }
    ::close(fd);
    QJsonParseError error{};
    const QJsonDocument document = damaged ? QJsonDocument() : QJsonDocument::fromJson(bytes, &error);
    if (damaged || error.error != QJsonParseError::NoError || !document.isObject()) {
        // Keep what the user had: move the damaged file aside under a free name.
        for (int n = 1; n < 1000; ++n) {
            // The names tried are defaults.json.damaged, then .damaged2, .damaged3 and so on.
            // QFile::rename refuses an existing target, so a file that appears after the check is
            // not overwritten.
            const QString aside =
                path + QStringLiteral(".damaged") + (n > 1 ? QString::number(n) : QString());
            if (!QFileInfo::exists(aside) && QFile::rename(path, aside)) break;
        }
        return;
    }
    const QJsonObject object = document.object();
    for (auto it = object.begin(); it != object.end(); ++it) {
        const QVariant v = decode(it.value());
        // An entry that cannot be decoded is left out and the others still load.
        if (v.isValid()) values.insert(it.key(), v);
    }
}

// Call with the lock held: the map must not change while it is walked, and files must replace each
// other in the order of the changes.
void Defaults::save() {
    QJsonObject object;
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        if (const auto encoded = encode(it.value())) object.insert(it.key(), *encoded);
    }
    const QString folder = QFileInfo(path).absolutePath();
    QDir().mkpath(folder);
    // A new file renamed over the store: a link standing there is replaced, and the file it
    // points at, perhaps another program's, is never written.
    QTemporaryFile file(folder + QStringLiteral("/.defaults-XXXXXX.json"));
    if (!file.open()) return;
    const QByteArray bytes = QJsonDocument(object).toJson(QJsonDocument::Indented);
    // The bytes must be on the disk before the rename, or a power cut could leave the store's name
    // on an empty file. On a failure here the temporary file deletes itself and the old store
    // stays.
    if (file.write(bytes) != bytes.size() || !file.flush() || ::fsync(file.handle()) != 0) return;
    // Both names are in one folder, so the rename happens in one step: a reader finds the old
    // store or the new one, whole.
    if (::rename(QFile::encodeName(file.fileName()).constData(), QFile::encodeName(path).constData()) == 0)
        file.setAutoRemove(false);
}

bool Defaults::contains(const QString& key) const {
    QMutexLocker guard(&lock);
    return values.contains(key);
}

// The typed getters read through here, so each takes the lock once and then works on its own copy.
QVariant Defaults::value(const QString& key) const {
    QMutexLocker guard(&lock);
    return values.value(key);
}

std::optional<bool> Defaults::boolean(const QString& key) const {
    const QVariant v = value(key);
    // Nothing is converted: the number 1 or the text "true" reads as absent.
    if (v.metaType().id() != QMetaType::Bool) return std::nullopt;
    return v.toBool();
}

std::optional<qint64> Defaults::integer(const QString& key) const {
    const QVariant v = value(key);
    if (v.metaType().id() == QMetaType::LongLong) return v.toLongLong();
    if (v.metaType().id() == QMetaType::Double) {
        // A whole number written as a double still counts; fractions and 64-bit overflow do not.
        const double d = v.toDouble();
        // The upper bound is exclusive because 2^63 does not fit in qint64, while -2^63 does. So
        // 3.0 reads as 3, and 3.5 or 2^63 as absent.
        if (std::isfinite(d) && d == std::trunc(d) && d >= -9223372036854775808.0 &&
            d < 9223372036854775808.0)
            return static_cast<qint64>(d);
    }
    return std::nullopt;
}

std::optional<double> Defaults::real(const QString& key) const {
    const QVariant v = value(key);
    // A whole number in the file, such as 2, decodes as an integer and must still answer as 2.0.
    // Beyond 2^53 the result may be rounded.
    if (v.metaType().id() == QMetaType::LongLong) return static_cast<double>(v.toLongLong());
    if (v.metaType().id() == QMetaType::Double && std::isfinite(v.toDouble())) return v.toDouble();
    return std::nullopt;
}

std::optional<QString> Defaults::string(const QString& key) const {
    const QVariant v = value(key);
    if (v.metaType().id() != QMetaType::QString) return std::nullopt;
    return v.toString();
}

std::optional<QDateTime> Defaults::date(const QString& key) const {
    const QVariant v = value(key);
    if (v.metaType().id() != QMetaType::QDateTime) return std::nullopt;
    return v.toDateTime();
}

std::optional<QByteArray> Defaults::data(const QString& key) const {
    const QVariant v = value(key);
    if (v.metaType().id() != QMetaType::QByteArray) return std::nullopt;
    return v.toByteArray();
}

std::optional<QStringList> Defaults::stringList(const QString& key) const {
    const auto list = array(key);
    if (!list) return std::nullopt;
    QStringList texts;
    for (const QVariant& item : *list) {
        if (item.metaType().id() != QMetaType::QString) return std::nullopt;
        texts.append(item.toString());
    }
    return texts;
}

std::optional<QVariantList> Defaults::array(const QString& key) const {
    const QVariant v = value(key);
    if (v.metaType().id() != QMetaType::QVariantList) return std::nullopt;
    return v.toList();
}

std::optional<QVariantMap> Defaults::dictionary(const QString& key) const {
    const QVariant v = value(key);
    if (v.metaType().id() != QMetaType::QVariantMap) return std::nullopt;
    return v.toMap();
}

bool Defaults::set(const QString& key, const QVariant& value) {
    // Encoded before the lock is taken, so a refused value touches neither the map nor the file
    // and sends no signal.
    const auto encoded = encode(value);
    if (!encoded) return false;
    {
        QMutexLocker guard(&lock);
        // Stored as it will read back after a restart.
        values.insert(key, decode(*encoded));
        save();
    }
    // Sent after the lock is released: a directly connected slot may read the store, and the mutex
    // is not recursive, so holding it here would deadlock.
    Q_EMIT changed(key);
    return true;
}

void Defaults::remove(const QString& key) {
    {
        QMutexLocker guard(&lock);
        values.remove(key);
        // The file is rewritten even when the key was absent.
        save();
    }
    Q_EMIT changed(key);
}
