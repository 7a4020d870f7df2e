/*
 * Gives a label its text and font once, and its palette a fresh colour at every appearance change.
 */
#include "ThemedLabel.h"

#include "orb/UiFont.h"

ThemedLabel::ThemedLabel(const QString& text, double pixels, QFont::Weight weight, ThemeColor color,
                         QWidget* parent)
    : QLabel(parent)
    , color(color) {
    setTextFormat(Qt::PlainText);
    setText(text);
    setFont(uiFont(pixels, weight));
    applyColor();
    connect(&Appearance::instance(), &Appearance::changed, this, &ThemedLabel::applyColor);
}

// The palette keeps a resolved colour, so it must be set again each time.
void ThemedLabel::applyColor() {
    QPalette shades = palette();
    shades.setColor(QPalette::WindowText, color.resolve());
    setPalette(shades);
}
