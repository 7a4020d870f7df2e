#pragma once
// Drawing of outside content, PDF pages and SVG drawings, in the drawing helpers (kelvara-draw and
// kelvara-draw-svg, programs of our own beside the running one, kept running between drawings)
// under a memory limit, a processor-time limit for each drawing and a deadline after which the
// helper is killed. The limits come with each drawing; a helper runs under the limits it was
// started with and draws only for callers that give the same. A drawing that hits any of them, or
// fails in any other way, is simply no drawing: the caller treats the file as unreadable. Safe
// from any thread.

#include "draw/DrawProtocol.h"

#include <QByteArray>
#include <QString>

#include <vips/vips8>

#include <chrono>
#include <optional>

namespace BoundedDrawing {

// The program draws under these defaults everywhere; a caller may give tighter ones, as tests of
// hostile files do so that such a file fails fast.
struct Limits {
    // The helper's whole address space.
    qint64 memoryBytes = qint64(1536) << 20;
    std::chrono::seconds processorTime{30};
    // Wall-clock time, waiting included. Generous: the processor time is the real bound, this
    // one ends a helper that waits instead of working, without failing honest drawings on a busy
    // machine.
    std::chrono::milliseconds deadline{120'000};
};

// Page index of the PDF drawn on white into width × height pixels, 8-bit sRGB, three bands.
std::optional<vips::VImage> pdfPage(const QString& path, int index, int width, int height,
                                    const Limits& limits);
// Whether page index of the PDF has text other than white space, read under the same limits as
// a drawing; none when the page is missing or reading it fails or goes beyond the limits.
std::optional<bool> pdfPageHasText(const QString& path, int index, const Limits& limits);
// The most SVG bytes drawn: a larger file is no drawing and need not be read.
inline constexpr qint64 largestSvg = qint64(DrawProtocol::largestSvg);
// The PNG drawing of SVG bytes (see the helper for its size).
std::optional<QByteArray> svg(const QByteArray& svg, const Limits& limits);

// Starts a page helper under the program's limits in the background, so that the first page
// drawn finds the renderer and its fonts loaded. Returns at once.
void warmUp();

// Where a helper is looked for: beside the running program.
QString helperPath(const QString& name);

} // namespace BoundedDrawing
