#pragma once
// Judges written files with programs that are not ours: poppler's pdftoppm draws PDF pages and
// ImageMagick reads image properties, so a fault shared by our writer and our reader still shows.

#include <QByteArray>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <optional>

namespace OutsideTools {

inline bool available(const QString& program) {
    return !QStandardPaths::findExecutable(program).isEmpty();
}

// The program's standard output; none when it cannot run or reports a failure.
inline std::optional<QByteArray> output(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(120'000) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0)
        return std::nullopt;
    return process.readAllStandardOutput();
}

// Page (from 1) of the PDF as pdftoppm draws it at dpi; a null image when it cannot.
inline QImage renderedPage(const QString& pdf, int page, int dpi) {
    QTemporaryDir dir;
    const QString prefix = dir.path() + "/page";
    const QString number = QString::number(page);
    if (!output("pdftoppm",
                {"-r", QString::number(dpi), "-f", number, "-l", number, "-singlefile", "-png", pdf, prefix}))
        return {};
    return QImage(prefix + ".png");
}

// The ICC profile ImageMagick finds in the file, empty when it finds none.
inline QByteArray profile(const QString& path) {
    return output("convert", {path, "icc:-"}).value_or(QByteArray());
}

// ImageMagick's reading of the file: "<stored width> <stored height> <orientation>".
inline QString identified(const QString& path) {
    return QString::fromUtf8(
               output("identify", {"-format", "%w %h %[orientation]", path + "[0]"}).value_or(QByteArray()))
        .trimmed();
}

// The colour space an ICC profile describes, as its header names it ("RGB ", "CMYK", "GRAY").
inline QByteArray profileSpace(const QByteArray& profile) {
    return profile.size() >= 20 ? profile.mid(16, 4) : QByteArray();
}

} // namespace OutsideTools
