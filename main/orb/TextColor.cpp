/*
 * Writes one colour to three text roles in a copy of the widget's palette, keeping its other
 * entries.
 */
#include "TextColor.h"

#include <QPalette>
#include <QWidget>

void setTextColor(QWidget* widget, const QColor& color) {
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, color);
    palette.setColor(QPalette::Text, color);
    palette.setColor(QPalette::ButtonText, color);
    widget->setPalette(palette);
}
