#pragma once
// The measures of the crop window's layout, in points: the canvas column and the side panel with
// its cards and rows, so the panel's width is summed from the same numbers its rows are laid out
// with.

namespace CropMetrics {

// Around the canvas, and between it and the step row under it.
constexpr int canvasMargin = 22;
constexpr int canvasGap = 14;
// Between the step buttons and the counter between them.
constexpr int stepGap = 12;
// A step button, which is as high as the step row.
constexpr int stepWidth = 24;
constexpr int stepHeight = 25;

// The side panel: its least width and its margins.
constexpr int panelLeast = 200;
constexpr int panelSide = 16;
constexpr int panelTop = 20;
constexpr int panelBottom = 18;
// Between one section's card and the next section's title.
constexpr int sectionGap = 16;
// A section title's indent and the room under it.
constexpr int titleIndent = 2;
constexpr int titleGap = 7;
// Inside the ratio card: around and between the buttons.
constexpr int ratioInset = 8;
constexpr int ratioGap = 6;
// Inside the size card: around and between the fields and their units.
constexpr int sizeInset = 10;
constexpr int sizeGap = 6;
// A row of the save-as card: its height, the room before its title and after its menu, between
// the two, and the menu's width. The hairline between rows starts at the title.
constexpr int rowHeight = 38;
constexpr int rowInset = 12;
constexpr int rowEnd = 8;
constexpr int rowGap = 8;
constexpr int menuWidth = 108;
// Above the result line, between its title and its value, and under it.
constexpr int resultAbove = 24;
constexpr int resultGap = 4;
constexpr int resultBelow = 12;
// Between Save and Cancel.
constexpr int buttonGap = 6;
// What a row of measured texts keeps beyond them, so rounding never clips a letter.
constexpr int textSlack = 2;

} // namespace CropMetrics
