#pragma once
// What the program and a resident drawing helper say to each other over the helper's socket
// (its standard input), one drawing after another: a request header with the length of what
// follows, then the reply header with the length of what follows. Both sides check every length
// against the bounds here before reading what it announces; plain C++, shared by both sides.
//
//   page request:  RequestHeader{kind = page}, PageRequest, the file's path; the pixels' memory
//                  file (width × height × 3 bytes, sealed against shrinking) rides along with
//                  the header. Reply: ReplyHeader{length = 0}; the rows are in the memory file.
//   text request:  RequestHeader{kind = text}, PageRequest (width and height 0), the file's path.
//                  Reply: ReplyHeader{length = 1}, 1 when the page has text other than white
//                  space, else 0. Served by the page helper.
//   SVG request:   RequestHeader{kind = svg}, the drawing's bytes.
//                  Reply: ReplyHeader{length}, the PNG drawing.

#include <cstdint>

namespace DrawProtocol {

constexpr uint32_t requestMagic = 0x4b445251; // "KDRQ"
constexpr uint32_t replyMagic = 0x4b445250;   // "KDRP"

enum class Kind : uint32_t { page = 1, svg = 2, text = 3 };
enum class Status : uint32_t { drawn = 0, failed = 1 };

struct RequestHeader {
    uint32_t magic;
    Kind kind;
    uint64_t length;
};

struct PageRequest {
    int32_t index;
    int32_t width;
    int32_t height;
    int32_t reserved;
};

struct ReplyHeader {
    uint32_t magic;
    Status status;
    uint64_t length;
};

// The longest path a page request carries, and the largest SVG a request carries.
constexpr uint64_t largestPath = 4096;
constexpr uint64_t largestSvg = uint64_t(256) << 20;
// The largest PNG an SVG reply may announce: an 8,192-pixel square drawing in RGBA, stored
// uncompressed, with room for the filter bytes and chunk headers.
constexpr uint64_t largestPng = uint64_t(8192) * (8192 * 4 + 1) + (uint64_t(16) << 20);

// The most drawings one helper makes before it is replaced: its processor-time hard limit is this
// many drawings' worth, so honest drawings never meet it.
constexpr int drawingsPerHelper = 100;

} // namespace DrawProtocol
