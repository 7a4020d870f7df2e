#pragma once
// A round button with a chevron that steps to the previous or the next image.

#include <QAbstractButton>

class StepButton : public QAbstractButton {
    Q_OBJECT
public:
    enum class Direction { back, forward };
    StepButton(Direction direction, QWidget* parent = nullptr);
    Direction direction() const { return way; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Direction way;
};
