#pragma once
// The open panel of the orb: several images and PDFs at once and, where asked, folders too. The
// desktop's own file dialogs cannot choose files and folders together, so this is Qt's dialog,
// whose Choose button also takes a folder selected in the list instead of opening it; a folder
// typed into the name field opens, as it does in any file dialog.
//
// Files are shown by the types the engine takes, each named, all of them together first. The
// panel starts in the folder the last one ended in, else in the user's Pictures folder.

#include <QFileDialog>
#include <QStringList>

#include <optional>

class QLineEdit;

class OpenPanel : public QFileDialog {
    Q_OBJECT
public:
    enum class Kind {
        // Images, PDFs and folders.
        filesAndFolders,
        // Images only.
        images,
    };

    // prompt is the Choose button's text, message the window's title.
    OpenPanel(Kind kind, const QString& prompt, const QString& message, QWidget* parent = nullptr);

    // What was chosen (absolute paths); set when the panel ends with Choose.
    const QStringList& chosen() const { return chosenPaths; }

    // Runs the panel modally, brought to the front; none when it was cancelled or nothing was
    // chosen.
    static std::optional<QStringList> run(Kind kind, const QString& prompt, const QString& message);

    // The name filters: "Images and PDFs (*.jpg … *.pdf)" first, then one for each type by the
    // desktop's name for it ("PNG image (*.png)").
    static QStringList nameFilters(Kind kind);

    // Where a new panel starts: the folder the last panel ended in while it exists, else the
    // user's Pictures folder, else the home folder.
    static QString startFolder();

public Q_SLOTS:
    void accept() override;
    void done(int result) override;

private:
    // The folder that the name field names while it has the keyboard, as typed (relative to the
    // folder shown, "~" for home); none for anything else.
    std::optional<QString> typedFolder() const;
    QLineEdit* nameField() const;

    Kind kind;
    QStringList chosenPaths;
};
