/*
 * Starts the helper program, waits up to four minutes for it to end, and turns the JSON object on
 * its standard output into a WriterRun.
 */
#include "WriterProcess.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

QString faultWriter() {
    return QStringLiteral(KELVARA_FAULT_WRITER);
}

WriterRun runWriter(const QStringList& arguments, std::optional<qint64> fileSizeLimit) {
    QProcess process;
    // A dash holds the limit's place when there is none, so the operation's arguments keep their
    // positions.
    process.start(faultWriter(),
                  QStringList{"write", fileSizeLimit ? QString::number(*fileSizeLimit) : "-"} + arguments);
    EXPECT_TRUE(process.waitForFinished(240'000)) << arguments.join(' ').toStdString();
    const QByteArray errors = process.readAllStandardError();
    // These checks record a failure but do not return, so unreadable output still gives a run with
    // empty lists and peakKB 0.
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit) << errors.toStdString();
    EXPECT_EQ(process.exitCode(), 0) << errors.right(4000).toStdString();
    const QJsonObject result = QJsonDocument::fromJson(process.readAllStandardOutput()).object();
    WriterRun run;
    for (const QJsonValue& output : result["outputs"].toArray())
        run.outputs.append(output.toString());
    // Every kind other than "warning" counts as a failure.
    for (const QJsonValue& message : result["messages"].toArray())
        (message["kind"] == "warning" ? run.warnings : run.failures).append(message["text"].toString());
    run.peakKB = result["maxKB"].toInteger();
    return run;
}
