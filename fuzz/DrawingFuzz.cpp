// Drawing outside content in the drawing helper, under tight limits. The first byte chooses a PDF
// page or an SVG drawing, the rest is the file. Whatever the bytes, the fuzzing process never
// crashes or hangs: the drawing comes back at its exact size or not at all.

#include "FuzzSupport.h"

#include "engine/ImageConverter.h"
#include "platform/BoundedDrawing.h"

#include <QImage>

using namespace ImageConverter;

namespace {

// Tight enough for a fuzzing pace; a drawing over them is simply no drawing.
const BoundedDrawing::Limits limits{.memoryBytes = qint64(768) << 20,
                                    .processorTime = std::chrono::seconds(2),
                                    .deadline = std::chrono::milliseconds(4'000)};

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Fuzz::start();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const QByteArray content = Fuzz::bytesOf(data + 1, size - 1);
    if (data[0] % 2 == 0) {
        const QString path = Fuzz::inputFile(QStringLiteral(".pdf"), content);
        if (const auto thumbnail = pdfThumbnail(path, 96, limits)) {
            Fuzz::require(!thumbnail->isNull(), "a drawn page is a picture");
            Fuzz::require(std::max(thumbnail->width(), thumbnail->height()) <= 96 &&
                              std::min(thumbnail->width(), thumbnail->height()) >= 1,
                          "a thumbnail keeps its size");
        }
        return 0;
    }
    if (const auto png = rasterize(content, limits)) {
        const QImage drawing = QImage::fromData(*png, "PNG");
        Fuzz::require(!drawing.isNull(), "an SVG drawing is a PNG");
        const int longSide = std::max(drawing.width(), drawing.height());
        Fuzz::require(longSide >= 2048 && longSide <= 8192,
                      "an SVG drawing's long side is 2,048 to 8,192 pixels");
    }
    return 0;
}
