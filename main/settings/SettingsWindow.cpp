#include "SettingsWindow.h"

void SettingsWindow::show() {}
