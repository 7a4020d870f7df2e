/*
 * Runs the introduction in a helper process and reduces every way it can end to one call of the
 * caller's callback. show() starts the process and a watchdog; watch() sends a question about once
 * a second, and readAnswers() notes when output comes back. A helper that falls silent first gets
 * an IntroCatcher over it and is then killed through stopHelper(). All endings meet in finish().
 */
#include "IntroWindow.h"

#include "IntroCatcher.h"
#include "engine/Lang.h"
#include "engine/Loc.h"
#include "platform/IntroAddress.h"
#include "platform/Scheduler.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>

IntroWindow::IntroWindow(QObject* parent)
    : IntroWindow(defaultHelperPath(), defaultPageFolder(), parent) {}

IntroWindow::IntroWindow(QString helperPath, QString pageFolder, QObject* parent)
    : QObject(parent)
    , helperPath(std::move(helperPath))
    , pageFolder(std::move(pageFolder)) {}

IntroWindow::~IntroWindow() {
    delete catching;
    if (helper) {
        // Disconnected before the kill, so the process's end cannot call finish() on an object
        // being destroyed.
        helper->disconnect(this);
        helper->kill();
        helper->waitForFinished(1000);
    }
}

QString IntroWindow::defaultHelperPath() {
    return QCoreApplication::applicationDirPath() + QStringLiteral("/kelvara-intro");
}

QString IntroWindow::defaultPageFolder() {
    return QDir::cleanPath(QCoreApplication::applicationDirPath() +
                           QStringLiteral("/../share/kelvara/intro"));
}

void IntroWindow::show(const std::optional<QString>& updatedTo, std::function<void(bool)> done) {
    onDone = std::move(done);
    const auto endNow = [this] {
        // Deferred to the scheduler so the callback never runs inside show(); the guarded pointer
        // covers this object being deleted in between.
        Scheduler::current().schedule(std::chrono::milliseconds(0), [self = QPointer(this)] {
            if (self) self->finish(false);
        });
    };
    const std::optional<QString> page = IntroAddress::pagePath(pageFolder, toString(Loc::systemLang()));
    const QFileInfo program(helperPath);
    if (!page || !program.isFile() || !program.isExecutable() || helper) {
        endNow();
        return;
    }

    QStringList arguments{*page};
    if (updatedTo && IntroAddress::isPageVersion(*updatedTo)) arguments << *updatedTo;
    helper = new QProcess(this);
    helper->setProgram(helperPath);
    helper->setArguments(arguments);
    // Its input takes the questions, its output gives the answers.
    helper->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    connect(helper, &QProcess::readyReadStandardOutput, this, &IntroWindow::readAnswers);
    connect(helper, &QProcess::finished, this, [this](int code, QProcess::ExitStatus status) {
        finish(status == QProcess::NormalExit && code == 0);
    });
    // A process that fails to start emits no finished signal, so this case needs its own ending. A
    // crash does emit it and is handled above.
    connect(helper, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart) finish(false);
    });
    // The overlay covers the screen: it goes with the program.
    if (QCoreApplication::instance())
        connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, helper, &QProcess::kill);
    helper->start();
    sinceAnswer.start();
    sinceAsked.start();
    answered = false;
    connect(&watchdog, &QTimer::timeout, this, &IntroWindow::watch, Qt::UniqueConnection);
    // Ticks every 250 ms, so each silence limit is noticed within about a quarter of a second.
    watchdog.start(askEveryMs / 4);
}

void IntroWindow::readAnswers() {
    if (!helper) return;
    // Each line is an answer ("ready", "alive"); what they say matters less than that they come.
    while (helper->canReadLine()) {
        // A line longer than the limit is taken in pieces by further rounds of the loop.
        helper->readLine(64);
        answered = true;
        sinceAnswer.restart();
    }
    // A helper that writes without line breaks is not listened to further.
    if (helper->bytesAvailable() > 1024) helper->readAll();
    if (catching) std::exchange(catching, nullptr)->dismiss();
}

void IntroWindow::watch() {
    if (!helper || helper->state() != QProcess::Running) {
        if (!helper || helper->state() == QProcess::NotRunning) watchdog.stop();
        return;
    }
    // Once answered, 2000 ms of silence brings up the catcher and 4000 ms ends the helper; at 2500
    // ms the catcher is up and questions continue. Before the first answer the limit is 15000 ms
    // and no catcher appears.
    const qint64 silent = sinceAnswer.elapsed();
    if (!answered) {
        if (silent >= firstAnswerMs) stopHelper();
    } else if (silent >= endAfterMs) {
        return stopHelper();
    } else if (silent >= catchAfterMs && !catching) {
        catching = new IntroCatcher([this] { stopHelper(); });
        catching->cover();
    }
    // Tested again because stopHelper() above may have cleared the pointer.
    if (helper && sinceAsked.elapsed() >= askEveryMs) {
        helper->write("alive?\n");
        sinceAsked.restart();
    }
}

void IntroWindow::stopHelper() {
    watchdog.stop();
    if (catching) std::exchange(catching, nullptr)->dismiss();
    // A stopped process ends on this signal too.
    if (helper) {
        // Disconnected first so the kill is not reported as a second ending. The process then
        // deletes itself when it finishes, since helper is cleared below and finish() no longer
        // sees it.
        helper->disconnect(this);
        helper->kill();
        connect(helper, &QProcess::finished, helper, &QObject::deleteLater);
    }
    helper = nullptr;
    finish(false);
}

void IntroWindow::finish(bool shown) {
    watchdog.stop();
    if (catching) std::exchange(catching, nullptr)->dismiss();
    if (helper && helper->state() == QProcess::NotRunning) helper->deleteLater();
    // Taken out first: the answer is given once, whatever else reports afterwards.
    std::function<void(bool)> done = std::exchange(onDone, nullptr);
    if (done) done(shown);
}
