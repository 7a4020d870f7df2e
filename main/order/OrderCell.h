#pragma once
// One card of the grid: the file's picture on a card, its position badge at the top left, the
// page count of a PDF of several pages at the bottom right, and the file name below the card.
// Filled from an entry, its position and the session, then drawn at a cell's place in the grid.

#include "OrderBadge.h"
#include "OrderCard.h"
#include "OrderSession.h"

#include <QImage>
#include <QRectF>
#include <QSize>
#include <QString>

#include <optional>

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

    void show(const OrderSession::Entry& entry, int number, const OrderSession& session);
    // Sets the badge's number and puts the badge back in the card's top-left corner.
    void setNumber(int number);

    bool isSelected() const { return m_card.isSelected(); }
    void setSelected(bool selected) { m_card.setSelected(selected); }

    const OrderCard& card() const { return m_card; }
    const OrderBadge& badge() const { return m_badge; }
    const std::optional<QImage>& picture() const { return m_picture; }
    const QString& name() const { return m_name; }
    const QString& pagesText() const { return m_pagesText; }
    bool pagesHidden() const { return m_pagesHidden; }
    QString toolTip() const { return m_name; }
    const QString& accessibleLabel() const { return m_accessible; }

    // Frames inside the cell, y down from the cell's top left; the badge's and the page label's
    // are inside the card.
    static QRectF cardFrame();
    static QRectF pictureFrame();
    static QRectF nameFrame();
    QRectF pagesFrame() const { return m_pagesFrame; }

    // Draws the cell with its top-left corner at origin.
    void paint(QPainter& painter, QPointF origin) const;

    static QFont nameFont();
    static QFont pagesFont();

private:
    OrderCard m_card;
    std::optional<QImage> m_picture;
    OrderBadge m_badge;
    QString m_pagesText;
    bool m_pagesHidden = true;
    QRectF m_pagesFrame;
    QString m_name;
    QString m_accessible;
};
