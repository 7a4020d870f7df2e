#pragma once
// The tool tip the orb carries while it shows a finished result, because a click then shows the
// result in the file manager; removed in every other phase. Not part of this build yet: the orb
// carries none.

class OrbPhase;
class QWidget;

class ResultToolTip {
public:
    // Sets or removes the tool tip of the orb's view for the phase.
    void update(QWidget* view, const OrbPhase& phase);
};
