/*
 * Writes test input files to disk: gradient images through libvips, PNGs put together chunk by
 * chunk, and PDFs assembled from qpdf objects. The functions share no state, and each one works on
 * the path it is given. The hand-built PNGs and the byte flipper end in bytes(), which throws when
 * it cannot write, while read() returns an empty array when it cannot open. Functions that use
 * libvips call Vips::start() first. Noise comes from fixed seeds, so a rerun draws the same
 * samples.
 */
#include "Fixtures.h"

#include "platform/PdfBuilder.h"
#include "platform/Vips.h"

#include <QFile>
#include <QImage>
#include <QRandomGenerator>

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFWriter.hh>
#include <vips/vips8>

#include <algorithm>
#include <stdexcept>
#include <vector>
#include <zlib.h>

namespace Fixtures {

void image(const QString& path, int width, int height, bool alpha, int orientation) {
    Vips::start();
    using vips::VImage;
    // A gradient with some texture, so encoders have real work.
    VImage xy = VImage::xyz(width, height);
    VImage x = xy[0], y = xy[1];
    // Each ramp ends at 255 on the last pixel: with width 800, x = 799 gives 799 * 255 / 799. The
    // max keeps a one-pixel side from dividing by zero.
    VImage r = (x * 255.0 / std::max(1, width - 1));
    VImage g = (y * 255.0 / std::max(1, height - 1));
    // A diagonal sawtooth that repeats every 64 pixels and peaks at 63 * 4 = 252, so it still fits
    // in a byte.
    VImage b = ((x + y) % 64) * 4.0;
    // The arithmetic yields floating-point bands, so they are cast to bytes. The copy changes only
    // the header, marking the three bands as sRGB.
    VImage rgb = r.bandjoin(g)
                     .bandjoin(b)
                     .cast(VIPS_FORMAT_UCHAR)
                     .copy(VImage::option()->set("interpretation", VIPS_INTERPRETATION_sRGB));
    // Even columns are opaque and odd ones half transparent, so alpha changes at every pixel.
    if (alpha) rgb = rgb.bandjoin((x % 2 == 0).ifthenelse(255, 128).cast(VIPS_FORMAT_UCHAR));
    if (path.endsWith(".bmp")) {
        QImage picture(width, height, alpha ? QImage::Format_RGBA8888 : QImage::Format_RGB888);
        // Runs the pipeline into one block of memory without row padding. The image has to stay
        // alive as long as its pixel pointer is used.
        const VImage packed = rgb.copy_memory();
        size_t length = 0;
        const auto* pixels = static_cast<const uchar*>(packed.data());
        (void)length;
        const int bands = alpha ? 4 : 3;
        // Copied row by row because QImage pads scan lines to four bytes: five RGB pixels take 15
        // bytes here but 16 there.
        for (int row = 0; row < height; ++row)
            std::memcpy(picture.scanLine(row), pixels + size_t(row) * width * bands, size_t(width) * bands);
        if (!picture.save(path, "bmp")) throw std::runtime_error("cannot write " + path.toStdString());
        return;
    }
    if (orientation > 1) {
        // Metadata is set on a copy, since the underlying libvips image may be shared with other
        // handles.
        rgb = rgb.copy();
        rgb.set(VIPS_META_ORIENTATION, orientation);
    }
    vips::VOption* options = VImage::option();
    // Both extensions belong to the HEIF family of formats, so the codec inside is chosen
    // explicitly.
    if (path.endsWith(".heic")) options->set("compression", VIPS_FOREIGN_HEIF_COMPRESSION_HEVC);
    if (path.endsWith(".avif")) options->set("compression", VIPS_FOREIGN_HEIF_COMPRESSION_AV1);
    rgb.write_to_file(QFile::encodeName(path).constData(), options);
}

void pngHeaderOnly(const QString& path, quint32 width, quint32 height) {
    // PNG stores integers with the high byte first: 800 becomes 00 00 03 20.
    auto be32 = [](QByteArray& out, quint32 v) {
        out.append(char(v >> 24)).append(char(v >> 16)).append(char(v >> 8)).append(char(v));
    };
    QByteArray png("\x89PNG\r\n\x1a\n", 8);
    // Type and data are kept together because a chunk's checksum covers both, but not its length.
    QByteArray ihdr("IHDR");
    be32(ihdr, width);
    be32(ihdr, height);
    // Eight bits per sample, colour type 2 (RGB), then the standard compression and filter methods
    // and no interlacing.
    ihdr.append(char(8)).append(char(2)).append(char(0)).append(char(0)).append(char(0));
    // Two four-byte sizes and five single bytes make 13.
    be32(png, 13);
    png.append(ihdr);
    be32(png, quint32(crc32(0, reinterpret_cast<const Bytef*>(ihdr.constData()), uInt(ihdr.size()))));
    // One small IDAT: a PNG without any is refused before its header is even read.
    QByteArray idat("IDAT");
    // qCompress puts a four-byte length before the zlib stream, which PNG does not have, so it is
    // cut off.
    const QByteArray pixels = qCompress(QByteArray(1, '\0')).mid(4);
    idat.append(pixels);
    be32(png, quint32(pixels.size()));
    png.append(idat);
    be32(png, quint32(crc32(0, reinterpret_cast<const Bytef*>(idat.constData()), uInt(idat.size()))));
    be32(png, 0);
    png.append("IEND");
    be32(png, quint32(crc32(0, reinterpret_cast<const Bytef*>("IEND"), 4)));
    bytes(path, png);
}

// Encodes a whole PNG, inflates its pixel data, drops the last three rows and packs the rest
// again, while the header still announces the full height. The height must be above three for any
// rows to remain.
void damagedPng(const QString& path, int width, int height) {
    Vips::start();
    // Mild noise, so the encoders have real work.
    std::vector<unsigned char> noise(size_t(width) * size_t(height) * 3);
    QRandomGenerator random(7);
    for (unsigned char& sample : noise)
        sample = uchar(96 + random.bounded(64));
    // libvips uses this memory without copying it, so noise has to outlive the image.
    const vips::VImage pixels = vips::VImage::new_from_memory(noise.data(), noise.size(), width, height, 3,
                                                              VIPS_FORMAT_UCHAR);
    void* encoded = nullptr;
    size_t length = 0;
    pixels.write_to_buffer(".png", &encoded, &length);
    const QByteArray png(static_cast<const char*>(encoded), qsizetype(length));
    g_free(encoded);

    // The rows (a filter byte each), without the last three, compressed again as one IDAT chunk.
    QByteArray compressed;
    qsizetype firstIdat = -1, afterIdats = -1;
    // Walks the chunks after the eight-byte signature. Each has a length, a type, its data and a
    // checksum, so the next one starts 12 + size bytes further on.
    for (qsizetype at = 8; at + 12 <= png.size();) {
        const auto* p = reinterpret_cast<const uchar*>(png.constData() + at);
        const qsizetype size = qsizetype(quint32(p[0]) << 24 | quint32(p[1]) << 16 | quint32(p[2]) << 8 | p[3]);
        if (png.mid(at + 4, 4) == "IDAT") {
            if (firstIdat < 0) firstIdat = at;
            // An encoder may split one zlib stream over several IDAT chunks at any byte, so the
            // parts are joined before inflating.
            compressed.append(png.mid(at + 8, size));
            afterIdats = at + 12 + size;
        }
        at += 12 + size;
    }
    const size_t row = 1 + size_t(width) * 3;
    std::vector<Bytef> rows(row * size_t(height));
    uLongf rowBytes = uLongf(rows.size());
    if (uncompress(rows.data(), &rowBytes, reinterpret_cast<const Bytef*>(compressed.constData()),
                   uLong(compressed.size())) != Z_OK)
        throw std::runtime_error("cannot inflate the pixels of " + path.toStdString());
    // At 100 × 100 pixels a row takes 301 bytes, and 97 rows or 29197 bytes are kept.
    const uLong kept = uLong(row * size_t(height - 3));
    std::vector<Bytef> shorter(compressBound(kept));
    uLongf shorterBytes = uLongf(shorter.size());
    compress2(shorter.data(), &shorterBytes, rows.data(), kept, 6);

    QByteArray chunk("IDAT");
    chunk.append(reinterpret_cast<const char*>(shorter.data()), qsizetype(shorterBytes));
    // Everything before the first IDAT stays as encoded, and everything after the last one is
    // appended below.
    QByteArray out = png.left(firstIdat);
    const auto be32 = [&out](quint32 v) {
        out.append(char(v >> 24)).append(char(v >> 16)).append(char(v >> 8)).append(char(v));
    };
    be32(quint32(shorterBytes));
    out.append(chunk);
    be32(quint32(crc32(0, reinterpret_cast<const Bytef*>(chunk.constData()), uInt(chunk.size()))));
    out.append(png.mid(afterIdats));
    bytes(path, out);
}

void flipBytes(const QString& path, double fraction, int count) {
    QByteArray content = read(path);
    const qsizetype from = qsizetype(content.size() * fraction);
    // Inverting all the bits guarantees that each touched byte changes. For 1000 bytes, fraction
    // 0.5 and count 10 this covers bytes 500 to 509; the range stops at the end of the file.
    for (qsizetype i = from; i < std::min(content.size(), from + count); ++i)
        content[i] = char(~content[i]);
    bytes(path, content);
}

void pdf(const QString& path, int pages, double pageWidth, double pageHeight, const QString& userPassword,
         const QString& ownerPassword, int rotate) {
    QPDF document;
    document.emptyPDF();
    // An indirect object, so all pages refer to one font instead of each holding a copy.
    QPDFObjectHandle font = document.makeIndirectObject(
        QPDFObjectHandle::parse("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"));
    QPDFPageDocumentHelper helper(document);
    for (int n = 1; n <= pages; ++n) {
        // The text starts 100 points below the top edge, at y = 742 on a page 842 points high.
        const std::string text = "BT /F1 24 Tf 72 " + std::to_string(int(pageHeight) - 100) + " Td (Page " +
                                 std::to_string(n) + ") Tj ET";
        QPDFObjectHandle page = document.makeIndirectObject(
            QPDFObjectHandle::parse("<< /Type /Page /MediaBox [0 0 " + std::to_string(pageWidth) + " " +
                                    std::to_string(pageHeight) + "] >>"));
        QPDFObjectHandle fonts = QPDFObjectHandle::newDictionary();
        fonts.replaceKey("/F1", font);
        QPDFObjectHandle resources = QPDFObjectHandle::newDictionary();
        resources.replaceKey("/Font", fonts);
        page.replaceKey("/Resources", resources);
        page.replaceKey("/Contents", QPDFObjectHandle::newStream(&document, text));
        if (rotate) page.replaceKey("/Rotate", QPDFObjectHandle::newInteger(rotate));
        helper.addPage(page, false);
    }
    const QByteArray name = QFile::encodeName(path); // the writer keeps the pointer
    QPDFWriter writer(document, name.constData());
    // Either password alone is enough to turn encryption on.
    if (!userPassword.isEmpty() || !ownerPassword.isEmpty())
        writer.setR6EncryptionParameters(userPassword.toStdString().c_str(),
                                         ownerPassword.toStdString().c_str(), true, false, true, true, true,
                                         true, qpdf_r3p_full, true);
    writer.write();
}

void photoPdf(const QString& path, const PhotoPdf& options) {
    Vips::start();
    using vips::VImage;
    QPDF document;
    document.emptyPDF();
    QPDFPageDocumentHelper helper(document);
    QPDFObjectHandle font = document.makeIndirectObject(
        QPDFObjectHandle::parse("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"));
    for (int n = 1; n <= options.pages; ++n) {
        // Smooth shapes with grain: lossless storage is large, JPEG much smaller.
        const int w = options.imageWidth, h = options.imageHeight;
        VImage xy = VImage::xyz(w, h);
        // The page number is the seed, so pages differ from each other but not between runs.
        VImage grain = VImage::gaussnoise(w, h, VImage::option()->set("sigma", 6.0)->set("seed", n));
        // The same grain goes into all three bands, and the cast clips what it pushes outside 0 to
        // 255. Without grain the third band runs from 60 to just under 188. copy_memory fixes the
        // pixels, so later reads do not compute them again.
        VImage picture = VImage::bandjoin({xy[0] * 255.0 / w + grain, xy[1] * 255.0 / h + grain,
                                           ((xy[0] + xy[1]) * 128.0 / (w + h)) + 60 + grain})
                             .cast(VIPS_FORMAT_UCHAR)
                             .copy(VImage::option()->set("interpretation", VIPS_INTERPRETATION_sRGB))
                             .copy_memory();
        QPDFObjectHandle image;
        if (options.jpeg) {
            void* buffer = nullptr;
            size_t length = 0;
            picture.write_to_buffer(".jpg", &buffer, &length, VImage::option()->set("Q", 95));
            image = PdfBuilder::jpegImage(
                document, QByteArray(static_cast<const char*>(buffer), qsizetype(length)), w, h, 3);
            g_free(buffer);
        } else {
            // The lambda holds its own handle to the picture, so it stays usable after this pass
            // of the loop ends.
            image = PdfBuilder::pixelImage(document, [picture] { return picture; });
        }
        QPDFObjectHandle page = PdfBuilder::imagePage(document, image, 595, 842);
        if (!options.caption.isEmpty()) {
            QPDFObjectHandle fonts = QPDFObjectHandle::newDictionary();
            fonts.replaceKey("/F1", font);
            page.getKey("/Resources").replaceKey("/Font", fonts);
            const std::string text = "BT /F1 18 Tf 40 40 Td (" + options.caption.toStdString() + " " +
                                     std::to_string(n) + ") Tj ET\n";
            // False appends the text after the existing contents, so the caption is painted over
            // the picture.
            page.addPageContents(QPDFObjectHandle::newStream(&document, text), false);
        }
        if (options.rotate) page.replaceKey("/Rotate", QPDFObjectHandle::newInteger(options.rotate));
        helper.addPage(page, false);
    }
    const QByteArray name = QFile::encodeName(path); // the writer keeps the pointer
    QPDFWriter writer(document, name.constData());
    writer.setStreamDataMode(qpdf_s_compress);
    writer.write();
}

// Replaces whatever the file held; a short write counts as a failure too.
void bytes(const QString& path, const QByteArray& content) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
        throw std::runtime_error("cannot write " + path.toStdString());
}

QByteArray read(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    return file.readAll();
}

} // namespace Fixtures
