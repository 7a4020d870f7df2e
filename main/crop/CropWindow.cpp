#include "CropWindow.h"

void CropWindow::show(const QStringList&, std::function<void(const QStringList&)>) {}
