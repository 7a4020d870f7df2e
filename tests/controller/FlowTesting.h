#pragma once
// The real orb controller on a fake screen and virtual time, with stand-ins for the windows of
// other parts (the crop window, the open panel, the fix-request mail) and for the job, which it
// writes down; and helpers that make real files and drag them over the orb through Qt's own drag
// and drop entry points.

#include "TestSupport.h"
#include "controller/OrbController.h"
#include "controller/OrbPanel.h"
#include "doubles/FakeSounds.h"
#include "doubles/FakeWindowSystem.h"
#include "doubles/FakeWorkspace.h"
#include "doubles/VirtualAnimationClock.h"
#include "doubles/VirtualScheduler.h"

#include <gtest/gtest.h>

#include <QMessageBox>
#include <QMimeData>
#include <QPromise>
#include <QTemporaryDir>

#include <memory>
#include <vector>

class FlowOrb : public OrbController {
public:
    struct Run {
        int slot;
        ImageFormat format;
        PageMode mode;
        friend bool operator==(const Run&, const Run&) = default;
    };

    // Jobs are written down instead of run, unless runsJobs.
    bool runsJobs = false;
    std::vector<Run> runs;
    std::vector<std::vector<SourceImage>> runFiles;
    // Crop windows asked for, and the save callback of the last.
    std::vector<QStringList> crops;
    std::function<void(const QStringList&)> cropSaved;
    // What the open panel answers, and the kinds of panel run.
    std::optional<QStringList> panelAnswer;
    std::vector<OpenPanel::Kind> panels;
    // The mail link requests give, and the requests asked about.
    std::optional<QUrl> mailLink = QUrl(QStringLiteral("mailto:fixes@example.com?subject=fix"));
    std::vector<ImprovementRequest> mailed;

    void run(const Petal& petal, PageMode mode) override {
        runs.push_back({petal.slot, petal.format(), mode});
        runFiles.push_back(files);
        if (runsJobs) OrbController::run(petal, mode);
    }
    std::optional<QUrl> requestMail(const ImprovementRequest& request) override {
        mailed.push_back(request);
        return mailLink;
    }

    // The engine: real unless fakeEngine, then each job waits for the test to finish it.
    bool fakeEngine = false;
    struct Conversion {
        ImageConverter::JobRequest request;
        ImageConverter::JobProgress progress;
        std::shared_ptr<QPromise<JobOutcome>> promise;
        void finish(const JobOutcome& outcome) const {
            promise->addResult(outcome);
            promise->finish();
        }
    };
    std::vector<Conversion> conversions;
    // Order windows asked for; with realOrderWindow the real one opens.
    bool realOrderWindow = false;
    struct OrderAsk {
        std::vector<SourceImage> files;
        int pages;
        std::optional<qint64> limit;
        OrderWindow::Merge merge;
    };
    std::vector<OrderAsk> orders;
    // Alerts as shown, and the text of the button each is answered with (the default when none
    // is given).
    struct Alert {
        QString title, detail;
        QStringList buttons;
        Qt::TextFormat detailFormat = Qt::AutoText;
    };
    std::vector<Alert> alerts;
    QString alertAnswer;
    // Jobs counted for the usage statistics.
    struct Counted {
        ImageFormat format;
        QStringList keys;
        QStringList failures;
    };
    std::vector<Counted> counted;
    // Times the Settings window was asked for.
    int settingsShown = 0;
    void openSettings() override { ++settingsShown; }

    using OrbController::dragged;
    using OrbController::draggedRaw;
    using OrbController::files;
    using OrbController::lastImages;
    using OrbController::lastOutputs;
    using OrbController::noticeTask;
    using OrbController::pendingTask;

    // How long an answer waits for the files' check: long enough here that the ordinary fixtures
    // are always answered at once, unless a test says otherwise.
    std::chrono::milliseconds checkTime = std::chrono::minutes(2);
    using OrbController::checking;

protected:
    std::chrono::milliseconds checkWait() const override { return checkTime; }
    std::optional<QStringList> runOpenPanel(OpenPanel::Kind kind) override {
        panels.push_back(kind);
        return panelAnswer;
    }
    void showCropWindow(const QStringList& urls, std::function<void(const QStringList&)> onSaved) override {
        crops.push_back(urls);
        cropSaved = std::move(onSaved);
    }
    QFuture<JobOutcome> startConversion(const ImageConverter::JobRequest& request,
                                        ImageConverter::JobProgress progress) override;
    void showOrderWindow(const std::vector<SourceImage>& files, int pages, std::optional<qint64> limit,
                         OrderWindow::Merge merge) override;
    QAbstractButton* runAlert(QMessageBox& alert) override;
    void countJob(ImageFormat format, const QStringList& keys, const QStringList& failures) override {
        counted.push_back({format, keys, failures});
    }
};

// The main screen is 1920 × 1080 with a 32-point panel along its top; the orb's home is its
// middle, so the ring opens as a full circle around (960, 540).
struct FlowTest : ::testing::Test {
    FlowTest();
    ~FlowTest() override;

    OrbPanel& panel() { return *orb.qaPanel(); }
    QPointF centre() { return QRectF(panel().geometry()).center(); }
    OrbModel& model() { return orb.model(); }
    OrbPhase::Kind phase() { return orb.model().phase().kind(); }

    // Files made in the test's folder.
    QString path(const QString& name) const { return folder.filePath(name); }
    QString image(const QString& name, int width = 40, int height = 30);
    QString pdf(const QString& name, int pages, const QString& password = {});
    QString corrupt(const QString& name);
    QString text(const QString& name);
    QString subfolder(const QString& name);

    // Six slots of these formats, stored; limits where given.
    void useSlots(const std::vector<ImageFormat>& formats,
                  const std::vector<std::optional<qint64>>& limits = {});

    // The pointer offset of an angle (degrees, counter-clockwise from the right, y up) and radius.
    static QSizeF polar(double degrees, double radius);

    // Drags the files in over the disc, then to the offset; the source offers copy and move.
    // Returns whether the orb took the drag.
    bool dragOver(const QStringList& paths, QSizeF offset = {0, 0});
    bool dragOver(QMimeData* data, QSizeF offset);
    // Moves the drag already over the orb to the offset.
    bool moveDrag(QSizeF offset);
    // Drops it at the offset; the answer and the action the source is told.
    bool drop(QSizeF offset, Qt::DropAction* action = nullptr);
    // The drag leaves the panel, the pointer at the offset (outside unless said otherwise).
    void leave(QSizeF pointerOffset = {400, 0});
    // A press of the left button at the offset, and its release.
    void clickAt(QSizeF offset);

    // Whether a label's frame (relative to the orb centre, y down) lies whole on the screen's
    // visible area, and with its shadow inside the panel.
    ::testing::AssertionResult shownWhole(const QRectF& label);
    // The hint label's frame as the orb draws it now.
    QRectF hintFrame();

    // Runs what is due now: posted task steps, queued calls.
    void settle();
    // Lets the events through until the condition holds (at most 20 s of real time), running
    // what falls due on the virtual clock meanwhile.
    bool eventually(const std::function<bool()>& condition);
    void advance(std::chrono::milliseconds span);

    QTemporaryDir folder;
    ScopedDefaults defaults;
    FakeWindowSystem screens;
    VirtualScheduler clock;
    VirtualAnimationClock animations;
    FakeSounds sounds;
    FakeWorkspace workspace;
    FlowOrb orb;
    std::unique_ptr<QMimeData> dragData;
};
