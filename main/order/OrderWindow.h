#pragma once
// The merge-order window: opened before two or more files are merged into one PDF, it lets the
// user order the files and name the result, and hands both back to the caller on Merge. At most
// one is open at a time.

#include "engine/SourceImage.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

namespace OrderWindow {

// The files in the order shown, and the cleaned typed name (none: the default name).
using Merge = std::function<void(std::vector<SourceImage> files, std::optional<QString> name)>;

// The last window shown. It stays after it closes, until the next one replaces it.
extern QPointer<QWidget> window;

// Opens a new window over the files, in the order of the gesture, closing the one before without
// calling it back. pages is the expected page count of the merged PDF; limit its byte limit,
// shown in the name's suffix. Merge closes the window, then calls merge; every other way of
// closing calls nothing.
void show(const std::vector<SourceImage>& files, int pages, std::optional<qint64> limit, Merge merge);

} // namespace OrderWindow
