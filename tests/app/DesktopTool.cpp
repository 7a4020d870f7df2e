// Helper of the desktop session test, on the test's X server:
//   desktop_tool backdrop X Y W H   a plain window standing for another program's, drawn like a
//                                   page of text; prints "click X Y" (screen) for each press
//   desktop_tool shot FILE          saves a picture of the whole screen
//   desktop_tool pixel X Y          prints the colour on screen at (X, Y) as "#rrggbb"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QWidget>

#include <cstdio>

namespace {

class Backdrop : public QWidget {
protected:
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

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() == 6 && arguments[1] == QLatin1String("backdrop")) {
        Backdrop window;
        window.setWindowTitle(QStringLiteral("backdrop"));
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
    std::fprintf(stderr, "usage: desktop_tool backdrop X Y W H | shot FILE | pixel X Y\n");
    return 2;
}
