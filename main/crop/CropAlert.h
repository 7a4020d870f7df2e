#pragma once
// The crop window's alerts: modal, over the program brought to the front, texts shown as plain
// text (file names are never read as markup). Tests put a recorder in their place.

#include <QString>

#include <functional>

namespace CropAlert {

enum class Style { plain, warning };

void show(Style style, const QString& title, const QString& text);

// While set, alerts go to stand instead of the screen; an empty function goes back to the screen.
using StandIn = std::function<void(Style, const QString& title, const QString& text)>;
void replace(StandIn stand);

} // namespace CropAlert
