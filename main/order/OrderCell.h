#pragma once
// One card of the grid: the file's picture on a card, its position badge at the top left, the
// page count of a PDF of several pages at the bottom right, and the file name below the card.
// Filled from a row of the order model and the number its badge shows, then drawn at a cell's
// place in the grid.

#include "OrderBadge.h"
#include "OrderCard.h"

#include <QImage>
#include <QRectF>
#include <QSize>
#include <QString>

#include <optional>

class QModelIndex;
class QPainter;

class OrderCell {
public:
    static constexpr int columns = 4;
    static constexpr QSize size{104, 166};
    // Between cards in a row, and between rows.
    static constexpr int gap = 14;
    static constexpr int lineGap = 14;
    // Left, right and bottom margins of the grid; the top one is smaller.
    static constexpr int inset = 18;
    static constexpr int topInset = 4;
    // Exactly four cards a row.
    static constexpr int gridWidth = 2 * inset + columns * 104 + (columns - 1) * gap;

    void show(const QModelIndex& index, int number);
    // Sets the badge's number and puts the badge back in the card's top-left corner.
    void setNumber(int number);

    bool isSelected() const { return face.isSelected(); }
    void setSelected(bool selected) { face.setSelected(selected); }

    const OrderCard& card() const { return face; }
    const OrderBadge& badge() const { return numberBadge; }
    const std::optional<QImage>& picture() const { return thumbnail; }
    const QString& name() const { return fileName; }
    const QString& pagesText() const { return pagesLabel; }
    bool pagesHidden() const { return pagesLabelHidden; }
    QString toolTip() const { return fileName; }
    const QString& accessibleLabel() const { return spokenLabel; }

    // Frames inside the cell, y down from the cell's top left; the badge's and the page label's
    // are inside the card.
    static QRectF cardFrame();
    static QRectF pictureFrame();
    static QRectF nameFrame();
    QRectF pagesFrame() const { return pagesLabelFrame; }

    // Draws the cell with its top-left corner at origin.
    void paint(QPainter& painter, QPointF origin) const;

    static QFont nameFont();
    static QFont pagesFont();

private:
    OrderCard face;
    std::optional<QImage> thumbnail;
    OrderBadge numberBadge;
    QString pagesLabel;
    bool pagesLabelHidden = true;
    QRectF pagesLabelFrame;
    QString fileName;
    QString spokenLabel;
};
