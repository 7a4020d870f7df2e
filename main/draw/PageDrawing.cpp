#include "PageDrawing.h"

#include <cairo.h>
#include <poppler.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <vector>

#include <unistd.h>

namespace {

// The most pixels a side of one drawing surface can take, and the most pixels drawn at once.
constexpr int largestSide = 32767;
constexpr long long largestBand = 1LL << 26;

template <class T> struct Owned {
    T* object;
    ~Owned() {
        if (object) g_object_unref(object);
    }
};

bool writeAll(int out, const unsigned char* data, size_t length) {
    while (length > 0) {
        const ssize_t put = ::write(out, data, length);
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) return false;
        data += put;
        length -= size_t(put);
    }
    return true;
}

// Draws the rectangle (x, y, w, h) of the page on white into the band's RGB pixels, whose rows
// are `row` bytes apart; false when drawing fails.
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
            unsigned char* to = rgb + size_t(line) * row + size_t(x) * 3;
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

namespace PageDrawing {

bool draw(const std::string& path, int index, int width, int height, int out) {
    if (width < 1 || height < 1) return false;
    GError* error = nullptr;
    gchar* uri = g_filename_to_uri(path.c_str(), nullptr, &error);
    if (!uri) {
        g_clear_error(&error);
        return false;
    }
    Owned<PopplerDocument> document{poppler_document_new_from_file(uri, nullptr, &error)};
    g_free(uri);
    g_clear_error(&error);
    if (!document.object) return false;
    Owned<PopplerPage> page{poppler_document_get_page(document.object, index)};
    if (!page.object) return false;
    double pageWidth = 0, pageHeight = 0;
    poppler_page_get_size(page.object, &pageWidth, &pageHeight);
    if (!(pageWidth > 0 && pageHeight > 0)) return false;
    const double scaleX = width / pageWidth, scaleY = height / pageHeight;

    // A page larger than one surface or band is drawn in parts, a band of rows at a time.
    const int partWidth = std::min(width, largestSide);
    const int bandHeight = int(std::clamp<long long>(largestBand / partWidth, 1, largestSide));
    const size_t row = size_t(width) * 3;
    std::vector<unsigned char> band(row * size_t(std::min(bandHeight, height)));
    for (int y = 0; y < height; y += bandHeight) {
        const int rows = std::min(bandHeight, height - y);
        for (int x = 0; x < width; x += partWidth) {
            // Each part draws at its own place in the band: shift the page up by the band's top.
            if (!drawPart(page.object, scaleX, scaleY, x, y, std::min(partWidth, width - x), rows,
                          band.data(), row))
                return false;
        }
        if (!writeAll(out, band.data(), row * size_t(rows))) return false;
    }
    return true;
}

} // namespace PageDrawing
