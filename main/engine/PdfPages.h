#pragma once
// Works on the pages of one PDF: splits it into one PDF per page, renders its pages into images
// of a target format, draws a page at the engine's resolution, and draws a first-page thumbnail.

#include "ImageFormat.h"
#include "InputDetection.h"
#include "JobMessage.h"
#include "platform/BoundedDrawing.h"
#include "platform/PdfRenderer.h"

#include <QImage>
#include <QSize>
#include <QString>

#include <vips/vips8>

#include <functional>
#include <optional>
#include <vector>

namespace ImageConverter {

struct PageFiles {
    std::vector<QString> files;
    // The folder that holds the pages, or the one file of a one-page render.
    QString reveal;
    std::vector<JobMessage> warnings;
};

// A page number padded with zeros to the digits of the total: 7 of 12 is "07".
QString pageNumber(int page, int total);

struct SplitOptions {
    // The folder the pages go to; none: the source's own.
    std::optional<QString> destination = std::nullopt;
    // Whether the pages go into a new page folder in the destination (named after the source with
    // the job's tags, each page named by its number), or straight into the destination (each page
    // named after the source and its number).
    bool inPageFolder = true;
    // Bytes per page file.
    std::optional<qint64> limit = std::nullopt;
    // Called once after each page file is complete.
    std::function<void()> onPage = {};
};

// One PDF per page. With a limit, each page is shrunk and those left above it give warnings.
// On failure everything this call wrote is removed again. Throws ConversionError.
PageFiles splitPdf(const QString& path, const SplitOptions& options = {});

struct PageImageOptions {
    // The folder the pages go to, as for splitPdf.
    std::optional<QString> destination = std::nullopt;
    bool inPageFolder = true;
    // Bytes per image.
    std::optional<qint64> limit = std::nullopt;
    // Maximum width in pixels.
    std::optional<int> width = std::nullopt;
    std::function<void()> onPage = {};
    // What drawing a page may take.
    BoundedDrawing::Limits drawingLimits = {};
};

// Every page rendered and written in format, narrowed to width and fitted under limit: one file
// in the destination for a one-page PDF, else the pages as splitPdf places them. Pages written
// before a failure stay. Throws ConversionError.
PageFiles pdfToImages(const QString& path, ImageFormat format, const PageImageOptions& options = {});

// The pixel size a page of that size in points renders at: 200 dots per inch (or dpi), scaled
// down so the page never holds more than the pixel cap.
QSize renderSize(QSizeF page, double dpi = pdfDpi);
// The page on white at that size; none when it cannot be drawn.
std::optional<vips::VImage> render(const PdfRenderer& renderer, int index);

// The first page scaled to maxPixel on its long side, drawn under drawingLimits; none for anything
// but a readable PDF.
std::optional<QImage> pdfThumbnail(const QString& path, int maxPixel,
                                   const BoundedDrawing::Limits& drawingLimits = {});

} // namespace ImageConverter
