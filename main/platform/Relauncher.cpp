/*
 * Hands the restart to a detached shell that outlives this process.
 */
#include "Relauncher.h"

#include <QProcess>

#include <unistd.h>

namespace Relauncher {

QString script() {
    // kill -0 sends nothing and only tests that the process exists. A start gone after three
    // seconds is judged by wait: exit status 0 ends the script, anything else leads to the next
    // try.
    return QStringLiteral("while kill -0 \"$1\" 2>/dev/null; do sleep 0.1; done; sleep 0.5; "
                          "for i in 1 2 3; do \"$0\" </dev/null >/dev/null 2>&1 & p=$!; sleep 3; "
                          "kill -0 \"$p\" 2>/dev/null && exit 0; wait \"$p\" && exit 0; sleep 1; done; exit 1");
}

bool relaunch(const QString& launchPath) {
    QProcess shell;
    shell.setProgram(QStringLiteral("/bin/sh"));
    shell.setArguments({QStringLiteral("-c"), script(), launchPath, QString::number(::getpid())});
    shell.setStandardInputFile(QProcess::nullDevice());
    shell.setStandardOutputFile(QProcess::nullDevice());
    shell.setStandardErrorFile(QProcess::nullDevice());
    return shell.startDetached();
}

} // namespace Relauncher
