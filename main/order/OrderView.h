#pragma once
// The content of the merge-order window, top to bottom: the name of the merged file with its
// fixed suffix, the hint and count line above the grid of cards, and the bar with the buttons to
// sort by name, cancel and merge. Return merges and Escape cancels.

#include <QString>
#include <QWidget>

class OrderCollectionView;
class OrderSession;
class QAbstractButton;
class QLabel;
class QLineEdit;

class OrderView : public QWidget {
    Q_OBJECT
public:
    // Takes the session over; it lives as long as the view.
    explicit OrderView(OrderSession* session, QWidget* parent = nullptr);

    OrderSession& session() const { return *m_session; }

    // A secondary button: its text on a small card.
    static QAbstractButton* plain(const QString& text, QWidget* parent = nullptr);

    QLineEdit* nameField() const { return m_name; }
    QLabel* suffixLabel() const { return m_suffix; }
    QLabel* countLabel() const { return m_count; }
    OrderCollectionView* grid() const { return m_grid; }
    QAbstractButton* sortButton() const { return m_sort; }
    QAbstractButton* cancelButton() const { return m_cancel; }
    QAbstractButton* mergeButton() const { return m_merge; }

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void applyColors();

    OrderSession* m_session;
    QLineEdit* m_name = nullptr;
    QLabel* m_nameLabel = nullptr;
    QLabel* m_suffix = nullptr;
    QLabel* m_hint = nullptr;
    QLabel* m_count = nullptr;
    OrderCollectionView* m_grid = nullptr;
    QAbstractButton* m_sort = nullptr;
    QAbstractButton* m_cancel = nullptr;
    QAbstractButton* m_merge = nullptr;
};
