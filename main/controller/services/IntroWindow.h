#pragma once
// The introduction shown over the screen on the first launch and after an update. The page runs
// in the helper program kelvara-intro, so this process never loads a browser engine; this class
// starts it and turns its end into the one answer the caller waits for. Without the helper or a
// page for the language the introduction ends at once, not shown.

#include "IntroCatcher.h"

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <functional>
#include <optional>

class QProcess;

class IntroWindow : public QObject {
    Q_OBJECT
public:
    // The helper beside the program and the pages in its share/kelvara/intro folder.
    explicit IntroWindow(QObject* parent = nullptr);
    // A helper program and page folder of the caller's choosing.
    IntroWindow(QString helperPath, QString pageFolder, QObject* parent = nullptr);
    // A helper still running is stopped: the overlay never outlives the orb.
    ~IntroWindow() override;

    // Shows the introduction (updatedTo: the new version after an update, none on a first
    // launch) and calls onDone once, never inside this call, with whether the page was shown and
    // dismissed by the user.
    virtual void show(const std::optional<QString>& updatedTo, std::function<void(bool)> onDone);

    static QString defaultHelperPath();
    static QString defaultPageFolder();

    // How long the helper may be silent: before its first answer (its start), once it has answered
    // before the catching window comes up, and before it is ended.
    static constexpr int firstAnswerMs = 15000;
    static constexpr int catchAfterMs = 2000;
    static constexpr int endAfterMs = 4000;
    static constexpr int askEveryMs = 1000;

    // The window over a silent helper while it is up; for tests.
    IntroCatcher* catcher() const { return catching; }

private:
    void finish(bool shown);
    void readAnswers();
    void watch();
    // Ends a helper that cannot end by itself.
    void stopHelper();

    QString helperPath;
    QString pageFolder;
    std::function<void(bool)> onDone;
    QPointer<QProcess> helper;
    QTimer watchdog;
    QElapsedTimer sinceAnswer;
    QElapsedTimer sinceAsked;
    bool answered = false;
    QPointer<IntroCatcher> catching;
};
