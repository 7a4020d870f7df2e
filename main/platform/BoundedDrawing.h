#pragma once
// Drawing of outside content, PDF pages and SVG drawings, in the drawing helpers (kelvara-draw and
// kelvara-draw-svg, programs of our own beside the running one, kept running between drawings)
// under a memory limit, a processor-time limit for each drawing and a deadline after which the
// helper is killed. A drawing that hits any of them, or fails in any other way, is
// simply no drawing: the caller treats the file as unreadable. Safe from any thread.

#include "draw/DrawProtocol.h"

#include <QByteArray>
#include <QString>

#include <vips/vips8>

#include <chrono>
#include <optional>

namespace BoundedDrawing {

struct Limits {
    // The helper's whole address space.
    qint64 memoryBytes = qint64(1536) << 20;
    std::chrono::seconds processorTime{30};
    // Wall-clock time, waiting included. Generous: the processor time is the real bound, this
    // one ends a helper that waits instead of working, without failing honest drawings on a busy
    // machine.
    std::chrono::milliseconds deadline{120'000};
};
Limits limits();
// Replaces the limits, for tests of hostile files.
void setLimits(const Limits& limits);

// Page index of the PDF drawn on white into width × height pixels, 8-bit sRGB, three bands.
std::optional<vips::VImage> pdfPage(const QString& path, int index, int width, int height);
// Whether page index of the PDF has text other than white space, read under the same limits as
// a drawing; none when the page is missing or reading it fails or goes beyond the limits.
std::optional<bool> pdfPageHasText(const QString& path, int index);
// The most SVG bytes drawn: a larger file is no drawing and need not be read.
inline constexpr qint64 largestSvg = qint64(DrawProtocol::largestSvg);
// The PNG drawing of SVG bytes (see the helper for its size).
std::optional<QByteArray> svg(const QByteArray& svg);

// Starts a page helper in the background, so that the first page drawn finds the renderer and
// its fonts loaded. Returns at once.
void warmUp();

// Where a helper is looked for: beside the running program.
QString helperPath(const QString& name);

} // namespace BoundedDrawing
