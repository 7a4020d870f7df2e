/*
 * Gives the view its hint in the done phase; an empty string clears it otherwise.
 */
#include "ResultToolTip.h"

#include "engine/LS.h"
#include "orb/OrbPhase.h"

#include <QWidget>

namespace ResultToolTip {

void update(QWidget* view, const OrbPhase& phase) {
    if (!view) return;
    view->setToolTip(phase.kind() == OrbPhase::Kind::done ? L("클릭하면 Finder에서 보기") : QString());
}

} // namespace ResultToolTip
