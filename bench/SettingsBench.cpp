// From asking for the Settings window to its first paint, every card shown, as the menu asks for
// it: the first time (the window, its store and its content made) and the median of five showings after it
// was closed. The target is under 150 ms both ways. With "warm", the writable formats are found before, as a
// program that has opened its ring once already knows them; without, the first showing pays for finding them.
//
//   settings_bench [warm]

#include "engine/ImageFormat.h"
#include "platform/Defaults.h"
#include "settings/SettingsUpdater.h"
#include "settings/SettingsWindow.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QWidget>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// Notes a paint of anything in the Settings window.
class PaintWatch : public QObject {
public:
    explicit PaintWatch(const SettingsWindow& settings)
        : settings(settings) {}
    bool painted = false;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint)
            if (auto* widget = qobject_cast<QWidget*>(watched);
                widget && widget->window() == settings.window())
                painted = true;
        return false;
    }

private:
    const SettingsWindow& settings;
};

// An updater of a build that updates itself, so the Updates card shows too.
class ShownUpdater : public SettingsUpdater {
public:
    bool isAvailable() const override { return true; }
    QString version() const override { return QStringLiteral("2.3"); }
    std::optional<QString> readyVersion() const override { return std::nullopt; }
    bool checking() const override { return false; }
    std::optional<QDateTime> checkedAt() const override { return QDateTime::currentDateTime().addDays(-1); }
    bool automatic() const override { return true; }
    void setAutomatic(bool) override {}
    void checkNow() override {}
    void installAndRelaunch() override {}
    void setUsageEnabled(bool) override {}
};

double showAndPaint(SettingsWindow& settings, PaintWatch& watch) {
    watch.painted = false;
    QElapsedTimer timer;
    timer.start();
    settings.show();
    while (!watch.painted)
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    return double(timer.nsecsElapsed()) / 1e6;
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir home;
    Defaults defaults(home.path() + QStringLiteral("/defaults.json"));
    Defaults::setStandard(&defaults);

    const bool warm = argc > 1 && QByteArray(argv[1]) == "warm";
    if (warm) ImageFormat::available();
    ShownUpdater updater;
    SettingsWindow settings;
    settings.setUpdater(&updater);
    PaintWatch watch(settings);
    app.installEventFilter(&watch);
    const double first = showAndPaint(settings, watch);
    std::vector<double> again;
    for (int round = 0; round < 5; ++round) {
        settings.window()->close();
        QCoreApplication::processEvents();
        again.push_back(showAndPaint(settings, watch));
    }
    std::sort(again.begin(), again.end());
    std::printf("%s: %.1f ms the first time, then median %.1f ms (min %.1f, max %.1f)\n",
                warm ? "formats known" : "fresh process", first, again[2], again.front(), again.back());
    Defaults::setStandard(nullptr);
    return 0;
}
