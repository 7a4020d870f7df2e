#pragma once
// The crop window's alerts: modal, over the program brought to the front, texts shown as plain
// text (file names are never read as markup), and the texts of the alert of a save's failures.
// Tests put a recorder in their place.

#include "engine/JobMessage.h"

#include <QString>

#include <functional>
#include <vector>

namespace CropAlert {

enum class Style { plain, warning };

void show(Style style, const QString& title, const QString& text);

// The alert of a save with failures or size warnings; lines are plain text.
QString failureTitle(const std::vector<JobMessage>& messages);
QString failureText(const std::vector<JobMessage>& messages);

// While set, alerts go to stand instead of the screen; an empty function goes back to the screen.
using StandIn = std::function<void(Style, const QString& title, const QString& text)>;
void replace(StandIn stand);

} // namespace CropAlert
