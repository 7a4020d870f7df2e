// Helper of the orb's desktop tests: a window standing for a file manager, from which files are
// dragged.
//   drag_source X Y W H FILE...   shows the window; a press on it starts a drag of the files that
//                                 offers copy and move; when the drag ends it prints the action
//                                 the target chose ("copy", "move", "link" or "none") and quits

#include <QApplication>
#include <QDrag>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QUrl>
#include <QWidget>

#include <cstdio>

namespace {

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
        auto* data = new QMimeData;
        data->setUrls(urls);
        drag->setMimeData(data);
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

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() < 6) {
        std::fprintf(stderr, "usage: drag_source X Y W H FILE...\n");
        return 2;
    }
    QList<QUrl> urls;
    for (const QString& file : arguments.mid(5))
        urls.append(QUrl::fromLocalFile(file));
    Source window(urls);
    window.setWindowTitle(QStringLiteral("drag source"));
    window.setGeometry(arguments[1].toInt(), arguments[2].toInt(), arguments[3].toInt(),
                       arguments[4].toInt());
    window.show();
    return app.exec();
}
