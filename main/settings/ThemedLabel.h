#pragma once
// A plain-text label of the Settings window in a colour that follows the appearance: texts from
// outside (folder names, versions from the update feed) never render as markup.

#include "orb/ThemeColor.h"

#include <QLabel>

class ThemedLabel : public QLabel {
    Q_OBJECT
public:
    ThemedLabel(const QString& text, double pixels, QFont::Weight weight, ThemeColor color,
                QWidget* parent = nullptr);

private:
    void applyColor();

    ThemeColor color;
};
