#pragma once
// The content of the update window: the program's icon, "Kelvara" and the version, the release
// notes as a list in a card (only when there are any), a line saying the program reopens, and the
// buttons Later (Escape) and Install Now (Return). Every text is plain text.

#include <QStringList>
#include <QWidget>

#include <functional>

class QLabel;
class QPushButton;

class UpdateView : public QWidget {
    Q_OBJECT
public:
    UpdateView(const QString& version, const QStringList& notes, std::function<void()> later,
               std::function<void()> install, QWidget* parent = nullptr);

    QPushButton* laterButton() const { return later; }
    QPushButton* installButton() const { return install; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void applyColors();

    QLabel* title = nullptr;
    QLabel* heading = nullptr;
    QList<QLabel*> noteLines;
    QLabel* footnote = nullptr;
    QPushButton* later = nullptr;
    QPushButton* install = nullptr;
};
