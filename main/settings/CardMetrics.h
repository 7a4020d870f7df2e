#pragma once
// The measures every row of a Settings card follows, so rows of different kinds line up in one
// card and across cards.

namespace CardMetrics {

// From the card's edges to a row's texts and controls; the hairlines between rows start there too.
constexpr int inset = 12;
// Between a row's texts and its control.
constexpr int gap = 12;
// The least room kept between the texts and the control when the texts are long.
constexpr int leastSpace = 8;
// Between a row's title and the line under it.
constexpr int lineGap = 2;

} // namespace CardMetrics
