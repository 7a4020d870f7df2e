// Helper of the orb's desktop tests, standing for the other programs of a desktop session:
//   session_tool drag X Y W H FILE...  a window standing for a file manager's; a press on it
//                                      starts a drag of the files offering copy and move, printing
//                                      "dragging" once the drag follows the pointer; when the
//                                      drag ends it prints the action the target chose ("copy",
//                                      "move", "link" or "none") and quits; meanwhile each
//                                      change of the target's answer as "answered copy|none TIME"
//                                      (milliseconds since 1970), and "fetched TIME" each time
//                                      a target fetches the list
//   session_tool file-manager          answers org.freedesktop.FileManager1 on the session bus and
//                                      prints "show URI..." for each ShowItems call ("ready" first)
//   session_tool inputs FOLDER         makes the files a session drops: photo-1.jpg … photo-6.jpg
//                                      (2000 × 1500), report.pdf (3 pages) and Album/ (2 photos)
//   session_tool mixed FOLDER COUNT    makes a folder of COUNT entries as a camera card or a
//                                      download folder holds them, in turns of ten: four JPEG
//                                      photos (320 × 240), a PNG, a photo without its extension,
//                                      a one-page PDF, two text files and a subfolder; besides
//                                      them one truncated JPEG and one PNG with corrupt data,
//                                      named broken-*

#include <QApplication>
#include <QBuffer>
#include <QDBusConnection>
#include <QDateTime>
#include <QDir>
#include <QDrag>
#include <QFile>
#include <QImage>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPdfWriter>
#include <QRandomGenerator>
#include <QTimer>
#include <QUrl>
#include <QWidget>

#include <cstdio>

namespace {

// The dragged list, saying each time a target fetches it.
class SourceData : public QMimeData {
protected:
    QVariant retrieveData(const QString& type, QMetaType as) const override {
        if (type == QLatin1String("text/uri-list")) {
            std::printf("fetched %lld\n", static_cast<long long>(QDateTime::currentMSecsSinceEpoch()));
            std::fflush(stdout);
        }
        return QMimeData::retrieveData(type, as);
    }
};

class Source : public QWidget {
public:
    explicit Source(QList<QUrl> urls)
        : urls(std::move(urls)) {}

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(rect(), QColor(236, 239, 244));
        painter.setPen(QColor(90, 96, 110));
        painter.drawText(rect(), Qt::AlignCenter, QStringLiteral("%1 files").arg(urls.size()));
    }
    void mousePressEvent(QMouseEvent*) override {
        auto* drag = new QDrag(this);
        auto* data = new SourceData;
        data->setUrls(urls);
        drag->setMimeData(data);
        // The target's answer as the source hears it, with the wall-clock time in milliseconds:
        // "answered copy 1734480000123" once a target takes the drag, "answered none ..." once
        // it is let go of.
        connect(drag, &QDrag::actionChanged, this, [](Qt::DropAction action) {
            std::printf("answered %s %lld\n", action == Qt::IgnoreAction ? "none" : "copy",
                        static_cast<long long>(QDateTime::currentMSecsSinceEpoch()));
            std::fflush(stdout);
        });
        // Said from inside the drag's own loop, so a script moves the pointer only once the drag
        // follows it.
        QTimer::singleShot(0, this, [] {
            std::printf("dragging\n");
            std::fflush(stdout);
        });
        const Qt::DropAction action = drag->exec(Qt::CopyAction | Qt::MoveAction, Qt::MoveAction);
        const char* name = action == Qt::CopyAction   ? "copy"
                           : action == Qt::MoveAction ? "move"
                           : action == Qt::LinkAction ? "link"
                                                      : "none";
        std::printf("%s\n", name);
        std::fflush(stdout);
        QApplication::quit();
    }

private:
    QList<QUrl> urls;
};

class FileManager : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.FileManager1")
public Q_SLOTS:
    void ShowItems(const QStringList& uris, const QString&) {
        std::printf("show %s\n", qPrintable(uris.join(QLatin1Char(' '))));
        std::fflush(stdout);
    }
};

// A photo-like picture: smooth light with grain, so that encoders have real work.
QImage photo(int width, int height, int seed) {
    QImage image(width, height, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient sky(0, 0, width, height);
    sky.setColorAt(0, QColor::fromHsv((seed * 47) % 360, 120, 230));
    sky.setColorAt(1, QColor::fromHsv((seed * 47 + 150) % 360, 160, 90));
    painter.fillRect(image.rect(), sky);
    painter.end();
    QRandomGenerator grain(static_cast<quint32>(seed));
    for (int y = 0; y < height; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            const int n = int(grain.bounded(24)) - 12;
            const QRgb p = line[x];
            line[x] = qRgb(std::clamp(qRed(p) + n, 0, 255), std::clamp(qGreen(p) + n, 0, 255),
                           std::clamp(qBlue(p) + n, 0, 255));
        }
    }
    return image;
}

int inputs(const QString& folder) {
    QDir().mkpath(folder + QStringLiteral("/Album"));
    for (int n = 1; n <= 6; ++n)
        if (!photo(2000, 1500, n).save(folder + QStringLiteral("/photo-%1.jpg").arg(n), "JPEG", 90)) return 1;
    for (int n = 1; n <= 2; ++n)
        if (!photo(1200, 900, 10 + n).save(folder + QStringLiteral("/Album/view-%1.jpg").arg(n), "JPEG", 90))
            return 1;
    QPdfWriter pdf(folder + QStringLiteral("/report.pdf"));
    QPainter painter(&pdf);
    for (int page = 1; page <= 3; ++page) {
        if (page > 1) pdf.newPage();
        painter.drawText(QRect(0, 0, pdf.width(), pdf.height() / 4), Qt::AlignCenter,
                         QStringLiteral("Report, page %1").arg(page));
    }
    return painter.end() ? 0 : 1;
}

QByteArray encoded(const QImage& image, const char* format) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format, 85);
    return bytes;
}

bool write(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

int mixed(const QString& folder, int count) {
    if (!QDir().mkpath(folder)) return 1;
    // A few pictures written over and over: making ten thousand files takes seconds, not minutes.
    std::vector<QByteArray> jpegs, pngs;
    for (int n = 0; n < 8; ++n) {
        jpegs.push_back(encoded(photo(320, 240, 20 + n), "JPEG"));
        pngs.push_back(encoded(photo(320, 240, 40 + n), "PNG"));
    }
    QByteArray pdf;
    {
        QBuffer buffer(&pdf);
        buffer.open(QIODevice::WriteOnly);
        QPdfWriter writer(&buffer);
        QPainter painter(&writer);
        painter.drawText(QRect(0, 0, writer.width(), writer.height() / 4), Qt::AlignCenter,
                         QStringLiteral("Receipt"));
    }
    const QByteArray text("Notes\n");
    for (int n = 0; n < count; ++n) {
        const QString base = folder + QStringLiteral("/item-%1").arg(n, 5, 10, QLatin1Char('0'));
        bool written = true;
        switch (n % 10) {
        case 0:
        case 1:
        case 2:
        case 3:
            written = write(base + ".jpg", jpegs[std::size_t(n) % 8]);
            break;
        case 4:
            written = write(base + ".png", pngs[std::size_t(n) % 8]);
            break;
        case 5:
            written = write(base, jpegs[std::size_t(n) % 8]);
            break;
        case 6:
            written = write(base + ".pdf", pdf);
            break;
        case 7:
        case 8:
            written = write(base + ".txt", text);
            break;
        default:
            written = QDir().mkpath(base) && write(base + "/inside.jpg", jpegs[0]);
            break;
        }
        if (!written) return 1;
    }
    // A JPEG cut off in its data and a PNG whose image data is overwritten: both look like
    // pictures until they are decoded.
    QByteArray png = pngs[0];
    const qsizetype data = png.indexOf("IDAT");
    for (qsizetype i = data + 8; i < png.size() - 16; ++i)
        png[i] = char(0x5a);
    return write(folder + "/broken-cut.jpg", jpegs[0].left(jpegs[0].size() / 3)) &&
                   write(folder + "/broken-data.png", png)
               ? 0
               : 1;
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    const QString mode = arguments.value(1);
    if (mode == QLatin1String("drag") && arguments.size() >= 7) {
        QList<QUrl> urls;
        for (const QString& file : arguments.mid(6))
            urls.append(QUrl::fromLocalFile(file));
        Source window(urls);
        window.setWindowTitle(QStringLiteral("drag source"));
        window.setGeometry(arguments[2].toInt(), arguments[3].toInt(), arguments[4].toInt(),
                           arguments[5].toInt());
        window.show();
        return app.exec();
    }
    if (mode == QLatin1String("file-manager")) {
        FileManager manager;
        QDBusConnection bus = QDBusConnection::sessionBus();
        if (!bus.registerObject(QStringLiteral("/org/freedesktop/FileManager1"), &manager,
                                QDBusConnection::ExportAllSlots) ||
            !bus.registerService(QStringLiteral("org.freedesktop.FileManager1")))
            return 1;
        std::printf("ready\n");
        std::fflush(stdout);
        return app.exec();
    }
    if (mode == QLatin1String("inputs") && arguments.size() == 3) return inputs(arguments[2]);
    if (mode == QLatin1String("mixed") && arguments.size() == 4)
        return mixed(arguments[2], arguments[3].toInt());
    std::fprintf(stderr, "usage: session_tool drag X Y W H FILE... | file-manager | inputs FOLDER | mixed "
                         "FOLDER COUNT\n");
    return 2;
}

#include "SessionTool.moc"
