#include "PdfBuilder.h"

#include "DecodeWatch.h"

#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <utility>

namespace {

QPDFObjectHandle name(const char* text) {
    return QPDFObjectHandle::newName(text);
}

std::string number(double value) {
    char text[64];
    std::snprintf(text, sizeof text, "%.4f", value);
    return text;
}

// Makes an image when a stream of it is written and lets it go once all its streams are out, so
// a document of many lossless images holds one decoded image at a time while it is written.
class PixelSource {
public:
    PixelSource(std::function<vips::VImage()> make, int streams)
        : make(std::move(make))
        , streams(streams) {}
    vips::VImage image() {
        if (!made) made = make();
        return *made;
    }
    void written() {
        if (++done % streams == 0) made.reset();
    }

private:
    std::function<vips::VImage()> make;
    int streams;
    int done = 0;
    std::optional<vips::VImage> made;
};

// Produces the raw samples of some bands of an image when qpdf writes the stream.
class SampleProvider final : public QPDFObjectHandle::StreamDataProvider {
public:
    SampleProvider(std::shared_ptr<PixelSource> source,
                   std::function<vips::VImage(const vips::VImage&)> bands)
        : source(std::move(source))
        , bands(std::move(bands)) {}
    void provideStreamData(QPDFObjGen const&, Pipeline* pipeline) override {
        size_t length = 0;
        const vips::VImage image = source->image();
        void* data = bands(image).write_to_memory(&length);
        source->written();
        // libvips can lose a decoder's error between its workers: damaged pixels fail the write.
        if (DecodeWatch::damagedSource(image)) {
            g_free(data);
            throw std::runtime_error("an image of the document did not decode");
        }
        pipeline->write(static_cast<unsigned char const*>(data), length);
        g_free(data);
        pipeline->finish();
    }

private:
    std::shared_ptr<PixelSource> source;
    std::function<vips::VImage(const vips::VImage&)> bands;
};

QPDFObjectHandle imageDictionary(QPDF& pdf, int width, int height, const char* colourSpace) {
    QPDFObjectHandle image = QPDFObjectHandle::newStream(&pdf);
    QPDFObjectHandle dictionary = image.getDict();
    dictionary.replaceKey("/Type", name("/XObject"));
    dictionary.replaceKey("/Subtype", name("/Image"));
    dictionary.replaceKey("/Width", QPDFObjectHandle::newInteger(width));
    dictionary.replaceKey("/Height", QPDFObjectHandle::newInteger(height));
    dictionary.replaceKey("/BitsPerComponent", QPDFObjectHandle::newInteger(8));
    dictionary.replaceKey("/ColorSpace", name(colourSpace));
    return image;
}

// The content that draws an image stored with orientation 2…8 upright over a width × height page.
// The image's unit square maps onto the page, its first row at the top as the tag describes it:
// a mirror, a half turn or a quarter turn of the picture, drawn by the viewer, never turned in
// memory.
std::string turnedImageContent(const std::string& image, double width, double height, int orientation) {
    const double w = width, h = height;
    // a b c d e f of the matrix, by orientation.
    const double matrices[8][6] = {
        {w, 0, 0, h, 0, 0},   // 1: as stored
        {-w, 0, 0, h, w, 0},  // 2: mirrored left to right
        {-w, 0, 0, -h, w, h}, // 3: half turn
        {w, 0, 0, -h, 0, h},  // 4: mirrored top to bottom
        {0, -h, -w, 0, w, h}, // 5: mirrored along the diagonal
        {0, -h, w, 0, 0, h},  // 6: a quarter turn clockwise
        {0, h, w, 0, 0, 0},   // 7: mirrored along the other diagonal
        {0, h, -w, 0, w, 0},  // 8: a quarter turn anticlockwise
    };
    const double* m = matrices[orientation - 1];
    std::string content = "q";
    for (int i = 0; i < 6; ++i) {
        // Appended piece by piece: g++ 12 mistakes "literal" + string for an overlapping copy.
        content += ' ';
        content += number(m[i]);
    }
    content += " cm ";
    content += image;
    content += " Do Q\n";
    return content;
}

} // namespace

namespace PdfBuilder {

QPDFObjectHandle jpegImage(QPDF& pdf, const QByteArray& jpeg, int width, int height, int bands,
                           const QByteArray& iccProfile, const std::shared_ptr<PdfSpool>& spool) {
    QPDFObjectHandle image = imageDictionary(pdf, width, height, bands == 1 ? "/DeviceGray" : "/DeviceRGB");
    if (!iccProfile.isEmpty()) {
        QPDFObjectHandle profile = QPDFObjectHandle::newStream(&pdf, iccProfile.toStdString());
        profile.getDict().replaceKey("/N", QPDFObjectHandle::newInteger(bands == 1 ? 1 : 3));
        image.getDict().replaceKey(
            "/ColorSpace", QPDFObjectHandle::newArray({name("/ICCBased"), pdf.makeIndirectObject(profile)}));
    }
    if (spool) {
        image.replaceStreamData(spool->keep(jpeg), name("/DCTDecode"), QPDFObjectHandle::newNull());
    } else {
        image.replaceStreamData(jpeg.toStdString(), name("/DCTDecode"), QPDFObjectHandle::newNull());
    }
    return image;
}

QPDFObjectHandle pixelImage(QPDF& pdf, std::function<vips::VImage()> make) {
    // Opening the image reads its header only; its pixels are decoded when it is written.
    const vips::VImage image = make();
    const bool alpha = image.has_alpha();
    const int bands = image.bands();
    const int colours = bands - (alpha ? 1 : 0);
    const auto source = std::make_shared<PixelSource>(std::move(make), alpha ? 2 : 1);
    QPDFObjectHandle stream =
        imageDictionary(pdf, image.width(), image.height(), colours == 1 ? "/DeviceGray" : "/DeviceRGB");
    stream.replaceStreamData(std::make_shared<SampleProvider>(
                                 source,
                                 [colours](const vips::VImage& pixels) {
                                     return colours == 1
                                                ? pixels[0]
                                                : pixels.extract_band(0, vips::VImage::option()->set("n", 3));
                                 }),
                             QPDFObjectHandle::newNull(), QPDFObjectHandle::newNull());
    if (alpha) {
        QPDFObjectHandle mask = imageDictionary(pdf, image.width(), image.height(), "/DeviceGray");
        mask.replaceStreamData(std::make_shared<SampleProvider>(
                                   source, [bands](const vips::VImage& pixels) { return pixels[bands - 1]; }),
                               QPDFObjectHandle::newNull(), QPDFObjectHandle::newNull());
        stream.getDict().replaceKey("/SMask", pdf.makeIndirectObject(mask));
    }
    stream.getDict().replaceKey("/Interpolate", QPDFObjectHandle::newBool(true));
    return stream;
}

std::string imageContent(const std::string& image, double x, double y, double width, double height) {
    return "q " + number(width) + " 0 0 " + number(height) + " " + number(x) + " " + number(y) + " cm " +
           image + " Do Q\n";
}

QPDFObjectHandle imagePage(QPDF& pdf, QPDFObjectHandle image, double width, double height, int orientation) {
    QPDFObjectHandle page = pdf.makeIndirectObject(QPDFObjectHandle::newDictionary());
    page.replaceKey("/Type", name("/Page"));
    page.replaceKey("/MediaBox",
                    QPDFObjectHandle::newArray(QPDFObjectHandle::Rectangle(0, 0, width, height)));
    QPDFObjectHandle xobjects = QPDFObjectHandle::newDictionary();
    xobjects.replaceKey("/Im0", pdf.makeIndirectObject(image));
    QPDFObjectHandle resources = QPDFObjectHandle::newDictionary();
    resources.replaceKey("/XObject", xobjects);
    page.replaceKey("/Resources", resources);
    page.replaceKey("/Contents", pdf.makeIndirectObject(QPDFObjectHandle::newStream(
                                     &pdf, orientation > 1 && orientation <= 8
                                               ? turnedImageContent("/Im0", width, height, orientation)
                                               : imageContent("/Im0", 0, 0, width, height))));
    return page;
}

int rotation(QPDFPageObjectHelper& page) {
    QPDFObjectHandle rotate = page.getAttribute("/Rotate", false);
    if (!rotate.isInteger()) return 0;
    // Any multiple of 90 is valid (-90, 450); viewers take anything else as no turn.
    const long long turn = ((rotate.getIntValue() % 360) + 360) % 360;
    return turn % 90 == 0 ? int(turn) : 0;
}

std::pair<double, double> uprightSize(QPDFPageObjectHelper& page) {
    const QPDFObjectHandle::Rectangle box = page.getMediaBox().getArrayAsRectangle();
    const double width = std::abs(box.urx - box.llx), height = std::abs(box.ury - box.lly);
    const int turn = rotation(page);
    if (turn == 90 || turn == 270) return {height, width};
    return {width, height};
}

QPDFObjectHandle placedPage(QPDF& pdf, QPDFPageObjectHelper& source) {
    const auto [width, height] = uprightSize(source);
    // qpdf turns the form only for exactly 90, 180 or 270: give the page its turn in that form
    // (in the source held in memory, which is never written).
    source.getObjectHandle().replaceKey("/Rotate", QPDFObjectHandle::newInteger(rotation(source)));
    QPDFObjectHandle form = source.getFormXObjectForPage(true);
    // The whole media box, not the trim box qpdf takes by default.
    form.getDict().replaceKey("/BBox", source.getMediaBox());
    QPDFObjectHandle copied = pdf.copyForeignObject(form);

    QPDFObjectHandle page = pdf.makeIndirectObject(QPDFObjectHandle::newDictionary());
    page.replaceKey("/Type", name("/Page"));
    page.replaceKey("/MediaBox",
                    QPDFObjectHandle::newArray(QPDFObjectHandle::Rectangle(0, 0, width, height)));
    QPDFObjectHandle xobjects = QPDFObjectHandle::newDictionary();
    xobjects.replaceKey("/Fx0", copied);
    QPDFObjectHandle resources = QPDFObjectHandle::newDictionary();
    resources.replaceKey("/XObject", xobjects);
    page.replaceKey("/Resources", resources);
    QPDFPageObjectHelper placed(page);
    const std::string content = placed.placeFormXObject(
        copied, "/Fx0", QPDFObjectHandle::Rectangle(0, 0, width, height), true, true, true);
    page.replaceKey("/Contents", pdf.makeIndirectObject(QPDFObjectHandle::newStream(&pdf, content)));
    return page;
}

void showOnly(QPDF& pdf, QPDFPageObjectHelper& page, QPDFObjectHandle image, double x, double y, double width,
              double height) {
    QPDFObjectHandle xobjects = QPDFObjectHandle::newDictionary();
    xobjects.replaceKey("/Im0", pdf.makeIndirectObject(image));
    QPDFObjectHandle resources = QPDFObjectHandle::newDictionary();
    resources.replaceKey("/XObject", xobjects);
    QPDFObjectHandle dictionary = page.getObjectHandle();
    dictionary.replaceKey("/Resources", resources);
    dictionary.replaceKey("/Contents", pdf.makeIndirectObject(QPDFObjectHandle::newStream(
                                           &pdf, imageContent("/Im0", x, y, width, height))));
}

} // namespace PdfBuilder
