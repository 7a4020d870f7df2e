#pragma once
// The content of the Settings window: one column of cards, 380 wide, laid out at its own height,
// which it reports as it changes: the menu with the six slots, PDF, Save and, while the program can
// update itself, Updates. It draws the cards behind their bodies; the window's background shows
// around them.

#include <QDateTime>
#include <QWidget>

#include <optional>
#include <vector>

class MenuCard;
class PdfCard;
class QVBoxLayout;
class SaveCard;
class SettingsHeight;
class SettingsStore;
class SettingsUpdater;
class UpdatesCard;

class SettingsView : public QWidget {
    Q_OBJECT
public:
    static constexpr int width = 380;

    SettingsView(SettingsStore& store, QWidget* parent = nullptr);

    SettingsStore& store() const { return settings; }
    MenuCard* menuCard() const { return menu; }
    PdfCard* pdfCard() const { return pdf; }
    SaveCard* saveCard() const { return save; }
    UpdatesCard* updatesCard() const { return updates; }
    // The updater the Updates card shows; none hides the card.
    void setUpdater(SettingsUpdater* updater);
    // Shows every card's stored state afresh: folders may have gone, days passed.
    void sync();

    // The second line of the version row, first match winning: the update ready to install, a
    // check under way, nothing before any check, else up to date with the last check's date. A
    // last check that lies after now is as good as none.
    static QString versionNote(const std::optional<QString>& readyVersion, bool checking,
                               const std::optional<QDateTime>& checkedAt,
                               const QDateTime& now = QDateTime::currentDateTime());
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
    PdfCard* pdf;
    SaveCard* save;
    UpdatesCard* updates;
    SettingsHeight* height;
    std::vector<QWidget*> bodies;
};
