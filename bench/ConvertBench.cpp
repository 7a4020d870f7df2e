// The engine's side of the image-conversion cases, one file after another in one process.
//
//   convert_bench convert <format> <out folder> <files...>
//       converts each file as a drop on a slot of that format would (no width, no limit)
//   convert_bench fit <format> <limit bytes> <files...>
//       runs the size search on each file and prints its encodings and how close it lands

#include "engine/ImageConverter.h"
#include "platform/Vips.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    Vips::start();
    const QString mode = argc > 2 ? QString(argv[1]) : QString();
    const auto format = argc > 2 ? ImageFormat::fromString(QString(argv[2])) : std::nullopt;
    if (!format || (mode != "convert" && mode != "fit") || argc < 5) {
        std::fprintf(stderr, "usage: convert_bench convert|fit <format> <out folder|limit> <files...>\n");
        return 2;
    }
    if (mode == "convert") {
        const QString folder = QString::fromLocal8Bit(argv[3]);
        for (int i = 4; i < argc; ++i)
            ImageConverter::convert(QString::fromLocal8Bit(argv[i]), *format, {.destination = folder});
        return 0;
    }
    const qint64 limit = std::atoll(argv[3]);
    int files = 0, totalEncodes = 0, over = 0, failed = 0;
    double closeness = 0;
    for (int i = 4; i < argc; ++i) {
        const QString path = QString::fromLocal8Bit(argv[i]);
        const vips::VImage image = ImageConverter::orientedImage(path).copy_memory();
        int encodes = 0;
        try {
            const QByteArray data = ImageConverter::fit(
                limit, *format, path,
                [&](std::optional<double> q) { return ImageConverter::encode(image, *format, q); },
                [&] { return image; }, &encodes);
            if (data.size() > limit) ++over;
            closeness += double(data.size()) / double(limit);
        } catch (const ConversionError&) {
            ++failed;
        }
        ++files;
        totalEncodes += encodes;
    }
    std::printf(
        "%s under %lld bytes: %d files, %.1f encodes a file, landing at %.1f%% of the limit, %d over, %d "
        "failed\n",
        qPrintable(format->label()), limit, files, double(totalEncodes) / files,
        100.0 * closeness / std::max(1, files - failed), over, failed);
    return over == 0 ? 0 : 1;
}
