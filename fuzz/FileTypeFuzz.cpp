// Type detection and validation of a file's bytes. The first byte picks the name the file gets
// (no extension, an image or PDF extension, one that declares some other type, SVG); the rest is
// its content. Whatever the bytes, detection agrees with itself, validation ends with a count
// or one of its three errors, and a validated image is within the pixel cap and decodes to the
// size its header gave.

#include "FuzzSupport.h"

#include "engine/ImageConverter.h"

using namespace ImageConverter;

namespace {

const char* const suffixes[] = {"",     ".png", ".jpg", ".jpeg", ".pdf",  ".txt", ".ai",
                                ".svg", ".bmp", ".gif", ".tif",  ".webp", ".heic"};

// Pixels decoded per input at most: enough for every seed, little enough to keep the runs fast.
constexpr qint64 decodedPixels = 1'000'000;

void check(const QString& path, const QString& suffix, const QByteArray& content) {
    const auto type = fileType(path);
    const bool image = isImage(path), pdf = isPdf(path);
    Fuzz::require(!(image && pdf), "no file is both an image and a PDF");
    Fuzz::require(!isSupported(path) || image || pdf, "a supported file is an image or a PDF");
    // A name that declares an image or a PDF decides without the content; an Illustrator name
    // never gives an image; a PDF header at the start makes a PDF of anything else.
    const QString name = ConversionError::fileName(path);
    if (suffix == ".pdf") Fuzz::require(pdf, "a .pdf name is a PDF");
    if (suffix == ".ai") Fuzz::require(!image, "an Illustrator file is never an image");
    if (suffix != ".pdf" && suffix != ".ai" && suffix != ".txt" && !suffix.isEmpty())
        Fuzz::require(image, "an image name is an image", name);
    if ((suffix.isEmpty() || suffix == ".txt" || suffix == ".ai") && content.left(16).contains("%PDF-"))
        Fuzz::require(pdf, "a PDF header at the start makes a PDF", name);
    if (suffix.isEmpty() || suffix == ".txt" || suffix == ".ai")
        Fuzz::require(!type || image || pdf, "content makes an image, a PDF or nothing", name);
    const auto format = ImageFormat::fromFile(path);
    Fuzz::require(!format || image || pdf, "a file with a format is an image or a PDF");
    Fuzz::require(!format || (*format == ImageFormat::pdf) == pdf, "the PDF format is exactly the PDF type");

    Fuzz::require(pixelCount(path) >= 1, "a pixel count is at least 1");
    Fuzz::require(orientedWidth(path) >= 0, "a width is never negative");

    int count = 0;
    try {
        count = validate(path);
    } catch (const ConversionError& error) {
        const auto kind = error.kind();
        Fuzz::require(kind == ConversionError::Kind::unreadable || kind == ConversionError::Kind::locked ||
                          kind == ConversionError::Kind::tooLarge,
                      "validation fails only as unreadable, locked or too large");
        Fuzz::require(error.path() == path, "the error names the file");
        Fuzz::require(kind != ConversionError::Kind::locked || pdf, "only a PDF is locked");
        return;
    }
    Fuzz::require(count >= 1, "a valid file has a page");
    if (pdf) {
        Fuzz::require(openPdf(path)->pageCount() == count, "the page count is the document's");
        return;
    }
    Fuzz::require(count == 1, "an image counts one");
    const ImageSource source = validatedSource(path);
    const auto& header = source.properties();
    Fuzz::require(header.width * header.height <= maxPixels, "a valid image is within the pixel cap");
    Fuzz::require(header.orientation >= 1 && header.orientation <= 8, "orientations run from 1 to 8");
    if (header.width < 1 || header.height < 1 || header.width * header.height > decodedPixels) return;
    try {
        const vips::VImage upright = orientedImage(path);
        Fuzz::require(qint64(upright.width()) * upright.height() == header.width * header.height,
                      "the decoded image has its header's size",
                      QStringLiteral("%1×%2 against %3×%4")
                          .arg(upright.width())
                          .arg(upright.height())
                          .arg(header.width)
                          .arg(header.height));
        (void)upright.avg();
    } catch (const ConversionError& error) {
        Fuzz::require(error.kind() == ConversionError::Kind::unreadable, "decoding fails only as unreadable");
    } catch (const vips::VError&) {
        // Pixels that end early or are damaged fail as the pipeline runs; the engine reports
        // those as unreadable where it decodes.
        vips_error_clear();
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Fuzz::start();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const QString suffix = QString::fromLatin1(suffixes[data[0] % std::size(suffixes)]);
    const QByteArray content = Fuzz::bytesOf(data + 1, size - 1);
    check(Fuzz::inputFile(suffix, content), suffix, content);
    return 0;
}
