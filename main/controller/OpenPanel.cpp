/*
 * Lets the user choose files, and folders where the kind allows, in Qt's own file dialog and hands
 * back their paths. run builds a panel, whose constructor sets the filters and the starting
 * folder, and blocks until it ends. The accept button leads to accept, which opens a typed folder
 * and stays, takes the selection as the result, or leaves the decision to QFileDialog. Accepting
 * and cancelling both pass through done, which keeps the folder shown for the next panel.
 */
#include "OpenPanel.h"

#include "engine/InputDetection.h"
#include "engine/LS.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QMimeDatabase>
#include <QSet>
#include <QStandardPaths>

namespace {

// The folder the last panel ended in, for the life of the program.
QString& lastFolder() {
    // Handed out by reference, so done writes through it and startFolder reads it. It is empty
    // until a first panel has ended.
    static QString folder;
    return folder;
}

// The plain extension patterns of a type: patterns such as "README*" name no type.
QStringList extensionPatterns(const QMimeType& mime) {
    // Of "*.png", "README*" and "*.a*" only the first is kept: the second lacks the "*." start,
    // the third has another star after it.
    QStringList patterns;
    for (const QString& pattern : mime.globPatterns())
        if (pattern.startsWith(QLatin1String("*.")) && !pattern.mid(2).contains(QLatin1Char('*')))
            patterns.append(pattern);
    return patterns;
}

} // namespace

OpenPanel::OpenPanel(Kind kind, const QString& prompt, const QString& message, QWidget* parent)
    : QFileDialog(parent)
    , kind(kind) {
    // Qt's own dialog: the desktop's cannot take folders together with files.
    setOption(QFileDialog::DontUseNativeDialog);
    // The option above comes first because it makes Qt build the dialog from its own widgets,
    // among them the field that nameField looks up.
    setFileMode(QFileDialog::ExistingFiles);
    setAcceptMode(QFileDialog::AcceptOpen);
    setNameFilters(nameFilters(kind));
    setLabelText(QFileDialog::Accept, prompt);
    setWindowTitle(message);
    setDirectory(startFolder());
}

// Walks the supported types in order with one shared set of patterns, so an extension claimed by
// two types is listed once, under the first. A type left without patterns gets no filter of its
// own.
QStringList OpenPanel::nameFilters(Kind kind) {
    const QMimeDatabase database;
    QStringList all, named;
    QSet<QString> seen;
    for (const QString& name : ImageConverter::supportedTypes()) {
        const QMimeType mime = database.mimeTypeForName(name);
        if (kind == Kind::images && mime.inherits(QStringLiteral("application/pdf"))) continue;
        QStringList patterns;
        for (const QString& pattern : extensionPatterns(mime)) {
            // Compared in lower case: after "*.png", a "*.PNG" is dropped. The pattern that is
            // kept keeps its own spelling.
            if (seen.contains(pattern.toLower())) continue;
            seen.insert(pattern.toLower());
            patterns.append(pattern);
        }
        if (patterns.isEmpty()) continue;
        all.append(patterns);
        named.append(QStringLiteral("%1 (%2)").arg(mime.comment(), patterns.join(QLatin1Char(' '))));
    }
    const QString allName = kind == Kind::images ? L("이미지") : L("이미지·PDF");
    // The dialog starts with the first filter selected, so the combined one has to lead.
    return QStringList{QStringLiteral("%1 (%2)").arg(allName, all.join(QLatin1Char(' ')))} + named;
}

QString OpenPanel::startFolder() {
    // Checked on disk at each call, so a remembered folder deleted since then falls through to the
    // next choice.
    if (!lastFolder().isEmpty() && QFileInfo(lastFolder()).isDir()) return lastFolder();
    const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    if (!pictures.isEmpty() && QFileInfo(pictures).isDir()) return pictures;
    return QDir::homePath();
}

// Finds the field by the object name Qt gives it in its own dialog. The result can be null, so
// callers check it.
QLineEdit* OpenPanel::nameField() const {
    return findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
}

std::optional<QString> OpenPanel::typedFolder() const {
    const QLineEdit* field = nameField();
    // Only what the user typed counts: a folder picked in the list is chosen, never opened.
    if (!field || !field->hasFocus()) return std::nullopt;
    QString text = field->text().trimmed();
    // A leading quote is how the dialog writes several selected names, which is not one folder.
    if (text.isEmpty() || text.startsWith(QLatin1Char('"'))) return std::nullopt;
    // With the home folder /home/u, "~/a" becomes "/home/u/a", since only the tilde is cut off.
    // "~bob" stays an ordinary relative name.
    if (text == QLatin1String("~") || text.startsWith(QLatin1String("~/"))) text = QDir::homePath() + text.mid(1);
    // An absolute entry ignores the folder shown; ".." typed in /a/b gives /a.
    const QString path = QDir::cleanPath(directory().absoluteFilePath(text));
    if (!QFileInfo(path).isDir()) return std::nullopt;
    return path;
}

// The typed folder is looked at before the selection, because selectedFiles also reads the name
// field and would report that folder as a choice.
void OpenPanel::accept() {
    if (const std::optional<QString> folder = typedFolder()) {
        // Emptied first, so the Choose button and the completion list follow the folder opened.
        QLineEdit* field = nameField();
        field->clear();
        if (QCompleter* completion = field->completer()) completion->popup()->hide();
        setDirectory(*folder);
        return;
    }
    const QStringList selected = selectedFiles();
    const bool holdsFolder = std::any_of(selected.begin(), selected.end(),
                                         [](const QString& path) { return QFileInfo(path).isDir(); });
    // Choose takes a selected folder as it is instead of opening it.
    if (kind == Kind::filesAndFolders && holdsFolder) {
        // QDialog::accept is called directly because QFileDialog::accept would enter the folder in
        // this file mode. Files selected along with the folder stay in the list.
        chosenPaths = selected;
        QDialog::accept();
        return;
    }
    // Here the kind is images: the base class enters the folder and chosenPaths is left as it was.
    if (holdsFolder) return QFileDialog::accept();
    // Stored before the base call, which may close the dialog. If it refuses a name and stays
    // open, the next accept overwrites the list.
    chosenPaths = selected;
    QFileDialog::accept();
}

// Runs on cancel too, so a cancelled panel also decides where the next one starts.
void OpenPanel::done(int result) {
    lastFolder() = directory().absolutePath();
    QFileDialog::done(result);
}

std::optional<QStringList> OpenPanel::run(Kind kind, const QString& prompt, const QString& message) {
    OpenPanel panel(kind, prompt, message);
    panel.show();
    panel.raise();
    panel.activateWindow();
    if (panel.exec() != QDialog::Accepted || panel.chosen().isEmpty()) return std::nullopt;
    // chosen returns a reference into the local panel; the return value copies the list before the
    // panel is destroyed.
    return panel.chosen();
}
