#include "JobRunner.h"

#include "ConversionError.h"
#include "ImageEncoding.h"
#include "InputDetection.h"
#include "OutputNames.h"
#include "PdfAssembly.h"
#include "PdfPages.h"
#include "PdfReduction.h"
#include "platform/OutputFile.h"
#include "platform/Vips.h"

#include <QThreadPool>
#include <QtConcurrent/QtConcurrent>

#include <vips/vips8>

#include <map>

namespace ImageConverter {

namespace {

// A byte-for-byte copy to the first free name; a failure names the file it was to make.
QString copyInto(const QString& source, const OutputFile::Name& name) {
    const QString planned = OutputFile::firstFree(name);
    const auto copied = OutputFile::copyAs(source, name);
    if (!copied) throw ConversionError::writeFailed(planned);
    return *copied;
}

class Job {
public:
    Job(const JobRequest& request, const JobProgress& progress)
        : request(request)
        , progress(progress) {}

    JobOutcome run() {
        const bool onePdfWithLimit =
            request.files.size() == 1 && isPDF(request.files.front().url) && request.limit.has_value();
        if (request.to == ImageFormat::pdf && request.mode == PageMode::combined && !onePdfWithLimit)
            return combineIntoPDF(request.files, request.limit, request.name, request.dest, progress);
        for (const SourceImage& input : request.files)
            handle(input, onePdfWithLimit);
        return std::move(outcome);
    }

private:
    void step() {
        ++steps;
        if (progress) progress(steps);
    }

    // The output place of an input: the save folder for a loose file, else the output folder of
    // its dropped folder, made once per job.
    std::optional<QString> placeOf(const SourceImage& input) {
        if (!input.folder) return request.dest;
        const QString& folder = *input.folder;
        if (const auto made = outputFolders.find(folder); made != outputFolders.end()) return made->second;
        if (const auto failed = failedFolders.find(folder); failed != failedFolders.end())
            throw failed->second;
        try {
            const QString made =
                makeOutputFolder(folder, request.to, request.dest, request.limit, request.width);
            outputFolders.emplace(folder, made);
            outcome.reveal.push_back(made);
            return made;
        } catch (const ConversionError& error) {
            failedFolders.emplace(folder, error);
            throw;
        }
    }

    void handle(const SourceImage& input, bool onePdfWithLimit) {
        int pagesCounted = 0;
        const auto onPage = [&] {
            ++pagesCounted;
            step();
        };
        const QString& url = input.url;
        const bool loose = !input.folder;
        try {
            const std::optional<QString> place = placeOf(input);
            const std::optional<QString> into = loose ? std::nullopt : place;
            const std::optional<QString> beside = loose ? request.dest : std::nullopt;
            const bool pdf = isPDF(url);

            if (request.to == ImageFormat::pdf && pdf && !onePdfWithLimit && openPDF(url)->pageCount() >= 2) {
                const PageFiles split = splitPDF(url, into, beside, request.limit, onPage);
                append(split.files, split.warnings);
                if (loose) outcome.reveal.push_back(split.reveal);
                return;
            }
            const auto format = ImageFormat::fromFile(url);
            if (format == request.to && (request.limit || request.width)) {
                const Shrunk shrunk = shrink(url, request.to, request.limit, request.width, place, loose);
                outcome.outputs.push_back(shrunk.url);
                if (shrunk.warning) outcome.messages.push_back(*shrunk.warning);
                if (loose) outcome.reveal.push_back(shrunk.url);
            } else if (format == request.to) {
                // A loose file already as asked is left where it is; a folder's file joins its
                // folder's copy.
                if (!loose) {
                    validate(url);
                    outcome.outputs.push_back(copyInto(url, outputName(*place, baseName(url), request.to)));
                }
            } else if (pdf) {
                const PageFiles pages =
                    pdfToImages(url, request.to, into, beside, request.limit, request.width, onPage);
                append(pages.files, {});
                if (loose) outcome.reveal.push_back(pages.reveal);
                return;
            } else if (request.to != ImageFormat::pdf) {
                const QString written = convert(url, request.to, place, request.limit, request.width);
                outcome.outputs.push_back(written);
                if (loose) outcome.reveal.push_back(written);
            } else {
                const MergeResult single = imagesToPDF(
                    {url}, outputName(place.value_or(parentFolder(url)), baseName(url), ImageFormat::pdf),
                    request.limit);
                outcome.messages.insert(outcome.messages.end(), single.messages.begin(),
                                        single.messages.end());
                if (single.url) {
                    outcome.outputs.push_back(*single.url);
                    if (loose) outcome.reveal.push_back(*single.url);
                }
            }
            step();
        } catch (const ConversionError& error) {
            fail(error, pagesCounted);
        } catch (const vips::VError&) {
            vips_error_clear();
            fail(ConversionError::unreadable(url), pagesCounted);
        } catch (const std::exception&) {
            fail(ConversionError::unreadable(url), pagesCounted);
        }
    }

    void fail(const ConversionError& error, int pagesCounted) {
        outcome.messages.push_back(JobMessage::failure(error));
        // Pages already counted stand for this input.
        if (pagesCounted == 0) step();
    }

    void append(const std::vector<QString>& files, const std::vector<JobMessage>& messages) {
        outcome.outputs.insert(outcome.outputs.end(), files.begin(), files.end());
        outcome.messages.insert(outcome.messages.end(), messages.begin(), messages.end());
    }

    const JobRequest& request;
    const JobProgress& progress;
    JobOutcome outcome;
    std::map<QString, QString> outputFolders;
    std::map<QString, ConversionError> failedFolders;
    int steps = 0;
};

// Jobs run one after another, off the main thread.
QThreadPool& jobThread() {
    static QThreadPool* pool = [] {
        auto* threads = new QThreadPool;
        threads->setMaxThreadCount(1);
        threads->setExpiryTimeout(-1);
        return threads;
    }();
    return *pool;
}

} // namespace

JobOutcome runJob(const JobRequest& request, const JobProgress& progress) {
    return Job(request, progress).run();
}

QFuture<JobOutcome> convertAll(JobRequest request, JobProgress progress) {
    return QtConcurrent::run(&jobThread(), [request = std::move(request), progress = std::move(progress)] {
        // Started here too: letting go of the thread's share of libvips needs a started libvips.
        Vips::start();
        JobOutcome outcome = runJob(request, progress);
        // What libvips keeps per thread is let go after each job.
        vips_thread_shutdown();
        return outcome;
    });
}

Shrunk shrink(const QString& source, ImageFormat to, std::optional<qint64> limit, std::optional<int> width,
              const std::optional<QString>& into, std::optional<bool> badged) {
    const bool withTags = badged.value_or(!into.has_value());
    const QString suffix = withTags ? tagSuffix(tags(std::nullopt, width, limit)) : QString();
    const QString base = baseName(source);
    const OutputFile::Name name = outputName(into.value_or(parentFolder(source)), base, to, suffix);

    const bool narrowEnough = !width || isPDF(source) || *width >= orientedWidth(source);
    const bool smallEnough = narrowEnough && (!limit || fileSize(source) <= *limit);
    if (smallEnough) {
        validate(source);
        return {copyInto(source, name), std::nullopt};
    }
    if (limit && to == ImageFormat::pdf) {
        validate(source);
        const QString candidate = OutputFile::firstFree(name);
        auto message = reducePDF(source, candidate, *limit);
        // A result that could not be put in place is no output at all.
        if (message && !message->isWarning()) throw ConversionError::writeFailed(candidate);
        return {candidate, message};
    }
    return {convert(source, to, into, limit, width, base, suffix), std::nullopt};
}

} // namespace ImageConverter
