#pragma once
// A card of the Settings window below the menu: its title, 13 semibold, and 10 below it the body,
// whose rows, hairlines between them, the view draws a card behind.

#include <QWidget>

class QVBoxLayout;
class ThemedLabel;

class SettingsCard : public QWidget {
    Q_OBJECT
public:
    explicit SettingsCard(const QString& title, QWidget* parent = nullptr);

    ThemedLabel* titleLabel() const { return heading; }
    // The widget the card is drawn behind; its rows are stacked in it without spacing.
    QWidget* body() const { return content; }
    QVBoxLayout* rows() const { return stack; }

private:
    ThemedLabel* heading;
    QWidget* content;
    QVBoxLayout* stack;
};
