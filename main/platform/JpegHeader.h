#pragma once
// The size and colour components a JPEG declares in its frame header, read from the bytes
// without decoding them: what an image that embeds the JPEG unchanged must state about it.

#include <QByteArray>

#include <optional>

struct JpegHeader {
    int width = 0;
    int height = 0;
    // 1 grey, 3 colour, 4 CMYK.
    int components = 0;

    // None when the bytes hold no complete frame header before the image data.
    static std::optional<JpegHeader> read(const QByteArray& jpeg);
};
