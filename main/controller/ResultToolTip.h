#pragma once
// The tool tip the orb carries while it shows a finished result, because a click then shows the
// result in the file manager; removed in every other phase.

class OrbPhase;
class QWidget;

namespace ResultToolTip {

// Sets or removes the tool tip of the orb's view for the phase; no view, nothing.
void update(QWidget* view, const OrbPhase& phase);

} // namespace ResultToolTip
