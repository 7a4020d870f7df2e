#include "MetadataBounds.h"

#include <QtEndian>

#include <optional>
#include <set>
#include <zlib.h>

namespace MetadataBounds {

namespace {

// libexif follows these tags into directories of their own: EXIF, GPS and interoperability.
bool pointsToDirectory(quint16 tag) {
    return tag == 0x8769 || tag == 0x8825 || tag == 0xa005;
}

class ExifWalk {
public:
    explicit ExifWalk(const QByteArray& tiff)
        : tiff(tiff)
        , little(tiff.startsWith("II")) {}

    // Walks the first directory, the one its link names (the thumbnail's) and every directory
    // they point to; false when one is reached a second time.
    bool tree() {
        const quint32 first = u32(4);
        if (!directory(first)) return false;
        const quint32 count = u16(first);
        const qint64 link = qint64(first) + 2 + 12 * qint64(count);
        const quint32 next = link + 4 <= tiff.size() ? u32(link) : 0;
        return next == 0 || directory(next);
    }

private:
    bool directory(quint32 offset) {
        if (!visited.insert(offset).second) return false;
        if (qint64(offset) + 2 > tiff.size()) return true;
        const quint32 count = u16(offset);
        for (quint32 i = 0; i < count; ++i) {
            const qint64 entry = qint64(offset) + 2 + 12 * qint64(i);
            if (entry + 12 > tiff.size()) break;
            if (pointsToDirectory(u16(entry)) && !directory(u32(entry + 8))) return false;
        }
        return true;
    }

    quint16 u16(qint64 at) const {
        if (at + 2 > tiff.size()) return 0;
        const char* p = tiff.constData() + at;
        return little ? qFromLittleEndian<quint16>(p) : qFromBigEndian<quint16>(p);
    }
    quint32 u32(qint64 at) const {
        if (at + 4 > tiff.size()) return 0;
        const char* p = tiff.constData() + at;
        return little ? qFromLittleEndian<quint32>(p) : qFromBigEndian<quint32>(p);
    }

    const QByteArray& tiff;
    bool little;
    std::set<quint32> visited;
};

// The bytes zlib data inflates to, counted up to budget (budget + 1 when it holds more). A
// stream that breaks off counts what came before.
qint64 inflatedSize(const QByteArray& compressed, qint64 budget) {
    z_stream stream{};
    if (inflateInit(&stream) != Z_OK) return 0;
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(compressed.constData()));
    stream.avail_in = uInt(compressed.size());
    unsigned char scratch[64 * 1024];
    qint64 total = 0;
    int result = Z_OK;
    while (result == Z_OK && total <= budget) {
        stream.next_out = scratch;
        stream.avail_out = sizeof scratch;
        result = inflate(&stream, Z_NO_FLUSH);
        total += qint64(sizeof scratch - stream.avail_out);
        if (result == Z_BUF_ERROR && stream.avail_in == 0) break;
    }
    inflateEnd(&stream);
    return std::min(total, budget + 1);
}

// Where a text or profile chunk's compressed data starts, -1 when it holds none.
qsizetype compressedStart(const QByteArray& type, const QByteArray& data) {
    const qsizetype keyword = data.indexOf('\0');
    if (keyword < 0) return -1;
    if (type == "zTXt" || type == "iCCP") return keyword + 2;
    if (type == "iTXt") {
        if (keyword + 2 >= data.size() || data[keyword + 1] != 1) return -1;
        const qsizetype language = data.indexOf('\0', keyword + 3);
        const qsizetype translated = language < 0 ? -1 : data.indexOf('\0', language + 1);
        return translated < 0 ? -1 : translated + 1;
    }
    return -1;
}

// One ISO base media box: its type, where its content starts and where it ends.
struct Box {
    QByteArray type;
    qint64 content = 0;
    qint64 end = 0;
};

// The box at the device's position, when a whole one fits before end.
std::optional<Box> nextBox(QIODevice& file, qint64 end) {
    const qint64 at = file.pos();
    const QByteArray header = file.read(8);
    if (header.size() < 8) return std::nullopt;
    qint64 size = qFromBigEndian<quint32>(header.constData());
    Box box{header.mid(4), at + 8, 0};
    if (size == 1) {
        const QByteArray large = file.read(8);
        if (large.size() < 8) return std::nullopt;
        size = qint64(qFromBigEndian<quint64>(large.constData()) & 0x7fffffffffffffffULL);
        box.content += 8;
    } else if (size == 0) {
        size = end - at;
    }
    box.end = at + size;
    if (box.end < box.content || box.end > end) return std::nullopt;
    return box;
}

// The item count a full box (iinf or iloc) states after its version and flags: 16 bits before
// the version named, 32 from it on.
quint32 itemCount(QIODevice& file, const Box& box, int wideFrom, qint64 skip) {
    const QByteArray versionAndFlags = file.read(4);
    if (versionAndFlags.size() < 4 || !file.seek(file.pos() + skip)) return 0;
    const bool wide = quint8(versionAndFlags[0]) >= wideFrom;
    const QByteArray count = file.read(wide ? 4 : 2);
    if (file.pos() > box.end || count.size() < (wide ? 4 : 2)) return 0;
    return wide ? qFromBigEndian<quint32>(count.constData()) : qFromBigEndian<quint16>(count.constData());
}

} // namespace

bool jpegWithin(QIODevice& file) {
    if (!file.seek(0) || file.read(2) != "\xff\xd8") return true;
    for (;;) {
        const QByteArray marker = file.read(2);
        if (marker.size() < 2 || quint8(marker[0]) != 0xff) return true;
        const quint8 kind = quint8(marker[1]);
        // Fill bytes, and markers without a length.
        if (kind == 0xff) {
            file.seek(file.pos() - 1);
            continue;
        }
        if (kind == 0x01 || (kind >= 0xd0 && kind <= 0xd7)) continue;
        // The compressed data starts: no more metadata.
        if (kind == 0xda || kind == 0xd9) return true;
        const QByteArray length = file.read(2);
        if (length.size() < 2) return true;
        const qint64 size = qFromBigEndian<quint16>(length.constData()) - 2;
        if (size < 0) return true;
        if (kind == 0xe1) {
            const QByteArray segment = file.read(size);
            if (segment.startsWith(QByteArray("Exif\0\0", 6)) && !ExifWalk(segment.mid(6)).tree()) return false;
        } else if (!file.seek(file.pos() + size)) {
            return true;
        }
    }
}

bool pngWithin(QIODevice& file) {
    if (!file.seek(8)) return true;
    qint64 inflated = 0;
    for (;;) {
        const QByteArray header = file.read(8);
        if (header.size() < 8) return true;
        const qint64 size = qFromBigEndian<quint32>(header.constData());
        const QByteArray type = header.mid(4);
        if (type == "IDAT" || type == "IEND") return true;
        if (type == "zTXt" || type == "iTXt" || type == "iCCP") {
            const QByteArray data = file.read(size);
            const qsizetype start = compressedStart(type, data);
            if (start >= 0) inflated += inflatedSize(data.mid(start), maxInflated - inflated);
            if (inflated > maxInflated) return false;
            if (!file.seek(file.pos() + 4)) return true;
        } else if (!file.seek(file.pos() + size + 4)) {
            return true;
        }
    }
}

bool heifWithin(QIODevice& file) {
    const qint64 size = file.size();
    if (!file.seek(0)) return true;
    std::optional<Box> meta;
    while (const auto box = nextBox(file, size)) {
        if (box->type == "meta") {
            meta = box;
            break;
        }
        if (!file.seek(box->end)) return true;
    }
    // The meta box is a full box: its children start after version and flags.
    if (!meta || !file.seek(meta->content + 4)) return true;
    while (const auto box = nextBox(file, meta->end)) {
        // The item information box, and the item locations (after their field sizes).
        quint32 items = 0;
        if (box->type == "iinf") items = itemCount(file, *box, 1, 0);
        if (box->type == "iloc") items = itemCount(file, *box, 2, 2);
        if (items > maxHeifItems) return false;
        if (!file.seek(box->end)) return true;
    }
    return true;
}

} // namespace MetadataBounds
