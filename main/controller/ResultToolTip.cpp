#include "ResultToolTip.h"

void ResultToolTip::update(QWidget*, const OrbPhase&) {}
