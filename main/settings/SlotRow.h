#pragma once
// A slot's row in the slot list: its title over a "format · size · place" subtitle, and a chevron
// that points up while the slot's editor is open. It draws its text and reports clicks (also
// Space and Return) and the start of a drag; the list draws what stands behind it.

#include <QPixmap>
#include <QPoint>
#include <QString>
#include <QWidget>

#include <optional>

class SlotRow : public QWidget {
    Q_OBJECT
public:
    static constexpr int height = 44;

    explicit SlotRow(QWidget* parent = nullptr);

    void setContents(const QString& title, const QString& subtitle, bool open);
    QString title() const { return titleText; }
    QString subtitle() const { return subtitleText; }
    bool isOpen() const { return open; }
    // The row on a card, as a drag carries it.
    QPixmap picture();

Q_SIGNALS:
    void clicked();
    // The pointer moved beyond the drag distance with the button held.
    void dragStarted();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    QString titleText;
    QString subtitleText;
    bool open = false;
    std::optional<QPoint> pressedAt;
    bool dragging = false;
    // The focus came by the keyboard: only then is it marked.
    bool keyboardFocus = false;
    bool picturing = false;
};
