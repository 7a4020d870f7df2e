#pragma once
// The content of the Settings window: one column of cards, 380 wide, laid out at its own height,
// which it reports as it changes. It draws the cards behind their bodies; the window's background
// shows around them.

#include <QWidget>

#include <vector>

class MenuCard;
class QVBoxLayout;
class SettingsHeight;
class SettingsStore;

class SettingsView : public QWidget {
    Q_OBJECT
public:
    static constexpr int width = 380;

    SettingsView(SettingsStore& store, QWidget* parent = nullptr);

    SettingsStore& store() const { return settings; }
    MenuCard* menuCard() const { return menu; }
    // Adds a card under the others, 22 below the one before; body is drawn on a card.
    void addCard(QWidget* card, QWidget* body);
    // The height the column needs now.
    qreal contentHeight() const;

Q_SIGNALS:
    void heightChanged(qreal height);

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    SettingsStore& settings;
    QVBoxLayout* column;
    MenuCard* menu;
    SettingsHeight* height;
    std::vector<QWidget*> bodies;
};
