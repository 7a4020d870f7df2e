/*
 * Runs real conversion jobs on small files in a temporary folder and compares the result with what
 * is on disk. Tests write their inputs with Fixtures, pass a request to runJob, convertAll or
 * shrink, then check the outputs, the paths to reveal, the messages and the step numbers. The step
 * callback is also the way to interfere mid-job: some tests use it to lock a folder, replace the
 * destination or request a stop at a known point. Expected names and messages are English text, so
 * they depend on the language the fixture sets.
 */
#include "engine/ImageConverter.h"
#include "engine/JobStop.h"
#include "engine/SizeLimit.h"

#include "Fixtures.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>

#include <vips/vips8>

using namespace ImageConverter;

namespace {

// GoogleTest builds a new fixture object for each test, so files left by one test can't change the
// names or listings seen by the next.
class JobRunner : public ::testing::Test {
protected:
    QTemporaryDir dir;
    // Messages, folder names and size badges are compared as literal text, and these vary with the
    // language: the same limit reads "1 MB" in English and "1MB" in Korean.
    LangScope english{Lang::en};
    QString at(const QString& name) const { return dir.path() + "/" + name; }
    void folder(const QString& name) { QDir(dir.path()).mkpath(name); }
    QStringList list(const QString& path) const {
        return QDir(path).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    }
    // Every file under the test folder, hidden ones included, relative to it.
    QStringList everything() const {
        QStringList all;
        // Hidden files have to be asked for, or a leftover temporary file whose name starts with a
        // dot would escape the checks that look for one.
        QDirIterator it(dir.path(), QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
        while (it.hasNext())
            all.append(QDir(dir.path()).relativeFilePath(it.next()));
        // QDirIterator promises no order, so the list is sorted before it is compared with a
        // literal one.
        all.sort();
        return all;
    }
    struct Run {
        JobOutcome outcome;
        std::vector<int> steps;
        // Leaves warnings out, so a test can compare the failures exactly, in the order the job
        // reported them.
        QStringList failures() const {
            QStringList texts;
            for (const auto& m : outcome.messages)
                if (!m.isWarning()) texts.append(m.text);
            return texts;
        }
    };
    // Keeps the step numbers in call order rather than just the last one, so a skipped, repeated
    // or out-of-order step shows up in the comparison.
    Run run(JobRequest request) {
        Run result;
        result.outcome = runJob(request, [&](int n) { result.steps.push_back(n); });
        return result;
    }
    // The steps of a job that counts without gaps from 1: upTo(3) is {1, 2, 3}, and upTo(0) is
    // empty.
    static std::vector<int> upTo(int n) {
        std::vector<int> all;
        for (int i = 1; i <= n; ++i)
            all.push_back(i);
        return all;
    }
};

} // namespace

TEST_F(JobRunner, emptyBatch) {
    const Run r = run({});
    EXPECT_TRUE(r.outcome.outputs.empty() && r.outcome.messages.empty() && r.outcome.reveal.empty());
    // With no files the callback isn't called at all, not even with a step 0.
    EXPECT_TRUE(r.steps.empty());
}

TEST_F(JobRunner, mergeAndSplit) {
    Fixtures::image(at("a.png"), 40, 30);
    Fixtures::image(at("b.jpg"), 40, 30);
    const Run merge =
        run({{{at("a.png"), {}}, {at("b.jpg"), {}}}, ImageFormat::pdf, PageMode::combined, {}, 10});
    // The merged file is named after the first input plus the number of the others, here one.
    EXPECT_EQ(merge.outcome.outputs, std::vector<QString>{at("a and 1 more.pdf")});
    EXPECT_EQ(merge.outcome.reveal, merge.outcome.outputs);
    // A merge counts its inputs, not its outputs: two images into one PDF are two steps.
    EXPECT_EQ(merge.steps, upTo(2));

    Fixtures::pdf(at("Report.pdf"), 5);
    const Run split = run({{{at("Report.pdf"), {}}}, ImageFormat::pdf, PageMode::separate});
    EXPECT_EQ(split.outcome.outputs.size(), 5u);
    // Five pages give five outputs and five steps, but the reveal list holds just the folder they
    // share.
    EXPECT_EQ(split.outcome.reveal, std::vector<QString>{at("Report (PDF)")});
    EXPECT_EQ(split.steps, upTo(5));

    // One PDF with a limit is shrunk as a whole, in either mode: one step.
    for (PageMode mode : {PageMode::separate, PageMode::combined}) {
        const Run shrunk = run({{{at("Report.pdf"), {}}}, ImageFormat::pdf, mode, 1'000'000});
        ASSERT_EQ(shrunk.outcome.outputs.size(), 1u);
        // Both modes write into the same folder, so the second run finds the first one's output
        // there. Checking the start of the name leaves room for a different ending.
        EXPECT_TRUE(QFileInfo(shrunk.outcome.outputs[0]).fileName().startsWith("Report (1 MB)"));
        // Equal bytes show that a PDF already within the limit is copied, not rewritten.
        EXPECT_EQ(Fixtures::read(shrunk.outcome.outputs[0]), Fixtures::read(at("Report.pdf")));
        EXPECT_EQ(shrunk.steps, upTo(1));
    }
}

TEST_F(JobRunner, sameFormatWithoutSettingsIsLeftOrCopied) {
    folder("Photos");
    Fixtures::image(at("x.jpg"), 30, 20);
    Fixtures::image(at("Photos/y.jpg"), 30, 20);
    const Run r = run({{{at("x.jpg"), {}}, {at("Photos/y.jpg"), at("Photos")}}, ImageFormat::jpeg});
    // x.jpg is loose and already a JPEG, so it stays where it is and isn't listed as an output.
    // y.jpg came in through a folder and is copied, so that the output folder is complete. Both
    // still count as steps, which makes two steps for one output.
    EXPECT_EQ(r.outcome.outputs, std::vector<QString>{at("Photos (JPG)/y.jpg")});
    EXPECT_EQ(r.outcome.reveal, std::vector<QString>{at("Photos (JPG)")});
    EXPECT_TRUE(r.outcome.messages.empty());
    EXPECT_EQ(r.steps, upTo(2));
    EXPECT_EQ(Fixtures::read(at("Photos (JPG)/y.jpg")), Fixtures::read(at("Photos/y.jpg")));
}

TEST_F(JobRunner, revealListsFoldersOnceAndLooseOutputs) {
    folder("A");
    folder("B");
    for (const char* name : {"A/1.png", "A/2.png", "B/1.png", "loose.png"})
        Fixtures::image(at(name), 20, 20);
    // The two files from A are deliberately not neighbours, so comparing each input with the one
    // before it would not be enough to list A once. The reveal order is that of first appearance:
    // A, loose.webp, B.
    const Run r = run({{{at("A/1.png"), at("A")},
                        {at("loose.png"), {}},
                        {at("A/2.png"), at("A")},
                        {at("B/1.png"), at("B")}},
                       ImageFormat::webp});
    EXPECT_EQ(r.outcome.reveal, (std::vector<QString>{at("A (WebP)"), at("loose.webp"), at("B (WebP)")}));
    EXPECT_EQ(r.outcome.outputs.size(), 4u);
    EXPECT_EQ(r.steps, upTo(4));
}

TEST_F(JobRunner, aFolderThatCannotBeMadeFailsItsInputsOnly) {
    folder("ro/Photos");
    for (const char* name : {"ro/Photos/1.png", "ro/Photos/2.png", "loose.png"})
        Fixtures::image(at(name), 20, 20);
    // The output folder "Photos (JPG)" belongs next to Photos, so it is the parent that must
    // refuse writes. The lock comes after the inputs are written, since they live below it.
    ReadOnlyFolder readOnly(at("ro"));
    // Permissions don't bind some accounts, such as root on Unix. There the folder would be
    // created and the failure under test would not happen.
    if (!readOnly.holds()) GTEST_SKIP() << "cannot take write access away here";
    const Run r = run({{{at("ro/Photos/1.png"), at("ro/Photos")},
                        {at("loose.png"), {}},
                        {at("ro/Photos/2.png"), at("ro/Photos")}},
                       ImageFormat::jpeg});
    const QString message = "Can't create the save location: Photos (JPG)";
    // The message comes once per input, not once per folder, and the loose file between the two is
    // still converted.
    EXPECT_EQ(r.failures(), (QStringList{message, message}));
    EXPECT_EQ(r.outcome.outputs, std::vector<QString>{at("loose.jpg")});
    EXPECT_EQ(r.steps, upTo(3));
}

TEST_F(JobRunner, aBatchGoesOnPastEveryKindOfFailure) {
    Fixtures::image(at("good.png"), 30, 20);
    Fixtures::bytes(at("bad.png"), "not a picture");
    Fixtures::pdf(at("locked.pdf"), 1, 595, 842, "secret", "owner");
    // 30000 x 20000 is 600 megapixels, twice the limit named in the expected message. A header
    // alone is enough to state that size without writing the pixels.
    Fixtures::pngHeaderOnly(at("huge.png"), 30000, 20000);
    // Too thin to be scaled down at all.
    vips::VImage::gaussnoise(20000, 10)
        .cast(VIPS_FORMAT_UCHAR)
        .pngsave(QFile::encodeName(at("noise.png")).constData());
    Fixtures::image(at("last.png"), 30, 20);
    const Run r = run({{{at("good.png"), {}},
                        {at("bad.png"), {}},
                        {at("locked.pdf"), {}},
                        {at("huge.png"), {}},
                        {at("noise.png"), {}},
                        {at("last.png"), {}}},
                       ImageFormat::gif,
                       PageMode::separate,
                       20'000});
    // Failures come in input order. The first three name the source file, while the missed limit
    // names the output, noise.gif.
    EXPECT_EQ(r.failures(), (QStringList{"Can't read: bad.png", "Password-protected PDF: locked.pdf",
                                         "Image too large (over 300 megapixels): huge.png",
                                         "Can't get under 20 KB: noise.gif"}));
    EXPECT_EQ(r.outcome.outputs, (std::vector<QString>{at("good.gif"), at("last.gif")}));
    // A failed input still takes its step, so progress reaches the total: two successes and four
    // failures make six.
    EXPECT_EQ(r.steps, upTo(6));
    // Nothing half-written, no temporary file.
    EXPECT_EQ(everything(), (QStringList{"bad.png", "good.gif", "good.png", "huge.png", "last.gif",
                                         "last.png", "locked.pdf", "noise.png"}));
}

TEST_F(JobRunner, aPageThatFailsEndsItsPdfButKeepsItsSteps) {
    Fixtures::pdf(at("Ten.pdf"), 10);
    Fixtures::image(at("after.jpg"), 20, 20);
    // After the third page the page folder takes no more files: page 4 cannot be written.
    std::unique_ptr<ReadOnlyFolder> readOnly;
    std::vector<int> steps;
    const JobOutcome outcome =
        runJob({{{at("Ten.pdf"), {}}, {at("after.jpg"), {}}}, ImageFormat::png}, [&](int step) {
            steps.push_back(step);
            // Step 3 is reported once 03.png is written, so the lock falls exactly between pages 3
            // and 4. The pointer lives outside the callback to keep the folder locked for the rest
            // of the job.
            if (step == 3) readOnly = std::make_unique<ReadOnlyFolder>(at("Ten (PNG)"));
        });
    if (!readOnly || !readOnly->holds()) GTEST_SKIP() << "cannot take write access away here";
    ASSERT_EQ(outcome.messages.size(), 1u);
    EXPECT_EQ(outcome.messages[0].text, "Can't create the save location: 04.png");
    // The three finished pages stay on disk but are not listed as outputs, because their PDF
    // failed as a whole.
    EXPECT_EQ(outcome.outputs, std::vector<QString>{at("after.png")});
    // A full run would report eleven steps, ten pages and one image. The numbering stops at four,
    // without a gap for the pages not attempted.
    EXPECT_EQ(steps, upTo(4));
    EXPECT_EQ(list(at("Ten (PNG)")), (QStringList{"01.png", "02.png", "03.png"}));
}

TEST_F(JobRunner, aDestinationThatGoesAwayMidJob) {
    folder("out");
    for (const char* name : {"1.png", "2.png", "3.png"})
        Fixtures::image(at(name), 20, 20);
    // Read before the job, to prove later that the failed conversion left its source untouched.
    const QByteArray source = Fixtures::read(at("2.png"));
    JobOutcome outcome = runJob({{{at("1.png"), {}}, {at("2.png"), {}}, {at("3.png"), {}}},
                                 ImageFormat::jpeg,
                                 PageMode::separate,
                                 {},
                                 {},
                                 {},
                                 at("out")},
                                [&](int step) {
                                    // Acting on the first step alone means 1.jpg is already
                                    // finished, while 2.png and 3.png meet the changed
                                    // destination.
                                    if (step != 1) return;
                                    // The save folder is replaced by a file.
                                    QDir(at("out")).removeRecursively();
                                    Fixtures::bytes(at("out"), "a file now");
                                });
    // The list records what the job finished, so 1.jpg counts although the callback has since
    // deleted it.
    EXPECT_EQ(outcome.outputs.size(), 1u);
    ASSERT_EQ(outcome.messages.size(), 2u);
    EXPECT_EQ(outcome.messages[0].text, "Can't create the save location: 2.jpg");
    EXPECT_EQ(outcome.messages[0].kind, ConversionError::Kind::cannotCreateDestination);
    // The path in the message is the output that could not be written, not the source.
    EXPECT_EQ(outcome.messages[0].path, at("out/2.jpg"));
    EXPECT_EQ(Fixtures::read(at("2.png")), source);
    EXPECT_EQ(Fixtures::read(at("out")), "a file now");
}

TEST_F(JobRunner, shrinkingFilesAlreadyInTheirFormat) {
    // Noise compresses badly, which keeps the file large enough that a third of its size calls for
    // real re-encoding.
    vips::VImage::gaussnoise(600, 400, vips::VImage::option()->set("sigma", 20.0))
        .cast(VIPS_FORMAT_UCHAR)
        .jpegsave(QFile::encodeName(at("x.jpg")).constData());
    const qint64 size = fileSize(at("x.jpg"));

    // Already small enough: copied unchanged under the badged name.
    const Shrunk copied = shrink(at("x.jpg"), ImageFormat::jpeg, {.limit = size + 1000});
    // The badge shows the limit asked for, not the size of the resulting file.
    EXPECT_EQ(QFileInfo(copied.path).fileName(), QString("x (%1).jpg").arg(SizeLimit::label(size + 1000)));
    EXPECT_EQ(Fixtures::read(copied.path), Fixtures::read(at("x.jpg")));
    {
        // The inner scope ends with this block and English returns; the "r (1 KB).pdf" expected
        // further down relies on that.
        const LangScope korean(Lang::ko);
        const Shrunk korean1 = shrink(at("x.jpg"), ImageFormat::jpeg, {.limit = 1'000'000});
        EXPECT_EQ(QFileInfo(korean1.path).fileName(), "x (1MB).jpg");
    }
    // Too large: re-encoded under the limit.
    const Shrunk fitted = shrink(at("x.jpg"), ImageFormat::jpeg, {.limit = size / 3});
    EXPECT_LE(fileSize(fitted.path), size / 3);
    // Into a folder's output folder: no tags.
    folder("out");
    EXPECT_EQ(
        shrink(at("x.jpg"), ImageFormat::jpeg, {.limit = size / 3, .destination = at("out"), .badged = false})
            .path,
        at("out/x.jpg"));

    Fixtures::pdf(at("r.pdf"), 30);
    const Shrunk reduced = shrink(at("r.pdf"), ImageFormat::pdf, {.limit = 1'000});
    EXPECT_EQ(reduced.path, at("r (1 KB).pdf"));
    // A PDF can come back as an output together with a warning, unlike an image over its limit,
    // which fails in the batch test. The assertion stops the test before an empty warning is
    // dereferenced.
    ASSERT_TRUE(reduced.warning);
    EXPECT_TRUE(reduced.warning->isWarning());
    // Widths do not apply to PDFs: a width alone copies it.
    const Shrunk wide = shrink(at("r.pdf"), ImageFormat::pdf, {.width = 300});
    EXPECT_EQ(Fixtures::read(wide.path), Fixtures::read(at("r.pdf")));

    // A reduced PDF that cannot be put in place is a failure, not an output.
    folder("locked");
    ReadOnlyFolder readOnly(at("locked"));
    // This part stands last so that a skip here comes after the other checks have run.
    if (!readOnly.holds()) GTEST_SKIP() << "cannot take write access away here";
    try {
        shrink(at("r.pdf"), ImageFormat::pdf, {.limit = 1'000, .destination = at("locked")});
        // Reached if shrink returns normally; without it, a missing exception would let the test
        // pass.
        FAIL() << "no failure";
    } catch (const ConversionError& error) {
        EXPECT_EQ(error.kind(), ConversionError::Kind::writeFailed);
    }
}

TEST_F(JobRunner, runsOffTheCallingThreadAndReportsEachStepOnce) {
    for (const char* name : {"1.png", "2.png", "3.png"})
        Fixtures::image(at(name), 20, 20);
    std::vector<int> steps;
    std::vector<bool> offThread;
    QThread* caller = QThread::currentThread();
    auto future = convertAll({{{at("1.png"), {}}, {at("2.png"), {}}, {at("3.png"), {}}}, ImageFormat::webp},
                             [&](int n) {
                                 steps.push_back(n);
                                 offThread.push_back(QThread::currentThread() != caller);
                             });
    // result() waits for the job to end. The vectors are filled on the job's thread without a
    // lock, so they may be read only after this line.
    const JobOutcome outcome = future.result();
    EXPECT_EQ(outcome.outputs.size(), 3u);
    EXPECT_EQ(steps, upTo(3));
    EXPECT_EQ(offThread, (std::vector<bool>{true, true, true}));
}

TEST_F(JobRunner, aJobThatNeverTouchesAnImageEndsCleanly) {
    // Splitting a text PDF starts no image work; the job thread still lets go of it cleanly.
    Fixtures::pdf(at("Notes.pdf"), 3);
    const JobOutcome outcome = convertAll({{{at("Notes.pdf"), {}}}, ImageFormat::pdf}).result();
    EXPECT_EQ(outcome.outputs.size(), 3u);
    EXPECT_TRUE(outcome.messages.empty());
}

// Quitting stops the job at its next step, whatever kind of work it is doing: what is finished
// stays, nothing else is started, no hidden file is left.
TEST_F(JobRunner, aStopEndsTheJobAtItsNextStep) {
    for (int n = 1; n <= 3; ++n)
        Fixtures::image(at(QString("p%1.png").arg(n)), 40, 30);
    Fixtures::pdf(at("three.pdf"), 3);
    const std::vector<SourceImage> images{{at("p1.png"), {}}, {at("p2.png"), {}}, {at("p3.png"), {}}};
    struct Case {
        const char* name;
        JobRequest request;
        // Outputs expected when the stop comes during step 1: one of three for separate files,
        // none for a merge, which has no finished PDF by then.
        int outputs;
    };
    const std::vector<Case> cases = {
        {"convert", {.files = images, .to = ImageFormat::jpeg}, 1},
        // A stopped page run lists no pages.
        {"render pages", {.files = {{at("three.pdf"), {}}}, .to = ImageFormat::png}, 0},
        {"under a limit", {.files = images, .to = ImageFormat::webp, .limit = 100'000}, 1},
        {"merge", {.files = images, .to = ImageFormat::pdf, .mode = PageMode::combined}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<int> steps;
        const JobOutcome outcome = runJob(c.request, [&](int n) {
            steps.push_back(n);
            // Asking from inside the callback fixes the moment of the stop, so the expected counts
            // don't depend on timing.
            JobStop::request();
        });
        // The request outlives the job that saw it, so it must be cleared or the next case would
        // stop before its first step.
        JobStop::clear();
        EXPECT_EQ(steps, std::vector<int>{1});
        EXPECT_EQ(int(outcome.outputs.size()), c.outputs);
        // A stop is not a failure: the inputs that were not reached produce no messages.
        EXPECT_TRUE(outcome.messages.empty());
        for (const QString& file : everything())
            EXPECT_FALSE(QFileInfo(file).fileName().startsWith(".kelvara-")) << file.toStdString();
    }
    // A job that starts after the stop does nothing.
    JobStop::request();
    const Run stopped = run({.files = images, .to = ImageFormat::gif});
    // Cleared before the checks, so that later tests in the same process can run their jobs
    // whatever the result here.
    JobStop::clear();
    EXPECT_TRUE(stopped.outcome.outputs.empty() && stopped.steps.empty());
}
