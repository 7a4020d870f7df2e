#pragma once
// The crop window: opened on files, it shows the images that can be cropped with a frame to drag
// and resize and the choices of the crop, and saves cropped copies of the images it changed. At
// most one is open at a time; opening another replaces it.

#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <functional>

class CropWindow {
public:
    // Opens a new window on the files that are readable images, in their order, closing the one
    // before; without any, shows the "no images to crop" alert and leaves an open window as it is.
    // onSaved receives the files written by a save.
    static void show(const QStringList& paths, std::function<void(const QStringList& written)> onSaved);

    // The window shown last; it stays after it closes, until the next one replaces it.
    static QPointer<QWidget> window;
};
