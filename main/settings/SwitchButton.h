#pragma once
// An on/off switch of the Settings window: a checkable button drawn as a small pill with a round
// knob, filled with the window's accent while on. Space toggles it as it does any button. Read
// clicked() for the user's changes; the owner shows the model's value with setChecked under a
// signal blocker, so a redraw from the model never counts as the user's.

#include <QAbstractButton>

class SwitchButton : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr int trackWidth = 32;
    static constexpr int trackHeight = 18;

    explicit SwitchButton(QWidget* parent = nullptr);

    // Shows the value without telling anyone.
    void showValue(bool on);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool hitButton(const QPoint& pos) const override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    // The ring shows only for focus that came from the keyboard, not after a click.
    bool ringShown = false;
};
