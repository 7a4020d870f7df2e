#pragma once
// The side panel's two action buttons: Save, its label on the apple gradient, and Cancel, its
// label on a card. Both fill the panel's width; a disabled one is drawn faded as a whole.

#include <QAbstractButton>

class PanelButton : public QAbstractButton {
    Q_OBJECT
public:
    enum class Kind { save, cancel };
    PanelButton(Kind kind, QWidget* parent = nullptr);
    QSize sizeHint() const override;

protected:
    bool hitButton(const QPoint& point) const override;
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    Kind kind;
};
