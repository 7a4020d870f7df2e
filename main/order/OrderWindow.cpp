#include "OrderWindow.h"

void OrderWindow::show(const std::vector<SourceImage>&, qint64, std::optional<qint64>, Merge) {}
