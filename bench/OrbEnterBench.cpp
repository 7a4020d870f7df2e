// From a drag entering the orb to its answer on the main thread, and on to its petals open with
// the files known: the dropped items expanded and every file checked in the background (headers
// only; from 301 files on only PDFs are opened), the model filled, the ring laid out and opened:
// for 300 photos, a folder of 5,000 photos and a folder of 10,000 mixed files (photos with and
// without their extension, one-page PDFs, text files), the first time each is dragged and the
// median of five drags after that. The very first drag of the run, one photo, is timed apart: it
// also pays for what the program sets up once (the writable formats, the first drawing of the
// open ring).
//
//   orb_enter_bench <photo.jpg> <data folder>

#include "controller/OrbController.h"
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

// A folder of count mixed files (made once): a quarter each photos, photos without an extension,
// one-page PDFs and text files.
QString mixed(const QString& photo, const QString& folder, int count) {
    QDir().mkpath(folder);
    const QByteArray pdf = "%PDF-1.4\n1 0 obj\n<< /Type /Catalog /Pages 2 0 R >>\nendobj\n"
                           "2 0 obj\n<< /Type /Pages /Kids [3 0 R] /Count 1 >>\nendobj\n"
                           "3 0 obj\n<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] >>\nendobj\n"
                           "trailer\n<< /Root 1 0 R >>\n%%EOF\n";
    for (int n = 0; n < count; ++n) {
        const QString base = folder + QStringLiteral("/file-%1").arg(n, 5, 10, QLatin1Char('0'));
        const QString path = base + (n % 4 == 0 ? ".jpg" : n % 4 == 1 ? "" : n % 4 == 2 ? ".pdf" : ".txt");
        if (QFile::exists(path)) continue;
        if (n % 4 < 2) {
            QFile::copy(photo, path);
        } else {
            QFile file(path);
            if (file.open(QIODevice::WriteOnly)) file.write(n % 4 == 2 ? pdf : QByteArray("notes\n"));
        }
    }
    return folder;
}

struct Timing {
    // From the entry to the orb's answer, and to the open ring with the files known.
    double answered = 0;
    double known = 0;
};

Timing enter(OrbController& orb, const QStringList& raw) {
    QElapsedTimer timer;
    timer.start();
    const bool taken = orb.dragEntered(raw);
    Timing timing{double(timer.nsecsElapsed()) / 1e6, 0};
    while (taken && !(orb.model().expanded() && orb.model().fileCount() > 0))
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    timing.known = double(timer.nsecsElapsed()) / 1e6;
    if (!taken) std::fprintf(stderr, "the drag was not taken\n");
    orb.foldPetals();
    orb.resetToIdle();
    return timing;
}

void measure(OrbController& orb, const char* name, const QStringList& raw) {
    const Timing first = enter(orb, raw);
    std::vector<double> answered, known;
    for (int round = 0; round < 5; ++round) {
        const Timing warm = enter(orb, raw);
        answered.push_back(warm.answered);
        known.push_back(warm.known);
    }
    std::sort(answered.begin(), answered.end());
    std::sort(known.begin(), known.end());
    std::printf("%s: answered in %.1f ms, files known in %.1f ms the first time; then median %.1f ms "
                "(max %.1f) and %.1f ms (max %.1f)\n",
                name, first.answered, first.known, answered[2], answered.back(), known[2], known.back());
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
    const Timing once = enter(orb, {photo});
    std::printf("the first drag of the run, one photo: answered in %.1f ms, files known in %.1f ms\n",
                once.answered, once.known);
    measure(orb, "300 photos", photos);
    measure(orb, "a folder of 5,000 photos", {data + "/enter-5000"});
    measure(orb, "a folder of 10,000 mixed files", {mixed(photo, data + "/enter-mixed-10000", 10000)});
    return 0;
}
