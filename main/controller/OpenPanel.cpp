#include "OpenPanel.h"

#include "platform/FileType.h"

#include <QFileInfo>
#include <QMimeDatabase>
#include <QSet>

OpenPanel::OpenPanel(Kind kind, const QString& prompt, const QString& message, QWidget* parent)
    : QFileDialog(parent)
    , kind(kind) {
    // Qt's own dialog: the desktop's cannot take folders together with files.
    setOption(QFileDialog::DontUseNativeDialog);
    setFileMode(QFileDialog::ExistingFiles);
    setAcceptMode(QFileDialog::AcceptOpen);
    setNameFilter(nameFilter(kind));
    setLabelText(QFileDialog::Accept, prompt);
    setWindowTitle(message);
}

QString OpenPanel::nameFilter(Kind kind) {
    QStringList patterns;
    QSet<QString> seen;
    for (const QMimeType& mime : QMimeDatabase().allMimeTypes()) {
        const std::optional<::FileType> type = ::FileType::named(mime.name());
        if (!type) continue;
        const bool wanted = kind == Kind::images ? type->conformsToImage() && !type->conformsToPdf()
                                                 : type->conformsToImage() || type->conformsToPdf();
        if (!wanted) continue;
        for (const QString& pattern : mime.globPatterns()) {
            // Only plain extensions: patterns such as "README*" name no type.
            if (!pattern.startsWith(QLatin1String("*.")) || pattern.mid(2).contains(QLatin1Char('*')))
                continue;
            if (seen.contains(pattern.toLower())) continue;
            seen.insert(pattern.toLower());
            patterns.append(pattern);
        }
    }
    return QStringLiteral("(%1)").arg(patterns.join(QLatin1Char(' ')));
}

void OpenPanel::accept() {
    const QStringList selected = selectedFiles();
    const bool holdsFolder = std::any_of(selected.begin(), selected.end(),
                                         [](const QString& path) { return QFileInfo(path).isDir(); });
    // Choose takes a selected folder as it is instead of opening it.
    if (kind == Kind::filesAndFolders && holdsFolder) {
        chosenPaths = selected;
        QDialog::accept();
        return;
    }
    if (holdsFolder) return QFileDialog::accept();
    chosenPaths = selected;
    QFileDialog::accept();
}

std::optional<QStringList> OpenPanel::run(Kind kind, const QString& prompt, const QString& message) {
    OpenPanel panel(kind, prompt, message);
    panel.show();
    panel.raise();
    panel.activateWindow();
    if (panel.exec() != QDialog::Accepted || panel.chosen().isEmpty()) return std::nullopt;
    return panel.chosen();
}
