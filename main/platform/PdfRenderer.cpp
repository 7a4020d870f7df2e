/*
 * Answers page count, size and text from one poppler document kept open, while hasText and render
 * pass only the path, page index and limits on to BoundedDrawing. Those two therefore need the
 * file to stay at its path for as long as the renderer is used.
 */
#include "PdfRenderer.h"

#include <QFile>

#include <poppler.h>

struct PdfRenderer::Document {
    PopplerDocument* pdf = nullptr;
    QString path;
    BoundedDrawing::Limits limits;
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

std::unique_ptr<PdfRenderer> PdfRenderer::open(const QString& path, const BoundedDrawing::Limits& limits) {
    GError* error = nullptr;
    // GLib converts absolute paths only: a relative one fails here and gives no renderer.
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
    // The constructor is private, so make_unique cannot reach it. Once stored below, the poppler
    // reference is released by Document's destructor.
    std::unique_ptr<PdfRenderer> renderer(new PdfRenderer);
    renderer->document = std::make_unique<Document>();
    renderer->document->pdf = pdf;
    renderer->document->path = path;
    renderer->document->limits = limits;
    return renderer;
}

int PdfRenderer::pageCount() const {
    return poppler_document_get_n_pages(document->pdf);
}

QSizeF PdfRenderer::pageSize(int index) const {
    // poppler hands over a reference of its own for each page; Page drops it on every return path.
    Page page{poppler_document_get_page(document->pdf, index)};
    // A missing page gives QSizeF's default of -1 by -1, which is invalid, not an empty 0 by 0
    // page.
    if (!page.page) return {};
    double width = 0, height = 0;
    poppler_page_get_size(page.page, &width, &height);
    return {width, height};
}

std::optional<QString> PdfRenderer::text(int index) const {
    Page page{poppler_document_get_page(document->pdf, index)};
    if (!page.page) return std::nullopt;
    gchar* text = poppler_page_get_text(page.page);
    // The text is copied into the QString before poppler's buffer is freed.
    const QString result = QString::fromUtf8(text ? text : "");
    g_free(text);
    return result;
}

std::optional<bool> PdfRenderer::hasText(int index) const {
    if (index < 0 || index >= pageCount()) return std::nullopt;
    return BoundedDrawing::pdfPageHasText(document->path, index, document->limits);
}

std::optional<vips::VImage> PdfRenderer::render(int index, int width, int height) const {
    if (index < 0 || index >= pageCount()) return std::nullopt;
    return BoundedDrawing::pdfPage(document->path, index, width, height, document->limits);
}
