#pragma once
// Works on the pages of one PDF: splits it into one PDF per page, renders its pages into images
// of a target format, draws a page at the engine's resolution, and draws a first-page thumbnail.

#include "ImageFormat.h"
#include "InputDetection.h"
#include "JobMessage.h"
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

// One PDF per page, in `into` (named base + number) or in a new page folder beside the source
// (or in `beside`). With a limit, each page is shrunk and those left above it give warnings.
// On failure everything this call wrote is removed again. Throws ConversionError.
PageFiles splitPDF(const QString& url, const std::optional<QString>& into,
                   const std::optional<QString>& beside, std::optional<qint64> limit,
                   const std::function<void()>& onPage = {});

// Every page rendered and written in format, narrowed to width and fitted under limit: one file
// for a one-page PDF, else a page folder as splitPDF makes it. Pages written before a failure
// stay. Throws ConversionError.
PageFiles pdfToImages(const QString& url, ImageFormat format, const std::optional<QString>& into,
                      const std::optional<QString>& beside, std::optional<qint64> limit,
                      std::optional<int> width, const std::function<void()>& onPage = {});

// The pixel size a page of that size in points renders at: 200 dots per inch (or dpi), scaled
// down so the page never holds more than the pixel cap.
QSize renderSize(QSizeF page, double dpi = pdfDPI);
// The page on white at that size; none when it cannot be drawn.
std::optional<vips::VImage> render(const PdfRenderer& renderer, int index);

// The first page scaled to maxPixel on its long side; none for anything but a readable PDF.
std::optional<QImage> pdfThumbnail(const QString& url, int maxPixel);

} // namespace ImageConverter
