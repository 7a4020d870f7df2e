// From a drag entering the orb to its petals opening, as the container view runs it on the main
// thread: the dropped items expanded, every file checked (headers only; from 301 files on only
// PDFs are opened), the model filled, the ring laid out and, on the next turn of the event loop,
// opened: for 300 photos and for a folder of 5,000 files, the first time each is dragged and the
// median of five drags after that. The very first drag of the run, one photo, is timed apart: it
// also pays for what the program sets up once (the writable formats, the first drawing of the
// open ring).
//
//   orb_enter_bench <photo.jpg> <data folder>

#include "controller/OrbController.h"
#include "engine/ImageConverter.h"
#include "platform/Vips.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// count copies of the photo in folder (made once).
QStringList copies(const QString& photo, const QString& folder, int count, const QString& pattern) {
    QDir().mkpath(folder);
    QStringList paths;
    for (int n = 1; n <= count; ++n) {
        paths.append(folder + QLatin1Char('/') + pattern.arg(n, 4, 10, QLatin1Char('0')));
        if (!QFile::exists(paths.last())) QFile::copy(photo, paths.last());
    }
    return paths;
}

// Milliseconds from the entry to the open ring.
double enter(OrbController& orb, const QStringList& raw) {
    QElapsedTimer timer;
    timer.start();
    const bool taken = orb.dragEntered(ImageConverter::expand(raw), raw);
    while (taken && !orb.model().expanded())
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    const double ms = double(timer.nsecsElapsed()) / 1e6;
    if (!taken) std::fprintf(stderr, "the drag was not taken\n");
    orb.foldPetals();
    orb.resetToIdle();
    return ms;
}

void measure(OrbController& orb, const char* name, const QStringList& raw) {
    const double first = enter(orb, raw);
    std::vector<double> warm;
    for (int round = 0; round < 5; ++round)
        warm.push_back(enter(orb, raw));
    std::sort(warm.begin(), warm.end());
    std::printf("%s: %.1f ms the first time, then median %.1f ms (min %.1f, max %.1f)\n", name, first,
                warm[2], warm.front(), warm.back());
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: orb_enter_bench <photo.jpg> <data folder>\n");
        return 2;
    }
    Vips::start();
    const QString photo = QString::fromLocal8Bit(argv[1]);
    const QString data = QString::fromLocal8Bit(argv[2]);
    const QStringList photos = copies(photo, data + "/enter-300", 300, QStringLiteral("IMG_%1.jpg"));
    copies(photo, data + "/enter-5000", 5000, QStringLiteral("IMG_%1.jpg"));

    OrbController orb;
    orb.arguments = {QStringLiteral("kelvara")};
    orb.show();
    QCoreApplication::processEvents();
    std::printf("the first drag of the run, one photo: %.1f ms\n", enter(orb, {photo}));
    measure(orb, "300 photos", photos);
    measure(orb, "a folder of 5,000 photos", {data + "/enter-5000"});
    return 0;
}
