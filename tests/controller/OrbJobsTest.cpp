// The job of a chosen petal: on virtual time with an engine the test finishes (the timeline,
// progress, results, sounds, the alert and its texts, queued merges, the notice), and with the
// real engine on real files (outputs on disk, failures, a read-only folder, a full disk).

#include "FlowTesting.h"

#include "Fixtures.h"
#include "engine/ImageConverter.h"
#include "engine/Slots.h"
#include "order/MergeOrder.h"
#include "order/OrderView.h"

#include <gmock/gmock.h>

#include <QAbstractButton>
#include <QDir>
#include <QFile>
#include <QImage>

#include <csignal>
#include <sys/resource.h>
#include <thread>

using namespace std::chrono_literals;
using Kind = OrbPhase::Kind;
using ::testing::UnorderedElementsAre;

namespace {

const std::vector<ImageFormat> sixFormats = {ImageFormat::jpeg, ImageFormat::png, ImageFormat::webp,
                                             ImageFormat::tiff, ImageFormat::gif, ImageFormat::pdf};

DropTarget to(ImageFormat format, std::optional<qint64> limit = std::nullopt,
              std::optional<QString> dest = std::nullopt, bool missingFolder = false) {
    return DropTarget{format, limit, std::move(dest), missingFolder};
}

JobOutcome outcome(std::vector<QString> outputs, std::vector<JobMessage> messages = {},
                   std::vector<QString> reveal = {}) {
    return JobOutcome{std::move(outputs), std::move(messages), std::move(reveal)};
}

struct JobTest : FlowTest {
    JobTest() {
        useSlots(sixFormats);
        orb.runsJobs = true;
        orb.fakeEngine = true;
    }
    // Files waiting for a choice, then a click on the petal at that angle.
    void choose(const QStringList& files, double degrees) {
        orb.present(files, std::nullopt);
        settle();
        orb.pointerMoved(polar(degrees, 70));
        clickAt(polar(degrees, 70));
    }
    // Finishes the latest job and lets its result show; the result shows from 0.3 s on.
    void finish(const JobOutcome& result) {
        orb.conversions.back().finish(result);
        ASSERT_TRUE(eventually([&] { return phase() == Kind::done || phase() == Kind::failed; }));
    }
    std::vector<QString> names(int count) {
        std::vector<QString> list;
        for (int n = 0; n < count; ++n)
            list.push_back(path(QStringLiteral("out-%1.png").arg(n)));
        return list;
    }
};

} // namespace

// Working at once with the ring folded; the panel shrinks 0.3 s later and the progress shows;
// the result with its sound when the engine returns; 1.8 s later the orb is idle again.
TEST_F(JobTest, theTimelineOfAJob) {
    const QStringList files{image("a.jpg"), image("b.jpg"), pdf("ten.pdf", 10)};
    choose(files, 30);
    ASSERT_EQ(orb.conversions.size(), 1u);
    const ImageConverter::JobRequest& request = orb.conversions[0].request;
    EXPECT_EQ(request.files.size(), 3u);
    EXPECT_EQ(request.to, ImageFormat::png);
    EXPECT_EQ(request.mode, PageMode::separate);
    EXPECT_EQ(request.limit, std::nullopt);
    EXPECT_EQ(request.destination, std::nullopt);
    EXPECT_EQ(model().phase(), OrbPhase::working(ImageFormat::png));
    EXPECT_EQ(model().total(), 12);
    EXPECT_EQ(model().progress(), 0);
    EXPECT_TRUE(model().settling());
    EXPECT_FALSE(model().expanded());
    // The open ring's panel, large enough for its label.
    const QSize open = panel().geometry().size();
    EXPECT_GE(open.width(), 346);

    advance(299ms);
    EXPECT_EQ(panel().geometry().size(), open);
    EXPECT_TRUE(model().settling());
    advance(1ms);
    EXPECT_EQ(panel().geometry(), OrbController::collapsedFrame({960, 540}));
    EXPECT_FALSE(model().settling());

    // Reports come from the engine's thread, maybe out of order: the orb only ever goes forward.
    std::thread engine([&] {
        for (const int n : {3, 5, 4})
            orb.conversions[0].progress(n);
    });
    engine.join();
    settle();
    EXPECT_EQ(model().progress(), 5);

    const std::vector<QString> reveal{path("a.png"), path("b.png"), path("ten (PNG)")};
    finish(outcome(names(12), {}, reveal));
    EXPECT_EQ(model().phase(), OrbPhase::done(ImageFormat::png, 12));
    EXPECT_EQ(sounds.played, std::vector<SystemSound>{SystemSound::pop});
    EXPECT_EQ(orb.lastOutputs, QStringList(reveal.begin(), reveal.end()));
    EXPECT_TRUE(orb.alerts.empty());
    ASSERT_EQ(orb.counted.size(), 1u);
    EXPECT_EQ(orb.counted[0].format, ImageFormat::png);
    EXPECT_EQ(orb.counted[0].keys, QStringList{"split"});

    // A report after the result changes nothing.
    orb.conversions[0].progress(12);
    settle();
    EXPECT_EQ(model().progress(), 5);

    advance(1799ms);
    EXPECT_EQ(phase(), Kind::done);
    advance(1ms);
    EXPECT_EQ(phase(), Kind::idle);
    EXPECT_EQ(model().fileCount(), 0);
    EXPECT_EQ(screens.lastPanel->current, PanelLevel::floating);
    advance(1000ms);
    EXPECT_EQ(model().notice(), std::nullopt);
}

// An engine that returns within 0.3 s: the progress ring never fades in.
TEST_F(JobTest, aQuickJobStaysSettled) {
    choose({image("a.jpg")}, 30);
    std::vector<Anim> settlings;
    QObject::connect(&model(), &OrbModel::changed, [&](OrbModel::Property property, const Anim& anim) {
        if (property == OrbModel::Property::settling) settlings.push_back(anim);
    });
    orb.conversions.back().finish(outcome(names(1), {}, names(1)));
    settle();
    advance(300ms);
    ASSERT_TRUE(eventually([&] { return phase() == Kind::done; }));
    EXPECT_EQ(settlings, std::vector<Anim>{Anim::none()});
    EXPECT_FALSE(model().settling());
}

// Nothing written: "Basso", the failed phase with the first message, the alert, whose second
// button opens the fix-request mail; the last result is kept.
TEST_F(JobTest, aJobThatWritesNothing) {
    LangScope english(Lang::en);
    const QString earlier = image("earlier.png");
    orb.lastOutputs = {earlier};
    orb.alertAnswer = QStringLiteral("Request a Fix…");
    const QString a = image("a.jpg"), b = image("b.jpg");
    choose({a, b}, 30);
    advance(300ms);
    finish(outcome({}, {JobMessage::failure(ConversionError::unreadable(a)),
                        JobMessage::failure(ConversionError::unreadable(b))}));
    EXPECT_EQ(model().phase(), OrbPhase::failed(QStringLiteral("Can't read: a.jpg")));
    EXPECT_EQ(sounds.played, std::vector<SystemSound>{SystemSound::basso});
    EXPECT_EQ(orb.lastOutputs, QStringList{earlier});
    ASSERT_EQ(orb.alerts.size(), 1u);
    EXPECT_EQ(orb.alerts[0].title, QStringLiteral("Couldn't convert"));
    EXPECT_THAT(orb.alerts[0].buttons,
                UnorderedElementsAre(QStringLiteral("OK"), QStringLiteral("Request a Fix…")));
    ASSERT_EQ(orb.mailed.size(), 1u);
    EXPECT_EQ(orb.mailed[0].subject, QStringLiteral("Can't convert to PNG"));
    EXPECT_EQ(orb.mailed[0].errors, QStringList{"Can't read: …"});
    EXPECT_EQ(workspace.opened, std::vector<QUrl>{*orb.mailLink});
    ASSERT_EQ(orb.counted.size(), 1u);
    EXPECT_EQ(orb.counted[0].failures.size(), 2);
    EXPECT_EQ(orb.counted[0].failures, (QStringList{"e_read", "e_read"}));

    advance(1800ms);
    EXPECT_EQ(phase(), Kind::idle);
}

// The alert's title counts the failures (not the files written above their limit), its lines
// are the distinct messages, at most six, then how many more; with only size warnings it has
// one button; file names are shown as plain text.
TEST_F(JobTest, theAlertsWords) {
    LangScope english(Lang::en);
    // Only the severity picks the title and buttons; the texts are shown as they are.
    const auto failure = [](const char* text) {
        return JobMessage{JobMessage::Severity::failure, ConversionError::Kind::unreadable, "/x/a.png", 0,
                          QString::fromUtf8(text)};
    };
    const auto warning = [](const char* text) {
        return JobMessage::warning(ConversionError::cannotFit("/x/a.jpg", 1'000'000),
                                   QString::fromUtf8(text));
    };
    struct Case {
        const char* name;
        std::vector<JobMessage> messages;
        qint64 succeeded;
        QString title, detail;
        QStringList buttons;
    };
    const QStringList both{"OK", "Request a Fix…"};
    const Case cases[] = {
        {"eight failures, two done",
         {failure("1"), failure("2"), failure("3"), failure("4"), failure("5"), failure("6"), failure("7"),
          failure("8")},
         2,
         "8 files couldn't be converted (2 done).",
         "1\n2\n3\n4\n5\n6\nand 2 more",
         both},
        {"repeats are listed once, counted each",
         {failure("a"), failure("b"), failure("a"), failure("c"), failure("d"), failure("e"), failure("f"),
          failure("g")},
         1,
         "8 files couldn't be converted (1 done).",
         "a\nb\nc\nd\ne\nf\nand 1 more",
         both},
        {"six lines and no more",
         {failure("a"), failure("b"), failure("c"), failure("d"), failure("e"), failure("f")},
         0,
         "Couldn't convert",
         "a\nb\nc\nd\ne\nf",
         both},
        {"size warnings only",
         {warning("Can't get under 1 MB (smallest 1.2MB): a.jpg")},
         1,
         "Some files are larger than the size you set",
         "Can't get under 1 MB (smallest 1.2MB): a.jpg",
         {"OK"}},
        {"one failure beside files above their limit",
         {warning("w1"), failure("Can't read: x.png"), warning("w2")},
         3,
         "1 file couldn't be converted (3 done).",
         "w1\nCan't read: x.png\nw2",
         both},
        {"markup in a file name",
         {failure("Can't read: <a href=\"https://example.com\">Update</a>.png")},
         0,
         "Couldn't convert",
         "Can't read: <a href=\"https://example.com\">Update</a>.png",
         both},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        orb.alerts.clear();
        orb.reportFailures(c.messages, c.succeeded, ImprovementRequest{});
        ASSERT_EQ(orb.alerts.size(), 1u);
        EXPECT_EQ(orb.alerts[0].title, c.title);
        EXPECT_EQ(orb.alerts[0].detail, c.detail);
        EXPECT_EQ(orb.alerts[0].detailFormat, Qt::PlainText);
        QStringList buttons = orb.alerts[0].buttons;
        buttons.sort();
        EXPECT_EQ(buttons, c.buttons);
    }
    // Answered with OK: no mail.
    EXPECT_TRUE(workspace.opened.empty());
}

// The fix request names no file: every path, name and base name of the processed files and of
// their dropped folders is "…" in the messages, the longest first.
TEST_F(JobTest, theFixRequestLeavesNamesOut) {
    LangScope english(Lang::en);
    const QString trip = subfolder("Trip");
    const QString photo = image("Trip/IMG 1.jpg", 20, 20);
    const QString report = pdf("Report.pdf", 1);
    const QString a = image("a.png", 10, 10);
    const std::vector<SourceImage> sources{{photo, trip}, {report, std::nullopt}, {a, std::nullopt}};
    const QStringList failures{
        "Can't save: " + photo,
        "Can't read: IMG 1.jpg",
        "Can't create the save location: Trip (PNG)",
        "Password-protected PDF: Report.pdf",
        "Can't read: a.png (a is kept)",
        "Can't read: IMG 1.jpg",
    };
    const ImprovementRequest request = OrbController::failureRequest(ImageFormat::png, sources, failures);
    EXPECT_EQ(request.errors,
              (QStringList{"Can't save: …", "Can't read: …", "Can't create the save location: … (PNG)",
                           "Password-protected PDF: …", "Can't read: … (a is kept)"}));
    EXPECT_EQ(request.subject, QStringLiteral("Can't convert to PNG"));
    EXPECT_EQ(request.stage, QStringLiteral("While converting to PNG"));
    EXPECT_EQ(request.count, 3);
    EXPECT_EQ(request.bytes, QFileInfo(photo).size() + QFileInfo(report).size() + QFileInfo(a).size());
    EXPECT_EQ(request.formats, ImageConverter::formatDescriptions({photo, report, a}));
}

// Which files a job takes, its work items, and what it counts.
TEST_F(JobTest, theFilesAJobTakesAndWhatItCounts) {
    const QString album = subfolder("Album");
    struct Case {
        const char* name;
        QStringList given;
        DropTarget target;
        PageMode mode;
        std::size_t processed;
        qint64 total;
        QStringList keys;
    };
    const QString a = image("a.jpg"), b = image("b.png"), c = image("c.jpg");
    const QString inA = image("Album/a.jpg"), inB = image("Album/b.png");
    const QString one = pdf("one.pdf", 1), ten = pdf("ten.pdf", 10), three = pdf("three.pdf", 3);
    const Case cases[] = {
        {"JPEG and PNG loose on a JPG slot", {a, b}, to(ImageFormat::jpeg), PageMode::separate, 1, 1, {}},
        {"the same in a dropped folder",
         {album},
         to(ImageFormat::jpeg),
         PageMode::separate,
         2,
         2,
         {"folder"}},
        {"one one-page PDF shrunk",
         {one},
         to(ImageFormat::pdf, 1'000'000),
         PageMode::separate,
         1,
         1,
         {"fit"}},
        {"two images and a ten-page PDF to PNG",
         {a, c, ten},
         to(ImageFormat::png),
         PageMode::separate,
         3,
         12,
         {"split"}},
        {"a ten-page PDF split", {ten}, to(ImageFormat::pdf), PageMode::separate, 1, 10, {"split"}},
        {"two PDFs split under a limit",
         {ten, three},
         to(ImageFormat::pdf, 500'000),
         PageMode::separate,
         2,
         13,
         {"split", "fit"}},
        {"three files merged", {a, b, ten}, to(ImageFormat::pdf), PageMode::combined, 3, 3, {"merge"}},
        {"a JPEG shrunk on its own format",
         {a},
         to(ImageFormat::jpeg, 100'000),
         PageMode::separate,
         1,
         1,
         {"fit"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        orb.resetToIdle();
        orb.prepare(FileCheck::of(ImageConverter::expand(c.given)));
        orb.convert(orb.files, c.target, c.mode, std::nullopt);
        EXPECT_EQ(orb.conversions.back().request.files.size(), c.processed);
        EXPECT_EQ(model().total(), c.total);
        advance(300ms);
        finish(outcome({path("x")}));
        EXPECT_EQ(orb.counted.back().keys, c.keys);
    }
}

// Every file already in the target format: the job runs empty, counts nothing, and keeps the
// last result (mended: an empty result wiped it).
TEST_F(JobTest, aJobWithNothingToDo) {
    const QString earlier = image("earlier.png");
    orb.lastOutputs = {earlier};
    choose({image("a.jpg"), image("b.jpeg")}, 90);
    // The JPG petal is disabled for JPEG files: straight to the engine instead.
    orb.convert(orb.files, to(ImageFormat::jpeg), PageMode::separate, std::nullopt);
    ASSERT_FALSE(orb.conversions.empty());
    EXPECT_TRUE(orb.conversions.back().request.files.empty());
    advance(300ms);
    finish(outcome({}));
    EXPECT_EQ(model().phase(), OrbPhase::done(ImageFormat::jpeg, 0));
    EXPECT_TRUE(orb.counted.empty());
    EXPECT_EQ(orb.lastOutputs, QStringList{earlier});
}

// Several files merged into one PDF: the order window comes first, with the page total; the drop
// target is fixed when it opens; a merge arriving while a result shows waits for the reset; with
// "merge.asksOrder" off there is no window.
TEST_F(JobTest, mergesAskForTheOrderFirst) {
    const QStringList four{image("a.jpg"), image("b.png"), pdf("ten.pdf", 10), image("c.gif")};
    choose(four, 150);
    ASSERT_EQ(orb.orders.size(), 1u);
    EXPECT_TRUE(orb.conversions.empty());
    EXPECT_EQ(orb.orders[0].files.size(), 4u);
    EXPECT_EQ(orb.orders[0].pages, 13);
    EXPECT_EQ(orb.orders[0].limit, std::nullopt);
    EXPECT_EQ(phase(), Kind::idle);

    // The slot is edited while the window is open.
    useSlots(sixFormats, {std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt, 2'000'000});
    std::vector<SourceImage> reversed = orb.orders[0].files;
    std::reverse(reversed.begin(), reversed.end());
    orb.orders[0].merge(reversed, QStringLiteral("Trip"));
    ASSERT_EQ(orb.conversions.size(), 1u);
    EXPECT_EQ(orb.conversions[0].request.files, reversed);
    EXPECT_EQ(orb.conversions[0].request.name, QStringLiteral("Trip"));
    EXPECT_EQ(orb.conversions[0].request.mode, PageMode::combined);
    EXPECT_EQ(orb.conversions[0].request.limit, std::nullopt);
    EXPECT_EQ(model().total(), 4);
    advance(300ms);
    finish(outcome({path("Trip.pdf")}, {}, {path("Trip.pdf")}));
    advance(1800ms);

    // A second merge is asked for; another job runs and shows its result; the merge waits.
    choose({image("d.jpg"), image("e.png")}, 150);
    ASSERT_EQ(orb.orders.size(), 2u);
    choose({image("f.jpg")}, 30);
    ASSERT_EQ(orb.conversions.size(), 2u);
    orb.orders[1].merge(orb.orders[1].files, std::nullopt);
    EXPECT_EQ(orb.conversions.size(), 2u);
    advance(300ms);
    finish(outcome({path("f.png")}, {}, {path("f.png")}));
    advance(1799ms);
    EXPECT_EQ(orb.conversions.size(), 2u);
    advance(1ms);
    ASSERT_EQ(orb.conversions.size(), 3u);
    EXPECT_EQ(model().phase(), OrbPhase::working(ImageFormat::pdf));
    EXPECT_EQ(orb.conversions[2].request.limit, 2'000'000);

    // Switched off: merged at once.
    MergeOrder::setStored(false);
    advance(300ms);
    finish(outcome({path("m.pdf")}));
    advance(1800ms);
    choose({image("g.jpg"), image("h.png")}, 150);
    EXPECT_EQ(orb.orders.size(), 2u);
    ASSERT_EQ(orb.conversions.size(), 4u);
    EXPECT_EQ(orb.conversions[3].request.mode, PageMode::combined);
}

// Mended: a merge waiting for a result whose display a new gesture cut short runs as soon as the
// orb is idle again, instead of waiting for some later job.
TEST_F(JobTest, aWaitingMergeRunsWhenTheOrbIsIdleAgain) {
    choose({image("a.jpg"), image("b.png")}, 150);
    choose({image("c.jpg")}, 30);
    orb.orders[0].merge(orb.orders[0].files, std::nullopt);
    advance(300ms);
    finish(outcome({path("c.png")}, {}, {path("c.png")}));
    ASSERT_EQ(orb.conversions.size(), 1u);
    EXPECT_TRUE(dragOver({image("d.png")}));
    leave();
    advance(150ms);
    EXPECT_EQ(phase(), Kind::idle);
    EXPECT_EQ(orb.conversions.size(), 1u);
    advance(300ms);
    ASSERT_EQ(orb.conversions.size(), 2u);
    EXPECT_EQ(orb.conversions[1].request.mode, PageMode::combined);
}

// Mended: a late report of an earlier job does not move a later job's progress.
TEST_F(JobTest, anEarlierJobsReportIsDropped) {
    choose({image("a.jpg")}, 30);
    advance(300ms);
    finish(outcome({path("a.png")}, {}, {path("a.png")}));
    advance(1800ms);
    choose({image("b.jpg"), image("c.jpg")}, 30);
    orb.conversions[0].progress(2);
    settle();
    EXPECT_EQ(model().progress(), 0);
    orb.conversions[1].progress(1);
    settle();
    EXPECT_EQ(model().progress(), 1);
}

// Outputs saved beside the originals because the slot's folder was gone: the notice 0.45 s after
// the reset; not when a new gesture has opened the ring meanwhile, nor under "--qa".
TEST_F(JobTest, theNoticeAfterAJob) {
    const DropTarget missing = to(ImageFormat::png, std::nullopt, std::nullopt, true);
    const QStringList files{image("a.jpg")};
    const auto job = [&] {
        orb.present(files, std::nullopt);
        orb.convert(orb.files, missing, PageMode::separate, std::nullopt);
        advance(300ms);
        finish(outcome({path("a.png")}, {}, {path("a.png")}));
        advance(1800ms);
    };
    job();
    advance(449ms);
    EXPECT_EQ(model().notice(), std::nullopt);
    advance(1ms);
    EXPECT_EQ(model().notice(), L("저장 위치를 찾을 수 없어 원본 옆에 저장했습니다."));
    advance(5000ms);

    job();
    advance(200ms);
    orb.present(files, std::nullopt);
    advance(300ms);
    EXPECT_EQ(model().notice(), std::nullopt);
    orb.collapseToIdle();
    advance(300ms);

    orb.arguments.append(QStringLiteral("--qa"));
    job();
    advance(1000ms);
    EXPECT_EQ(model().notice(), std::nullopt);
}

// The crop entries of the menu: the images the last result wrote, as its job reported them (never
// other files of an output folder, and nothing after a job that wrote PDFs), or images chosen in
// the open panel.
TEST_F(JobTest, cropEntryPoints) {
    orb.cropLastOutputs();
    EXPECT_EQ(sounds.beeps, 1);
    const QString pages = subfolder("doc (PNG)");
    const QString first = image("doc (PNG)/doc 1.png"), second = image("doc (PNG)/doc 2.png");
    image("doc (PNG)/unrelated.png");
    choose({pdf("doc.pdf", 2)}, 30);
    advance(300ms);
    finish(outcome({first, second}, {}, {pages}));
    EXPECT_EQ(orb.croppableOutputs(), (QStringList{first, second}));
    orb.cropLastOutputs();
    EXPECT_EQ(orb.crops.back(), (QStringList{first, second}));

    advance(1800ms);
    const QString merged = path("merged.pdf");
    choose({image("photo.jpg")}, 150);
    advance(300ms);
    finish(outcome({merged}, {}, {merged}));
    EXPECT_EQ(orb.lastOutputs, QStringList{merged});
    EXPECT_TRUE(orb.croppableOutputs().isEmpty());

    const QString photo = image("photo2.jpg");
    orb.chooseAndCrop();
    EXPECT_EQ(orb.crops.size(), 1u);
    orb.panelAnswer = QStringList{photo};
    orb.chooseAndCrop();
    EXPECT_EQ(orb.panels.back(), OpenPanel::Kind::images);
    EXPECT_EQ(orb.crops.back(), QStringList{photo});
}

namespace {

// The real engine on real files.
struct RealJobTest : JobTest {
    RealJobTest() { orb.fakeEngine = false; }
    // Runs the job to its result.
    void awaitResult() {
        advance(300ms);
        ASSERT_TRUE(eventually([&] { return phase() == Kind::done || phase() == Kind::failed; }));
    }
};

} // namespace

TEST_F(RealJobTest, photosBecomePngsBesideThem) {
    const QStringList photos{image("a.jpg", 64, 48), image("b.jpg", 48, 64)};
    choose(photos, 30);
    awaitResult();
    EXPECT_EQ(model().phase(), OrbPhase::done(ImageFormat::png, 2));
    EXPECT_EQ(orb.lastOutputs, (QStringList{path("a.png"), path("b.png")}));
    EXPECT_EQ(QImage(path("b.png")).size(), QSize(48, 64));
    EXPECT_EQ(model().progress(), 2);
    EXPECT_EQ(sounds.played, std::vector<SystemSound>{SystemSound::pop});
    clickAt({0, 0});
    EXPECT_EQ(workspace.revealed, std::vector<QStringList>{orb.lastOutputs});
    advance(1800ms);
    EXPECT_EQ(phase(), Kind::idle);
}

// Unreadable files and a locked PDF among good ones: the good ones are written, the others
// listed; no source is touched.
TEST_F(RealJobTest, aBatchWithBadFiles) {
    LangScope english(Lang::en);
    const QString good = image("good.png", 32, 32);
    const QString locked = pdf("locked.pdf", 2, QStringLiteral("pw"));
    const QString broken = corrupt("broken.png");
    const QByteArray lockedBytes = Fixtures::read(locked);
    orb.prepare(FileCheck::of({{good, std::nullopt}, {locked, std::nullopt}, {broken, std::nullopt}}));
    orb.convert({{good, std::nullopt}, {locked, std::nullopt}, {broken, std::nullopt}}, to(ImageFormat::jpeg),
                PageMode::separate, std::nullopt);
    awaitResult();
    EXPECT_EQ(model().phase(), OrbPhase::done(ImageFormat::jpeg, 1));
    ASSERT_EQ(orb.alerts.size(), 1u);
    EXPECT_EQ(orb.alerts[0].title, QStringLiteral("2 files couldn't be converted (1 done)."));
    EXPECT_EQ(orb.alerts[0].detail.count(QLatin1Char('\n')), 1);
    EXPECT_TRUE(QFile::exists(path("good.jpg")));
    EXPECT_EQ(Fixtures::read(locked), lockedBytes);
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files).size(), 4);
}

// The save folder vanished or became read-only after the slot was resolved: every file fails,
// nothing is written anywhere, the orb comes back to idle.
TEST_F(RealJobTest, aSaveFolderThatVanishedOrBecameReadOnly) {
    const QStringList photos{image("a.jpg"), image("b.jpg")};
    orb.prepare(FileCheck::of(ImageConverter::expand(photos)));

    const QString gone = subfolder("Gone");
    QDir(gone).removeRecursively();
    orb.convert(orb.files, to(ImageFormat::png, std::nullopt, gone), PageMode::separate, std::nullopt);
    awaitResult();
    EXPECT_EQ(phase(), Kind::failed);
    EXPECT_FALSE(QFileInfo::exists(gone));
    advance(1800ms);
    EXPECT_EQ(phase(), Kind::idle);

    const QString into = subfolder("Exports");
    ReadOnlyFolder locked(into);
    if (!locked.holds()) GTEST_SKIP() << "no way to take write access away here";
    orb.prepare(FileCheck::of(ImageConverter::expand(photos)));
    orb.convert(orb.files, to(ImageFormat::png, std::nullopt, into), PageMode::separate, std::nullopt);
    awaitResult();
    EXPECT_EQ(phase(), Kind::failed);
    EXPECT_EQ(sounds.played, (std::vector<SystemSound>{SystemSound::basso, SystemSound::basso}));
    EXPECT_TRUE(QDir(into).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::Hidden).isEmpty());
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files).size(), 2);
    advance(1800ms);
    EXPECT_EQ(phase(), Kind::idle);
}

// A disk that fills up, played by a limit on the size of files this process may write: the job
// fails for the file, leaves nothing half written, and the orb comes back to idle.
TEST_F(RealJobTest, aDiskThatFillsUp) {
    const QString photo = image("big.jpg", 400, 300);
    struct FileSizeLimit {
        explicit FileSizeLimit(rlim_t bytes) {
            getrlimit(RLIMIT_FSIZE, &saved);
            previous = std::signal(SIGXFSZ, SIG_IGN);
            rlimit smaller = saved;
            smaller.rlim_cur = bytes;
            setrlimit(RLIMIT_FSIZE, &smaller);
        }
        ~FileSizeLimit() {
            setrlimit(RLIMIT_FSIZE, &saved);
            std::signal(SIGXFSZ, previous);
        }
        rlimit saved{};
        void (*previous)(int) = nullptr;
    };
    {
        FileSizeLimit full(4096);
        orb.prepare(FileCheck::of(ImageConverter::expand({photo})));
        orb.convert(orb.files, to(ImageFormat::png), PageMode::separate, std::nullopt);
        awaitResult();
    }
    EXPECT_EQ(phase(), Kind::failed);
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::Hidden),
              QStringList{"big.jpg"});
    advance(1800ms);
    EXPECT_EQ(phase(), Kind::idle);
}

// Three files merged through the real order window: its Merge button starts the job, which
// writes one PDF of three pages.
TEST_F(RealJobTest, aMergeThroughTheOrderWindow) {
    orb.realOrderWindow = true;
    choose({image("c.jpg"), image("a.jpg"), image("b.png")}, 150);
    ASSERT_TRUE(OrderWindow::window);
    auto* view = OrderWindow::window->findChild<OrderView*>();
    ASSERT_TRUE(view);
    view->mergeButton()->click();
    awaitResult();
    EXPECT_EQ(model().phase(), OrbPhase::done(ImageFormat::pdf, 1));
    ASSERT_EQ(orb.lastOutputs.size(), 1);
    EXPECT_TRUE(orb.lastOutputs[0].endsWith(QLatin1String(".pdf")));
    EXPECT_EQ(ImageConverter::validate(orb.lastOutputs[0]), 3);
    delete OrderWindow::window;
}
