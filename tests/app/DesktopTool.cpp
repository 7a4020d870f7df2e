// Helper of the desktop session test, on the test's X server:
//   desktop_tool backdrop X Y W H   a plain window standing for another program's, drawn like a
//                                   page of text; prints "click X Y" (screen) for each press
//   desktop_tool target X Y W H     the same window taking every file drag as a copy, at once: prints
//                                   "entered TIME FILES" (milliseconds since 1970, the number of
//                                   URLs dragged) as each drag enters, once it has fetched the
//                                   dragged list; its title is "drop target".
//                                   The yardstick of how long the desktop itself takes to carry a
//                                   drag's entry to a window and its answer back
//   desktop_tool shot FILE          saves a picture of the whole screen
//   desktop_tool pixel X Y          prints the colour on screen at (X, Y) as "#rrggbb"
//   desktop_tool await SECONDS X Y COLOUR TOLERANCE...
//                                   waits until each listed point shows its colour ("#rrggbb",
//                                   each channel within TOLERANCE), or shows anything else when
//                                   the colour is written "!#rrggbb"; exits 1 when the time runs
//                                   out. Polling in one process keeps up with short-lived looks
//                                   on a busy machine, where a program started per probe would not.
//   desktop_tool when SECONDS X Y COLOUR TOLERANCE...
//                                   as await, but first prints "watching" once it can look at the
//                                   screen, and at the end the wall-clock time at which the points
//                                   were first seen so, in milliseconds since 1970: started before
//                                   a step, it times how soon the screen answered the step

#include <QApplication>
#include <QDateTime>
#include <QDragEnterEvent>
#include <QElapsedTimer>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QThread>
#include <QWidget>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

class Backdrop : public QWidget {
public:
    explicit Backdrop(bool target) { setAcceptDrops(target); }

protected:
    void dragEnterEvent(QDragEnterEvent* event) override {
        // The dragged list is fetched, as any window that takes files fetches it.
        const qsizetype files = event->mimeData()->urls().size();
        std::printf("entered %lld %lld\n", static_cast<long long>(QDateTime::currentMSecsSinceEpoch()),
                    static_cast<long long>(files));
        std::fflush(stdout);
        event->setDropAction(Qt::CopyAction);
        event->accept();
    }
    void dragMoveEvent(QDragMoveEvent* event) override {
        event->setDropAction(Qt::CopyAction);
        event->accept();
    }
    void dropEvent(QDropEvent* event) override {
        event->setDropAction(Qt::CopyAction);
        event->accept();
    }
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(rect(), QColor(250, 250, 247));
        painter.fillRect(QRect(0, 0, width(), 28), QColor(222, 226, 232));
        painter.setPen(QColor(120, 126, 136));
        painter.drawText(QRect(10, 0, width() - 20, 28), Qt::AlignVCenter, QStringLiteral("notes.txt"));
        for (int y = 48, i = 0; y < height() - 16; y += 18, ++i)
            painter.fillRect(QRect(16, y, (width() - 32) * (5 + (i * 7) % 5) / 9, 6), QColor(205, 208, 214));
    }
    void mousePressEvent(QMouseEvent* event) override {
        const QPoint at = event->globalPosition().toPoint();
        std::printf("click %d %d\n", at.x(), at.y());
        std::fflush(stdout);
    }
};

struct Probe {
    QPoint at;
    QColor colour;
    bool differs = false;
    int tolerance = 0;

    bool holds(QScreen& screen) const {
        const QImage dot = screen.grabWindow(0, at.x(), at.y(), 1, 1).toImage();
        if (dot.isNull()) return false;
        const QColor seen = dot.pixelColor(0, 0);
        const bool near = std::abs(seen.red() - colour.red()) <= tolerance &&
                          std::abs(seen.green() - colour.green()) <= tolerance &&
                          std::abs(seen.blue() - colour.blue()) <= tolerance;
        return near != differs;
    }
};

// Waits as await does; returns whether the points showed their colours in time.
bool await(const QStringList& arguments) {
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) return false;
    std::vector<Probe> probes;
    for (qsizetype i = 3; i + 3 < arguments.size(); i += 4) {
        Probe probe;
        probe.at = QPoint(arguments[i].toInt(), arguments[i + 1].toInt());
        QString colour = arguments[i + 2];
        probe.differs = colour.startsWith(QLatin1Char('!'));
        if (probe.differs) colour.remove(0, 1);
        probe.colour = QColor::fromString(colour);
        probe.tolerance = arguments[i + 3].toInt();
        probes.push_back(probe);
    }
    QElapsedTimer clock;
    clock.start();
    const qint64 limit = static_cast<qint64>(arguments[2].toDouble() * 1000);
    for (;;) {
        if (std::all_of(probes.begin(), probes.end(), [&](const Probe& p) { return p.holds(*screen); }))
            return true;
        if (clock.elapsed() > limit) return false;
        QThread::msleep(20);
    }
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    const bool target = arguments.value(1) == QLatin1String("target");
    if (arguments.size() == 6 && (arguments[1] == QLatin1String("backdrop") || target)) {
        Backdrop window(target);
        window.setWindowTitle(target ? QStringLiteral("drop target") : QStringLiteral("backdrop"));
        window.setWindowFlag(Qt::FramelessWindowHint);
        window.setGeometry(arguments[2].toInt(), arguments[3].toInt(), arguments[4].toInt(),
                           arguments[5].toInt());
        window.show();
        return app.exec();
    }
    if (arguments.size() == 3 && arguments[1] == QLatin1String("shot")) {
        QScreen* screen = QGuiApplication::primaryScreen();
        return screen && screen->grabWindow(0).save(arguments[2], "PNG") ? 0 : 1;
    }
    if (arguments.size() == 4 && arguments[1] == QLatin1String("pixel")) {
        QScreen* screen = QGuiApplication::primaryScreen();
        if (!screen) return 1;
        const QImage dot = screen->grabWindow(0, arguments[2].toInt(), arguments[3].toInt(), 1, 1).toImage();
        if (dot.isNull()) return 1;
        std::printf("%s\n", qPrintable(dot.pixelColor(0, 0).name()));
        return 0;
    }
    const bool probes = arguments.size() >= 7 && (arguments.size() - 3) % 4 == 0;
    if (probes && arguments[1] == QLatin1String("await")) return await(arguments) ? 0 : 1;
    if (probes && arguments[1] == QLatin1String("when")) {
        if (QGuiApplication::primaryScreen()) {
            std::printf("watching\n");
            std::fflush(stdout);
        }
        if (!await(arguments)) return 1;
        std::printf("%lld\n", static_cast<long long>(QDateTime::currentMSecsSinceEpoch()));
        return 0;
    }
    std::fprintf(stderr, "usage: desktop_tool backdrop|target X Y W H | shot FILE | "
                         "pixel X Y | await|when SECONDS "
                         "(X Y [!]#rrggbb TOLERANCE)...\n");
    return 2;
}
