#pragma once
// The dialog that asks for a custom size limit: a field for a typed size such as "1.5MB", OK and
// Cancel. A size that does not parse or lies outside 10 KB to 200 MB gets a beep and the dialog
// stays with the typed text, until the user gives an accepted size or cancels.

#include "engine/ImageFormat.h"

#include <QDialog>

#include <functional>
#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;

class SizeLimitDialog : public QDialog {
    Q_OBJECT
public:
    SizeLimitDialog(ImageFormat format, std::optional<qint64> initial, QWidget* parent = nullptr);

    QLineEdit* field() const { return input; }
    QPushButton* okButton() const { return ok; }
    QPushButton* cancelButton() const { return cancel; }
    QString title() const;
    QString message() const;
    // How often a refused size was answered with a beep.
    int beeps() const { return refused; }
    // The accepted limit once OK was taken with a size in range.
    std::optional<qint64> limit() const { return accepted; }

    void accept() override;

private:
    QLabel* titleLabel;
    QLabel* messageLabel;
    QLineEdit* input;
    QPushButton* ok;
    QPushButton* cancel;
    int refused = 0;
    std::optional<qint64> accepted;
};

namespace SizeLimit {
// Asks for a limit for format: as a sheet on window when one is given, else application-modal.
// done runs exactly once, with the accepted limit or with none when the user cancels.
void ask(ImageFormat format, std::optional<qint64> initial, QWidget* window,
         std::function<void(std::optional<qint64>)> done);
} // namespace SizeLimit
