#pragma once
// One aspect choice of the side panel: its label on a rounded cell, raised and in the accent
// colour while chosen.

#include <QAbstractButton>

class RatioButton : public QAbstractButton {
    Q_OBJECT
public:
    RatioButton(const QString& label, QWidget* parent = nullptr);

    void setSelected(bool selected);
    bool isSelected() const { return chosen; }
    QSize sizeHint() const override;

protected:
    bool hitButton(const QPoint& point) const override;
    void paintEvent(QPaintEvent* event) override;

private:
    bool chosen = false;
};
