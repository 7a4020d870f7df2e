#pragma once
// The orb controller: the one object that turns drags, clicks, keys and menu commands on the
// floating orb into changes of the orb model, conversions, notices and windows. Made once, by
// the application delegate, and kept for the life of the process.
//
// Its behaviour is told in parts, each in its own source file:
// - OrbController.cpp: its stored state, making and placing the panel (show()) and connecting its
//   content view, the orb's home on screen, its pinning to the desktop and window level, moving
//   it by dragging, and handing over to its smaller parts;
// - OrbControllerPetals.cpp: opening the ring of petals, closing it, and what the pointer is over;
// - OrbControllerGestures.cpp: files dragged over the orb, dropped, chosen or opened with the
//   program, and the clicks that choose a petal;
// - OrbControllerJobs.cpp: the conversion job of a chosen petal, its progress and result, the
//   failure alert, merges waiting for the running job, and the crop entry points of the menu;
// - OrbControllerLabels.cpp: refusals with their fix-request action, and timed notices.
// Smaller parts of their own hold what is not a gesture or a job: the tip and locate pulses
// (Onboarding), the orb's menu (OrbMenu), the login item (LoginItem), the mails (Mails), the
// version texts (VersionText) and the result's tool tip (ResultToolTip). The content view reports input as
// signals that show() connects to the operations below. The operations that the application calls are virtual
// so that tests can watch the calls. The windows and services of other parts of the program (the engine, the
// order, crop and alert windows, the open panel, the usage counters) are reached through protected virtual
// calls that tests replace.
//
// Screen points are Qt's global coordinates (y down); rules written for screens with y pointing
// up are followed in that space (ScreenSpace) and the results turned over at the edges. Pointer
// offsets are sizes measured from the panel's centre, y down; angles are counter-clockwise from
// the right, with y up.

#include "FileCheckTask.h"
#include "LoginItem.h"
#include "Onboarding.h"
#include "OpenPanel.h"
#include "engine/DropTarget.h"
#include "engine/ImprovementRequest.h"
#include "engine/JobRunner.h"
#include "engine/PageMode.h"
#include "engine/SourceImage.h"
#include "orb/OrbModel.h"
#include "order/OrderWindow.h"
#include "platform/Defaults.h"
#include "platform/MainTask.h"

#include <QObject>
#include <QPoint>
#include <QPointF>
#include <QPointer>
#include <QRect>
#include <QSet>
#include <QSizeF>
#include <QStringList>
#include <QUrl>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class IntroWindow;
class OrbContainerView;
class OrbPanel;
class RadialLayout;
class QAbstractButton;
class QMessageBox;
class QAction;
class QMenu;
struct ScreenArea;

class OrbController : public QObject {
    Q_OBJECT
public:
    explicit OrbController(QObject* parent = nullptr);
    ~OrbController() override;

    // Makes the panel, shows it at the home position, then starts the first-run or after-update
    // introduction where it applies. Called once; later calls do nothing.
    virtual void show();

    OrbModel& model() { return orbModel; }
    const OrbModel& model() const { return orbModel; }
    // The panel, for the self-test; none before show().
    OrbPanel* qaPanel() const { return panel.get(); }

    // The centre of the collapsed orb: the saved centre while it lies on a screen's visible
    // area (moved so that the disc lies whole on that screen), else the saved fraction of the
    // main screen, else near its top-right corner.
    QPointF homeCenter() const;

    // Sits just above the desktop instead of over the windows. Stored; writing it re-applies the
    // window level.
    bool pinnedToDesktop() const;
    void setPinnedToDesktop(bool pinned);
    // The panel's level: raised while files wait for a choice, else from the pinning setting.
    void applyLevel(bool raised = false);

    // Puts the panel's top-left corner at origin (no animation).
    void moveOrb(QPointF origin);
    // Stores where the user left the orb, moved so that its disc lies whole on a screen.
    void didFinishMovingOrb();
    // The screens changed: an orb at rest goes home, its disc whole on a screen.
    void screensChanged();

    // The address that feedback and fix-request mails go to, from the information file.
    static QString feedbackAddress();
    // The short version, or "–" when the information file has none.
    static QString version();

    // Points as stored: "{x, y}". Reading is strict: anything else, or a coordinate that is not
    // a finite number, gives none.
    static QString pointText(QPointF point);
    static std::optional<QPointF> pointFromText(const QString& text);
    // A build number entry read as a decimal integer with an optional sign; anything else is 0.
    static qint64 buildNumber(const std::optional<QString>& entry);
    // The collapsed panel's frame around a centre, its corner taken to whole points.
    static QRect collapsedFrame(QPointF centre);
    // A square panel frame of that side around a centre, its corner taken to whole points
    // (halves away from zero).
    static QRect squareFrame(QPointF centre, double side);

    // ---- The ring of petals and what the pointer is over.

    // What a pointer offset is over: a petal (mode none) or one of the sub-choices of the armed
    // PDF petal.
    struct Hit {
        int slot = 0;
        ImageFormat format = ImageFormat::jpeg;
        std::optional<PageMode> mode;
        friend bool operator==(const Hit&, const Hit&) = default;
    };

    // Opens the ring of petals around a screen point: lays out one petal per slot, places the
    // hint label, resizes the panel around the point and, on the next turn of the event loop,
    // opens the ring. An open ring is laid out again without opening anew.
    void expand(QPointF around);
    // Lays the ring's petals and its label out in the model for a ring around that point.
    static RadialLayout layOutRing(OrbModel& model, QPointF around);
    // Draws the ring laid out around that point once, off screen, so that the first drag does
    // not wait for what the first drawing of a ring sets up; answers the picture.
    static QImage warmUpRing(QPointF around, double pixelRatio);
    // The panel's side for a ring laid out around that point.
    double ringSide(QPointF around, const RadialLayout& layout) const;
    // Gives the panel that frame at once, with no animation, and lays its views out.
    void resize(const QRect& frame);
    // Closes the ring, leaving the phase as it is.
    void foldPetals();
    // Gives the laid-out petals the slots as stored now, so an edit in the settings shows at once.
    void followSlots();
    // Closes the ring, goes idle, and 0.3 s later shrinks the panel and resets.
    void collapseToIdle();
    // Clears every per-gesture state and puts the collapsed orb back home.
    void resetToIdle();

    // The disc takes clicks within 36 points of its centre.
    bool isInsideOrb(QSizeF offset) const;
    // The slot of the petal under the offset, among the given slots.
    std::optional<int> petalHit(QSizeF offset, const QSet<int>& among) const;
    // The enabled petal or sub-choice under the offset.
    std::optional<Hit> hitTest(QSizeF offset) const;
    // Resting on the disc arms cropping after 0.35 s; leaving it disarms.
    void updateCropHover(bool onDisc);
    void clearCropHover();
    // Lights the idle disc while the pointer is over it.
    void setOrbHover(bool hover);

    // ---- Files dragged, dropped, chosen or opened with the program.

    // Fills the model with what a gesture's checked files are; keeps the usable ones in files.
    // The refusal message when none is usable.
    std::optional<QString> prepare(const FileCheck& check);
    // How long an answer waits for the files' check before it goes on without it: long enough
    // for ordinary files, short enough that the orb answers at once whatever the files are.
    virtual std::chrono::milliseconds checkWait() const { return std::chrono::milliseconds(50); }
    // A picture of the file, at most 240 pixels on its longer side: the image upright, or a PDF's
    // first page; none when it cannot be read. Safe off the main thread.
    static std::optional<QImage> makeThumbnail(const QString& path);

    // Files dragged over the orb: whether it takes them, and the drag's leaving, end and drop.
    virtual bool dragEntered(const QStringList& raw);
    virtual void dragExited();
    virtual void dragEnded();
    virtual bool dragDropped();
    // The pointer moved while files are over the orb or wait for a choice.
    virtual void pointerMoved(QSizeF offset);
    // A click while files wait for a choice, and a click on the idle disc.
    virtual void click(QSizeF offset);
    virtual void orbClicked();
    // The pointer over, and a click on, a refusal.
    virtual void refusalHover(QSizeF offset);
    virtual void refusalClicked(QSizeF offset);

    // Files opened with the program or chosen: offered on the petals, near a point if given.
    virtual void present(const QStringList& paths, std::optional<QPointF> near);
    virtual void chooseFiles();
    virtual void revealLastOutputs();
    // While files wait for a choice: a press in another program or Escape closes the ring.
    void installMonitors();
    void removeMonitors();
    // The gesture's images, or the given ones, to the crop window.
    void cropFiles();
    void openCrop(const QStringList& paths);
    // ---- Jobs and their results.

    // Starts the job of a chosen petal and page mode for the gesture's files: at once, or after
    // the merge-order window when several files are merged into one PDF.
    virtual void run(const Petal& petal, PageMode mode);
    // Starts a job at once: the files already in the target format are left out (nothing to
    // convert or shrink), the ring folds, and the orb shows the progress, then the result.
    void convert(const std::vector<SourceImage>& sources, const DropTarget& target, PageMode mode,
                 const std::optional<QString>& name);
    // The modal alert listing a job's failures and size warnings (at most six lines), offering
    // the fix-request mail unless there are only warnings.
    void reportFailures(const std::vector<JobMessage>& messages, qint64 succeeded,
                        const ImprovementRequest& request);
    // The fix request of a failed job, with the files' paths and names left out of the messages.
    static ImprovementRequest failureRequest(ImageFormat format, const std::vector<SourceImage>& sources,
                                             const QStringList& failures);
    // The notice that outputs went next to the originals because the slot's folder was gone.
    void afterConversion(const DropTarget& target);
    // The images the last result wrote, as its job reported them.
    QStringList croppableOutputs() const;
    // Menu actions: the last result's images, or chosen images, to the crop window.
    void cropLastOutputs();
    void chooseAndCrop();

    // ---- Refusals and notices.

    // Shows why the files cannot be used, with the fix request that goes with it, if any.
    void refuse(const QString& message, const std::optional<ImprovementRequest>& request);
    // Shows the refusal's fix-request action, and closes the refusal 8 s later once the pointer is
    // off the panel.
    void showRequest();
    // A timed notice beside the idle orb; dropped while the orb is busy or open.
    void showNotice(const QString& text, const std::optional<QString>& detail = std::nullopt,
                    const std::optional<QString>& action = std::nullopt);
    // The mail link of a fix request.
    virtual std::optional<QUrl> requestMail(const ImprovementRequest& request);
    // The feedback mail's link.
    static QUrl feedbackMail();

    // The first-run tip (none: the default one) beside the orb with three locate pulses, which
    // sound where asked; it closes by itself 12 s later.
    virtual void showOnboarding(const std::optional<OnboardingTip>& tip, bool sound);
    // Closes the tip and stops the locate glow.
    virtual void dismissOnboarding();
    // The tip's window while it is open.
    QWidget* onboardingTip() const { return onboarding.tip(); }
    // Pulses the glow around the disc, with a sound per pulse where asked (never in a test run).
    virtual void locate(int pulses, bool sound);
    // Brings the orb to the front without activating the program and bumps the disc.
    virtual void attention();

    // The orb's own menu, made afresh for each right-click; the caller owns it.
    virtual QMenu* contextMenu();
    // The tool tip of a finished result, removed in every other phase.
    virtual void updateToolTip();
    // Menu actions.
    virtual void menuChooseFiles();
    virtual void togglePinned();
    virtual bool launchAtLogin() const;
    virtual void toggleLaunchAtLogin();
    virtual void openSettings();
    // Copies the feedback address, opens the feedback mail and says the address was copied.
    virtual void openFeedbackMail();

    // Adds items of the program's own to the orb's menu, before the given item (the version).
    std::function<void(QMenu& menu, QAction* before)> extendMenu;

    // The command line; a test run when it holds the test-run switch. Tests set their own.
    QStringList arguments;

protected:
    // A new introduction window, owned by the controller.
    virtual IntroWindow* makeIntroWindow();
    // Runs the open panel; none when it was cancelled.
    virtual std::optional<QStringList> runOpenPanel(OpenPanel::Kind kind);
    // Opens the crop window on the files; onSaved gets the files a save wrote.
    virtual void showCropWindow(const QStringList& paths, std::function<void(const QStringList&)> onSaved);
    // The engine's job, off the main thread; progress may be called from any thread.
    virtual QFuture<JobOutcome> startConversion(const ImageConverter::JobRequest& request,
                                                ImageConverter::JobProgress progress);
    // The merge-order window over the files; merge is called when the user merges.
    virtual void showOrderWindow(const std::vector<SourceImage>& files, int pages,
                                 std::optional<qint64> limit, OrderWindow::Merge merge);
    // Runs the alert modally, brought to the front; the button pressed.
    virtual QAbstractButton* runAlert(QMessageBox& alert);
    // Counts a job in the usage statistics: its format, the named counters, and one usage key per
    // failure or warning.
    virtual void countJob(ImageFormat format, const QStringList& keys, const QStringList& failureKeys);

    // Shows the introduction; afterUpdate tells which of the two completions runs.
    void openIntro(const std::optional<QString>& updatedTo, bool afterUpdate);

    // The stored state, shared with every part of the controller.
    OrbModel orbModel;
    std::unique_ptr<OrbPanel> panel;
    // The accepted files of the current gesture, and what the last drag held before and after
    // folders were opened.
    std::vector<SourceImage> files;
    std::vector<SourceImage> dragged;
    QStringList draggedRaw;
    // Each gesture's own number: a check that ends after another gesture began is not used.
    quint64 gesture = 0;
    // The drag's files are still being checked; a drop meanwhile waits for the result there.
    bool checking = false;
    std::function<void()> afterCheck;
    // Where the pointer last moved over the orb: a pointer resting there is followed again once
    // the files are known, as what it rests on may only then mean something (cropping).
    QSizeF lastPointer;
    // What the file manager shows for the last result, and the images that result wrote.
    QStringList lastOutputs;
    QStringList lastImages;
    // The one pending delayed step of the gesture or job, the notice's timer, the crop dwell.
    MainTask pendingTask;
    MainTask noticeTask;
    MainTask cropDwell;
    bool conversionFinished = false;
    // Watchers of clicks outside the orb and of the keyboard while files wait for a choice;
    // dropping a token removes its watcher.
    std::shared_ptr<void> outsideClickMonitor;
    std::shared_ptr<void> keyMonitor;
    QPointer<IntroWindow> intro;
    Defaults& defaults;
    // Merges waiting for the running job.
    std::vector<std::function<void()>> queuedJobs;
    // The parts that are not gestures or jobs.
    Onboarding onboarding;
    LoginItem loginItem;

private:
    // Connects the content view's reports to the operations they ask for.
    void connectContainer(OrbContainerView& view);
    // Pops up the orb's menu at a screen point, where there is one.
    void popUpMenu(QPoint at);
    void moveToPointerScreenOnFirstRun();
    // Grows the panel around its centre to a square of that side, where it is smaller.
    void makeRoom(double side);
    void watchScreens();
    void screensChangedLater();
    // Puts the label (refusal or notice) below the orb, or above it near the screen's bottom,
    // held margin points inside the screen, and makes the panel a square of that side.
    void placeLabel(double margin, double side);
    // Hides a notice at once and stops its timer: a gesture, refusal or job has begun.
    void clearNotice();
    // Tells that outputs went beside their originals, the save folder being gone (never in a test
    // run): after a conversion and after a crop alike.
    void noticeSavedBesideOriginals();
    // Shows what the checked files hold, which petals have work for them, and their thumbnail.
    void showFiles(const FileCheck& check);
    // The answers to a drag and to files that arrive without one, once their check is known.
    bool enterChecked(const FileCheckTask::Result& found);
    void presentChecked(const FileCheckTask::Result& found, std::optional<QPointF> near);
    // Opens the ring for the drag over the orb.
    void takeDrag();
    // A drop on the crop target or a petal (and its page mode).
    bool dropOn(bool crop, std::optional<Petal> petal, std::optional<PageMode> mode);
    void collapseSoon();
    // No files of a gesture are kept or shown.
    void forgetFiles();
    // Makes the thumbnail of the gesture's first file off the main thread.
    void loadThumbnail(const QString& path);
    // The engine's job for the sources, without the files it would leave where they are.
    static ImageConverter::JobRequest jobFor(const std::vector<SourceImage>& sources,
                                             const DropTarget& target, PageMode mode,
                                             const std::optional<QString>& name);
    // Folds the ring and shows the progress ring at zero of the job's steps.
    void showWorking(const ImageConverter::JobRequest& request);
    // The usage counters a job adds to besides its format.
    QStringList usageKeys(const ImageConverter::JobRequest& request) const;
    // Hands the job to the engine under a new job number, its progress reported on the main
    // thread.
    QFuture<JobOutcome> startJob(const ImageConverter::JobRequest& request);
    // The panel shrinks back to the disc while the job runs.
    void shrinkWhileWorking();
    // The job's result: counted, sounded, shown as done or failed, and its failures reported.
    void showResult(const ImageConverter::JobRequest& request, const QStringList& keys,
                    const JobOutcome& result);
    // Whether the pointer is known to be over the panel.
    bool pointerOverPanel() const;
    // A progress report of job number job, on the main thread.
    void jobProgressed(quint64 job, int count);
    // Starts the first merge waiting for a job, now that the orb is idle; whether one started.
    bool runQueuedJob();

    // Numbers the jobs, so that a late progress report of an earlier job changes nothing.
    quint64 jobNumber = 0;
};
