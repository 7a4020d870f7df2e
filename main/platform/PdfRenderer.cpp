#include "PdfRenderer.h"

#include <QFile>

#include <cairo.h>
#include <poppler.h>

#include <algorithm>
#include <cstdint>

struct PdfRenderer::Document {
    PopplerDocument* pdf = nullptr;
    ~Document() {
        if (pdf) g_object_unref(pdf);
    }
};

namespace {

struct Page {
    PopplerPage* page;
    ~Page() {
        if (page) g_object_unref(page);
    }
};

} // namespace

PdfRenderer::~PdfRenderer() = default;

std::unique_ptr<PdfRenderer> PdfRenderer::open(const QString& path) {
    GError* error = nullptr;
    gchar* uri = g_filename_to_uri(QFile::encodeName(path).constData(), nullptr, &error);
    if (!uri) {
        g_clear_error(&error);
        return nullptr;
    }
    PopplerDocument* pdf = poppler_document_new_from_file(uri, nullptr, &error);
    g_free(uri);
    if (!pdf) {
        g_clear_error(&error);
        return nullptr;
    }
    std::unique_ptr<PdfRenderer> renderer(new PdfRenderer);
    renderer->document = std::make_unique<Document>();
    renderer->document->pdf = pdf;
    return renderer;
}

int PdfRenderer::pageCount() const {
    return poppler_document_get_n_pages(document->pdf);
}

QSizeF PdfRenderer::pageSize(int index) const {
    Page page{poppler_document_get_page(document->pdf, index)};
    if (!page.page) return {};
    double width = 0, height = 0;
    poppler_page_get_size(page.page, &width, &height);
    return {width, height};
}

std::optional<QString> PdfRenderer::text(int index) const {
    Page page{poppler_document_get_page(document->pdf, index)};
    if (!page.page) return std::nullopt;
    gchar* text = poppler_page_get_text(page.page);
    const QString result = QString::fromUtf8(text ? text : "");
    g_free(text);
    return result;
}

namespace {

// The most pixels a side of one drawing surface can take, and the most pixels drawn at once: a
// large page is drawn in bands straight into the finished picture, so all it holds beside that
// picture is one band.
constexpr int largestSide = 32767;
constexpr qint64 largestBand = qint64(1) << 26;

// Draws one rectangle (x, y, w, h) of the page, on white, into its place in the picture's RGB
// pixels, whose rows are `row` bytes apart; false when drawing fails.
bool drawPart(PopplerPage* page, double scaleX, double scaleY, int x, int y, int w, int h, unsigned char* rgb,
              size_t row) {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h);
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        return false;
    }
    cairo_t* cr = cairo_create(surface);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    cairo_translate(cr, -x, -y);
    cairo_scale(cr, scaleX, scaleY);
    poppler_page_render(page, cr);
    const bool drawn = cairo_status(cr) == CAIRO_STATUS_SUCCESS;
    cairo_destroy(cr);
    cairo_surface_flush(surface);
    if (drawn) {
        // Cairo keeps native 0xXXRRGGBB words, rows `stride` bytes apart.
        const unsigned char* data = cairo_image_surface_get_data(surface);
        const int stride = cairo_image_surface_get_stride(surface);
        for (int line = 0; line < h; ++line) {
            const auto* from = reinterpret_cast<const uint32_t*>(data + size_t(line) * size_t(stride));
            unsigned char* to = rgb + size_t(y + line) * row + size_t(x) * 3;
            for (int column = 0; column < w; ++column) {
                const uint32_t pixel = from[column];
                to[0] = (pixel >> 16) & 0xff;
                to[1] = (pixel >> 8) & 0xff;
                to[2] = pixel & 0xff;
                to += 3;
            }
        }
    }
    cairo_surface_destroy(surface);
    return drawn;
}

} // namespace

std::optional<vips::VImage> PdfRenderer::render(int index, int width, int height) const {
    Page page{poppler_document_get_page(document->pdf, index)};
    if (!page.page || width < 1 || height < 1) return std::nullopt;
    double pageWidth = 0, pageHeight = 0;
    poppler_page_get_size(page.page, &pageWidth, &pageHeight);
    if (!(pageWidth > 0 && pageHeight > 0)) return std::nullopt;
    const double scaleX = width / pageWidth, scaleY = height / pageHeight;

    VipsImage* picture = vips_image_new_memory();
    vips_image_init_fields(picture, width, height, 3, VIPS_FORMAT_UCHAR, VIPS_CODING_NONE,
                           VIPS_INTERPRETATION_sRGB, 1.0, 1.0);
    if (vips_image_write_prepare(picture) != 0) {
        g_object_unref(picture);
        vips_error_clear();
        return std::nullopt;
    }
    const vips::VImage result(picture);
    auto* rgb = static_cast<unsigned char*>(VIPS_IMAGE_ADDR(picture, 0, 0));
    const size_t row = size_t(VIPS_IMAGE_SIZEOF_LINE(picture));

    // A page larger than one surface or band is drawn in parts.
    const int partWidth = std::min(width, largestSide);
    const int partHeight = int(std::clamp<qint64>(largestBand / partWidth, 1, largestSide));
    for (int y = 0; y < height; y += partHeight)
        for (int x = 0; x < width; x += partWidth)
            if (!drawPart(page.page, scaleX, scaleY, x, y, std::min(partWidth, width - x),
                          std::min(partHeight, height - y), rgb, row))
                return std::nullopt;
    return result;
}
