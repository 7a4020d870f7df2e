#pragma once
// The content of the merge-order window, top to bottom: the name of the merged file with its
// fixed suffix, the hint and count line above the grid of cards, and the bar with the buttons to
// sort by name, cancel and merge. Return merges and Escape cancels.

#include <QString>
#include <QWidget>

class OrderGridView;
class OrderSession;
class QAbstractButton;
class QLabel;
class QLineEdit;

class OrderView : public QWidget {
    Q_OBJECT
public:
    // Takes the session over; it lives as long as the view. The grid shows the session's model
    // and hands its drops to the session; the session's moves and sorts select and scroll the grid.
    explicit OrderView(OrderSession* session, QWidget* parent = nullptr);

    OrderSession& session() const { return *order; }

    // A secondary button: its text on a small card.
    static QAbstractButton* plain(const QString& text, QWidget* parent = nullptr);

    QLineEdit* nameField() const { return name; }
    QLabel* suffixLabel() const { return suffix; }
    QLabel* countLabel() const { return count; }
    OrderGridView* grid() const { return cards; }
    QAbstractButton* sortButton() const { return sort; }
    QAbstractButton* cancelButton() const { return cancel; }
    QAbstractButton* mergeButton() const { return merge; }

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void applyColors();

    OrderSession* order;
    QLineEdit* name = nullptr;
    QLabel* nameLabel = nullptr;
    QLabel* suffix = nullptr;
    QLabel* hint = nullptr;
    QLabel* count = nullptr;
    OrderGridView* cards = nullptr;
    QAbstractButton* sort = nullptr;
    QAbstractButton* cancel = nullptr;
    QAbstractButton* merge = nullptr;
};
