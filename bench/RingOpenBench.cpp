// From the pointer entering the orb with a drag in progress to the ring's first pixels on screen
// and to the ring fully open, as the screen shows them: run on the desktop the orb and the
// dragging program are on, with the drag already following the pointer outside the orb. Moves
// the pointer onto the orb's disc (a warp, which the dragging program hears as the pointer
// moving; only the disc takes a drag while the orb is collapsed) and then grabs the ring's
// square of the screen as fast as it can, comparing the ring's band (outside the collapsed
// window, inside the ring's outer edge) against how it looked before.
// First pixels: the first grab in which enough of the band shows colour that was not there (a
// pixel counts when it is no longer the colour it was and is not near black, which an unpainted
// window shows). Petals: the first grab in which enough of the band differs from the band's most
// common colour (the plate under the ring is one colour; the petals' shapes and labels fade in
// over it). Fully open: the first grab from which on the band looks as it does at the end (no
// more than a few points off by more than a shade), once it has stayed so for a while. Prints
// "<first ms> <petals ms> <open ms>", or "- - -" when nothing was drawn in time.
//
//   orb_ring_bench <centre X> <centre Y> [seconds]

#include <QCursor>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QThread>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <vector>

namespace {

// The band between the collapsed window's edge and the ring's outer edge, in points from the
// centre.
constexpr int inner = 60;
constexpr int outer = 100;
// So many band points must show new colour: a cursor or a stray pixel is not the ring.
constexpr int enough = 24;
// The band unchanged for this long: the opening is over.
constexpr qint64 settled = 700;

struct Band {
    std::vector<QPoint> points;
    // Away from the plate's edge, whose smoothing is neither plate nor petal.
    std::vector<QPoint> inside;
};

Band band() {
    Band made;
    for (int y = -outer; y <= outer; y += 2)
        for (int x = -outer; x <= outer; x += 2) {
            const double r = std::hypot(x, y);
            if (r > inner && r < outer) made.points.emplace_back(x + outer, y + outer);
            if (r > inner && r < outer - 10) made.inside.emplace_back(x + outer, y + outer);
        }
    return made;
}

bool differs(QRgb a, QRgb b, int by) {
    return std::abs(qRed(a) - qRed(b)) > by || std::abs(qGreen(a) - qGreen(b)) > by ||
           std::abs(qBlue(a) - qBlue(b)) > by;
}

bool nearBlack(QRgb c) {
    return qRed(c) < 24 && qGreen(c) < 24 && qBlue(c) < 24;
}

} // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: orb_ring_bench <centre X> <centre Y> [seconds]\n");
        return 2;
    }
    const QPoint centre(std::atoi(argv[1]), std::atoi(argv[2]));
    const qint64 limit = (argc > 3 ? std::atoi(argv[3]) : 10) * 1000;
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) return 1;
    const QRect square(centre.x() - outer, centre.y() - outer, 2 * outer + 1, 2 * outer + 1);
    const auto grab = [&] {
        return screen->grabWindow(0, square.x(), square.y(), square.width(), square.height())
            .toImage()
            .convertToFormat(QImage::Format_RGB32);
    };
    const Band ring = band();
    const QImage bare = grab();

    QElapsedTimer clock;
    clock.start();
    QCursor::setPos(screen, centre + QPoint(0, 24));

    qint64 first = -1, petals = -1, lastChange = -1;
    QImage previous = bare;
    // The band of every grab once the ring shows, to find when it came to its final look.
    std::vector<std::pair<qint64, std::vector<QRgb>>> seen;
    const char* trace = std::getenv("ORB_RING_TRACE");
    while (clock.elapsed() < limit) {
        const QImage now = grab();
        const qint64 at = clock.elapsed();
        int drawn = 0, changed = 0;
        std::map<QRgb, int> colours;
        std::vector<QRgb> pixels;
        pixels.reserve(ring.points.size());
        for (const QPoint& p : ring.points) {
            const QRgb pixel = now.pixel(p);
            pixels.push_back(pixel);
            if (differs(pixel, bare.pixel(p), 24) && !nearBlack(pixel)) ++drawn;
            if (differs(pixel, previous.pixel(p), 6)) ++changed;
            ++colours[pixel & 0xf0f0f0];
        }
        if (changed >= enough / 3 && trace) {
            std::fprintf(stderr, "%lld %d\n", static_cast<long long>(at), drawn);
            now.save(QStringLiteral("%1/%2.png").arg(QString::fromLocal8Bit(trace)).arg(at));
        }
        if (first < 0 && drawn >= enough) first = lastChange = at;
        if (first >= 0) seen.emplace_back(at, std::move(pixels));
        if (first >= 0 && petals < 0) {
            const QRgb common = std::max_element(colours.begin(), colours.end(), [](auto& a, auto& b) {
                                    return a.second < b.second;
                                })->first;
            const auto apart = std::count_if(ring.inside.begin(), ring.inside.end(), [&](const QPoint& p) {
                return differs(now.pixel(p) & 0xf0f0f0, common, 24);
            });
            if (apart >= enough) petals = at;
        }
        if (changed >= enough / 3) {
            // Compared with the last visible change, so that a slow fade adds up.
            previous = now;
            if (first >= 0) lastChange = at;
        }
        if (first >= 0 && at - lastChange > settled) break;
        QThread::usleep(500);
    }
    if (first < 0) {
        std::printf("- - -\n");
        return 1;
    }
    // Fully open: from this grab on, every grab looks as the last one within a shade.
    const std::vector<QRgb>& last = seen.back().second;
    qint64 open = seen.back().first;
    for (auto it = seen.rbegin(); it != seen.rend(); ++it) {
        int apart = 0;
        for (std::size_t i = 0; i < last.size(); ++i)
            if (differs(it->second[i], last[i], 8)) ++apart;
        if (apart >= enough / 3) break;
        open = it->first;
    }
    std::printf("%lld %lld %lld\n", static_cast<long long>(first), static_cast<long long>(petals),
                static_cast<long long>(open));
    return 0;
}
