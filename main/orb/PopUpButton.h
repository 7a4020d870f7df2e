#pragma once
// A pop-up button whose value changes only by a pick from its open menu (or the keyboard while it
// has the focus). The wheel over the closed button is not a pick: it passes on to what lies under
// it, a window that scrolls, as the desktop's own pop-up buttons do.

#include <QComboBox>

class PopUpButton : public QComboBox {
    Q_OBJECT
public:
    explicit PopUpButton(QWidget* parent = nullptr);

protected:
    void wheelEvent(QWheelEvent* event) override;
};
