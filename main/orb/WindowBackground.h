#pragma once
// A window's background in one of the theme's colours, following the appearance.

#include "ThemeColor.h"

class QWidget;

// Fills the window's background with color (as a rule Win::veil), re-resolved whenever the
// appearance changes. Calling it again on the same window replaces the colour. The title bar stays
// the desktop's own: its decorations cannot be made transparent from here.
void useKelvaraBackground(QWidget* window, const ThemeColor& color);
