/*
 * Turns an 8-bit RGB image into a BMP file: the headers first, then the rows from last to first,
 * gathered into pieces before they go to the sink. encode() is the same write with a sink that
 * appends to a byte array. Format and size are checked before the sink gets its first byte, so an
 * unsuitable image leaves nothing written.
 */
#include "BmpEncoder.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

namespace {

constexpr int fileHeaderSize = 14;
constexpr int infoHeaderSize = 40;
// 96 dots per inch: what Qt wrote for a picture on a common screen.
constexpr uint32_t dotsPerMeter = 3780;
// Rows gathered before they go to the sink.
constexpr size_t pieceBytes = 1 << 20;

// BMP numbers are little-endian; the shifts give that order on any machine.
void put16(char* at, uint16_t value) {
    at[0] = char(value & 0xFF);
    at[1] = char(value >> 8);
}

void put32(char* at, uint32_t value) {
    for (int i = 0; i < 4; ++i)
        at[i] = char((value >> (8 * i)) & 0xFF);
}

// Rows of three bytes a pixel, padded to a multiple of four.
size_t rowBytes(int width) {
    // Adding 3 and clearing the two low bits rounds up: width 5 gives 15, then 18, then 16, while
    // width 4 stays at 12.
    return (size_t(width) * 3 + 3) & ~size_t(3);
}

std::array<char, fileHeaderSize + infoHeaderSize> headers(int width, int height) {
    std::array<char, fileHeaderSize + infoHeaderSize> bytes{};
    // Counted in 64 bits, since the size field holds only 32 and a product made in 32 could wrap
    // past the check below.
    const uint64_t pixels = uint64_t(rowBytes(width)) * uint64_t(height);
    if (pixels + bytes.size() > UINT32_MAX) throw vips::VError("bmp: too large for the format");
    char* file = bytes.data();
    file[0] = 'B';
    file[1] = 'M';
    put32(file + 2, uint32_t(pixels + bytes.size()));
    // The pixels start right after the headers, at 14 + 40 = 54. Fields not set here stay zero
    // from the array's initialisation.
    put32(file + 10, uint32_t(bytes.size()));
    char* info = file + fileHeaderSize;
    put32(info, infoHeaderSize);
    put32(info + 4, uint32_t(width));
    // Positive: rows run from the bottom up, as every reader expects.
    put32(info + 8, uint32_t(height));
    put16(info + 12, 1);
    put16(info + 14, 24);
    put32(info + 20, uint32_t(pixels));
    put32(info + 24, dotsPerMeter);
    put32(info + 28, dotsPerMeter);
    return bytes;
}

} // namespace

namespace BmpEncoder {

bool write(const vips::VImage& image, const Sink& sink) {
    if (image.format() != VIPS_FORMAT_UCHAR || image.bands() != 3)
        throw vips::VError("bmp: 8-bit RGB expected");
    const int width = image.width(), height = image.height();
    const auto head = headers(width, height);
    const vips::VImage pixels = image.copy_memory();
    const auto* data = static_cast<const uint8_t*>(pixels.data());
    if (!sink(head.data(), qint64(head.size()))) return false;

    const size_t row = rowBytes(width);
    const size_t rowsAPiece = std::max<size_t>(1, pieceBytes / row);
    // The padding bytes are zeroed once here and never written again, so they stay zero each time
    // the buffer is reused. A row of 3000 bytes gives 1048576 / 3000 = 349 rows a piece.
    std::vector<char> piece(row * std::min<size_t>(rowsAPiece, size_t(height)), '\0');
    size_t filled = 0;
    for (int y = height - 1; y >= 0; --y) {
        const uint8_t* from = data + size_t(y) * size_t(width) * 3;
        char* to = piece.data() + filled;
        for (int x = 0; x < width; ++x, from += 3, to += 3) {
            to[0] = char(from[2]);
            to[1] = char(from[1]);
            to[2] = char(from[0]);
        }
        filled += row;
        // The top row comes last and sends whatever has gathered, as the final piece is often not
        // full.
        if (filled == piece.size() || y == 0) {
            if (!sink(piece.data(), qint64(filled))) return false;
            filled = 0;
        }
    }
    return true;
}

QByteArray encode(const vips::VImage& image) {
    QByteArray bytes;
    bytes.reserve(
        qsizetype(fileHeaderSize + infoHeaderSize + rowBytes(image.width()) * size_t(image.height())));
    write(image, [&bytes](const char* data, qint64 length) {
        bytes.append(data, qsizetype(length));
        return true;
    });
    return bytes;
}

} // namespace BmpEncoder
