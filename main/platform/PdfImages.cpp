/*
 * Shrinks a PDF's images in two passes. The first walks the pages and gathers each image once, by
 * object id, with the largest size it is drawn at. The second decodes each one, scales it down to
 * the wanted density and encodes it as JPEG. A smaller result replaces the stream inside the
 * document, so all pages that share the image show the new one; an image that fails a check keeps
 * its old data.
 */
#include "PdfImages.h"

#include "ImagePlacement.h"
#include "PdfLimits.h"

#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFPageObjectHelper.hh>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <optional>
#include <set>

namespace {

// The filters whose output qpdf can decode fully; anything else (JBIG2, JPEG 2000, CCITT) is
// left as it is.
bool decodable(QPDFObjectHandle filter) {
    static const std::set<std::string> known{"/FlateDecode", "/LZWDecode",      "/RunLengthDecode",
                                             "/DCTDecode",   "/ASCIIHexDecode", "/ASCII85Decode"};
    if (filter.isNull()) return true;
    if (filter.isName()) return known.count(filter.getName()) > 0;
    if (!filter.isArray()) return false;
    // A list is a chain of filters applied in turn, so one unknown step rules out the image.
    for (QPDFObjectHandle item : filter.getArrayAsVector())
        if (!item.isName() || !known.count(item.getName())) return false;
    return true;
}

// Grey or RGB, directly or through an ICC profile; none for anything else (CMYK, indexed, …).
std::optional<int> components(QPDFObjectHandle space) {
    if (space.isName()) {
        if (space.getName() == "/DeviceGray") return 1;
        if (space.getName() == "/DeviceRGB") return 3;
        return std::nullopt;
    }
    if (space.isArray() && space.getArrayNItems() == 2 &&
        space.getArrayItem(0).isNameAndEquals("/ICCBased")) {
        QPDFObjectHandle profile = space.getArrayItem(1);
        if (!profile.isStream()) return std::nullopt;
        QPDFObjectHandle n = profile.getDict().getKey("/N");
        // The profile's channel count alone decides; 4, as for CMYK, falls through to none.
        if (n.isInteger() && (n.getIntValue() == 1 || n.getIntValue() == 3)) return int(n.getIntValue());
    }
    return std::nullopt;
}

struct Candidate {
    QPDFObjectHandle image;
    double drawnWidth = 0;
    double drawnHeight = 0;
};

// Re-encodes one image when it comes out smaller; true when it was replaced.
bool recompress(Candidate& candidate, const PdfImages::Options& options) {
    QPDFObjectHandle image = candidate.image;
    QPDFObjectHandle dictionary = image.getDict();
    if (dictionary.getKey("/ImageMask").isBool() && dictionary.getKey("/ImageMask").getBoolValue())
        return false;
    // A colour-key /Mask and a /Decode array work on the stored sample values, which JPEG alters.
    if (dictionary.hasKey("/Mask") || dictionary.hasKey("/Decode")) return false;
    QPDFObjectHandle bits = dictionary.getKey("/BitsPerComponent");
    if (!bits.isInteger() || bits.getIntValue() != 8) return false;
    const auto bands = components(dictionary.getKey("/ColorSpace"));
    if (!bands || !decodable(dictionary.getKey("/Filter"))) return false;
    QPDFObjectHandle w = dictionary.getKey("/Width"), h = dictionary.getKey("/Height");
    if (!w.isInteger() || !h.isInteger()) return false;
    const long long width = w.getIntValue(), height = h.getIntValue();
    // Checked before anything is decoded: a small stream may claim a huge image.
    if (width < 1 || height < 1 || width > 100'000 || height > 100'000 || width * height > options.maxPixels)
        return false;

    const size_t stored = image.getRawStreamData()->getSize();
    // Never more decoded than the image claims to hold: a small stream may inflate without end.
    const size_t expected = size_t(width * height * *bands);
    auto samples = PdfLimits::decoded(image, qpdf_dl_all, expected);
    // 1000 × 800 RGB pixels need exactly 2,400,000 bytes; with any other size the samples do not
    // match the dictionary.
    if (!samples || samples->size() != expected) return false;

    try {
        // libvips uses this memory in place and computes pixels only when the JPEG is written, so
        // samples must outlive pixels.
        vips::VImage pixels = vips::VImage::new_from_memory(samples->data(), samples->size(), int(width),
                                                            int(height), *bands, VIPS_FORMAT_UCHAR);
        pixels = pixels.copy(vips::VImage::option()->set(
            "interpretation", *bands == 1 ? VIPS_INTERPRETATION_B_W : VIPS_INTERPRETATION_sRGB));
        if (options.pixelsPerInch > 0 && candidate.drawnWidth > 0 && candidate.drawnHeight > 0) {
            // The pixel width needed for the density in both directions; the larger demand wins.
            // 3000 × 2000 pixels drawn at 360 × 480 points for 150 per inch need 750 across and
            // 1000 down; 1000 down means 1500 across, so the scale is 0.5.
            const double wanted =
                std::max(candidate.drawnWidth / 72.0 * options.pixelsPerInch,
                         candidate.drawnHeight / 72.0 * options.pixelsPerInch * width / height);
            // Only ever shrinks, and an image at most 5% too wide keeps its pixels: for 1500
            // wanted, up to 1575 stay.
            if (wanted >= 1 && width > wanted * 1.05) pixels = pixels.resize(wanted / width);
        }
        void* jpeg = nullptr;
        size_t length = 0;
        pixels.write_to_buffer(".jpg", &jpeg, &length,
                               vips::VImage::option()
                                   ->set("Q", options.quality)
                                   ->set("strip", true)
                                   ->set("optimize_coding", true));
        std::string bytes(static_cast<const char*>(jpeg), length);
        g_free(jpeg);
        // The document is still untouched here, so an equal or larger result is simply dropped.
        if (bytes.size() >= stored) return false;
        // Data, filter and size must change together. /ColorSpace and the 8 bits stay valid
        // because the band count is the same; the null stands for no decode parameters, as the old
        // filter's would not fit.
        image.replaceStreamData(bytes, QPDFObjectHandle::newName("/DCTDecode"), QPDFObjectHandle::newNull());
        dictionary.replaceKey("/Width", QPDFObjectHandle::newInteger(pixels.width()));
        dictionary.replaceKey("/Height", QPDFObjectHandle::newInteger(pixels.height()));
        return true;
    } catch (const vips::VError&) {
        // libvips gathers messages in a shared buffer; without clearing, this one would turn up in
        // a later error's text.
        vips_error_clear();
        return false;
    }
}

} // namespace

namespace PdfImages {

int recompress(QPDF& pdf, const Options& options) {
    // Each image once, with the largest size any page draws it at.
    std::map<QPDFObjGen, Candidate> candidates;
    for (QPDFPageObjectHelper& page : QPDFPageDocumentHelper(pdf).getAllPages()) {
        const ImagePlacement::Sizes placement =
            ImagePlacement::drawnSizes(page, options.drawingLimits).value_or(ImagePlacement::Sizes());
        // Images inside forms, or on pages whose drawing could not be followed within the bounds,
        // are taken as filling the page.
        const QPDFObjectHandle::Rectangle box = page.getMediaBox().getArrayAsRectangle();
        const double pageWidth = std::abs(box.urx - box.llx), pageHeight = std::abs(box.ury - box.lly);
        page.forEachImage(
            true, [&](QPDFObjectHandle& image, QPDFObjectHandle& xobjects, std::string const& key) {
                auto& candidate = candidates[image.getObjGen()];
                candidate.image = image;
                // Resource names are unique only within one dictionary, and a form may have its
                // own /Im0, so a size is looked up by key only for the page's own images.
                const bool onPage =
                    xobjects.isSameObjectAs(page.getObjectHandle().getKey("/Resources").getKey("/XObject"));
                const auto found = placement.find(key);
                const auto size = onPage && found != placement.end() ? found->second
                                                                     : std::make_pair(pageWidth, pageHeight);
                // Width and height grow separately: drawn at 200 × 50 and elsewhere at 100 × 120,
                // an image counts as 200 × 120, so no use gets too few pixels.
                candidate.drawnWidth = std::max(candidate.drawnWidth, size.first);
                candidate.drawnHeight = std::max(candidate.drawnHeight, size.second);
            });
    }
    int replaced = 0;
    for (auto& [id, candidate] : candidates)
        if (::recompress(candidate, options)) ++replaced;
    return replaced;
}

} // namespace PdfImages
