#pragma once
// Placing a window in the middle of the primary screen's free area (without panels and docks), as
// the program's own windows open.

class QWidget;

// Moves the window, frame included, so its centre is that of the free area; nothing without a screen.
void centreOnScreen(QWidget* window);
