/*
 * Turns SVG bytes into PNG bytes by loading them twice: the first load gives only the natural
 * size, the second renders at the scale worked out from it. A libvips error on the way ends as
 * none, with the library's error text cleared.
 */
#include "SvgDrawing.h"

#include "EmbeddedImages.h"

#include <vips/vips8>

#include <algorithm>
#include <cmath>

namespace SvgDrawing {

std::optional<std::string> draw(const std::string& svg) {
    // The renderer decodes an embedded image whole before it draws it.
    if (!EmbeddedImages::withinCap(svg)) return std::nullopt;
    try {
        // The blob borrows the bytes of svg without copying, so svg must stay alive through the
        // write; Release drops this function's reference on every way out.
        VipsBlob* blob = vips_blob_new(nullptr, svg.data(), svg.size());
        struct Release {
            VipsBlob* blob;
            ~Release() { vips_area_unref(VIPS_AREA(blob)); }
        } release{blob};
        // At 72 dots per inch one pixel is one point.
        const vips::VImage natural = vips::VImage::svgload_buffer(blob);
        const double w = natural.width(), h = natural.height();
        if (!(w > 0 && h > 0) || !std::isfinite(w) || !std::isfinite(h)) return std::nullopt;
        const double longSide = std::max(w, h);
        // 512 × 256 gets scale 4 and becomes 2048 × 1024; 10000 × 5000 gets 0.8192 and becomes
        // 8192 × 4096; 3000 × 1000 keeps scale 1.
        const double target = longSide <= 2048 ? 2048 : longSide > 8192 ? 8192 : longSide;
        const double scale = target / longSide;
        // A very thin drawing would round to nothing: 30000 × 1 scales to a height of 0.27, which
        // is raised to 1.
        const int width = std::max(1, int(std::round(w * scale)));
        const int height = std::max(1, int(std::round(h * scale)));
        vips::VImage drawn = vips::VImage::svgload_buffer(blob, vips::VImage::option()->set("scale", scale));
        // The renderer rounds its own way; the drawing's size is the one computed above.
        if (drawn.width() != width || drawn.height() != height) {
            // Growing to the larger of both sizes first keeps the crop inside the image, whichever
            // side came out short.
            drawn = drawn.embed(0, 0, std::max(width, drawn.width()), std::max(height, drawn.height()),
                                vips::VImage::option()->set("extend", VIPS_EXTEND_BLACK));
            drawn = drawn.crop(0, 0, width, height);
        }
        void* buffer = nullptr;
        size_t length = 0;
        drawn.write_to_buffer(".png", &buffer, &length);
        std::string png(static_cast<const char*>(buffer), length);
        g_free(buffer);
        if (png.empty()) return std::nullopt;
        return png;
    } catch (const vips::VError&) {
        vips_error_clear();
        return std::nullopt;
    }
}

} // namespace SvgDrawing
