#include "EmbeddedImages.h"

#include "PixelCap.h"

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <vips/vips8>

#include <algorithm>
#include <cctype>
#include <limits>
#include <memory>
#include <optional>

namespace {

// Drawings carried inside drawings deeper than this are not drawn: no honest drawing needs it, and
// each level is read again.
constexpr int deepest = 8;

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

std::string lower(std::string_view text) {
    std::string folded(text);
    std::transform(folded.begin(), folded.end(), folded.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    return folded;
}

// The size libvips reads from the image's header; libvips opens images lazily.
bool vipsOverCap(std::string_view bytes) {
    VipsImage* image = vips_image_new_from_buffer(bytes.data(), bytes.size(), "", nullptr);
    if (!image) {
        vips_error_clear();
        return false;
    }
    const long long width = vips_image_get_width(image), height = vips_image_get_height(image);
    g_object_unref(image);
    return PixelCap::exceeds(width, height);
}

struct PixbufSize {
    long long width = 0, height = 0;
    bool known = false;
};

void sizePrepared(GdkPixbufLoader* loader, int width, int height, gpointer data) {
    *static_cast<PixbufSize*>(data) = {width, height, true};
    // No size: the reader stops before it sets aside any pixels.
    gdk_pixbuf_loader_set_size(loader, 0, 0);
}

// The size the renderer's own image reader finds, chosen by the URL's media type as the renderer
// chooses it. It reads formats libvips does not, and a header read as another format can declare
// another size. The reading stops as soon as the size is known.
bool pixbufOverCap(std::string_view bytes, const std::string& mediaType) {
    GdkPixbufLoader* loader = nullptr;
    if (!mediaType.empty() && mediaType != "text/plain")
        loader = gdk_pixbuf_loader_new_with_mime_type(mediaType.c_str(), nullptr);
    // A type it does not know, or none: the reader goes by the bytes, as a URL reader that
    // spells the type otherwise might have it do.
    if (!loader) loader = gdk_pixbuf_loader_new();
    PixbufSize size;
    g_signal_connect(loader, "size-prepared", G_CALLBACK(sizePrepared), &size);
    constexpr std::size_t step = 4096;
    for (std::size_t at = 0; at < bytes.size() && !size.known; at += step) {
        const auto* data = reinterpret_cast<const guchar*>(bytes.data() + at);
        if (!gdk_pixbuf_loader_write(loader, data, std::min(step, bytes.size() - at), nullptr)) break;
    }
    gdk_pixbuf_loader_close(loader, nullptr);
    g_object_unref(loader);
    return size.known && PixelCap::exceeds(size.width, size.height);
}

bool within(std::string_view bytes, int depth);

// The media type a data: URL names, which chooses the renderer's reader.
std::string mediaTypeOf(std::string_view url) {
    const std::size_t comma = url.find(',');
    if (comma == std::string_view::npos) return {};
    const std::string header = lower(url.substr(5, comma - 5));
    std::string type = header.substr(0, header.find(';'));
    const std::size_t first = type.find_first_not_of(" \f"), last = type.find_last_not_of(" \f");
    return first == std::string::npos ? std::string() : type.substr(first, last - first + 1);
}

// Whether every data: URL written in the text leads to nothing over the cap. A value that is a
// URL runs to its end; a URL inside a style sheet ends where CSS ends it.
bool textWithin(std::string_view text, int depth) {
    // URL readers drop tabs and line breaks wherever they stand, even inside "data:".
    std::string plain;
    plain.reserve(text.size());
    for (char c : text)
        if (c != '\t' && c != '\n' && c != '\r') plain.push_back(c);
    const std::string folded = lower(plain);
    const std::size_t first = plain.find_first_not_of(" \f");
    const bool wholeUrl = first != std::string::npos && folded.compare(first, 5, "data:") == 0;
    for (std::size_t at = folded.find("data:"); at != std::string::npos; at = folded.find("data:", at)) {
        std::size_t end = plain.size();
        if (!(wholeUrl && at == first)) {
            const char quote = at > 0 ? plain[at - 1] : '\0';
            end = quote == '"' || quote == '\'' ? plain.find(quote, at) : plain.find_first_of("\"') \f", at);
            if (end == std::string::npos) end = plain.size();
        }
        const std::string_view url = std::string_view(plain).substr(at, end - at);
        const std::string bytes = EmbeddedImages::payload(url);
        if (!bytes.empty() && (pixbufOverCap(bytes, mediaTypeOf(url)) || !within(bytes, depth + 1)))
            return false;
        at = std::max(end, at + 5);
    }
    return true;
}

struct FreeDocument {
    void operator()(xmlDoc* document) const { xmlFreeDoc(document); }
};
using Document = std::unique_ptr<xmlDoc, FreeDocument>;

// Read as the renderer reads it: entities replaced, attribute defaults applied, nothing fetched.
Document parsed(std::string_view bytes) {
    if (bytes.size() > std::size_t(std::numeric_limits<int>::max())) return nullptr;
    return Document(xmlReadMemory(bytes.data(), int(bytes.size()), nullptr, nullptr,
                                  XML_PARSE_NOENT | XML_PARSE_DTDATTR | XML_PARSE_NONET | XML_PARSE_NOERROR |
                                      XML_PARSE_NOWARNING));
}

std::string contentOf(xmlNode* node) {
    xmlChar* content = xmlNodeGetContent(node);
    if (!content) return {};
    std::string text(reinterpret_cast<const char*>(content));
    xmlFree(content);
    return text;
}

// Every attribute, text and processing instruction of the document, whatever its name or
// namespace: images come from image elements, filter images, references into carried
// drawings, included fragments and style sheets.
bool documentWithin(xmlDoc* document, int depth) {
    for (xmlNode* node = document->children; node;) {
        if (node->type == XML_ELEMENT_NODE) {
            for (xmlAttr* attribute = node->properties; attribute; attribute = attribute->next)
                if (!textWithin(contentOf(reinterpret_cast<xmlNode*>(attribute)), depth)) return false;
        } else if (node->type == XML_TEXT_NODE || node->type == XML_CDATA_SECTION_NODE ||
                   node->type == XML_PI_NODE) {
            if (node->content && !textWithin(reinterpret_cast<const char*>(node->content), depth))
                return false;
        }
        // Depth first; declarations are read through the elements they apply to.
        if (node->children && node->type == XML_ELEMENT_NODE) {
            node = node->children;
            continue;
        }
        while (node && !node->next)
            node = node->parent && node->parent->type != XML_DOCUMENT_NODE ? node->parent : nullptr;
        if (node) node = node->next;
    }
    return true;
}

// Whether what a data: URL carries leads to nothing over the cap: an image by its header; a
// drawing or fragment, and any other text, by the URLs inside it.
bool within(std::string_view bytes, int depth) {
    if (bytes.empty()) return true;
    if (depth > deepest) return false;
    if (vipsOverCap(bytes)) return false;
    if (const Document document = parsed(bytes)) return documentWithin(document.get(), depth);
    return textWithin(bytes, depth);
}

} // namespace

namespace EmbeddedImages {

std::string payload(std::string_view url) {
    const std::size_t comma = url.find(',');
    if (comma == std::string_view::npos) return {};
    const bool base64 = lower(url.substr(0, comma)).find(";base64") != std::string::npos;
    std::string bytes;
    if (base64) {
        unsigned bits = 0;
        int count = 0;
        for (std::size_t at = comma + 1; at < url.size(); ++at) {
            const char c = url[at];
            if (std::isspace(static_cast<unsigned char>(c)) || c == '=') continue;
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
    for (std::size_t at = comma + 1; at < url.size() && url[at] != '#'; ++at) {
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
    // Nothing outside the drawing is read, whatever it declares.
    xmlSetExternalEntityLoader(
        [](const char*, const char*, xmlParserCtxtPtr) -> xmlParserInputPtr { return nullptr; });
    const Document document = parsed(svg);
    if (!document) return false;
    return documentWithin(document.get(), 0);
}

void startLibvips(const char* program) {
    if (VIPS_INIT(program) != 0) vips_error_exit("libvips could not start");
    vips_cache_set_max(0);
    vips_concurrency_set(1);
    vips_operation_block_set("VipsForeignLoad", TRUE);
    for (const char* allowed : {"VipsForeignLoadSvg", "VipsForeignLoadPng", "VipsForeignLoadJpeg",
                                "VipsForeignLoadNsgif", "VipsForeignLoadWebp", "VipsForeignLoadTiff"})
        vips_operation_block_set(allowed, FALSE);
}

} // namespace EmbeddedImages
