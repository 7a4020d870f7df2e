#include "EmbeddedImages.h"

#include <vips/vips8>

#include <cctype>

namespace {

int base64Value(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+' || c == '-') return 62;
    if (c == '/' || c == '_') return 63;
    return -1;
}

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Where an attribute value or a CSS url( ) that holds the URL ends.
bool endsUrl(char c) {
    return c == '"' || c == '\'' || c == ')' || c == '<' || c == '>';
}

} // namespace

namespace EmbeddedImages {

std::string payload(std::string_view url) {
    const std::size_t comma = url.find(',');
    if (comma == std::string_view::npos) return {};
    const std::string_view header = url.substr(0, comma);
    const bool base64 = header.find(";base64") != std::string_view::npos;
    std::string bytes;
    if (base64) {
        unsigned bits = 0;
        int count = 0;
        for (std::size_t at = comma + 1; at < url.size() && !endsUrl(url[at]); ++at) {
            const char c = url[at];
            if (std::isspace(static_cast<unsigned char>(c)) || c == '=') continue;
            // Whitespace may be written as character references inside an attribute.
            if (c == '&') {
                const std::size_t end = url.find(';', at);
                if (end == std::string_view::npos) break;
                at = end;
                continue;
            }
            const int value = base64Value(c);
            if (value < 0) break;
            bits = (bits << 6) | unsigned(value);
            count += 6;
            if (count >= 8) {
                count -= 8;
                bytes.push_back(char((bits >> count) & 0xff));
            }
        }
        return bytes;
    }
    for (std::size_t at = comma + 1; at < url.size() && !endsUrl(url[at]); ++at) {
        if (url[at] == '%' && at + 2 < url.size() && hexValue(url[at + 1]) >= 0 &&
            hexValue(url[at + 2]) >= 0) {
            bytes.push_back(char(hexValue(url[at + 1]) * 16 + hexValue(url[at + 2])));
            at += 2;
        } else {
            bytes.push_back(url[at]);
        }
    }
    return bytes;
}

bool withinCap(std::string_view svg) {
    for (std::size_t at = svg.find("data:"); at != std::string_view::npos; at = svg.find("data:", at + 5)) {
        const std::string bytes = payload(svg.substr(at));
        if (bytes.empty()) continue;
        // Only the header is read: libvips opens images lazily.
        VipsImage* image = vips_image_new_from_buffer(bytes.data(), bytes.size(), "", nullptr);
        if (!image) {
            vips_error_clear();
            continue;
        }
        const long long width = vips_image_get_width(image), height = vips_image_get_height(image);
        g_object_unref(image);
        if (width > 0 && height > 0 && (width > maxPixels || height > maxPixels / width)) return false;
    }
    return true;
}

} // namespace EmbeddedImages
