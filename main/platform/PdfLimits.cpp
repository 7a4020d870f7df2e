#include "PdfLimits.h"

#include "InlineImages.h"
#include "draw/PixelCap.h"

#include <qpdf/FileInputSource.hh>
#include <qpdf/Pipeline.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFTokenizer.hh>

#include <algorithm>
#include <limits>
#include <memory>
#include <set>
#include <stdexcept>
#include <string_view>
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

// A declared width or height, as the renderer reads it: the full name or its abbreviation,
// whichever is larger, since readers differ on which one holds; a real counts at its whole part.
long long declared(QPDFObjectHandle dictionary, const char* name, const char* abbreviation) {
    long long largest = 0;
    for (const char* key : {name, abbreviation}) {
        QPDFObjectHandle value = dictionary.getKey(key);
        long long size = 0;
        if (value.isInteger()) {
            size = value.getIntValue();
        } else if (value.isReal()) {
            const double real = value.getNumericValue();
            size = real >= 9e18 ? std::numeric_limits<long long>::max() : real >= 1 ? (long long)real : 0;
        }
        largest = std::max(largest, size);
    }
    return largest;
}

// An image whose declared size is over the cap: an image stream's dictionary, or the one an
// image inside a content stream begins with.
bool overCap(QPDFObjectHandle dictionary) {
    // Declared sizes are the file's word: a product past any sane size is over the cap too.
    return PixelCap::exceeds(declared(dictionary, "/Width", "/W"), declared(dictionary, "/Height", "/H"));
}

bool isImage(QPDFObjectHandle stream) {
    return stream.getDict().getKey("/Subtype").isNameAndEquals("/Image");
}

// Whether no image inside the content declares more than the cap.
bool inlineImagesWithinCap(std::string_view content) {
    try {
        return InlineImages::each(content, [](QPDFObjectHandle dictionary) { return !overCap(dictionary); });
    } catch (const std::exception&) {
        // Content that cannot be read through is not drawn: what it holds is unknown.
        return false;
    }
}

bool walk(QPDFPageObjectHelper& page, bool capImages);

} // namespace

namespace PdfLimits {

bool objectsWithin(QPDF& pdf) {
    constexpr qpdf_offset_t small = qpdf_offset_t(1) << 20;
    std::vector<qpdf_offset_t> offsets;
    for (const auto& [id, entry] : pdf.getXRefTable())
        if (entry.getType() == 1) offsets.push_back(entry.getOffset());
    std::sort(offsets.begin(), offsets.end());
    std::shared_ptr<FileInputSource> file;
    for (size_t i = 0; i < offsets.size(); ++i) {
        if (i + 1 < offsets.size() && offsets[i + 1] - offsets[i] <= small) continue;
        if (!file) {
            file = std::make_shared<FileInputSource>(pdf.getFilename().c_str());
            file->seek(0, SEEK_END);
        }
        // The last object runs to the end of the file.
        if (i + 1 == offsets.size() && file->tell() - offsets[i] <= small) continue;
        file->seek(offsets[i], SEEK_SET);
        QPDFTokenizer tokenizer;
        tokenizer.allowEOF();
        for (long long tokens = 0;; ++tokens) {
            if (tokens > objectTokens) return false;
            const QPDFTokenizer::Token token = tokenizer.readToken(file, "object", true);
            if (token.getType() == QPDFTokenizer::tt_eof) break;
            if (token.getType() == QPDFTokenizer::tt_word &&
                (token.getValue() == "stream" || token.getValue() == "endobj"))
                break;
        }
    }
    return true;
}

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
    // What the page draws, decoded, shares one budget. Drawn content is also read through for
    // the images it carries inside itself, so it is kept, one drawing at a time.
    Bounded drawing(drawingBytes, nullptr);
    const auto draws = [&](const std::vector<QPDFObjectHandle>& streams) {
        if (!capImages) {
            for (const QPDFObjectHandle& stream : streams)
                if (decode(stream, qpdf_dl_generalized, drawing); drawing.exceeded) return false;
            return true;
        }
        std::string content;
        drawing.kept = &content;
        for (const QPDFObjectHandle& stream : streams) {
            // Streams drawn one after another meet at a line break, as the renderer reads them.
            if (!content.empty()) content.push_back('\n');
            // What decodes before a fault is drawn all the same.
            if (decode(stream, qpdf_dl_specialized, drawing); drawing.exceeded) return false;
        }
        drawing.kept = nullptr;
        return inlineImagesWithinCap(content);
    };
    if (!draws(page.getPageContents())) return false;

    // Everything the page refers to, depth first in the order the library copies it. Glyph
    // procedures and annotation appearances are drawings whatever their dictionaries say.
    struct Item {
        QPDFObjectHandle object;
        int depth;
        bool drawn = false;
    };
    std::vector<Item> waiting;
    std::set<QPDFObjGen> seen{start.getObjGen()}, seenDrawn{start.getObjGen()}, drawnOnce;
    const auto push = [&](QPDFObjectHandle dictionary, int depth, bool drawn) {
        const std::set<std::string> keys = dictionary.getKeys();
        for (auto key = keys.rbegin(); key != keys.rend(); ++key)
            if (*key != "/Parent")
                waiting.push_back(
                    {dictionary.getKey(*key), depth, drawn || *key == "/CharProcs" || *key == "/AP"});
    };
    push(start, 1, false);
    // Resources the page takes from the tree above it are drawn as its own.
    if (!start.hasKey("/Resources")) waiting.push_back({page.getAttribute("/Resources", false), 1});
    long long met = 0;
    while (!waiting.empty()) {
        Item item = waiting.back();
        waiting.pop_back();
        if (item.depth > nesting || ++met > PdfLimits::pageObjects) return false;
        QPDFObjectHandle object = item.object;
        // A stream met again as a drawing is read as one, whatever it was met as first.
        if (object.isStream() && (isDrawing(object) || (capImages && item.drawn && !isImage(object))) &&
            (!object.isIndirect() || drawnOnce.insert(object.getObjGen()).second) && !draws({object}))
            return false;
        // What is met again as part of a drawing is walked again as such, at most once more.
        std::set<QPDFObjGen>& known = capImages && item.drawn ? seenDrawn : seen;
        if (object.isIndirect() && !known.insert(object.getObjGen()).second) continue;
        if (object.isArray()) {
            const std::vector<QPDFObjectHandle> items = object.getArrayAsVector();
            for (auto it = items.rbegin(); it != items.rend(); ++it)
                waiting.push_back({*it, item.depth + 1});
        } else if (object.isStream()) {
            if (capImages && isImage(object) && overCap(object.getDict())) return false;
            push(object.getDict(), item.depth + 1, false);
        } else if (object.isDictionary()) {
            // Other pages, and the tree above them, are not this page's.
            if (object.isPageObject() || object.isPagesObject()) continue;
            push(object, item.depth + 1, item.drawn);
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
