#include "PdfImages.h"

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

using Matrix = std::array<double, 6>;

Matrix multiply(const Matrix& m, const Matrix& n) {
    return {m[0] * n[0] + m[1] * n[2], m[0] * n[1] + m[1] * n[3],        m[2] * n[0] + m[3] * n[2],
            m[2] * n[1] + m[3] * n[3], m[4] * n[0] + m[5] * n[2] + n[4], m[4] * n[1] + m[5] * n[3] + n[5]};
}

// Follows the page's own content to learn how large, in points, each image is drawn: the
// current matrix at each "Do".
class Placement final : public QPDFObjectHandle::ParserCallbacks {
public:
    std::map<std::string, std::pair<double, double>> drawn;

    void handleObject(QPDFObjectHandle object, size_t, size_t) override {
        if (!object.isOperator()) {
            operands.push_back(object);
            return;
        }
        const std::string op = object.getOperatorValue();
        if (op == "q") {
            stack.push_back(current);
        } else if (op == "Q") {
            if (!stack.empty()) {
                current = stack.back();
                stack.pop_back();
            }
        } else if (op == "cm" && operands.size() == 6) {
            Matrix m{};
            bool numbers = true;
            for (size_t i = 0; i < 6; ++i) {
                numbers = numbers && operands[i].isNumber();
                if (numbers) m[i] = operands[i].getNumericValue();
            }
            if (numbers) current = multiply(m, current);
        } else if (op == "Do" && operands.size() == 1 && operands[0].isName()) {
            const double width = std::hypot(current[0], current[1]);
            const double height = std::hypot(current[2], current[3]);
            auto& size = drawn[operands[0].getName()];
            size = {std::max(size.first, width), std::max(size.second, height)};
        }
        operands.clear();
    }
    void handleEOF() override {}

private:
    Matrix current{1, 0, 0, 1, 0, 0};
    std::vector<Matrix> stack;
    std::vector<QPDFObjectHandle> operands;
};

// The filters whose output qpdf can decode fully; anything else (JBIG2, JPEG 2000, CCITT) is
// left as it is.
bool decodable(QPDFObjectHandle filter) {
    static const std::set<std::string> known{"/FlateDecode", "/LZWDecode",      "/RunLengthDecode",
                                             "/DCTDecode",   "/ASCIIHexDecode", "/ASCII85Decode"};
    if (filter.isNull()) return true;
    if (filter.isName()) return known.count(filter.getName()) > 0;
    if (!filter.isArray()) return false;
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
    if (!samples || samples->size() != expected) return false;

    try {
        vips::VImage pixels = vips::VImage::new_from_memory(samples->data(), samples->size(), int(width),
                                                            int(height), *bands, VIPS_FORMAT_UCHAR);
        pixels = pixels.copy(vips::VImage::option()->set(
            "interpretation", *bands == 1 ? VIPS_INTERPRETATION_B_W : VIPS_INTERPRETATION_sRGB));
        if (options.pixelsPerInch > 0 && candidate.drawnWidth > 0 && candidate.drawnHeight > 0) {
            const double wanted =
                std::max(candidate.drawnWidth / 72.0 * options.pixelsPerInch,
                         candidate.drawnHeight / 72.0 * options.pixelsPerInch * width / height);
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
        if (bytes.size() >= stored) return false;
        image.replaceStreamData(bytes, QPDFObjectHandle::newName("/DCTDecode"), QPDFObjectHandle::newNull());
        dictionary.replaceKey("/Width", QPDFObjectHandle::newInteger(pixels.width()));
        dictionary.replaceKey("/Height", QPDFObjectHandle::newInteger(pixels.height()));
        return true;
    } catch (const vips::VError&) {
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
        Placement placement;
        try {
            page.parseContents(&placement);
        } catch (const std::exception&) {
        }
        // Images inside forms, or on pages whose drawing could not be followed, are taken as
        // filling the page.
        const QPDFObjectHandle::Rectangle box = page.getMediaBox().getArrayAsRectangle();
        const double pageWidth = std::abs(box.urx - box.llx), pageHeight = std::abs(box.ury - box.lly);
        page.forEachImage(
            true, [&](QPDFObjectHandle& image, QPDFObjectHandle& xobjects, std::string const& key) {
                auto& candidate = candidates[image.getObjGen()];
                candidate.image = image;
                const bool onPage =
                    xobjects.isSameObjectAs(page.getObjectHandle().getKey("/Resources").getKey("/XObject"));
                const auto found = placement.drawn.find(key);
                const auto size = onPage && found != placement.drawn.end()
                                      ? found->second
                                      : std::make_pair(pageWidth, pageHeight);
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
