#pragma once
// Puts images and PDFs together into one new PDF: every image one upright page with a long side
// of 842 points, every PDF page at its own size as vector content. Inputs that cannot be used are
// skipped and reported; the rest still make the document.

#include "JobMessage.h"
#include "JobOutcome.h"
#include "SourceImage.h"
#include "platform/OutputFile.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

namespace ImageConverter {

using Progress = std::function<void(int)>;

struct MergeResult {
    // The file written, none when no page could be written.
    std::optional<QString> path;
    // One failure per input left out, in input order, then the size warning or write failure of
    // the final shrink; when no file was written, every input's own reason.
    std::vector<JobMessage> messages;
};

// The byte budget of each input under limit: images share what the PDFs leave, by pixel count,
// at least 20,000 bytes each; PDFs get none. All none without a limit.
std::vector<std::optional<qint64>> budgets(const QStringList& paths, std::optional<qint64> limit);

// Draws the files, in order, into the destination PDF (its first free numbered name); with a
// limit the images are fitted to their budgets and the whole file is shrunk at the end. progress
// gets the number of inputs handled after each one.
MergeResult imagesToPdf(const QStringList& paths, const OutputFile::Name& destination,
                        std::optional<qint64> limit, const Progress& progress = {});

struct CombineOptions {
    std::optional<qint64> limit = std::nullopt;
    // The merged file's base name, before the limit's tag; none: named after the batch.
    std::optional<QString> name = std::nullopt;
    // The folder of the merged file; none: beside the batch.
    std::optional<QString> destination = std::nullopt;
    // Gets the number of inputs handled, each count once, ending with the number of sources.
    Progress progress = {};
};

// The merge of a batch into one PDF named with the limit's tag. Never throws.
JobOutcome combineIntoPdf(const std::vector<SourceImage>& sources, const CombineOptions& options = {});

} // namespace ImageConverter
