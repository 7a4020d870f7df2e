#include "PdfLimits.h"

#include <qpdf/Pipeline.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>

#include <set>
#include <stdexcept>
#include <vector>

namespace {

// The end of a decoding that stops the moment more than its limit has come out.
class Bounded final : public Pipeline {
public:
    Bounded(std::size_t limit, std::string* kept)
        : Pipeline("kelvara bounded", nullptr)
        , limit(limit)
        , kept(kept) {}
    void write(unsigned char const* data, std::size_t length) override {
        if (length > limit - count) {
            exceeded = true;
            throw std::length_error("the stream holds more than allowed");
        }
        count += length;
        if (kept) kept->append(reinterpret_cast<const char*>(data), length);
    }
    void finish() override {}

    std::size_t limit;
    std::string* kept;
    std::size_t count = 0;
    bool exceeded = false;
};

// Decodes the stream into sink; false when it could not be decoded in full.
bool decode(QPDFObjectHandle stream, qpdf_stream_decode_level_e level, Bounded& sink) {
    try {
        return stream.pipeStreamData(&sink, 0, level, true, false) && !sink.exceeded;
    } catch (const std::exception&) {
        return false;
    }
}

// A stream drawn as part of the page: a form, or a tiling pattern's cell.
bool isDrawing(QPDFObjectHandle stream) {
    QPDFObjectHandle dictionary = stream.getDict();
    return dictionary.getKey("/Subtype").isNameAndEquals("/Form") ||
           (dictionary.getKey("/PatternType").isInteger() &&
            dictionary.getKey("/PatternType").getIntValue() == 1);
}

// An image whose declared size is over the cap.
bool overCap(QPDFObjectHandle stream) {
    QPDFObjectHandle dictionary = stream.getDict();
    if (!dictionary.getKey("/Subtype").isNameAndEquals("/Image")) return false;
    QPDFObjectHandle width = dictionary.getKey("/Width"), height = dictionary.getKey("/Height");
    if (!width.isInteger() || !height.isInteger()) return false;
    const long long w = width.getIntValue(), h = height.getIntValue();
    // Declared sizes are the file's word: a product past any sane size is over the cap too.
    if (w <= 0 || h <= 0) return false;
    return w > PdfLimits::imagePixels || h > PdfLimits::imagePixels / w;
}

bool walk(QPDFPageObjectHelper& page, bool capImages);

} // namespace

namespace PdfLimits {

bool pageTreeWithin(QPDF& pdf) {
    struct Node {
        QPDFObjectHandle pages;
        int depth;
    };
    std::vector<Node> waiting{{pdf.getRoot().getKey("/Pages"), 1}};
    std::set<QPDFObjGen> seen;
    while (!waiting.empty()) {
        Node node = waiting.back();
        waiting.pop_back();
        if (node.depth > nesting) return false;
        if (node.pages.isIndirect() && !seen.insert(node.pages.getObjGen()).second) continue;
        if (!node.pages.isDictionary()) continue;
        QPDFObjectHandle kids = node.pages.getKey("/Kids");
        if (!kids.isArray()) continue;
        // A page that also has pages under it is one page to some readers and others to others:
        // what is checked would not be what is drawn.
        if (node.pages.getKey("/Type").isNameAndEquals("/Page")) return false;
        for (QPDFObjectHandle kid : kids.getArrayAsVector())
            if (kid.isDictionary() && kid.getKey("/Kids").isArray()) waiting.push_back({kid, node.depth + 1});
    }
    return true;
}

bool pageWithin(QPDFPageObjectHelper& page) {
    return walk(page, false);
}

bool pageDrawable(QPDFPageObjectHelper& page) {
    return walk(page, true);
}

} // namespace PdfLimits

namespace {

bool walk(QPDFPageObjectHelper& page, bool capImages) {
    using PdfLimits::drawingBytes;
    using PdfLimits::nesting;
    QPDFObjectHandle start = page.getObjectHandle();
    // What the page draws, decoded, shares one budget.
    Bounded drawing(drawingBytes, nullptr);
    for (QPDFObjectHandle content : page.getPageContents()) {
        decode(content, qpdf_dl_generalized, drawing);
        if (drawing.exceeded) return false;
    }

    // Everything the page refers to, depth first in the order the library copies it.
    struct Item {
        QPDFObjectHandle object;
        int depth;
    };
    std::vector<Item> waiting;
    std::set<QPDFObjGen> seen{start.getObjGen()};
    const auto push = [&](QPDFObjectHandle dictionary, int depth) {
        const std::set<std::string> keys = dictionary.getKeys();
        for (auto key = keys.rbegin(); key != keys.rend(); ++key)
            if (*key != "/Parent") waiting.push_back({dictionary.getKey(*key), depth});
    };
    push(start, 1);
    // Resources the page takes from the tree above it are drawn as its own.
    if (!start.hasKey("/Resources")) waiting.push_back({page.getAttribute("/Resources", false), 1});
    while (!waiting.empty()) {
        Item item = waiting.back();
        waiting.pop_back();
        if (item.depth > nesting) return false;
        QPDFObjectHandle object = item.object;
        if (object.isIndirect() && !seen.insert(object.getObjGen()).second) continue;
        if (object.isArray()) {
            const std::vector<QPDFObjectHandle> items = object.getArrayAsVector();
            for (auto it = items.rbegin(); it != items.rend(); ++it)
                waiting.push_back({*it, item.depth + 1});
        } else if (object.isStream()) {
            if (capImages && overCap(object)) return false;
            if (isDrawing(object)) {
                decode(object, qpdf_dl_generalized, drawing);
                if (drawing.exceeded) return false;
            }
            push(object.getDict(), item.depth + 1);
        } else if (object.isDictionary()) {
            // Other pages, and the tree above them, are not this page's.
            if (object.isPageObject() || object.isPagesObject()) continue;
            push(object, item.depth + 1);
        }
    }
    return true;
}

} // namespace

namespace PdfLimits {

bool pagesWithin(QPDF& pdf) {
    for (QPDFPageObjectHelper& page : QPDFPageDocumentHelper(pdf).getAllPages())
        if (!pageWithin(page)) return false;
    return true;
}

std::optional<std::string> decoded(QPDFObjectHandle stream, qpdf_stream_decode_level_e level,
                                   std::size_t maxBytes) {
    std::string bytes;
    Bounded sink(maxBytes, &bytes);
    if (!decode(stream, level, sink)) return std::nullopt;
    return bytes;
}

} // namespace PdfLimits
