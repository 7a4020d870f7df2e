// Painting the open orb: six petals on the full ring, one hovered with its merge and split
// sub-choices, the backdrop glow, the disc with the dragged files' thumbnail and count, the scan
// ring turning, a locate glow pulsing and the hint label, into an offscreen image, frame after
// frame with the clock moving on 1/120 s each time.
//
//   orb_frame_bench [frames]
// prints the mean and the slowest tenth of the frame times at pixel ratios 1 and 2.

#include "doubles/VirtualAnimationClock.h"
#include "orb/OrbRootView.h"
#include "orb/RadialLayout.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLinearGradient>
#include <QPainter>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

std::vector<Petal> sixPetals() {
    const ImageFormat formats[] = {ImageFormat::jpeg, ImageFormat::png,  ImageFormat::heic,
                                   ImageFormat::pdf,  ImageFormat::tiff, ImageFormat::jpeg};
    std::vector<Slot> slots(6);
    for (int k = 0; k < 6; ++k)
        slots[k].format = formats[k];
    slots[5].name = QStringLiteral("블로그");
    slots[5].limit = 2'000'000;
    return Petal::fromLayout(slots, RadialLayout::make(6, {960, 540}, QRectF(0, 0, 1920, 1080)));
}

QImage thumbnail() {
    QImage image(160, 120, QImage::Format_ARGB32_Premultiplied);
    QPainter p(&image);
    QLinearGradient sky(0, 0, 0, 120);
    sky.setColorAt(0, QColor(92, 150, 214));
    sky.setColorAt(1, QColor(62, 110, 80));
    p.fillRect(image.rect(), sky);
    return image;
}

struct Timing {
    double mean;
    double slowTenth;
};

Timing measure(OrbRootView& view, VirtualAnimationClock& clock, double pixelRatio, int frames) {
    QImage image(qRound(view.width() * pixelRatio), qRound(view.height() * pixelRatio),
                 QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(pixelRatio);
    std::vector<double> times;
    for (int i = 0; i < frames + 20; ++i) {
        clock.advance(std::chrono::milliseconds(8));
        QElapsedTimer timer;
        timer.start();
        image.fill(Qt::transparent);
        {
            QPainter painter(&image);
            view.paint(painter);
        }
        // The first frames make the shadows and glyph that later frames reuse.
        if (i >= 20) times.push_back(timer.nsecsElapsed() / 1e6);
    }
    std::sort(times.begin(), times.end());
    double sum = 0;
    for (double t : times)
        sum += t;
    return {sum / static_cast<double>(times.size()), times[times.size() * 9 / 10]};
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int frames = argc > 1 ? std::max(1, std::atoi(argv[1])) : 1000;

    VirtualAnimationClock clock(100);
    OrbModel model;
    OrbRootView view(model);
    view.resize(346, 346);
    model.setPetals(sixPetals());
    model.setPhase(OrbPhase::dragging());
    model.setFileCount(3);
    model.setImageCount(3);
    model.setSourceFormat(ImageFormat::jpeg);
    model.setThumbnail(thumbnail());
    model.setHintOffset(QSizeF(0, 150));
    model.setExpanded(true);
    model.setHoveredSlot(3);
    model.setArmed(3);
    model.setHoveredMode(PageMode::combined);
    model.setLocatePulses(1'000'000);
    model.setLocating(true);
    model.setLocateRun(1);
    clock.advance(std::chrono::seconds(2));

    for (double ratio : {1.0, 2.0}) {
        const Timing t = measure(view, clock, ratio, frames);
        std::printf("pixel ratio %.0f: %.2f ms a frame, slowest tenth from %.2f ms\n", ratio, t.mean,
                    t.slowTenth);
    }
    return 0;
}
