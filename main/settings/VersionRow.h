#pragma once
// The last row of the Updates card: the product name with its version over the version note, and
// on the right one small button. 52 high, a little more where the font's two note lines need it:
// the note wraps onto two lines at most, and text that does not fit ends in an ellipsis.
// Everything is drawn as plain text, since the version of an update comes from the feed.

#include <QStringList>
#include <QWidget>

class QPushButton;

class VersionRow : public QWidget {
    Q_OBJECT
public:
    static constexpr int rowHeight = 52;

    explicit VersionRow(QWidget* parent = nullptr);

    // An empty note leaves the product line alone in the middle of the row.
    void setTexts(const QString& product, const QString& note);
    QString product() const { return productText; }
    QString note() const { return noteText; }
    QPushButton* button() const { return action; }
    // The button's title, the button sized to it, and whether it can be pressed.
    void setAction(const QString& title, bool enabled);

    // The note as drawn in width: its lines, the last one cut with an ellipsis when more is left.
    QStringList noteLines(const QString& note, const QFont& font, double width) const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // The width the texts may take in a row of the given width.
    double textWidth(int width) const;
    double textHeight(const QStringList& lines) const;

    QString productText;
    QString noteText;
    QPushButton* action;
};
