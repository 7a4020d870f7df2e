#pragma once
// The one entry into the engine for a whole drop: a batch of inputs and a slot's settings in,
// outputs, failures and warnings, and what to reveal out. It merges into one PDF, or goes file by
// file: split, render, shrink, copy or convert. A bad file adds its message and the job goes on.

#include "ImageFormat.h"
#include "JobMessage.h"
#include "JobOutcome.h"
#include "PageMode.h"
#include "SourceImage.h"

#include <QFuture>
#include <QString>

#include <chrono>
#include <functional>
#include <optional>
#include <vector>

namespace ImageConverter {

struct JobRequest {
    std::vector<SourceImage> files = {};
    ImageFormat to = ImageFormat::jpeg;
    PageMode mode = PageMode::separate;
    std::optional<qint64> limit = std::nullopt;
    // Maximum width of image outputs, in pixels.
    std::optional<int> width = std::nullopt;
    // Base name of a merged PDF.
    std::optional<QString> name = std::nullopt;
    // The save folder; none: next to each source.
    std::optional<QString> destination = std::nullopt;
};

// Receives the running step count 1, 2, 3, …, each once, on the job's thread: one step per
// input, or one per page of a PDF that is split or rendered.
using JobProgress = std::function<void(int)>;

// Runs the job here, on the calling thread.
JobOutcome runJob(const JobRequest& request, const JobProgress& progress = {});
// Runs the job on the engine's job thread, one job after another; the caller awaits the future.
QFuture<JobOutcome> convertAll(JobRequest request, JobProgress progress = {});
// Sets up on the job thread what the engine does only once (see EngineWarmUp), so that a job
// queued later finds it done; the writable formats found.
QFuture<std::vector<ImageFormat>> warmUp();

// The way out of the program: asks the running job to stop at its next step, waits for it up to
// wait, then removes every temporary file still there. Whether no job runs any more. Every later
// job stops at its start.
bool stopJobs(std::chrono::milliseconds wait);

struct Shrunk {
    QString path;
    std::optional<JobMessage> warning;
};

struct ShrinkOptions {
    std::optional<qint64> limit = std::nullopt;
    // Maximum width in pixels.
    std::optional<int> width = std::nullopt;
    // The folder of the output; none: the source's own.
    std::optional<QString> destination = std::nullopt;
    // Whether the name carries the width and limit tags; none: exactly when no destination is
    // given.
    std::optional<bool> badged = std::nullopt;
};

// A file already in the target format made narrower or smaller: copied unchanged when it is
// small and narrow enough, reduced when it is a PDF, else converted. Throws ConversionError.
Shrunk shrink(const QString& source, ImageFormat to, const ShrinkOptions& options = {});

} // namespace ImageConverter
