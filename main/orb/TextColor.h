#pragma once
// Sets the colour a widget draws its text in (label, field and button text alike).

#include <QColor>

class QWidget;

void setTextColor(QWidget* widget, const QColor& color);
