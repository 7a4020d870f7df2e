#include "PdfRenderer.h"

#include <QFile>

#include <cairo.h>
#include <poppler.h>

#include <cstring>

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

std::optional<vips::VImage> PdfRenderer::render(int index, int width, int height) const {
    Page page{poppler_document_get_page(document->pdf, index)};
    if (!page.page || width < 1 || height < 1) return std::nullopt;
    double pageWidth = 0, pageHeight = 0;
    poppler_page_get_size(page.page, &pageWidth, &pageHeight);
    if (!(pageWidth > 0 && pageHeight > 0)) return std::nullopt;

    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        return std::nullopt;
    }
    cairo_t* cr = cairo_create(surface);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    cairo_scale(cr, width / pageWidth, height / pageHeight);
    poppler_page_render(page.page, cr);
    const bool drawn = cairo_status(cr) == CAIRO_STATUS_SUCCESS;
    cairo_destroy(cr);
    cairo_surface_flush(surface);
    if (!drawn) {
        cairo_surface_destroy(surface);
        return std::nullopt;
    }
    // Cairo keeps 0xXXRRGGBB words: B, G, R, X in memory on this little-endian machine. Its rows
    // of four-byte pixels need no padding, so vips reads the surface as it is.
    const int stride = cairo_image_surface_get_stride(surface);
    std::optional<vips::VImage> result;
    if (stride == width * 4) {
        VipsImage* bgrx =
            vips_image_new_from_memory(cairo_image_surface_get_data(surface), size_t(stride) * size_t(height),
                                       width, height, 4, VIPS_FORMAT_UCHAR);
        if (bgrx) {
            const vips::VImage wrapped(bgrx);
            try {
                result = vips::VImage::bandjoin({wrapped[2], wrapped[1], wrapped[0]})
                             .copy(vips::VImage::option()->set("interpretation", VIPS_INTERPRETATION_sRGB))
                             .copy_memory();
            } catch (const vips::VError&) {
                vips_error_clear();
            }
        }
    }
    cairo_surface_destroy(surface);
    return result;
}
