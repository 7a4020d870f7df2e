// Makes the benchmark inputs once: camera-like photos (smooth shapes, texture at every scale,
// sensor grain), so encoders meet what real photos give them.
//
//   bench_inputs photos <folder> <count> <width> <height>

#include "platform/Vips.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <vips/vips8>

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

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc != 6 || QString(argv[1]) != "photos") {
        std::fprintf(stderr, "usage: bench_inputs photos <folder> <count> <width> <height>\n");
        return 2;
    }
    Vips::start();
    const QString folder = QString::fromLocal8Bit(argv[2]);
    const int count = std::atoi(argv[3]), width = std::atoi(argv[4]), height = std::atoi(argv[5]);
    QDir().mkpath(folder);
    for (int n = 1; n <= count; ++n) {
        const QString path = folder + QString("/photo-%1.jpg").arg(n, 2, 10, QChar('0'));
        if (QFile::exists(path)) continue;
        photo(width, height, n).jpegsave(QFile::encodeName(path).constData(), VImage::option()->set("Q", 92));
    }
    return 0;
}
