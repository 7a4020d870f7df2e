#pragma once
// The conversion engine: static operations and caches only, callable from the main thread and
// from the background conversion task.

#include "ImageCrop.h"
#include "ImageEncoding.h"
#include "InputDetection.h"
#include "JobRunner.h"
#include "OutputNames.h"
#include "PdfAssembly.h"
#include "PdfPages.h"
#include "PdfReduction.h"
#include "Refusals.h"
