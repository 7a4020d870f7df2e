/*
 * Derives a job's course from its request, looking at the files only where their type matters. For
 * a PDF target, shrinking a single PDF takes precedence, and merging and splitting both rule it
 * out first, so at most one of the three holds.
 */
#include "JobPlan.h"

#include "InputDetection.h"

#include <algorithm>

namespace ImageConverter {

bool shrinksOnePdf(const JobRequest& request) {
    return request.to == ImageFormat::pdf && request.limit && request.files.size() == 1 &&
           isPdf(request.files.front().path);
}

bool mergesIntoOnePdf(const JobRequest& request) {
    return request.to == ImageFormat::pdf && request.mode == PageMode::combined && !shrinksOnePdf(request);
}

bool splitsPdfs(const JobRequest& request) {
    return request.to == ImageFormat::pdf && request.mode == PageMode::separate && !shrinksOnePdf(request);
}

bool leavesAsItIs(const SourceImage& input, const JobRequest& request, std::optional<int> pages) {
    if (input.folder || request.limit || request.width) return false;
    // A file of no known format differs from each target, so it counts as work.
    if (ImageFormat::fromFile(input.path) != request.to) return false;
    if (request.to != ImageFormat::pdf) return true;
    return splitsPdfs(request) && pages && *pages < 2;
}

bool onlyCopies(ImageFormat to, std::optional<qint64> limit, std::optional<ImageFormat> shared, qint64 files,
                bool multiPagePdf) {
    if (shared != to || limit) return false;
    return to != ImageFormat::pdf || (files <= 1 && !multiPagePdf);
}

qint64 stepCount(const JobRequest& request, qint64 pdfPages) {
    const auto files = static_cast<qint64>(request.files.size());
    if (request.to == ImageFormat::pdf && !splitsPdfs(request)) return files;
    const auto pdfs = std::count_if(request.files.begin(), request.files.end(),
                                    [](const SourceImage& input) { return isPdf(input.path); });
    // Each PDF's own step is replaced by its pages: three files, one of them a PDF of 5 pages,
    // give 3 - 1 + 5 = 7.
    return files - pdfs + pdfPages;
}

} // namespace ImageConverter
