#pragma once
// The rules of a job that are known before it runs, decided here once: which inputs it leaves as
// they are, when it shrinks one PDF instead of merging or splitting, and how many steps it
// reports. The job runner follows them; the orb asks them to disable petals, to leave out files
// and to size its progress ring.

#include "ImageFormat.h"
#include "JobRunner.h"
#include "SourceImage.h"

#include <optional>

namespace ImageConverter {

// Into PDF, one PDF with a size limit is made smaller as a whole: never merged, never split into
// pages.
bool shrinksOnePdf(const JobRequest& request);
// Every input becomes a page of one PDF.
bool mergesIntoOnePdf(const JobRequest& request);
// Into PDF one input at a time: each PDF of several pages becomes one PDF per page.
bool splitsPdfs(const JobRequest& request);

// Whether the job writes nothing for an input and leaves it where it is: a loose file (not from a
// dropped folder) already in the target format, when nothing is shrunk, narrowed, merged or
// split. Into PDF that holds only for a PDF whose page count is given and under two; without the
// count a PDF into PDF counts as work.
bool leavesAsItIs(const SourceImage& input, const JobRequest& request,
                  std::optional<int> pages = std::nullopt);

// Whether a target of format to, with or without a size limit, would only copy files that all
// have one format (shared; none when they differ): when the formats are the same and nothing is
// shrunk, unless into PDF several files can still be merged or a PDF of several pages split.
bool onlyCopies(ImageFormat to, std::optional<qint64> limit, std::optional<ImageFormat> shared, qint64 files,
                bool multiPagePdf);

// The steps the job reports: one per input, but one per page of each PDF that is split or drawn
// into images. pdfPages is the page count of the PDFs among the inputs.
qint64 stepCount(const JobRequest& request, qint64 pdfPages);

} // namespace ImageConverter
