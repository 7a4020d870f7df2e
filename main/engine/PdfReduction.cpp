#include "PdfReduction.h"

#include "ConversionError.h"
#include "ImageEncoding.h"
#include "InputDetection.h"
#include "LS.h"
#include "OutputNames.h"
#include "PdfPages.h"
#include "SizeLimit.h"
#include "platform/PdfBuilder.h"
#include "platform/PdfImages.h"
#include "platform/PdfLimits.h"
#include "platform/PdfOutput.h"
#include "platform/PdfRenderer.h"

#include <QFile>

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>

#include <cmath>
#include <memory>
#include <vector>

namespace ImageConverter {

namespace {

// The source, when it is within what the engine works on.
std::unique_ptr<QPDF> openQuietly(const QString& path) {
    auto pdf = std::make_unique<QPDF>();
    pdf->setSuppressWarnings(true);
    try {
        pdf->processFile(QFile::encodeName(path).constData());
        if (!PdfLimits::objectsWithin(*pdf) || !PdfLimits::pageTreeWithin(*pdf) ||
            !PdfLimits::pagesWithin(*pdf))
            return nullptr;
        return pdf;
    } catch (const std::exception&) {
        return nullptr;
    }
}

int pageCountOf(QPDF& pdf) {
    return int(QPDFPageDocumentHelper(pdf).getAllPages().size());
}

// Attempts 1 and 2: the source's images as JPEG, the second also at screen resolution.
bool imagesAsJpeg(const QString& source, TemporaryFile& output, double pixelsPerInch,
                  const BoundedDrawing::Limits& drawingLimits) {
    auto pdf = openQuietly(source);
    if (!pdf) return false;
    const int pages = pageCountOf(*pdf);
    PdfImages::recompress(*pdf,
                          {.quality = 75, .pixelsPerInch = pixelsPerInch, .drawingLimits = drawingLimits});
    return PdfOutput::write(*pdf, output, pages);
}

} // namespace

Rasterized rasterizeScannedPages(const QString& source, TemporaryFile& output, double dpi,
                                 const BoundedDrawing::Limits& drawingLimits) {
    auto pdf = openQuietly(source);
    auto renderer = PdfRenderer::open(source, drawingLimits);
    if (!pdf || !renderer) return Rasterized::none;
    std::vector<QPDFPageObjectHelper> pages = QPDFPageDocumentHelper(*pdf).getAllPages();
    if (pages.empty() || renderer->pageCount() != int(pages.size())) return Rasterized::none;

    int pictures = 0;
    for (int i = 0; i < int(pages.size()); ++i) {
        const auto text = renderer->hasText(i);
        if (!text) return Rasterized::refused;
        if (*text) continue;
        // The picture covers what viewers show: the crop box, drawn the way up the page is
        // stored, so the page's own rotation still turns it as before.
        const QPDFObjectHandle::Rectangle box = pages[i].getCropBox(false, false).getArrayAsRectangle();
        const double boxWidth = std::abs(box.urx - box.llx), boxHeight = std::abs(box.ury - box.lly);
        if (!(std::round(boxWidth / 72.0 * dpi) >= 1 && std::round(boxHeight / 72.0 * dpi) >= 1)) continue;
        // The renderer leaves out an image it cannot set aside, and the page would come out blank.
        if (!PdfLimits::pageDrawable(pages[i])) return Rasterized::refused;
        // Under the pixel cap like every other drawing of a page: a tiny file may declare a page
        // of any size.
        const QSize pixels = renderSize({boxWidth, boxHeight}, dpi);
        const int width = pixels.width(), height = pixels.height();
        const int rotate = PdfBuilder::rotation(pages[i]);
        const bool sideways = rotate == 90 || rotate == 270;
        // Poppler draws the page turned as a viewer shows it; turn the picture back.
        const auto shown = renderer->render(i, sideways ? height : width, sideways ? width : height);
        if (!shown) return Rasterized::refused;
        vips::VImage picture = *shown;
        if (rotate == 90) picture = picture.rot(VIPS_ANGLE_D270);
        if (rotate == 180) picture = picture.rot(VIPS_ANGLE_D180);
        if (rotate == 270) picture = picture.rot(VIPS_ANGLE_D90);
        const auto jpeg = encode(picture, ImageFormat::jpeg, 0.6);
        if (!jpeg) continue;
        const QPDFObjectHandle image = PdfBuilder::jpegImage(*pdf, *jpeg, width, height, 3);
        PdfBuilder::showOnly(*pdf, pages[i], image, std::min(box.llx, box.urx), std::min(box.lly, box.ury),
                             boxWidth, boxHeight);
        ++pictures;
    }
    if (!PdfOutput::write(*pdf, output, int(pages.size()))) return Rasterized::none;
    return pictures > 0 ? Rasterized::some : Rasterized::none;
}

std::optional<JobMessage> reducePdf(const QString& source, const QString& destination, qint64 limit,
                                    const BoundedDrawing::Limits& drawingLimits) {
    QString best = source;
    qint64 bestSize = fileSize(source);
    // Every attempt's file is owned here from before the attempt on, and removed on every way
    // out unless it wins and is put in place.
    std::vector<TemporaryFile> attempts;
    const QString folder = parentFolder(destination);
    const auto consider = [&](TemporaryFile& file) {
        const qint64 size = fileSize(file.path());
        if (size > 0 && size < bestSize) {
            best = file.path();
            bestSize = size;
        }
    };

    if (bestSize > limit) {
        for (double pixelsPerInch : {0.0, 150.0}) {
            auto file = TemporaryFile::create(folder, QStringLiteral("pdf"));
            if (!file) break;
            attempts.push_back(std::move(*file));
            if (imagesAsJpeg(source, attempts.back(), pixelsPerInch, drawingLimits))
                consider(attempts.back());
            if (bestSize <= limit) break;
        }
    }
    if (bestSize > limit) {
        for (double dpi : {150.0, 110.0}) {
            auto file = TemporaryFile::create(folder, QStringLiteral("pdf"));
            if (!file) break;
            attempts.push_back(std::move(*file));
            const Rasterized result = rasterizeScannedPages(source, attempts.back(), dpi, drawingLimits);
            // Nothing is put in place: every attempt's file goes as the call returns.
            if (result == Rasterized::refused)
                return JobMessage::failure(ConversionError::unreadable(source));
            if (result == Rasterized::none) break;
            consider(attempts.back());
            if (bestSize <= limit) break;
        }
    }

    bool placed = true;
    if (best == source) {
        if (destination != source) placed = OutputFile::copyTo(source, destination);
    } else {
        for (TemporaryFile& file : attempts)
            if (file.path() == best) placed = file.placeAt(destination, destination == source);
    }
    if (!placed) return JobMessage::failure(ConversionError::writeFailed(destination));
    if (bestSize > limit)
        return JobMessage::warning(
            ConversionError::cannotFit(destination, limit),
            L(LS::format("%@ 이하로 줄일 수 없음 (%@): %@", SizeLimit::label(limit),
                         SizeLimit::measured(bestSize), ConversionError::fileName(destination))));
    return std::nullopt;
}

} // namespace ImageConverter
