#include "PageDrawing.h"

#include <cairo.h>
#include <poppler.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <vector>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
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

bool OpenDocument::Identity::operator==(const Identity& other) const {
    return device == other.device && inode == other.inode && size == other.size &&
           modified.tv_sec == other.modified.tv_sec && modified.tv_nsec == other.modified.tv_nsec;
}

void OpenDocument::forget() {
    if (document) g_object_unref(document);
    document = nullptr;
    identity = {};
}

PopplerDocument* OpenDocument::at(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        forget();
        return nullptr;
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        forget();
        return nullptr;
    }
    const Identity seen{info.st_dev, info.st_ino, info.st_size, info.st_mtim};
    if (document && seen == identity) {
        ::close(fd);
        return document;
    }
    forget();
    // The document reads through this very descriptor, so what was identified is what is drawn;
    // poppler owns it from here.
    GError* error = nullptr;
    document = poppler_document_new_from_fd(fd, nullptr, &error);
    g_clear_error(&error);
    if (document) identity = seen;
    return document;
}

std::optional<bool> hasText(PopplerDocument* document, int index) {
    if (!document || index < 0 || index >= poppler_document_get_n_pages(document)) return std::nullopt;
    Owned<PopplerPage> page{poppler_document_get_page(document, index)};
    if (!page.object) return std::nullopt;
    gchar* text = poppler_page_get_text(page.object);
    bool found = false;
    for (const gchar* at = text; at && *at && !found; at = g_utf8_next_char(at))
        found = !g_unichar_isspace(g_utf8_get_char(at));
    g_free(text);
    return found;
}

bool draw(PopplerDocument* document, int index, int width, int height, int pixels, Output output) {
    if (!document || width < 1 || height < 1) return false;
    const size_t row = size_t(width) * 3;
    struct stat info {};
    if (output == Output::memoryFile &&
        (::fstat(pixels, &info) != 0 || uint64_t(info.st_size) != uint64_t(row) * uint64_t(height)))
        return false;
    if (index < 0 || index >= poppler_document_get_n_pages(document)) return false;
    Owned<PopplerPage> page{poppler_document_get_page(document, index)};
    if (!page.object) return false;
    double pageWidth = 0, pageHeight = 0;
    poppler_page_get_size(page.object, &pageWidth, &pageHeight);
    if (!(pageWidth > 0 && pageHeight > 0)) return false;
    const double scaleX = width / pageWidth, scaleY = height / pageHeight;

    // A page larger than one surface or band is drawn in parts, a band of rows at a time; only
    // the band's rows of the memory file are mapped meanwhile.
    const int partWidth = std::min(width, largestSide);
    const int bandHeight = int(std::clamp<long long>(largestBand / partWidth, 1, largestSide));
    const size_t pageSize = size_t(::sysconf(_SC_PAGESIZE));
    std::vector<unsigned char> streamed;
    for (int y = 0; y < height; y += bandHeight) {
        const int rows = std::min(bandHeight, height - y);
        if (output == Output::stream) {
            streamed.resize(row * size_t(rows));
            bool drawn = true;
            for (int x = 0; x < width && drawn; x += partWidth)
                drawn = drawPart(page.object, scaleX, scaleY, x, y, std::min(partWidth, width - x), rows,
                                 streamed.data(), row);
            if (!drawn || !writeAll(pixels, streamed.data(), streamed.size())) return false;
            continue;
        }
        const size_t first = size_t(y) * row, mappedFrom = first / pageSize * pageSize;
        const size_t mappedLength = first + size_t(rows) * row - mappedFrom;
        void* mapped =
            ::mmap(nullptr, mappedLength, PROT_READ | PROT_WRITE, MAP_SHARED, pixels, off_t(mappedFrom));
        if (mapped == MAP_FAILED) return false;
        unsigned char* band = static_cast<unsigned char*>(mapped) + (first - mappedFrom);
        bool drawn = true;
        for (int x = 0; x < width && drawn; x += partWidth)
            // Each part draws at its own place in the band: shift the page up by the band's top.
            drawn =
                drawPart(page.object, scaleX, scaleY, x, y, std::min(partWidth, width - x), rows, band, row);
        ::munmap(mapped, mappedLength);
        if (!drawn) return false;
    }
    return true;
}

} // namespace PageDrawing
