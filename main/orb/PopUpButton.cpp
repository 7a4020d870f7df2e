#include "PopUpButton.h"

#include <QWheelEvent>

PopUpButton::PopUpButton(QWidget* parent)
    : QComboBox(parent) {}

void PopUpButton::wheelEvent(QWheelEvent* event) {
    // The open menu takes the wheel itself; the closed button never turns it into a pick.
    event->ignore();
}
