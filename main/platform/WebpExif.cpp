/*
 * Copies the file chunk by chunk into a new buffer, cutting the prefix out of an EXIF payload on
 * the way. A chunk that does not fit the remaining bytes abandons the copy and returns the input.
 * The RIFF size is set last, when the final length is known.
 */
#include "WebpExif.h"

#include <QtEndian>

namespace WebpExif {

namespace {

constexpr qsizetype riffHeader = 12;
constexpr qsizetype chunkHeader = 8;
const QByteArray jpegPrefix("Exif\0\0", 6);

quint32 sizeAt(const QByteArray& bytes, qsizetype at) {
    return qFromLittleEndian<quint32>(bytes.constData() + at);
}

void appendSize(QByteArray& out, quint32 size) {
    char little[4];
    qToLittleEndian<quint32>(size, little);
    out.append(little, 4);
}

} // namespace

QByteArray withTiffHeader(const QByteArray& webp) {
    if (webp.size() < riffHeader || !webp.startsWith("RIFF") || webp.mid(8, 4) != "WEBP") return webp;
    QByteArray out = webp.left(riffHeader);
    bool changed = false;
    for (qsizetype at = riffHeader; at < webp.size();) {
        if (webp.size() - at < chunkHeader) return webp;
        const quint32 size = sizeAt(webp, at + 4);
        if (qint64(size) > webp.size() - at - chunkHeader) return webp;
        // Odd payloads carry a pad byte that size leaves out: 27 takes 8 + 27 + 1 = 36 bytes, and
        // 28 takes 36 as well.
        const qsizetype padded = chunkHeader + qsizetype(size) + (size & 1);
        QByteArray payload = webp.mid(at + chunkHeader, size);
        if (webp.mid(at, 4) == "EXIF" && payload.startsWith(jpegPrefix)) {
            payload.remove(0, jpegPrefix.size());
            out.append("EXIF");
            appendSize(out, quint32(payload.size()));
            out.append(payload);
            if (payload.size() & 1) out.append('\0');
            changed = true;
        } else {
            out.append(webp.mid(at, padded));
        }
        at += padded;
    }
    if (!changed) return webp;
    // The RIFF size leaves out its own tag and size field, hence 8 less than the whole.
    qToLittleEndian<quint32>(quint32(out.size() - 8), out.data() + 4);
    return out;
}

} // namespace WebpExif
