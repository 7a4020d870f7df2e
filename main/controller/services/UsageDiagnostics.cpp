#include "UsageDiagnostics.h"

void UsageDiagnostics::start() {}
