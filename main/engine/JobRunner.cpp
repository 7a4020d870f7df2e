/*
 * Carries out conversion requests and gathers what they wrote, what went wrong and what to show. A
 * job either hands all its inputs to combineIntoPdf() or takes them one by one, choosing for each
 * between splitting, shrinking, copying and converting. An input's error becomes a message and the
 * next input goes on, while a stop request ends the whole job. convertAll() and warmUp() queue on
 * the same single thread, which stopJobs() waits for; runJob() works on the caller's thread.
 */
#include "JobRunner.h"

#include "ConversionError.h"
#include "EngineWarmUp.h"
#include "ImageEncoding.h"
#include "InputDetection.h"
#include "JobPlan.h"
#include "JobStop.h"
#include "OutputNames.h"
#include "PdfAssembly.h"
#include "PdfPages.h"
#include "PdfReduction.h"
#include "platform/OutputFile.h"
#include "platform/TemporaryFile.h"
#include "platform/Vips.h"

#include <QThreadPool>
#include <QtConcurrent/QtConcurrent>

#include <vips/vips8>

#include <algorithm>
#include <limits>
#include <map>

namespace ImageConverter {

namespace {

// A byte-for-byte copy to the first free name; a failure names the file it was to make.
QString copyInto(const QString& source, const OutputFile::Name& destination) {
    // Worked out beforehand only so that a failure has a name to report. The path returned is the
    // one copyAs() gives, which need not be this one.
    const QString planned = OutputFile::firstFree(destination);
    const auto copied = OutputFile::copyAs(source, destination);
    if (!copied) throw ConversionError::writeFailed(planned);
    return *copied;
}

// Serves one request: run() moves the outcome out, so a second run would start from a moved-from
// one. The request and the progress callback are held by reference and must outlive it.
class Job {
public:
    Job(const JobRequest& request, const JobProgress& progress)
        : request(request)
        , progress(progress) {}

    JobOutcome run() {
        try {
            JobStop::check();
            if (mergesIntoOnePdf(request)) {
                // The merge reports its own running count, so step() is not used here. A stop
                // raised from this callback that ends the merge leaves run() with the still empty
                // outcome, as the merge's result is returned directly.
                const JobProgress merging = [this](int done) {
                    if (progress) progress(done);
                    JobStop::check();
                };
                return combineIntoPdf(request.files, {.limit = request.limit,
                                                      .name = request.name,
                                                      .destination = request.destination,
                                                      .progress = merging});
            }
            for (const SourceImage& input : request.files) {
                JobStop::check();
                handle(input);
            }
        } catch (const JobStopped&) {
            // Quitting: what was finished stays, the rest is not started.
        }
        return std::move(outcome);
    }

private:
    void step() {
        ++steps;
        // Reported before the stop check, so that a finished step still counts when the job ends
        // here.
        if (progress) progress(steps);
        JobStop::check();
    }

    // The destination of an input: the save folder for a loose file, else the output folder of
    // its dropped folder, made once per job.
    std::optional<QString> destinationOf(const SourceImage& input) {
        // May be none, when no save folder was chosen; the branches that write then use the folder
        // of the source.
        if (!input.folder) return request.destination;
        const QString& folder = *input.folder;
        if (const auto made = outputFolders.find(folder); made != outputFolders.end()) return made->second;
        // A folder that could not be made is not tried again: each further input from it fails
        // with the same error.
        if (const auto failed = failedFolders.find(folder); failed != failedFolders.end())
            throw failed->second;
        try {
            const QString made =
                makeOutputFolder(folder, request.to, request.destination, request.limit, request.width);
            outputFolders.emplace(folder, made);
            // Shown once for the whole folder, which is why handle() adds to reveal only for loose
            // files.
            outcome.reveal.push_back(made);
            return made;
        } catch (const ConversionError& error) {
            failedFolders.emplace(folder, error);
            throw;
        }
    }

    // The order of the branches matters. A PDF to be split is taken first, then files already in
    // the target format, so a PDF that gets past both is bound for images. Each input ends in
    // exactly one way: with its pages counted through onPage, or with a single step() at the end
    // or in fail().
    void handle(const SourceImage& input) {
        int pagesCounted = 0;
        const auto onPage = [&] {
            ++pagesCounted;
            step();
        };
        const QString& path = input.path;
        const bool loose = !input.folder;
        try {
            const std::optional<QString> destination = destinationOf(input);
            const bool pdf = isPdf(path);
            // The PDF is opened only when it might be split. A locked or unreadable one throws
            // here and becomes this input's failure; one with a single page goes on to be shrunk,
            // copied or left.
            const std::optional<int> pages =
                splitsPdfs(request) && pdf ? std::optional<int>(openPdf(path)->pageCount()) : std::nullopt;

            // A loose PDF's pages get a page folder of their own; a dropped folder's go straight
            // into its output folder.
            if (pages && *pages >= 2) {
                const PageFiles split = splitPdf(path, {.destination = destination,
                                                        .inPageFolder = loose,
                                                        .limit = request.limit,
                                                        .onPage = onPage});
                append(split.files, split.warnings);
                if (loose) outcome.reveal.push_back(split.reveal);
                // Returns past the step() at the end, since onPage has already counted this input
                // page by page.
                return;
            }
            const auto format = ImageFormat::fromFile(path);
            // An undetected format is none, which equals no target, so such a file goes on to the
            // conversions below.
            if (format == request.to && (request.limit || request.width)) {
                const Shrunk shrunk = shrink(path, request.to,
                                             {.limit = request.limit,
                                              .width = request.width,
                                              .destination = destination,
                                              .badged = loose});
                outcome.outputs.push_back(shrunk.path);
                if (shrunk.warning) outcome.messages.push_back(*shrunk.warning);
                if (loose) outcome.reveal.push_back(shrunk.path);
            } else if (format == request.to) {
                // A folder's file joins its folder's copy.
                if (!leavesAsItIs(input, request, pages)) {
                    // Checked before copying, so that a file that cannot be read becomes a failure
                    // and not an output. Loose files are left as they are in this branch, so
                    // destination holds the output folder made for the dropped one.
                    validate(path);
                    outcome.outputs.push_back(
                        copyInto(path, outputName(*destination, baseName(path), request.to)));
                }
            } else if (pdf) {
                const PageFiles pages = pdfToImages(path, request.to,
                                                    {.destination = destination,
                                                     .inPageFolder = loose,
                                                     .limit = request.limit,
                                                     .width = request.width,
                                                     .onPage = onPage});
                append(pages.files, {});
                if (loose) outcome.reveal.push_back(pages.reveal);
                return;
            } else if (request.to != ImageFormat::pdf) {
                const QString written =
                    convert(path, request.to,
                            {.destination = destination, .limit = request.limit, .width = request.width});
                outcome.outputs.push_back(written);
                if (loose) outcome.reveal.push_back(written);
            } else {
                const MergeResult single = imagesToPdf(
                    {path},
                    outputName(destination.value_or(parentFolder(path)), baseName(path), ImageFormat::pdf),
                    request.limit);
                outcome.messages.insert(outcome.messages.end(), single.messages.begin(),
                                        single.messages.end());
                // Without a path nothing was written, and only the messages tell of it; the input
                // still counts as a step below.
                if (single.path) {
                    outcome.outputs.push_back(*single.path);
                    if (loose) outcome.reveal.push_back(*single.path);
                }
            }
            // Also reached for a file left as it is, so the count keeps up with stepCount().
            step();
        } catch (const ConversionError& error) {
            fail(error, pagesCounted);
        } catch (const vips::VError&) {
            // libvips gathers its messages in a buffer until it is cleared; left there, they would
            // turn up in the text of a later error. VError derives from std::exception, so this
            // handler has to come before the general one.
            vips_error_clear();
            fail(ConversionError::unreadable(path), pagesCounted);
        } catch (const std::exception&) {
            fail(ConversionError::unreadable(path), pagesCounted);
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
    // One thread makes the jobs queue in the order they were started, and the expiry of -1 keeps
    // that thread alive between them. The pool is never deleted, so no destructor waits for a job
    // at exit.
    static QThreadPool* pool = [] {
        auto* threads = new QThreadPool;
        threads->setMaxThreadCount(1);
        threads->setExpiryTimeout(-1);
        return threads;
    }();
    return *pool;
}

} // namespace

bool stopJobs(std::chrono::milliseconds wait) {
    // Asked for before waiting, or the wait would last through all the work still to do.
    JobStop::request();
    // waitForDone() takes an int, so a longer wait is cut to 2,147,483,647 ms, about 24 days,
    // instead of wrapping round. It gives false when a job is still running after that time.
    const bool stopped =
        jobThread().waitForDone(int(std::min<qint64>(wait.count(), std::numeric_limits<int>::max())));
    // A writer still busy (one long encoding) must not leave its hidden file behind.
    TemporaryFile::removeAll();
    return stopped;
}

JobOutcome runJob(const JobRequest& request, const JobProgress& progress) {
    return Job(request, progress).run();
}

QFuture<JobOutcome> convertAll(JobRequest request, JobProgress progress) {
    // Both are moved into the task, because Job keeps only references and the caller may be gone
    // by the time it runs. The progress callback is therefore called on the job thread.
    return QtConcurrent::run(&jobThread(), [request = std::move(request), progress = std::move(progress)] {
        // Started here too: letting go of the thread's share of libvips needs a started libvips.
        Vips::start();
        JobOutcome outcome = runJob(request, progress);
        // What libvips keeps per thread is let go after each job.
        vips_thread_shutdown();
        return outcome;
    });
}

QFuture<std::vector<ImageFormat>> warmUp() {
    // On the job thread too, so a job started during the warm-up begins after it.
    return QtConcurrent::run(&jobThread(), [] {
        std::vector<ImageFormat> writable = EngineWarmUp::run();
        vips_thread_shutdown();
        return writable;
    });
}

// Takes the cheapest way that meets the limits: a plain copy when the source already fits, a
// reduced PDF, or a new encoding.
Shrunk shrink(const QString& source, ImageFormat to, const ShrinkOptions& options) {
    const std::optional<qint64>& limit = options.limit;
    const std::optional<int>& width = options.width;
    // Unless the caller decides, the name gets its tags only when no destination is given, where
    // the result lands beside its source.
    const bool withTags = options.badged.value_or(!options.destination.has_value());
    const QString suffix = withTags ? tagSuffix(tags(std::nullopt, width, limit)) : QString();
    const QString base = baseName(source);
    const OutputFile::Name name =
        outputName(options.destination.value_or(parentFolder(source)), base, to, suffix);

    // Width does not apply to PDFs. For images the displayed width counts: one stored as 4000 ×
    // 3000 with orientation 6 is 3000 wide, so a width of 3200 is already met.
    const bool narrowEnough = !width || isPdf(source) || *width >= orientedWidth(source);
    const bool smallEnough = narrowEnough && (!limit || fileSize(source) <= *limit);
    if (smallEnough) {
        // Needed for more than damaged images: an unreadable file reports width 0 and size 0,
        // which passes both tests above, and is turned away only here.
        validate(source);
        return {copyInto(source, name), std::nullopt};
    }
    if (limit && to == ImageFormat::pdf) {
        validate(source);
        const QString candidate = OutputFile::firstFree(name);
        auto message = reducePdf(source, candidate, *limit);
        // A source whose pages could not be read, or a result that could not be put in place,
        // is no output at all.
        if (message && !message->isWarning())
            throw message->kind == ConversionError::Kind::unreadable
                ? ConversionError::unreadable(source)
                : ConversionError::writeFailed(candidate);
        // The message is none or a warning here: the file was written, but may still be above its
        // limit.
        return {candidate, message};
    }
    return {convert(source, to,
                    {.destination = options.destination,
                     .limit = limit,
                     .width = width,
                     .base = base,
                     .suffix = suffix}),
            std::nullopt};
}

} // namespace ImageConverter
