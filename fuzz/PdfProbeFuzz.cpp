// The PDF probe and page count. The input is the content of a file named as a PDF. Whatever the
// bytes, opening ends with a document of at least one page or with "unreadable" or "locked",
// both ways of reading agree on the page count, and every page the renderer reports maps to a
// drawing size within the pixel cap.

#include "FuzzSupport.h"

#include "engine/ImageConverter.h"
#include "platform/PdfRenderer.h"

#include <cmath>
#include <cstring>

using namespace ImageConverter;

namespace {

// The drawing size of any page size: at least one pixel a side, never over the cap.
void checkRenderSize(QSizeF page) {
    if (!(page.width() > 0 && page.height() > 0)) return;
    const QSize pixels = renderSize(page);
    Fuzz::require(pixels.width() >= 1 && pixels.height() >= 1, "a page draws at least one pixel a side");
    Fuzz::require(qint64(pixels.width()) * pixels.height() <= maxPixels, "a page draws within the pixel cap",
                  QStringLiteral("%1×%2 points").arg(page.width()).arg(page.height()));
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Fuzz::start();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The first 16 bytes are also taken as a page size, so the drawing size meets sizes no
    // document would spell.
    if (size >= 16) {
        double width = 0, height = 0;
        std::memcpy(&width, data, 8);
        std::memcpy(&height, data + 8, 8);
        checkRenderSize({width, height});
    }

    const QString path = Fuzz::inputFile(QStringLiteral(".pdf"), Fuzz::bytesOf(data, size));
    Fuzz::require(isPdf(path), "a .pdf name is a PDF");

    int pages = 0;
    try {
        pages = validate(path);
        Fuzz::require(pages >= 1, "an opened PDF has a page");
    } catch (const ConversionError& error) {
        Fuzz::require(error.kind() == ConversionError::Kind::unreadable ||
                          error.kind() == ConversionError::Kind::locked,
                      "a PDF fails only as unreadable or locked");
    }

    // Reading on demand, as a merge does, sees the same document.
    PdfDocument::Status status;
    const auto onDemand = PdfDocument::open(path, &status, PdfDocument::Reading::onDemand);
    if (pages > 0) {
        Fuzz::require(onDemand && onDemand->pageCount() == pages, "both readings count the same pages");
    } else {
        Fuzz::require(!onDemand || onDemand->pageCount() == 0, "both readings fail alike");
    }

    if (pages == 0) return 0;
    const auto renderer = PdfRenderer::open(path);
    if (!renderer) return 0;
    for (int i = 0; i < std::min(renderer->pageCount(), 50); ++i)
        checkRenderSize(renderer->pageSize(i));
    return 0;
}
