#include "JpegHeader.h"

namespace {

int byteAt(const QByteArray& bytes, qsizetype at) {
    return static_cast<unsigned char>(bytes[at]);
}

int wordAt(const QByteArray& bytes, qsizetype at) {
    return byteAt(bytes, at) << 8 | byteAt(bytes, at + 1);
}

// Start-of-frame markers: every coding but the ones that share their numbers with DHT (C4),
// JPG (C8) and DAC (CC).
bool isFrame(int marker) {
    return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

} // namespace

std::optional<JpegHeader> JpegHeader::read(const QByteArray& jpeg) {
    if (jpeg.size() < 4 || byteAt(jpeg, 0) != 0xFF || byteAt(jpeg, 1) != 0xD8) return std::nullopt;
    qsizetype at = 2;
    while (at + 4 <= jpeg.size()) {
        if (byteAt(jpeg, at) != 0xFF) return std::nullopt;
        const int marker = byteAt(jpeg, at + 1);
        // Fill bytes before a marker.
        if (marker == 0xFF) {
            ++at;
            continue;
        }
        // The image data begins: no frame header came before it.
        if (marker == 0xDA || marker == 0xD9) return std::nullopt;
        const int length = wordAt(jpeg, at + 2);
        if (length < 2 || at + 2 + length > jpeg.size()) return std::nullopt;
        if (isFrame(marker)) {
            if (length < 8) return std::nullopt;
            JpegHeader header{wordAt(jpeg, at + 7), wordAt(jpeg, at + 5), byteAt(jpeg, at + 9)};
            if (header.width < 1 || header.height < 1 || header.components < 1) return std::nullopt;
            return header;
        }
        at += 2 + length;
    }
    return std::nullopt;
}
