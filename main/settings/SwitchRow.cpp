#include "SwitchRow.h"

#include "CardMetrics.h"
#include "SwitchButton.h"
#include "ThemedLabel.h"
#include "orb/Theme.h"

#include <QBoxLayout>
#include <QSpacerItem>

namespace {

using CardMetrics::gap;
using CardMetrics::inset;
using CardMetrics::leastSpace;
using CardMetrics::lineGap;
constexpr int growingPadding = 9;
// Keeps the texts off the hairlines where a font makes them taller than the row.
constexpr int leastPadding = 3;

} // namespace

SwitchRow::SwitchRow(const QString& name, const QString& explanation, Fit fit, QWidget* parent)
    : QWidget(parent) {
    auto* row = new QHBoxLayout(this);
    const int padding = fit == Fit::grows ? growingPadding : leastPadding;
    row->setContentsMargins(inset, padding, inset, padding);
    row->setSpacing(gap);

    auto* texts = new QVBoxLayout;
    texts->setSpacing(lineGap);
    title = new ThemedLabel(name, 13, QFont::Normal, Win::ink, this);
    note = new ThemedLabel(explanation, 11.5, QFont::Normal, Win::secondaryText, this);
    note->setWordWrap(true);
    // The two lines sit together in the middle of the row.
    texts->addStretch(1);
    texts->addWidget(title);
    texts->addWidget(note);
    texts->addStretch(1);
    row->addLayout(texts, 1);
    row->addSpacerItem(new QSpacerItem(leastSpace, 0, QSizePolicy::Minimum, QSizePolicy::Minimum));

    button = new SwitchButton(this);
    button->setAccessibleName(name);
    button->setAccessibleDescription(explanation);
    row->addWidget(button, 0, Qt::AlignVCenter);
    connect(button, &SwitchButton::clicked, this, &SwitchRow::switched);

    // A fixed row keeps 52 unless its font needs more for the explanation's lines.
    setMinimumHeight(rowHeight);
}

void SwitchRow::showValue(bool on) {
    button->showValue(on);
}
