#pragma once
// A row of a Settings card with a switch: the setting's name over its explanation on the left, the
// switch on the right. 52 high, or as high as the texts need where they need more; a row that
// grows has 9 above and below its texts. Every line of the explanation shows. The switch's
// accessible name is the row's name.

#include <QWidget>

class SwitchButton;
class ThemedLabel;

class SwitchRow : public QWidget {
    Q_OBJECT
public:
    static constexpr int rowHeight = 52;

    enum class Fit { fixed, grows };

    SwitchRow(const QString& name, const QString& explanation, Fit fit, QWidget* parent = nullptr);

    SwitchButton* toggle() const { return button; }
    ThemedLabel* nameLabel() const { return title; }
    ThemedLabel* explanationLabel() const { return note; }
    // Shows the value without reporting it.
    void showValue(bool on);

Q_SIGNALS:
    // The user turned the switch.
    void switched(bool on);

private:
    ThemedLabel* title;
    ThemedLabel* note;
    SwitchButton* button;
};
