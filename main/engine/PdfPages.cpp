#include "PdfPages.h"

#include "ConversionError.h"
#include "ImageEncoding.h"
#include "InputDetection.h"
#include "OutputNames.h"
#include "PdfReduction.h"
#include "platform/PdfLimits.h"
#include "platform/PdfOutput.h"
#include "platform/TemporaryFile.h"

#include <QDir>
#include <QFile>

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>

#include <cmath>

#include <unistd.h>

namespace ImageConverter {

namespace {

// The page folder: the source's name with the job's tags, numbered when taken.
QString makePageFolder(const QString& url, const QStringList& folderTags,
                       const std::optional<QString>& beside) {
    const OutputFile::Name name{beside.value_or(parentFolder(url)), baseName(url), tagSuffix(folderTags), {}};
    const auto made = OutputFile::makeFolder(name);
    if (!made.path) throw ConversionError::cannotCreateDestination(made.attempted);
    return *made.path;
}

QString pageFileBase(const QString& url, const std::optional<QString>& into, int page, int total) {
    const QString number = pageNumber(page, total);
    return into ? baseName(url) + QStringLiteral(" ") + number : number;
}

} // namespace

QString pageNumber(int page, int total) {
    const int digits = int(QString::number(std::max(total, 1)).size());
    return QStringLiteral("%1").arg(page, digits, 10, QLatin1Char('0'));
}

PageFiles splitPDF(const QString& url, const std::optional<QString>& into,
                   const std::optional<QString>& beside, std::optional<qint64> limit,
                   const std::function<void()>& onPage) {
    // For a PDF, validating is opening it: once is enough.
    const auto document = openPDF(url);
    QPDF& source = document->qpdf();
    // Pages that share one resource dictionary would each carry every page's fonts and images.
    QPDFPageDocumentHelper(source).pushInheritedAttributesToPage();
    if (!PdfLimits::pagesWithin(source)) throw ConversionError::unreadable(url);
    QPDFPageDocumentHelper(source).removeUnreferencedResources();
    std::vector<QPDFPageObjectHelper> pages = QPDFPageDocumentHelper(source).getAllPages();
    if (pages.empty()) throw ConversionError::unreadable(url);

    const QString folder =
        into ? *into : makePageFolder(url, tags(ImageFormat::pdf, std::nullopt, limit), beside);
    PageFiles result{{}, folder, {}};
    try {
        const int total = int(pages.size());
        for (int i = 0; i < total; ++i) {
            const OutputFile::Name name{
                folder, pageFileBase(url, into, i + 1, total), {}, QStringLiteral("pdf")};
            const QString planned = OutputFile::firstFree(name);
            QPDF one;
            one.emptyPDF();
            try {
                QPDFPageDocumentHelper(one).addPage(pages[size_t(i)], false);
            } catch (const std::exception&) {
                throw ConversionError::unreadable(url);
            }
            auto file = TemporaryFile::create(folder, QStringLiteral("pdf"));
            if (!file || !PdfOutput::write(one, *file, 1)) throw ConversionError::writeFailed(planned);
            const auto written = file->publish(name);
            if (!written) throw ConversionError::writeFailed(planned);
            result.files.push_back(*written);
            if (limit)
                if (auto shrink = reducePDF(*written, *written, *limit)) result.warnings.push_back(*shrink);
            if (onPage) onPage();
        }
    } catch (...) {
        // Only what this call wrote goes: a folder someone filled meanwhile stays.
        for (const QString& file : result.files)
            QFile::remove(file);
        if (!into) ::rmdir(QFile::encodeName(folder).constData());
        throw;
    }
    return result;
}

PageFiles pdfToImages(const QString& url, ImageFormat format, const std::optional<QString>& into,
                      const std::optional<QString>& beside, std::optional<qint64> limit,
                      std::optional<int> width, const std::function<void()>& onPage) {
    const auto document = openPDF(url);
    const auto renderer = PdfRenderer::open(url);
    if (!renderer || renderer->pageCount() < 1) throw ConversionError::unreadable(url);
    const int total = renderer->pageCount();
    if (total == 1) {
        if (!PdfLimits::pagesWithin(document->qpdf())) throw ConversionError::unreadable(url);
        const auto page = render(*renderer, 0);
        if (!page) throw ConversionError::unreadable(url);
        const QString folder = into.value_or(beside.value_or(parentFolder(url)));
        const QString file = write(*page, outputName(folder, baseName(url), format), format, limit, width);
        if (onPage) onPage();
        return {{file}, file, {}};
    }
    std::vector<QPDFPageObjectHelper> pages = QPDFPageDocumentHelper(document->qpdf()).getAllPages();
    const QString folder = into ? *into : makePageFolder(url, tags(format, width, limit), beside);
    PageFiles result{{}, folder, {}};
    try {
        for (int i = 0; i < total; ++i) {
            if (i < int(pages.size()) && !PdfLimits::pageWithin(pages[size_t(i)]))
                throw ConversionError::unreadable(url);
            const auto page = render(*renderer, i);
            if (!page) throw ConversionError::unreadable(url);
            result.files.push_back(write(*page,
                                         outputName(folder, pageFileBase(url, into, i + 1, total), format),
                                         format, limit, width));
            if (onPage) onPage();
        }
    } catch (...) {
        // Pages written stay; a page folder this call made and never put a page into does not.
        if (!into && result.files.empty()) ::rmdir(QFile::encodeName(folder).constData());
        throw;
    }
    return result;
}

QSize renderSize(QSizeF page, double dpi) {
    const double s0 = dpi / 72.0;
    const double area = page.width() * page.height() * s0 * s0;
    const double s = area > double(maxPixels) ? s0 * std::sqrt(double(maxPixels) / area) : s0;
    // At least a pixel a side, and never more along one side than the cap: the capped area of a
    // page far longer than wide still leaves its length beyond anything an int holds.
    const auto side = [](double pixels) { return pixels >= 1 ? std::min(pixels, double(maxPixels)) : 1.0; };
    double width = side(std::round(page.width() * s));
    double height = side(std::round(page.height() * s));
    // Rounding up must not carry a capped page over the cap, nor can a side raised to one pixel.
    if (width * height > double(maxPixels)) {
        width = side(std::floor(page.width() * s));
        height = side(std::floor(page.height() * s));
        if (width * height > double(maxPixels)) {
            if (width >= height)
                width = std::floor(double(maxPixels) / height);
            else
                height = std::floor(double(maxPixels) / width);
        }
    }
    return {int(width), int(height)};
}

std::optional<vips::VImage> render(const PdfRenderer& renderer, int index) {
    const QSizeF page = renderer.pageSize(index);
    if (!(page.width() > 0 && page.height() > 0)) return std::nullopt;
    const QSize pixels = renderSize(page);
    return renderer.render(index, pixels.width(), pixels.height());
}

std::optional<QImage> pdfThumbnail(const QString& url, int maxPixel) {
    try {
        const auto document = openPDF(url);
        QPDFPageObjectHelper first = QPDFPageDocumentHelper(document->qpdf()).getAllPages().front();
        if (!PdfLimits::pageWithin(first)) return std::nullopt;
    } catch (const ConversionError&) {
        return std::nullopt;
    }
    const auto renderer = PdfRenderer::open(url);
    if (!renderer || renderer->pageCount() < 1) return std::nullopt;
    const QSizeF page = renderer->pageSize(0);
    const double scale = maxPixel / std::max({1.0, page.width(), page.height()});
    const int width = std::max(1, int(std::round(page.width() * scale)));
    const int height = std::max(1, int(std::round(page.height() * scale)));
    const auto drawn = renderer->render(0, width, height);
    if (!drawn) return std::nullopt;
    try {
        QImage image = toQImage(*drawn);
        if (image.isNull()) return std::nullopt;
        return image;
    } catch (const vips::VError&) {
        vips_error_clear();
        return std::nullopt;
    }
}

} // namespace ImageConverter
