// Program entry: reads the information entries, fixes the interface language and starts the
// image library before the first window.

#include "engine/LS.h"
#include "engine/Loc.h"
#include "platform/AppInfo.h"
#include "platform/Vips.h"

#include <QApplication>
#include <QLabel>
#include <QVBoxLayout>
#include <QWidget>

int main(int argc, char** argv) {
    // Wayland gives a window no global position and no always-on-top: run through XWayland.
    if (qEnvironmentVariableIsSet("WAYLAND_DISPLAY") && qEnvironmentVariableIsSet("DISPLAY") &&
        !qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "xcb");

    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Kelvara"));
    QApplication::setQuitOnLastWindowClosed(true);

    const AppInfo info = AppInfo::fromFile(AppInfo::filePathFor(QApplication::applicationDirPath()));
    AppInfo::install(info);
    if (const auto version = info.version()) QApplication::setApplicationVersion(*version);
    Loc::configure(arguments, info.bundleIdentifier());
    Vips::start();

    QWidget window;
    window.setWindowTitle(QStringLiteral("Kelvara"));
    auto* layout = new QVBoxLayout(&window);
    auto* name = new QLabel(
        QStringLiteral("Kelvara %1 (%2)")
            .arg(info.version().value_or(QStringLiteral("–")), info.build().value_or(QStringLiteral("–"))));
    name->setTextFormat(Qt::PlainText);
    auto* hint = new QLabel(L("이미지·PDF·폴더를 여기로 드래그"));
    hint->setTextFormat(Qt::PlainText);
    layout->addWidget(name);
    layout->addWidget(hint);
    window.show();
    return app.exec();
}
