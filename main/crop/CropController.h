#pragma once
// Answers what a crop session asks of the world outside it: runs the size-limit dialog over the
// window, beeps at a refused save, and ends a finished save: the window closes, the written files
// go to the program, the done sound plays, the files show in the file manager, and failures and
// size warnings come in one alert. It lives as long as its session, so a save that outlives the
// window still reports.

#include "engine/ImageFormat.h"

#include <QObject>
#include <QPointer>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

class CropSession;
class QWidget;
struct JobMessage;

class CropController : public QObject {
    Q_OBJECT
public:
    // onSaved receives the files a save wrote; window, when there is one, is the parent of the
    // dialogs and closes when a save ends.
    CropController(CropSession& session, QWidget* window, std::function<void(const QStringList&)> onSaved);

private:
    void askLimit(ImageFormat format, std::optional<qint64> limit);
    void finish(const QStringList& outputs, const std::vector<JobMessage>& messages);

    CropSession& session;
    QPointer<QWidget> window;
    std::function<void(const QStringList&)> onSaved;
};
