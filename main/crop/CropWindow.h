#pragma once
// The crop window: crop rectangles over a preview, saved as cropped copies. Not part of this
// build yet: showing it does nothing and nothing is ever saved.

#include <QStringList>

#include <functional>

class CropWindow {
public:
    // Opens the window on the files; onSaved receives the files written by a save.
    static void show(const QStringList& urls, std::function<void(const QStringList& written)> onSaved);
};
