#include "PdfAssembly.h"

#include "ConversionError.h"
#include "ImageEncoding.h"
#include "InputDetection.h"
#include "OutputNames.h"
#include "PdfReduction.h"
#include "platform/JpegHeader.h"
#include "platform/PdfBuilder.h"
#include "platform/PdfLimits.h"
#include "platform/PdfOutput.h"
#include "platform/PdfSpool.h"
#include "platform/TemporaryFile.h"

#include <QFile>

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>

#include <cmath>
#include <memory>
#include <utility>

namespace ImageConverter {

namespace {

QByteArray profileOf(const vips::VImage& image) {
    if (!image.get_typeof(VIPS_META_ICC_NAME)) return {};
    size_t length = 0;
    const void* data = image.get_blob(VIPS_META_ICC_NAME, &length);
    return QByteArray(static_cast<const char*>(data), qsizetype(length));
}

// A given name that stays in its folder: one path component, which a NUL would cut short.
bool isOneComponent(const QString& name) {
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..") &&
           !name.contains(QLatin1Char('/')) && !name.contains(QChar(u'\0'));
}

// The page of an image: long side 842 points, never a side under one point.
std::pair<double, double> imagePageSize(int width, int height) {
    const double scale = pdfPageLongSide / std::max(width, height);
    return {std::max(1.0, std::round(width * scale)), std::max(1.0, std::round(height * scale))};
}

QByteArray pageJpeg(const vips::VImage& flat, const QString& path, std::optional<qint64> budget,
                    std::optional<qint64> limit) {
    if (!budget) {
        const auto encoded = encode(flat, ImageFormat::jpeg, ImageFormat(ImageFormat::jpeg).lossyQuality());
        if (!encoded) throw ConversionError::writeFailed(path);
        return *encoded;
    }
    try {
        return fit(
            *budget, ImageFormat::jpeg, path,
            [&](std::optional<double> q) { return encode(flat, ImageFormat::jpeg, q); },
            [&] { return flat; });
    } catch (const ConversionError& error) {
        // Named after the image left out and the limit the user set, not the budget.
        if (error.kind() == ConversionError::Kind::cannotFit)
            throw ConversionError::cannotFit(path, limit.value_or(*budget));
        throw;
    }
}

// The image worked by one libvips worker. Reading and encoding a photo are serial, so more
// workers do not make a page sooner; each one keeps buffers in a malloc arena of its own, and
// those arenas grew with every photo of a long merge.
vips::VImage withOneWorker(const vips::VImage& image) {
    vips::VImage own = image.copy();
    own.set(VIPS_META_CONCURRENCY, 1);
    return own;
}

// An image input made into one page of out.
void addImage(QPDF& out, const QString& path, std::optional<qint64> budget, std::optional<qint64> limit,
              const std::shared_ptr<PdfSpool>& spool) {
    const auto format = ImageFormat::fromFile(path);
    const bool lossy = format && format->lossyQuality();
    QPDFObjectHandle image;
    int width = 0, height = 0, orientation = 1;
    if (!budget && !lossy) {
        // Read once now, so a damaged image is left out of the document rather than failing it
        // when it is written.
        checkDecodes(path);
        // Opened again when the document is written, so no page holds its decoded pixels.
        const auto pixels = [path] { return eightBit(withOneWorker(orientedImage(path))); };
        image = PdfBuilder::pixelImage(out, pixels);
        width = int(image.getDict().getKey("/Width").getIntValue());
        height = int(image.getDict().getKey("/Height").getIntValue());
    } else {
        // One encoding streams from the file through the white background into the JPEG; the
        // size search encodes several times, from one decoded copy. A turned photo is encoded as
        // it is stored and turned by its page: turning the pixels would hold the whole picture.
        const StoredImage stored = storedForOnePass(path);
        orientation = stored.orientation;
        vips::VImage flat = withOneWorker(flattenedAsRead(stored.image));
        if (budget) {
            try {
                flat = flat.copy_memory();
            } catch (const vips::VError&) {
                vips_error_clear();
                throw ConversionError::unreadable(path);
            }
        }
        QByteArray jpeg;
        try {
            jpeg = pageJpeg(flat, path, budget, limit);
        } catch (const ConversionError&) {
            // A source whose pixels run out fails the encoder too: it is the source's failure.
            throwIfDamaged(flat);
            throw;
        }
        throwIfDamaged(flat);
        // The size search may have scaled the picture down: the JPEG's own header says.
        const auto header = JpegHeader::read(jpeg);
        if (!header) throw ConversionError::writeFailed(path);
        width = header->width;
        height = header->height;
        image = PdfBuilder::jpegImage(out, jpeg, width, height, header->components, profileOf(flat), spool);
    }
    // Orientations 5 to 8 stand the stored picture on its side.
    if (orientation >= 5) std::swap(width, height);
    const auto [pageWidth, pageHeight] = imagePageSize(width, height);
    QPDFPageDocumentHelper(out).addPage(PdfBuilder::imagePage(out, image, pageWidth, pageHeight, orientation),
                                        false);
}

} // namespace

std::vector<std::optional<qint64>> budgets(const QStringList& paths, std::optional<qint64> limit) {
    std::vector<std::optional<qint64>> shares(size_t(paths.size()));
    if (!limit) return shares;
    qint64 pdfBytes = 0, pixels = 0;
    std::vector<qint64> counts;
    for (const QString& path : paths) {
        const bool pdf = isPdf(path);
        if (pdf) pdfBytes += fileSize(path);
        counts.push_back(pdf ? 0 : pixelCount(path));
        pixels += counts.back();
    }
    pixels = std::max<qint64>(pixels, 1);
    const qint64 pool = std::max<qint64>(0, qint64(double(*limit) * 0.97) - 16'000 - pdfBytes);
    for (qsizetype i = 0; i < paths.size(); ++i) {
        if (counts[size_t(i)] == 0) continue;
        // 128-bit product: a pool of bytes times a pixel count can pass 64 bits.
        const qint64 share = qint64((__int128(pool) * counts[size_t(i)]) / pixels);
        shares[size_t(i)] = std::max<qint64>(share, 20'000);
    }
    return shares;
}

MergeResult imagesToPdf(const QStringList& paths, const OutputFile::Name& destination,
                        std::optional<qint64> limit, const Progress& progress) {
    const QString planned = OutputFile::firstFree(destination);
    auto file = TemporaryFile::create(destination.folder, QStringLiteral("pdf"));
    if (!file)
        return {std::nullopt, {JobMessage::failure(ConversionError::cannotCreateDestination(planned))}};

    const auto shares = budgets(paths, limit);
    QPDF out;
    out.emptyPDF();
    const auto spool = PdfSpool::create();
    // Source documents stay open until the merged one is written: their pages are read then.
    std::vector<std::shared_ptr<PdfDocument>> opened;
    std::vector<JobMessage> messages;
    int pages = 0;
    for (qsizetype i = 0; i < paths.size(); ++i) {
        const QString& path = paths[i];
        try {
            if (isPdf(path)) {
                PdfDocument::Status status;
                auto document = PdfDocument::open(path, &status, PdfDocument::Reading::onDemand);
                if (status == PdfDocument::Status::locked) throw ConversionError::locked(path);
                if (!document || document->pageCount() < 1) throw ConversionError::unreadable(path);
                if (!PdfLimits::pagesWithin(document->qpdf())) throw ConversionError::unreadable(path);
                opened.push_back(document);
                for (QPDFPageObjectHelper& page : QPDFPageDocumentHelper(document->qpdf()).getAllPages()) {
                    try {
                        QPDFPageDocumentHelper(out).addPage(PdfBuilder::placedPage(out, page), false);
                        ++pages;
                    } catch (const std::exception&) {
                        // A page that cannot be read is left out.
                    }
                }
            } else {
                addImage(out, path, shares[size_t(i)], limit, spool);
                ++pages;
            }
        } catch (const ConversionError& error) {
            messages.push_back(JobMessage::failure(error));
        } catch (const std::exception&) {
            messages.push_back(JobMessage::failure(ConversionError::unreadable(path)));
        }
        if (progress) progress(int(i + 1));
    }

    if (pages == 0) {
        if (messages.empty()) messages.push_back(JobMessage::failure(ConversionError::writeFailed(planned)));
        return {std::nullopt, messages};
    }
    std::optional<QString> written;
    if (PdfOutput::write(out, *file, pages)) written = file->publish(destination);
    if (!written) {
        messages.push_back(JobMessage::failure(ConversionError::writeFailed(planned)));
        return {std::nullopt, messages};
    }
    if (limit)
        if (auto shrink = reducePdf(*written, *written, *limit)) {
            messages.push_back(*shrink);
            // A page that could not be read within the drawing limits: the document is no output.
            if (shrink->kind == ConversionError::Kind::unreadable && !shrink->isWarning()) {
                QFile::remove(*written);
                return {std::nullopt, messages};
            }
        }
    return {written, messages};
}

JobOutcome combineIntoPdf(const std::vector<SourceImage>& sources, const CombineOptions& options) {
    const auto place = combinedPlace(sources);
    if (!place) return {};
    const OutputFile::Name destination{
        options.destination.value_or(place->destination), options.name.value_or(place->base),
        tagSuffix(tags(std::nullopt, std::nullopt, options.limit)), QStringLiteral("pdf")};
    const Progress& progress = options.progress;
    if (options.name && !isOneComponent(*options.name)) {
        // Whatever asked for it, nothing is written outside the save folder.
        if (progress) progress(int(sources.size()));
        const QString planned = OutputFile::candidate(destination, 1);
        return {{}, {JobMessage::failure(ConversionError::writeFailed(planned))}, {}};
    }
    QStringList paths;
    for (const SourceImage& source : sources)
        paths.append(source.path);

    int reported = 0;
    const MergeResult merged = imagesToPdf(paths, destination, options.limit, [&](int done) {
        reported = done;
        if (progress) progress(done);
    });
    // Each count reaches the caller once: the last only when the merge stopped before it.
    if (progress && reported < int(sources.size())) progress(int(sources.size()));
    if (!merged.path) return {{}, merged.messages, {}};
    return {{*merged.path}, merged.messages, {*merged.path}};
}

} // namespace ImageConverter
