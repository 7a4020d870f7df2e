// The crop window's costs: repainting the canvas frame after frame while its frame is dragged
// over a 1600-pixel preview; the preview of a large photo; and cropped copies at an exact size.
//
//   crop_bench frames <photo> <frames>   prints the mean and the slowest tenth of the frame times
//   crop_bench preview <photo>           prints the time the preview took
//   crop_bench crop <out folder> <photos...>   crops each to 4:5 about its centre at 1080 × 1350

#include "crop/CropCanvas.h"
#include "crop/CropPreview.h"
#include "crop/CropSession.h"
#include "engine/ImageConverter.h"
#include "platform/Vips.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

int frames(const QString& photo, int count) {
    const auto size = CropSession::orientedSize(photo);
    if (!size) return 2;
    CropSession session({{photo, *size}});
    QElapsedTimer waited;
    waited.start();
    while (session.preview().isNull() && waited.elapsed() < 30000)
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    if (session.preview().isNull()) return 2;
    std::printf("preview %dx%d\n", session.preview().width(), session.preview().height());
    CropCanvas canvas(&session);
    const QSizeF shown = canvas.pictureRect().size();
    QImage target(canvas.size(), QImage::Format_ARGB32_Premultiplied);
    std::vector<double> times;
    for (int frame = 0; frame < count; ++frame) {
        // The bottom-right corner goes round in small circles.
        const double t = frame * 0.05;
        QElapsedTimer clock;
        clock.start();
        session.dragChanged(
            QPointF(shown.width(), shown.height()),
            QPointF(shown.width() * (0.8 + 0.1 * std::cos(t)), shown.height() * (0.8 + 0.1 * std::sin(t))),
            shown);
        target.fill(Qt::transparent);
        canvas.render(&target);
        times.push_back(double(clock.nsecsElapsed()) / 1e6);
    }
    session.dragEnded();
    std::sort(times.begin(), times.end());
    double sum = 0;
    for (double t : times)
        sum += t;
    std::printf("drag frame: mean %.2f ms, slowest tenth from %.2f ms, slowest %.2f ms (target 4 ms)\n",
                sum / double(times.size()), times[times.size() * 9 / 10], times.back());
    return 0;
}

int preview(const QString& photo) {
    QElapsedTimer clock;
    clock.start();
    const auto image = CropPreview::make(photo, CropSession::previewPixels);
    if (!image) return 2;
    std::printf("preview of %s: %dx%d in %.3f s (target 0.5 s)\n", qPrintable(photo), image->width(),
                image->height(), double(clock.nsecsElapsed()) / 1e9);
    return 0;
}

int crop(const QString& folder, const QStringList& photos) {
    for (const QString& photo : photos) {
        const auto size = CropSession::orientedSize(photo);
        if (!size) return 2;
        const QRectF frame = CropGeometry::fitted(QRectF(0, 0, 1, 1), 0.8, *size);
        ImageConverter::crop(photo, frame, {.width = 1080, .height = 1350, .destination = folder});
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    Vips::start();
    const QString mode = argc > 2 ? QString(argv[1]) : QString();
    if (mode == "frames" && argc == 4) return frames(QString::fromLocal8Bit(argv[2]), std::atoi(argv[3]));
    if (mode == "preview" && argc == 3) return preview(QString::fromLocal8Bit(argv[2]));
    if (mode == "crop" && argc >= 4) {
        QStringList photos;
        for (int i = 3; i < argc; ++i)
            photos.append(QString::fromLocal8Bit(argv[i]));
        return crop(QString::fromLocal8Bit(argv[2]), photos);
    }
    std::fprintf(stderr,
                 "usage: crop_bench frames <photo> <count> | preview <photo> | crop <folder> <photos...>\n");
    return 2;
}
