// The job rules that the orb asks before a job runs: which inputs a job leaves where they are,
// when one PDF is shrunk instead of merged or split, which petals would only copy, and how many
// steps a job reports, checked against what a real job reports.

#include "engine/JobPlan.h"

#include "Fixtures.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

using namespace ImageConverter;

namespace {

struct JobPlan : ::testing::Test {
    JobPlan() {
        Fixtures::image(at("a.png"), 20, 16);
        Fixtures::image(at("b.jpg"), 20, 16);
        Fixtures::pdf(at("one.pdf"), 1);
        Fixtures::pdf(at("three.pdf"), 3);
    }
    QString at(const QString& name) const { return dir.filePath(name); }
    SourceImage loose(const QString& name) const { return {at(name), std::nullopt}; }

    QTemporaryDir dir;
    LangScope english{Lang::en};
};

JobRequest job(std::vector<SourceImage> files, ImageFormat to, PageMode mode = PageMode::separate,
               std::optional<qint64> limit = std::nullopt, std::optional<int> width = std::nullopt) {
    return {std::move(files), to, mode, limit, width};
}

} // namespace

TEST_F(JobPlan, onePdfWithALimitIsShrunkNeitherMergedNorSplit) {
    struct Case {
        JobRequest request;
        bool shrinks, merges, splits;
    };
    const Case cases[] = {
        {job({loose("three.pdf")}, ImageFormat::pdf, PageMode::separate, 1'000'000), true, false, false},
        {job({loose("three.pdf")}, ImageFormat::pdf, PageMode::combined, 1'000'000), true, false, false},
        {job({loose("three.pdf")}, ImageFormat::pdf, PageMode::separate), false, false, true},
        {job({loose("three.pdf")}, ImageFormat::pdf, PageMode::combined), false, true, false},
        // One image with a limit, or two PDFs, are not one PDF.
        {job({loose("a.png")}, ImageFormat::pdf, PageMode::separate, 1'000'000), false, false, true},
        {job({loose("one.pdf"), loose("three.pdf")}, ImageFormat::pdf, PageMode::combined, 1'000'000), false,
         true, false},
        // Into images nothing is merged, split or shrunk as a PDF, limit or not.
        {job({loose("three.pdf")}, ImageFormat::png, PageMode::combined, 1'000'000), false, false, false},
        {job({loose("three.pdf")}, ImageFormat::png, PageMode::combined), false, false, false},
    };
    for (const Case& c : cases) {
        const QString what = c.request.files.front().path + " " + c.request.to.label();
        EXPECT_EQ(shrinksOnePdf(c.request), c.shrinks) << qPrintable(what);
        EXPECT_EQ(mergesIntoOnePdf(c.request), c.merges) << qPrintable(what);
        EXPECT_EQ(splitsPdfs(c.request), c.splits) << qPrintable(what);
    }
}

// Only a loose file already in the target format, with nothing to shrink, narrow, merge or
// split, is left where it is; a PDF into PDF only once it is known to have one page.
TEST_F(JobPlan, whatAJobLeavesWhereItIs) {
    const SourceImage inFolder{at("a.png"), dir.path()};
    struct Case {
        SourceImage input;
        JobRequest request;
        std::optional<int> pages;
        bool left;
    };
    const Case cases[] = {
        {loose("a.png"), job({}, ImageFormat::png), {}, true},
        {loose("a.png"), job({}, ImageFormat::jpeg), {}, false},
        {inFolder, job({}, ImageFormat::png), {}, false},
        {loose("a.png"), job({}, ImageFormat::png, PageMode::separate, 1'000'000), {}, false},
        {loose("a.png"), job({}, ImageFormat::png, PageMode::separate, std::nullopt, 10), {}, false},
        {loose("one.pdf"), job({}, ImageFormat::pdf), {}, false},
        {loose("one.pdf"), job({}, ImageFormat::pdf), 1, true},
        {loose("three.pdf"), job({}, ImageFormat::pdf), 3, false},
        {loose("one.pdf"), job({}, ImageFormat::pdf, PageMode::combined), 1, false},
        {loose("one.pdf"), job({}, ImageFormat::pdf, PageMode::separate, 1'000'000), 1, false},
        {loose("one.pdf"), job({}, ImageFormat::png), 1, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(leavesAsItIs(c.input, c.request, c.pages), c.left)
            << qPrintable(c.input.path) << " to " << qPrintable(c.request.to.label()) << " "
            << int(c.request.mode) << " " << c.pages.value_or(-1);
}

// A petal of the files' own format without a size limit would only copy them, unless into PDF
// it can still merge several files or split a PDF of several pages.
TEST(JobPlanRules, petalsThatWouldOnlyCopy) {
    struct Case {
        ImageFormat to;
        std::optional<qint64> limit;
        std::optional<ImageFormat> shared;
        qint64 files;
        bool multiPage, copies;
    };
    const Case cases[] = {
        {ImageFormat::png, std::nullopt, ImageFormat::png, 3, false, true},
        {ImageFormat::png, 500'000, ImageFormat::png, 3, false, false},
        {ImageFormat::jpeg, std::nullopt, ImageFormat::png, 1, false, false},
        {ImageFormat::png, std::nullopt, std::nullopt, 2, false, false},
        {ImageFormat::pdf, std::nullopt, ImageFormat::pdf, 1, false, true},
        {ImageFormat::pdf, std::nullopt, ImageFormat::pdf, 2, false, false},
        {ImageFormat::pdf, std::nullopt, ImageFormat::pdf, 1, true, false},
        {ImageFormat::pdf, 500'000, ImageFormat::pdf, 1, false, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(onlyCopies(c.to, c.limit, c.shared, c.files, c.multiPage), c.copies)
            << qPrintable(c.to.label()) << " " << c.files << (c.multiPage ? " multi-page" : "");
}

// The steps the orb expects are the steps the job reports, for every way a job can go: merged,
// split, shrunk, drawn into images, converted, and left where it is.
TEST_F(JobPlan, theStepsCountedAreTheStepsAJobReports) {
    const std::vector<SourceImage> mixed = {loose("a.png"), loose("one.pdf"), loose("three.pdf"),
                                            loose("b.jpg")};
    const qint64 mixedPages = 1 + 3;
    struct Case {
        JobRequest request;
        qint64 pdfPages;
        qint64 steps;
    };
    const Case cases[] = {
        {job(mixed, ImageFormat::pdf, PageMode::combined), mixedPages, 4},
        {job(mixed, ImageFormat::pdf, PageMode::separate), mixedPages, 6},
        {job(mixed, ImageFormat::png), mixedPages, 6},
        {job({loose("three.pdf")}, ImageFormat::pdf, PageMode::separate, 1'000'000), 3, 1},
        {job({loose("three.pdf")}, ImageFormat::pdf, PageMode::combined, 1'000'000), 3, 1},
        {job({loose("a.png"), loose("b.jpg")}, ImageFormat::png), 0, 2},
        {job({}, ImageFormat::webp), 0, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(stepCount(c.request, c.pdfPages), c.steps)
            << c.request.files.size() << " files to " << qPrintable(c.request.to.label());
        QTemporaryDir out;
        JobRequest request = c.request;
        request.destination = out.path();
        int reported = 0;
        runJob(request, [&](int step) { reported = step; });
        EXPECT_EQ(reported, c.steps) << c.request.files.size() << " files to "
                                     << qPrintable(c.request.to.label());
    }
}
