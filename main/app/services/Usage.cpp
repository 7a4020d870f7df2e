/*
 * Both hooks have empty bodies, so calling them changes nothing.
 */
#include "Usage.h"

void Usage::launched() {}

void Usage::terminating() {}
