/*
 * Keeps direct children as wide as the board at every resize, leaving separate windows alone.
 */
#include "TopBoard.h"

TopBoard::TopBoard(QWidget* parent, Qt::WindowFlags flags)
    : QWidget(parent, flags) {}

void TopBoard::resizeEvent(QResizeEvent*) {
    for (QWidget* child : findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        if (!child->isWindow()) child->setGeometry(0, 0, width(), child->height());
}
