/*
 * Checks a finished PDF from its end: the tail gives the table's offset, the table gives the
 * offsets of the objects in use, and the header found there is compared with the entry. The
 * helpers share one cursor, moved only past what they matched, so the calls must follow the order
 * of the text. The first mismatch ends the whole check with false.
 */
#include "PdfCrossReference.h"

#include <charconv>
#include <cstdint>

namespace {

bool isSpace(char c) {
    // PDF's own white space, which counts the null byte and leaves out the vertical tab, unlike
    // std::isspace.
    return c == ' ' || c == '\n' || c == '\r' || c == '\t' || c == '\f' || c == '\0';
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// Reads the unsigned number at position, moving past it; none without digits or past 64 bits.
bool number(std::string_view bytes, std::size_t& position, std::uint64_t& value) {
    const char* start = bytes.data() + position;
    const char* end = bytes.data() + bytes.size();
    if (start == end || !isDigit(*start)) return false;
    const auto [stop, error] = std::from_chars(start, end, value);
    if (error != std::errc()) return false;
    position += std::size_t(stop - start);
    return true;
}

void skipSpace(std::string_view bytes, std::size_t& position) {
    while (position < bytes.size() && isSpace(bytes[position]))
        ++position;
}

bool word(std::string_view bytes, std::size_t& position, std::string_view expected) {
    if (bytes.substr(position, expected.size()) != expected) return false;
    position += expected.size();
    return true;
}

// Whether "<object> <generation> obj" begins at offset.
bool objectAt(std::string_view bytes, std::uint64_t offset, std::uint64_t object, std::uint64_t generation) {
    std::size_t position = std::size_t(offset);
    std::uint64_t found = 0, foundGeneration = 0;
    if (!number(bytes, position, found) || found != object) return false;
    // number stops at the first non-digit, so a separator is demanded here: "12 0 obj" passes for
    // object 12, "12/0 obj" does not.
    if (position >= bytes.size() || !isSpace(bytes[position])) return false;
    skipSpace(bytes, position);
    if (!number(bytes, position, foundGeneration) || foundGeneration != generation) return false;
    if (position >= bytes.size() || !isSpace(bytes[position])) return false;
    skipSpace(bytes, position);
    return word(bytes, position, "obj");
}

// The offset the file's last "startxref" names, found in its tail.
bool tableOffset(std::string_view bytes, std::uint64_t& offset) {
    std::size_t end = bytes.size();
    while (end > 0 && isSpace(bytes[end - 1]))
        --end;
    const std::string_view mark = "%%EOF";
    if (end < mark.size() || bytes.substr(end - mark.size(), mark.size()) != mark) return false;
    const std::size_t start = bytes.rfind("startxref", end - mark.size());
    if (start == std::string_view::npos) return false;
    std::size_t position = start + 9;
    skipSpace(bytes, position);
    if (!number(bytes, position, offset)) return false;
    skipSpace(bytes, position);
    return position == end - mark.size();
}

} // namespace

namespace PdfCrossReference {

bool holds(std::string_view bytes) {
    if (bytes.substr(0, 5) != "%PDF-") return false;
    std::uint64_t table = 0;
    // Later casts and reads through the cursor rely on the offset lying inside the bytes.
    if (!tableOffset(bytes, table) || table >= bytes.size()) return false;
    std::size_t position = std::size_t(table);
    if (!word(bytes, position, "xref")) return false;
    bool listed = false;
    for (;;) {
        skipSpace(bytes, position);
        if (word(bytes, position, "trailer")) break;
        // A subsection: its first object number and how many entries follow, 20 bytes each.
        std::uint64_t first = 0, count = 0;
        if (!number(bytes, position, first)) return false;
        skipSpace(bytes, position);
        if (!number(bytes, position, count)) return false;
        if (position >= bytes.size() || !isSpace(bytes[position])) return false;
        while (position < bytes.size() && (bytes[position] == ' ' || bytes[position] == '\t'))
            ++position;
        if (position < bytes.size() && bytes[position] == '\r') ++position;
        if (position < bytes.size() && bytes[position] == '\n') ++position;
        // Divided rather than multiplied, so a huge count cannot overflow: 59 bytes left allow 2
        // entries. It also keeps the fixed positions read below within the bytes.
        if (count > (bytes.size() - position) / 20) return false;
        for (std::uint64_t i = 0; i < count; ++i, position += 20) {
            const std::string_view entry = bytes.substr(position, 20);
            std::uint64_t offset = 0, generation = 0;
            std::size_t at = 0;
            // Fields are read by place: "0000000017 00000 n" gives offset 17 and generation 0. The
            // cursor must reach 10, so a number of fewer digits fails.
            if (!number(entry.substr(0, 10), at, offset) || at != 10 || entry[10] != ' ') return false;
            at = 0;
            if (!number(entry.substr(11, 5), at, generation) || at != 5 || entry[16] != ' ') return false;
            if (!isSpace(entry[18]) || !isSpace(entry[19])) return false;
            // A free entry points at no object, so there is nothing to look up.
            if (entry[17] == 'f') continue;
            if (entry[17] != 'n') return false;
            // Entries count up from first: under the heading "3 2" they are objects 3 and 4.
            if (offset >= table || !objectAt(bytes, offset, first + i, generation)) return false;
            listed = true;
        }
    }
    // A table that lists no object in use fails, even when it is well formed.
    return listed;
}

} // namespace PdfCrossReference
