#include "Onboarding.h"

void Onboarding::showTip(const std::optional<QString>&, bool) {}

void Onboarding::dismiss() {}

void Onboarding::locate(int, bool) {}

void Onboarding::attention() {}
