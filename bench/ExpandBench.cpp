// Expanding and validating a dropped folder of 1,000 photos, as the orb does on the main thread
// while files are dragged over it: headers only, no pixels decoded.

#include "engine/ImageConverter.h"
#include "platform/Vips.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>

#include <vips/vips8>

#include <algorithm>
#include <cstdio>
#include <vector>

// Fills a folder with a thousand identical JPEGs unless it already holds that many, then times
// five rounds of expanding it and validating each path that comes back. A round's count has to
// come out at exactly 1000, or the run ends with exit code 1 and no rate.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QString data = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::tempPath() + "/kelvara-bench";
    const QString folder = data + "/expand-1000";
    Vips::start();
    // A folder left short by an interrupted run is filled again from IMG_0001 on, overwriting what
    // is there.
    if (QDir(folder).entryList(QDir::Files).size() != 1000) {
        QDir().mkpath(folder);
        // Noise is the first band, and x and y modulo 256 the other two (column 300 gives 44).
        // copy_memory computes the pixels once, so the saves below don't each run the pipeline
        // again.
        const vips::VImage photo =
            vips::VImage::gaussnoise(1600, 1200, vips::VImage::option()->set("mean", 128.0))
                .bandjoin({vips::VImage::xyz(1600, 1200)[0] % 256, vips::VImage::xyz(1600, 1200)[1] % 256})
                .cast(VIPS_FORMAT_UCHAR)
                .copy(vips::VImage::option()->set("interpretation", VIPS_INTERPRETATION_sRGB))
                .copy_memory();
        for (int n = 1; n <= 1000; ++n)
            photo.jpegsave(
                QFile::encodeName(folder + QString("/IMG_%1.jpg").arg(n, 4, 10, QChar('0'))).constData());
    }

    std::vector<double> rates;
    for (int round = 0; round < 5; ++round) {
        QElapsedTimer timer;
        timer.start();
        const auto sources = ImageConverter::expand({folder});
        int valid = 0;
        for (const SourceImage& source : sources)
            valid += ImageConverter::validate(source.path);
        const double seconds = double(timer.nsecsElapsed()) / 1e9;
        if (valid != 1000) {
            std::fprintf(stderr, "expected 1000 valid files, got %d\n", valid);
            return 1;
        }
        rates.push_back(1000 / seconds);
    }
    // Ascending order puts the median of the five at index 2.
    std::sort(rates.begin(), rates.end());
    std::printf("expand+validate 1000 JPEGs (1600x1200): median %.0f files/s (min %.0f, max %.0f)\n",
                rates[2], rates.front(), rates.back());
    return 0;
}
