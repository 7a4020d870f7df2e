#pragma once
// The built-in screen-behaviour self-test: drives the live orb with generated files, direct calls
// of the controller's gestures and synthetic mouse events, samples the orb 120 times a second,
// logs fixed Korean lines and writes them as a report, then ends the program with status 0 when
// every check passed and 1 otherwise.
//
// Everything runs on the main thread; the pauses run a local event loop, so the orb's own events,
// timers and the results of background conversions go on meanwhile. A watchdog over the whole run
// writes the report with a time-out line and ends the program, so a stuck step never hangs.
//
// The scenario bodies live in QaSelfTestScenarios.cpp.

#include "engine/ImageFormat.h"
#include "engine/SourceImage.h"

#include <QElapsedTimer>
#include <QPointF>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class OrbController;
class OrbPanel;
class QTimer;

class QaSelfTest {
public:
    // The error the harness's own operations fail with.
    struct QAError {
        QString description;
    };
    // What the sampler saw during one scenario.
    struct Stats {
        int frames = 0;
        QStringList moved;
        int vanished = 0;
        double drift = 0;
        int offscreen = 0;
    };
    struct Capture {
        int pixels = 0;
        QSizeF offset;
    };

    // Ignores the user's settings from here on; the work folder is made by run().
    QaSelfTest(OrbController& orb, QString reportPath);
    ~QaSelfTest();

    // Runs every scenario, writes the report and ends the program with the run's status.
    void run();

    void log(const QString& line);
    void check(bool passed, const QString& text);
    // Drawn pixels of the orb window and the offset of their centre from the window centre in
    // points (y down); none when the window cannot be captured.
    std::optional<Capture> capture() const;
    // Runs a scenario body under the sampler, then the post-checks.
    void scenario(const QString& title, const std::function<void()>& body);
    // Returns once the orb is idle and collapsed; throws QAError at the time-out.
    void waitIdle(double timeout);
    // The middle of the first petal of that format as a pointer offset (y down).
    std::optional<QSizeF> pointOn(ImageFormat format) const;
    // Writes a one-colour PNG side pixels wide and 3/4 as high; name is relative to the work folder.
    QString makeImage(const QString& name, int side) const;
    // A whole drag gesture of those paths (files or folders) onto the petal of that format, ending once the
    // orb is at rest.
    void dragAndDrop(const QStringList& paths, ImageFormat onto);
    bool popoverVisible() const;
    bool waitPopover(bool visible);
    // Runs the event loop for that many seconds.
    static void pause(double seconds);

    // How a run ends; tests replace it. The default flushes and ends the process at once.
    std::function<void(int)> exitWith;
    // The bound over the whole run, in seconds.
    double watchdogSeconds = 300;
    // The width of the folder scenario's images; tests use smaller ones.
    int albumSide = 900;

    const QString& reportPath() const { return report; }
    const QStringList& loggedLines() const { return lines; }
    const QStringList& failedChecks() const { return problems; }
    QString workPath() const;

    // Report texts, kept apart so they can be checked on their own.
    static QString signedPair(double x, double y);
    static QString resultLine(const QStringList& problems);
    static QString phaseText(const class OrbPhase& phase);
    static bool nonDecreasing(const std::vector<qint64>& values);
    // One sampler tick's position and screen tests, applied to stats.
    static void notePosition(Stats& stats, QPointF centre, QPointF home, const QString& phase);

private:
    // The scenarios, in the order run() plays them.
    void onboardingDrag();
    void mergeThree();
    void folderProgress();
    void pdfPages();
    void damagedImage();
    void unsupportedType();
    void clickToPick();

    void sample(Stats& stats);
    void dismissAlerts();
    void finish(const QString& extraProblem = {});
    int entriesIn(const QString& folder) const;
    // name inside the work folder; throws QAError when the run has none.
    QString workFile(const QString& name) const;

    OrbController& orb;
    QString report;
    std::unique_ptr<QTemporaryDir> work;
    QStringList lines;
    QStringList problems;
    int baselinePixels = 0;
    bool canCapture = false;
    QPointF home;
    bool finished = false;
    std::unique_ptr<QTimer> watchdog;
};
