#pragma once
// The open panel of the orb: several images and PDFs at once and, where asked, folders too. The
// desktop's own file dialogs cannot choose files and folders together, so this is Qt's dialog,
// whose Choose button also takes a selected folder instead of opening it.
//
// Files are shown by their type: every type the desktop's MIME database counts as an image or a
// PDF, by its name patterns (case does not matter).

#include <QFileDialog>
#include <QStringList>

#include <optional>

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

    // The name filter of the types shown: "… (*.jpg *.jpeg … *.pdf)".
    static QString nameFilter(Kind kind);

public Q_SLOTS:
    void accept() override;

private:
    Kind kind;
    QStringList chosenPaths;
};
