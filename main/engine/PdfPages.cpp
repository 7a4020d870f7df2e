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
#include <set>

#include <unistd.h>

namespace ImageConverter {

namespace {

// The folder the pages go to: a new page folder in the destination, named after the source with
// the job's tags and numbered when taken, or the destination itself.
QString pagesFolder(const QString& path, const std::optional<QString>& destination, bool inPageFolder,
                    const QStringList& folderTags) {
    const QString folder = destination.value_or(parentFolder(path));
    if (!inPageFolder) return folder;
    const auto made = OutputFile::makeFolder({folder, baseName(path), tagSuffix(folderTags), {}});
    if (!made.path) throw ConversionError::cannotCreateDestination(made.attempted);
    return *made.path;
}

// Whether any resource dictionary, or any dictionary in one, is used by more than one page or
// form: then a page copied alone may carry what other pages use.
bool sharesResources(QPDF& pdf) {
    std::set<QPDFObjGen> seen;
    const auto once = [&seen](QPDFObjectHandle object) {
        return !object.isIndirect() || seen.insert(object.getObjGen()).second;
    };
    std::vector<QPDFObjectHandle> holders;
    for (QPDFPageObjectHelper& page : QPDFPageDocumentHelper(pdf).getAllPages())
        holders.push_back(page.getObjectHandle());
    std::set<QPDFObjGen> visited;
    while (!holders.empty()) {
        QPDFObjectHandle holder = holders.back();
        holders.pop_back();
        if (holder.isIndirect() && !visited.insert(holder.getObjGen()).second) continue;
        QPDFObjectHandle resources = (holder.isStream() ? holder.getDict() : holder).getKey("/Resources");
        if (!resources.isDictionary()) continue;
        if (!once(resources)) return true;
        for (auto [kind, entries] : resources.ditems()) {
            if (!entries.isDictionary()) continue;
            if (!once(entries)) return true;
            if (kind != "/XObject") continue;
            for (auto [name, xobject] : entries.ditems())
                if (xobject.isFormXObject()) holders.push_back(xobject);
        }
    }
    return false;
}

QString pageFileBase(const QString& path, bool inPageFolder, int page, int total) {
    const QString number = pageNumber(page, total);
    return inPageFolder ? number : baseName(path) + QStringLiteral(" ") + number;
}

} // namespace

QString pageNumber(int page, int total) {
    const int digits = int(QString::number(std::max(total, 1)).size());
    return QStringLiteral("%1").arg(page, digits, 10, QLatin1Char('0'));
}

PageFiles splitPdf(const QString& path, const SplitOptions& options) {
    // For a PDF, validating is opening it: once is enough.
    const auto document = openPdf(path);
    QPDF& source = document->qpdf();
    // Pages that share one resource dictionary would each carry every page's fonts and images.
    QPDFPageDocumentHelper(source).pushInheritedAttributesToPage();
    if (!PdfLimits::pagesWithin(source)) throw ConversionError::unreadable(path);
    // Reading every page's drawing to find what it uses is the dearest step: only where
    // resources are shared can a page hold resources it does not use.
    if (sharesResources(source)) QPDFPageDocumentHelper(source).removeUnreferencedResources();
    std::vector<QPDFPageObjectHelper> pages = QPDFPageDocumentHelper(source).getAllPages();
    if (pages.empty()) throw ConversionError::unreadable(path);

    const QString folder = pagesFolder(path, options.destination, options.inPageFolder,
                                       tags(ImageFormat::pdf, std::nullopt, options.limit));
    PageFiles result{{}, folder, {}};
    try {
        const int total = int(pages.size());
        for (int i = 0; i < total; ++i) {
            const OutputFile::Name name{
                folder, pageFileBase(path, options.inPageFolder, i + 1, total), {}, QStringLiteral("pdf")};
            const QString planned = OutputFile::firstFree(name);
            QPDF one;
            one.emptyPDF();
            try {
                QPDFPageDocumentHelper(one).addPage(pages[size_t(i)], false);
            } catch (const std::exception&) {
                throw ConversionError::unreadable(path);
            }
            // Checked in memory, then written whole; the disk is waited for once, at the end.
            const auto bytes = PdfOutput::checkedBytes(one, 1);
            auto file = TemporaryFile::create(folder, QStringLiteral("pdf"));
            if (!bytes || !file || !file->write(bytes->data(), qint64(bytes->size())))
                throw ConversionError::writeFailed(planned);
            const auto written = file->publish(name, TemporaryFile::Sync::later);
            if (!written) throw ConversionError::writeFailed(planned);
            result.files.push_back(*written);
            if (options.limit)
                if (auto shrink = reducePdf(*written, *written, *options.limit)) {
                    // A page that could not be read within the drawing limits fails the source.
                    if (shrink->kind == ConversionError::Kind::unreadable && !shrink->isWarning())
                        throw ConversionError::unreadable(path);
                    result.warnings.push_back(*shrink);
                }
            if (options.onPage) options.onPage();
        }
        if (!OutputFile::makeDurable(result.files, folder))
            throw ConversionError::writeFailed(result.files.empty() ? folder : result.files.back());
    } catch (...) {
        // Only what this call wrote goes: a folder someone filled meanwhile stays.
        for (const QString& file : result.files)
            QFile::remove(file);
        if (options.inPageFolder) ::rmdir(QFile::encodeName(folder).constData());
        throw;
    }
    return result;
}

PageFiles pdfToImages(const QString& path, ImageFormat format, const PageImageOptions& options) {
    const std::optional<qint64>& limit = options.limit;
    const std::optional<int>& width = options.width;
    const auto document = openPdf(path);
    const auto renderer = PdfRenderer::open(path, options.drawingLimits);
    if (!renderer || renderer->pageCount() < 1) throw ConversionError::unreadable(path);
    const int total = renderer->pageCount();
    // The checks and the drawing must see the same pages: a page tree read two ways is no PDF.
    if (total != document->pageCount()) throw ConversionError::unreadable(path);
    if (total == 1) {
        QPDFPageObjectHelper only = QPDFPageDocumentHelper(document->qpdf()).getAllPages().front();
        if (!PdfLimits::pageDrawable(only)) throw ConversionError::unreadable(path);
        const auto page = render(*renderer, 0);
        if (!page) throw ConversionError::unreadable(path);
        const QString folder = options.destination.value_or(parentFolder(path));
        const QString file = write(*page, outputName(folder, baseName(path), format), format, limit, width);
        if (options.onPage) options.onPage();
        return {{file}, file, {}};
    }
    std::vector<QPDFPageObjectHelper> pages = QPDFPageDocumentHelper(document->qpdf()).getAllPages();
    const QString folder =
        pagesFolder(path, options.destination, options.inPageFolder, tags(format, width, limit));
    PageFiles result{{}, folder, {}};
    try {
        for (int i = 0; i < total; ++i) {
            if (i < int(pages.size()) && !PdfLimits::pageDrawable(pages[size_t(i)]))
                throw ConversionError::unreadable(path);
            const auto page = render(*renderer, i);
            if (!page) throw ConversionError::unreadable(path);
            result.files.push_back(write(
                *page, outputName(folder, pageFileBase(path, options.inPageFolder, i + 1, total), format),
                format, limit, width));
            if (options.onPage) options.onPage();
        }
    } catch (...) {
        // Pages written stay; a page folder this call made and never put a page into does not.
        if (options.inPageFolder && result.files.empty()) ::rmdir(QFile::encodeName(folder).constData());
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

std::optional<QImage> pdfThumbnail(const QString& path, int maxPixel,
                                   const BoundedDrawing::Limits& drawingLimits) {
    int pages = 0;
    try {
        const auto document = openPdf(path);
        QPDFPageObjectHelper first = QPDFPageDocumentHelper(document->qpdf()).getAllPages().front();
        if (!PdfLimits::pageDrawable(first)) return std::nullopt;
        pages = document->pageCount();
    } catch (const ConversionError&) {
        return std::nullopt;
    }
    const auto renderer = PdfRenderer::open(path, drawingLimits);
    // The checks and the drawing must see the same pages.
    if (!renderer || renderer->pageCount() < 1 || renderer->pageCount() != pages) return std::nullopt;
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
