#include "IntroWindow.h"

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
    if (helper) {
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
    helper->setStandardInputFile(QProcess::nullDevice());
    helper->setStandardOutputFile(QProcess::nullDevice());
    helper->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    connect(helper, &QProcess::finished, this, [this](int code, QProcess::ExitStatus status) {
        finish(status == QProcess::NormalExit && code == 0);
    });
    connect(helper, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart) finish(false);
    });
    // The overlay covers the screen: it goes with the program.
    if (QCoreApplication::instance())
        connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, helper, &QProcess::kill);
    helper->start();
}

void IntroWindow::finish(bool shown) {
    if (helper && helper->state() == QProcess::NotRunning) helper->deleteLater();
    // Taken out first: the answer is given once, whatever else reports afterwards.
    std::function<void(bool)> done = std::exchange(onDone, nullptr);
    if (done) done(shown);
}
