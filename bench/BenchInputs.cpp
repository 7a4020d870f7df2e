// Makes the benchmark inputs once: camera-like photos (smooth shapes, texture at every scale,
// sensor grain), so encoders meet what real photos give them.
//
//   bench_inputs photos <folder> <count> <width> <height>
//   bench_inputs turned-photos <folder> <count> <width> <height>
//                                                the same photos, two in three tagged as a camera
//                                                held sideways (orientation 6) or upside down (3)
//   bench_inputs scanned-pdf <file> <pages>     pages that are photos of paper, no text
//   bench_inputs text-pdf <file> <pages>        pages of plain text
//   bench_inputs quality <source> <output>       PSNR (dB, RGB) and SSIM (luma) of the decoded
//                                                output against the decoded source

#include "platform/PdfBuilder.h"
#include "platform/Vips.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFWriter.hh>
#include <vips/vips8>

#include <cmath>
#include <cstdio>

using vips::VImage;

namespace {

// Noise made at a coarse size and enlarged: detail at that scale only.
VImage octave(int width, int height, int cell, double sigma, int seed) {
    const int w = std::max(2, width / cell), h = std::max(2, height / cell);
    VImage coarse =
        VImage::gaussnoise(w, h, VImage::option()->set("sigma", sigma)->set("mean", 0.0)->set("seed", seed));
    return coarse
        .resize(double(width) / w,
                VImage::option()->set("vscale", double(height) / h)->set("kernel", VIPS_KERNEL_CUBIC))
        .crop(0, 0, width, height);
}

VImage texture(int width, int height, int seed, double sigma) {
    VImage sum = VImage::black(width, height);
    int cell = std::max(width, height) / 4;
    for (int o = 0; cell >= 2; ++o, cell /= 2, sigma *= 0.62)
        sum = sum + octave(width, height, cell, sigma, seed * 97 + o);
    return sum;
}

VImage photo(int width, int height, int seed) {
    // Brightness carries most of the detail; colour varies more slowly, as in real scenes.
    const VImage light = texture(width, height, seed, 45) + 120.0;
    std::vector<VImage> bands;
    for (int band = 0; band < 3; ++band)
        bands.push_back(light + texture(width, height, seed * 7 + band + 1, 18) + (band - 1) * 12.0);
    // Grain shared by the bands, as a sensor gives it.
    const VImage grain = VImage::gaussnoise(
        width, height, VImage::option()->set("sigma", 3.0)->set("mean", 0.0)->set("seed", seed));
    VImage rgb = VImage::bandjoin({bands[0] + grain, bands[1] + grain, bands[2] + grain});
    return rgb.cast(VIPS_FORMAT_UCHAR)
        .copy(VImage::option()->set("interpretation", VIPS_INTERPRETATION_sRGB));
}

void write(QPDF& pdf, const QString& path) {
    const QByteArray name = QFile::encodeName(path);
    QPDFWriter writer(pdf, name.constData());
    writer.setStreamDataMode(qpdf_s_compress);
    writer.write();
}

// Paper photographed at 200 dots per inch: one JPEG a page, as a scanner app makes them.
void scannedPdf(const QString& path, int pages) {
    QPDF pdf;
    pdf.emptyPDF();
    QPDFPageDocumentHelper helper(pdf);
    for (int n = 1; n <= pages; ++n) {
        const VImage page = (photo(1654, 2339, 1000 + n) * 0.35 + 160).cast(VIPS_FORMAT_UCHAR);
        void* buffer = nullptr;
        size_t length = 0;
        page.write_to_buffer(".jpg", &buffer, &length, VImage::option()->set("Q", 90));
        const QByteArray jpeg(static_cast<const char*>(buffer), qsizetype(length));
        g_free(buffer);
        helper.addPage(PdfBuilder::imagePage(pdf, PdfBuilder::jpegImage(pdf, jpeg, 1654, 2339, 3), 595, 842),
                       false);
    }
    write(pdf, path);
}

void textPdf(const QString& path, int pages) {
    QPDF pdf;
    pdf.emptyPDF();
    QPDFPageDocumentHelper helper(pdf);
    QPDFObjectHandle font = pdf.makeIndirectObject(
        QPDFObjectHandle::parse("<< /Type /Font /Subtype /Type1 /BaseFont /Times-Roman >>"));
    const std::string line =
        "The quick brown fox jumps over the lazy dog while the orb converts another file.";
    for (int n = 1; n <= pages; ++n) {
        std::string content = "BT /F1 11 Tf 14 TL 56 780 Td\n";
        for (int l = 0; l < 50; ++l) {
            // Appended piece by piece: g++ 12 mistakes "literal" + string for an overlapping copy.
            content += '(';
            content += std::to_string(n) + '.' + std::to_string(l) + ' ' + line;
            content += ") '\n";
        }
        content += "ET\n";
        QPDFObjectHandle page =
            pdf.makeIndirectObject(QPDFObjectHandle::parse("<< /Type /Page /MediaBox [0 0 595 842] >>"));
        QPDFObjectHandle fonts = QPDFObjectHandle::newDictionary();
        fonts.replaceKey("/F1", font);
        QPDFObjectHandle resources = QPDFObjectHandle::newDictionary();
        resources.replaceKey("/Font", fonts);
        page.replaceKey("/Resources", resources);
        page.replaceKey("/Contents", QPDFObjectHandle::newStream(&pdf, content));
        helper.addPage(page, false);
    }
    write(pdf, path);
}

// The image upright, 8-bit RGB, as floats: what a viewer shows of it.
VImage shown(const char* path) {
    VImage image = VImage::new_from_file(path).autorot();
    if (image.has_alpha())
        image = image.flatten(VImage::option()->set("background", std::vector<double>{255}));
    image = image.colourspace(VIPS_INTERPRETATION_sRGB);
    return image.extract_band(0, VImage::option()->set("n", 3)).cast(VIPS_FORMAT_FLOAT);
}

int quality(const char* sourcePath, const char* outputPath) {
    // The program reads BMP without libvips; the measuring tool needs libvips' own reader for it.
    vips_operation_block_set("VipsForeignLoadMagick", FALSE);
    const VImage source = shown(sourcePath), output = shown(outputPath);
    if (source.width() != output.width() || source.height() != output.height()) {
        std::printf("- -\n");
        return 0;
    }
    const VImage difference = source - output;
    const double mse = (difference * difference).avg();
    const double psnr = mse > 0 ? 10 * std::log10(255.0 * 255.0 / mse) : 99.0;
    // SSIM on luma with the usual Gaussian window (sigma 1.5), in floating point throughout.
    const auto blur = [](const VImage& x) {
        return x.gaussblur(1.5, VImage::option()->set("precision", VIPS_PRECISION_FLOAT));
    };
    const auto luma = [](const VImage& rgb) { return rgb[0] * 0.299 + rgb[1] * 0.587 + rgb[2] * 0.114; };
    const VImage a = luma(source), b = luma(output);
    const VImage ma = blur(a), mb = blur(b);
    const VImage varianceA = blur(a * a) - ma * ma, varianceB = blur(b * b) - mb * mb;
    const VImage covariance = blur(a * b) - ma * mb;
    const double c1 = 6.5025, c2 = 58.5225;
    const VImage map = ((ma * mb * 2 + c1) * (covariance * 2 + c2)) /
                       ((ma * ma + mb * mb + c1) * (varianceA + varianceB + c2));
    std::printf("%.2f %.4f\n", psnr, map.avg());
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    Vips::start();
    const QString kind = argc > 1 ? QString(argv[1]) : QString();
    if ((kind == "scanned-pdf" || kind == "text-pdf") && argc == 4) {
        const QString path = QString::fromLocal8Bit(argv[2]);
        if (QFile::exists(path)) return 0;
        QDir().mkpath(QFileInfo(path).absolutePath());
        // Made under a passing name and then named, so that an interrupted run leaves no half
        // file that later runs would take as made.
        const QString part = path + ".part";
        kind == "scanned-pdf" ? scannedPdf(part, std::atoi(argv[3])) : textPdf(part, std::atoi(argv[3]));
        return QFile::rename(part, path) ? 0 : 1;
    }
    if (kind == "quality" && argc == 4) return quality(argv[2], argv[3]);
    if (argc != 6 || (kind != "photos" && kind != "turned-photos")) {
        std::fprintf(stderr, "usage: bench_inputs photos|turned-photos <folder> <count> <width> <height>\n"
                             "       bench_inputs scanned-pdf|text-pdf <file> <pages>\n"
                             "       bench_inputs quality <source> <output>\n");
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[2]);
    const int count = std::atoi(argv[3]), width = std::atoi(argv[4]), height = std::atoi(argv[5]);
    QDir().mkpath(folder);
    for (int n = 1; n <= count; ++n) {
        const QString path = folder + QString("/photo-%1.jpg").arg(n, 2, 10, QChar('0'));
        if (QFile::exists(path)) continue;
        VImage picture = photo(width, height, n);
        if (kind == "turned-photos" && n % 3 != 0) {
            picture = picture.copy();
            picture.set(VIPS_META_ORIENTATION, n % 3 == 1 ? 6 : 3);
        }
        const QString part = path + ".part";
        picture.jpegsave(QFile::encodeName(part).constData(), VImage::option()->set("Q", 92));
        if (!QFile::rename(part, path)) return 1;
    }
    return 0;
}
