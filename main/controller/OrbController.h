#pragma once
// The orb controller: the one object that turns drags, clicks, keys and menu commands on the
// floating orb into changes of the orb model, conversions, notices and windows. Made once, by
// the application delegate, and kept for the life of the process.
//
// Here: its stored state, making and placing the panel (show()), the orb's home on screen, its
// pinning to the desktop and window level, and moving it by dragging. The operations that the
// container view and the application call on it for gestures, refusals, onboarding and the orb
// menu are declared here too; the ones whose behaviour is not built yet do nothing. They are
// virtual so that tests can watch the calls.
//
// Screen points are Qt's global coordinates (y down); the home position follows its rules in
// the y-up space those rules are written in and turns the result over at the edges.

#include "engine/SourceImage.h"
#include "orb/OrbModel.h"
#include "platform/Defaults.h"
#include "platform/MainTask.h"

#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QRect>
#include <QSizeF>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class IntroWindow;
class OrbPanel;
class QMenu;
class QWidget;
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
    // area, else the saved fraction of the main screen, else near its top-right corner.
    QPointF homeCenter() const;

    // Sits just above the desktop instead of over the windows. Stored; writing it re-applies the
    // window level.
    bool pinnedToDesktop() const;
    void setPinnedToDesktop(bool pinned);
    // The panel's level: raised while files wait for a choice, else from the pinning setting.
    void applyLevel(bool raised = false);

    // Puts the panel's top-left corner at origin (no animation).
    void moveOrb(QPointF origin);
    // Stores where the user left the orb.
    void didFinishMovingOrb();

    // The address that feedback and fix-request mails go to, from the information file.
    static QString feedbackAddress();
    // The short version, or "–" when the information file has none.
    static QString version();

    // The orb's user-defaults keys.
    static const QString centerKey;
    static const QString homeFractionKey;
    static const QString pinnedKey;
    static const QString onboardedKey;
    static const QString lastBuildKey;

    // Points as stored: "{x, y}". Reading is strict: anything else, or a coordinate that is not
    // a finite number, gives none.
    static QString pointText(QPointF point);
    static std::optional<QPointF> pointFromText(const QString& text);
    // A build number entry read as a decimal integer with an optional sign; anything else is 0.
    static qint64 buildNumber(const std::optional<QString>& entry);
    // The collapsed panel's frame around a centre, its corner taken to whole points.
    static QRect collapsedFrame(QPointF centre);

    // The disc takes clicks within 36 points of its centre.
    bool isInsideOrb(QSizeF offset) const;
    // Lights the idle disc while the pointer is over it.
    void setOrbHover(bool hover);

    // Calls from the container view while files are dragged over the orb.
    virtual bool dragEntered(const std::vector<SourceImage>& files, const QStringList& raw);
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
    virtual void present(const QStringList& urls, std::optional<QPointF> near);
    virtual void chooseFiles();
    virtual void revealLastOutputs();

    // The first-run tip, the locate pulses and the short bump that draw the eye to the orb.
    virtual void showOnboarding(const std::optional<QString>& tip, bool sound);
    virtual void dismissOnboarding();
    virtual void locate(int pulses, bool sound);
    virtual void attention();

    // The orb's own menu, made afresh for each right-click; the caller owns it. None: no menu.
    virtual QMenu* contextMenu();
    virtual void updateToolTip();
    virtual bool launchAtLogin() const;
    virtual void toggleLaunchAtLogin();
    virtual void openFeedbackMail();

    // The command line; the self-test mode is on when it holds "--qa". Tests set their own.
    QStringList arguments;

protected:
    // A new introduction window, owned by the controller.
    virtual IntroWindow* makeIntroWindow();

    // Shows the introduction; afterUpdate tells which of the two completions runs.
    void openIntro(const std::optional<QString>& updatedTo, bool afterUpdate);
    // Sets the panel's frame at once, with no animation.
    void setPanelFrame(const QRect& frame);

    // The stored state, shared with every part of the controller.
    OrbModel orbModel;
    std::unique_ptr<OrbPanel> panel;
    // The accepted files of the current gesture, and what the last drag held before and after
    // folders were opened.
    std::vector<SourceImage> files;
    std::vector<SourceImage> dragged;
    QStringList draggedRaw;
    // What the file manager shows for the last result.
    QStringList lastOutputs;
    // The one pending delayed step of the gesture or job, the notice's timer, the crop dwell.
    MainTask pendingTask;
    MainTask noticeTask;
    MainTask cropDwell;
    bool conversionFinished = false;
    // Watchers of clicks outside the orb and of the keyboard while files wait for a choice;
    // dropping a token removes its watcher.
    std::shared_ptr<void> outsideClickMonitor;
    std::shared_ptr<void> keyMonitor;
    QPointer<QWidget> onboardingPopover;
    QPointer<IntroWindow> intro;
    Defaults& defaults;
    // Merges waiting for the running job.
    std::vector<std::function<void()>> queuedJobs;

private:
    void moveToPointerScreenOnFirstRun();
};
