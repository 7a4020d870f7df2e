#pragma once
// The conversion engine: static operations and caches only, callable from the main thread and
// from the background conversion task.

#include "InputDetection.h"
#include "OutputNames.h"
