#include "OrderTesting.h"

#include "order/OrderCell.h"
#include "order/OrderGridView.h"
#include "order/OrderModel.h"
#include "order/PreviewPanel.h"

#include "orb/Theme.h"
#include "platform/desktop/Accessibility.h"

#include "Fixtures.h"
#include "ScopedScheme.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFileInfo>
#include <QMimeData>
#include <QPainter>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <QWheelEvent>

#include <cmath>

using OrderTesting::cardCenter;
using OrderTesting::cardPoint;
using OrderTesting::GridDrag;
using OrderTesting::loose;
using OrderTesting::namesOf;

namespace {

class Grid : public ::testing::Test {
protected:
    QTemporaryDir dir;
    OrderTesting::WindowCleanup cleanup;
    OrderView* view = nullptr;
    OrderGridView* grid = nullptr;

    void SetUp() override { Accessibility::instance().forceReduceMotion(false); }
    void TearDown() override { Accessibility::instance().forceReduceMotion(std::nullopt); }

    QString at(const QString& name) const { return dir.path() + QLatin1Char('/') + name; }

    // Opens the window over images named "1.png", "2.png", … so the names tell the old order.
    void open(int count) {
        QStringList files;
        for (int i = 1; i <= count; ++i) {
            files.append(at(QString::number(i) + QStringLiteral(".png")));
            Fixtures::image(files.back(), 30, 20);
        }
        view = OrderTesting::openWindow(loose(files));
        ASSERT_TRUE(view);
        grid = view->grid();
    }
    OrderSession& session() const { return view->session(); }
    QStringList order() const {
        QStringList names;
        for (const QString& name : namesOf(session()))
            names.append(QFileInfo(name).baseName());
        return names;
    }
    std::vector<int> selected() const {
        std::vector<int> rows;
        for (const QModelIndex& index : grid->selectionModel()->selectedIndexes())
            rows.push_back(index.row());
        std::sort(rows.begin(), rows.end());
        return rows;
    }
    void select(const std::vector<int>& rows) {
        grid->selectionModel()->clearSelection();
        for (int row : rows)
            grid->selectionModel()->select(grid->model()->index(row, 0), QItemSelectionModel::Select);
    }
    std::vector<int> badges() const {
        std::vector<int> numbers;
        for (int row = 0; row < grid->model()->rowCount(); ++row)
            numbers.push_back(grid->badgeNumber(row));
        return numbers;
    }
    static std::vector<int> upTo(int n) {
        std::vector<int> numbers;
        for (int i = 1; i <= n; ++i)
            numbers.push_back(i);
        return numbers;
    }
};

} // namespace

TEST_F(Grid, aCardDraggedOntoAnotherLandsInFrontOfIt) {
    open(4);
    QSignalSpy moved(grid->model(), &QAbstractItemModel::rowsMoved);
    QSignalSpy reset(grid->model(), &QAbstractItemModel::modelReset);

    GridDrag drag(*grid);
    ASSERT_TRUE(drag.run(0, {cardCenter(*grid, 1), cardCenter(*grid, 2)}));
    EXPECT_EQ(drag.accepted, (std::vector<bool>{true, true}));
    EXPECT_TRUE(drag.dropAccepted);
    EXPECT_EQ(drag.formats, QStringList{OrderModel::dragType()});
    EXPECT_EQ(drag.payload, QByteArray("0"));

    EXPECT_EQ(order(), (QStringList{"2", "1", "3", "4"}));
    EXPECT_EQ(selected(), std::vector<int>{1});
    EXPECT_EQ(moved.count(), 1);
    EXPECT_EQ(reset.count(), 0);
    EXPECT_FALSE(grid->dropIndicator());
    EXPECT_TRUE(grid->draggedRows().empty());

    // The cards slide, keeping their numbers until they are in place.
    EXPECT_TRUE(grid->isAnimating());
    EXPECT_EQ(badges(), (std::vector<int>{2, 1, 3, 4}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !grid->isAnimating(); }, 5000));
    EXPECT_EQ(badges(), upTo(4));
}

TEST_F(Grid, aSingleCardMovesBackwardsAsOneSlide) {
    open(5);
    QSignalSpy moved(grid->model(), &QAbstractItemModel::rowsMoved);
    QSignalSpy reset(grid->model(), &QAbstractItemModel::modelReset);
    GridDrag drag(*grid);
    ASSERT_TRUE(drag.run(3, {cardCenter(*grid, 2), cardCenter(*grid, 1)}));
    EXPECT_EQ(order(), (QStringList{"1", "4", "2", "3", "5"}));
    EXPECT_EQ(moved.count(), 1);
    EXPECT_EQ(reset.count(), 0);
    EXPECT_EQ(selected(), std::vector<int>{1});
    ASSERT_TRUE(QTest::qWaitFor([&] { return !grid->isAnimating(); }, 5000));
    EXPECT_EQ(badges(), upTo(5));
}

TEST_F(Grid, selectedCardsMoveAsABlock) {
    open(5);
    select({0, 2});
    QSignalSpy moved(grid->model(), &QAbstractItemModel::rowsMoved);
    QSignalSpy reset(grid->model(), &QAbstractItemModel::modelReset);

    GridDrag drag(*grid);
    // Over the right part of the last card: behind it, at the end.
    ASSERT_TRUE(drag.run(0, {cardCenter(*grid, 3), cardPoint(*grid, 4, 0.9)}));
    EXPECT_TRUE(drag.dropAccepted);
    EXPECT_EQ(drag.payload, QByteArray("0\n2"));
    EXPECT_EQ(order(), (QStringList{"2", "4", "5", "1", "3"}));
    EXPECT_EQ(selected(), (std::vector<int>{3, 4}));
    EXPECT_EQ(moved.count(), 0);
    EXPECT_EQ(reset.count(), 1);
    EXPECT_FALSE(grid->isAnimating());
    EXPECT_EQ(badges(), upTo(5));
}

TEST_F(Grid, aCardDroppedOnItsOwnPlaceChangesNothing) {
    open(4);
    QSignalSpy moved(grid->model(), &QAbstractItemModel::rowsMoved);
    QSignalSpy reset(grid->model(), &QAbstractItemModel::modelReset);
    GridDrag drag(*grid);
    ASSERT_TRUE(drag.run(1, {cardCenter(*grid, 2), cardCenter(*grid, 1)}));
    EXPECT_TRUE(drag.dropAccepted);
    EXPECT_EQ(order(), (QStringList{"1", "2", "3", "4"}));
    EXPECT_EQ(selected(), std::vector<int>{1});
    EXPECT_EQ(moved.count() + reset.count(), 0);
}

TEST_F(Grid, dropPositionsFollowThePointer) {
    open(6);
    const int count = 6;
    const struct {
        QPoint point;
        int expected;
    } cases[] = {
        {cardPoint(*grid, 2, 0.5), 2},       {cardPoint(*grid, 2, 0.1), 2},
        {cardPoint(*grid, 2, 0.9), 3},       {cardPoint(*grid, 0, -0.1), 0},
        {cardPoint(*grid, 3, 1.15), 4},      {cardPoint(*grid, 5, 0.9), count},
        {cardPoint(*grid, 5, 2.0), count},   {QPoint(30, 440), count},
        {cardPoint(*grid, 4, 0.5, 1.02), 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(std::make_pair(c.point.x(), c.point.y())));
        EXPECT_EQ(grid->dropPosition(c.point), c.expected);
    }
}

TEST_F(Grid, onlyItsOwnCardsCanBeDropped) {
    open(4);
    // Files from the file manager, and data of the grid's own type from anywhere else.
    QMimeData files;
    files.setUrls({QUrl::fromLocalFile(at("1.png"))});
    QMimeData forged;
    forged.setData(OrderModel::dragType(), "0");
    for (const QMimeData* data : {&files, &forged}) {
        const OrderTesting::ForeignDrop dropped =
            OrderTesting::dropForeign(*grid, *data, cardCenter(*grid, 2));
        EXPECT_FALSE(dropped.dragAccepted);
        EXPECT_FALSE(dropped.dropAccepted);
    }
    EXPECT_EQ(order(), (QStringList{"1", "2", "3", "4"}));

    // Cards dragged out of the grid and let go elsewhere change nothing, and the next drag
    // starts clean.
    GridDrag away(*grid);
    ASSERT_TRUE(away.run(0, {cardCenter(*grid, 2)}, GridDrag::Ending::leave));
    EXPECT_FALSE(away.dropAccepted);
    EXPECT_EQ(order(), (QStringList{"1", "2", "3", "4"}));
    EXPECT_TRUE(grid->draggedRows().empty());
    EXPECT_FALSE(grid->dropIndicator());
    const OrderTesting::ForeignDrop late = OrderTesting::dropForeign(*grid, forged, cardCenter(*grid, 1));
    EXPECT_FALSE(late.dropAccepted);

    GridDrag again(*grid);
    ASSERT_TRUE(again.run(3, {cardCenter(*grid, 0)}));
    EXPECT_EQ(order(), (QStringList{"4", "1", "2", "3"}));
}

TEST_F(Grid, keepsFourColumnsWhenItScrolls) {
    EXPECT_EQ(OrderCell::gridWidth, 494);
    EXPECT_EQ(OrderGridView::itemRect(0), QRect(18, 4, 104, 166));
    EXPECT_EQ(OrderGridView::itemRect(3), QRect(372, 4, 104, 166));
    EXPECT_EQ(OrderGridView::itemRect(5), QRect(136, 184, 104, 166));
    EXPECT_EQ(OrderGridView::contentHeight(8), 4 + 166 + 14 + 166 + 18);

    open(9);
    EXPECT_EQ(grid->size(), QSize(494, 470));
    EXPECT_EQ(grid->viewport()->width(), 494);
    EXPECT_GT(grid->verticalScrollBar()->maximum(), 0);
    EXPECT_EQ(grid->visualRect(grid->model()->index(3, 0)).topLeft(), QPoint(372, 4));
    EXPECT_EQ(grid->visualRect(grid->model()->index(4, 0)).topLeft(), QPoint(18, 184));
    // The scroll bar lies in the right margin, clear of the last column.
    QScrollBar* shown = nullptr;
    for (QScrollBar* bar : grid->findChildren<QScrollBar*>())
        if (bar->isVisible()) shown = bar;
    ASSERT_TRUE(shown);
    EXPECT_GE(shown->geometry().left(), 476);
    EXPECT_LE(shown->geometry().right(), 493);

    // The wheel scrolls it, though its own scroll bar stays hidden.
    QWheelEvent wheel(QPointF(200, 200), grid->viewport()->mapToGlobal(QPointF(200, 200)), QPoint(),
                      QPoint(0, -120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(grid->viewport(), &wheel);
    EXPECT_GT(grid->verticalScrollBar()->value(), 0);
    EXPECT_EQ(shown->value(), grid->verticalScrollBar()->value());

    // Scrolled to the end, the last card shows entirely.
    grid->scrollTo(grid->model()->index(8, 0));
    const QRect last = grid->visualRect(grid->model()->index(8, 0));
    EXPECT_GE(last.top(), 0);
    EXPECT_LE(last.bottom(), grid->viewport()->height());
}

// A card held near the bottom edge scrolls the grid down to rows out of view, even with the pointer
// still; near the top edge back up; and it can be dropped there in the same gesture.
TEST_F(Grid, aDragHeldAtAnEdgeScrollsTheGrid) {
    open(16);
    QScrollBar* bar = grid->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 0);
    const int height = grid->viewport()->height();
    const QPoint nearBottom(200, height - 4);
    const QPoint nearTop(200, 3);
    const QPoint middle(200, height / 2);

    GridDrag drag(*grid);
    ASSERT_TRUE(drag.run(0, {cardCenter(*grid, 1), nearBottom}, GridDrag::Ending::drop, [&] {
        EXPECT_TRUE(QTest::qWaitFor([&] { return bar->value() == bar->maximum(); }, 5000));
        EXPECT_FALSE(grid->isScrollingAtEdge());
        // The bar follows the cards that scrolled under the pointer: now below the last row.
        EXPECT_EQ(grid->dropIndicator(), 16);

        EXPECT_TRUE(drag.moveTo(nearTop));
        EXPECT_TRUE(QTest::qWaitFor([&] { return bar->value() < bar->maximum() - 40; }, 5000));
        // Away from the edges it stops where it is.
        EXPECT_TRUE(drag.moveTo(middle));
        EXPECT_FALSE(grid->isScrollingAtEdge());
        EXPECT_GT(bar->value(), 0);

        EXPECT_TRUE(drag.moveTo(nearBottom));
        EXPECT_TRUE(QTest::qWaitFor([&] { return bar->value() == bar->maximum(); }, 5000));
        EXPECT_TRUE(drag.moveTo(cardPoint(*grid, 13, 0.3)));
    }));
    EXPECT_TRUE(drag.dropAccepted);
    EXPECT_EQ(order(), (QStringList{"2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12", "13", "1", "14",
                                    "15", "16"}));
    EXPECT_FALSE(grid->isScrollingAtEdge());
}

// A drag of several cards shows its first card just as a drag of that card alone does, its name
// readable, with nothing of the other cards over it or below it; only their count is added.
TEST_F(Grid, aDragOfSeveralCardsKeepsTheNameReadable) {
    open(5);
    ASSERT_TRUE(OrderTesting::waitForLoads(session()));
    select({1});
    GridDrag one(*grid);
    ASSERT_TRUE(one.run(1, {cardCenter(*grid, 4)}, GridDrag::Ending::leave));
    select({1, 2, 3});
    GridDrag three(*grid);
    ASSERT_TRUE(three.run(1, {cardCenter(*grid, 4)}, GridDrag::Ending::leave));
    EXPECT_EQ(three.payload, QByteArray("1\n2\n3"));

    // The pictures laid over each other at the pointer, in the single one's coordinates; outside a
    // picture counts as transparent.
    const QImage single = one.picture.toImage();
    const QImage several = three.picture.toImage();
    const QPoint shift = three.hotSpot - one.hotSpot;
    const auto at = [](const QImage& image, QPoint point) {
        return image.rect().contains(point) ? image.pixel(point) : QRgb(0);
    };
    const QRect both = single.rect().united(several.rect().translated(-shift));
    const auto differing = [&](int fromY, int toY) {
        int count = 0;
        for (int y = std::max(fromY, both.top()); y < std::min(toY, both.bottom() + 1); ++y)
            for (int x = both.left(); x <= both.right(); ++x)
                if (at(single, {x, y}) != at(several, QPoint(x, y) + shift)) ++count;
        return count;
    };
    // From the middle of the card down, the name included.
    EXPECT_EQ(differing(single.height() / 2, both.bottom() + 1), 0);
    // The count shows at the top.
    EXPECT_GT(differing(both.top(), single.height() / 2), 0);
}

TEST_F(Grid, selectsByRubberBandAndKeys) {
    open(6);
    // From empty space left of the first card across the first two.
    QTest::mousePress(grid->viewport(), Qt::LeftButton, {}, QPoint(6, 2));
    QTest::mouseMove(grid->viewport(), cardCenter(*grid, 1));
    QTest::mouseRelease(grid->viewport(), Qt::LeftButton, {}, cardCenter(*grid, 1));
    EXPECT_EQ(selected(), (std::vector<int>{0, 1}));

    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cardCenter(*grid, 1));
    EXPECT_EQ(selected(), std::vector<int>{1});
    QTest::keyClick(grid, Qt::Key_Down);
    EXPECT_EQ(selected(), std::vector<int>{5});
    QTest::keyClick(grid, Qt::Key_Left, Qt::ShiftModifier);
    EXPECT_EQ(selected(), (std::vector<int>{4, 5}));
}

TEST_F(Grid, spaceAndDoubleClickPreviewTheFiles) {
    open(6);
    ASSERT_TRUE(QTest::qWaitFor([&] { return grid->hasFocus(); }));
    QTest::keyClick(grid, Qt::Key_Space);
    PreviewPanel* panel = PreviewPanel::existing();
    ASSERT_TRUE(panel);
    EXPECT_TRUE(panel->isShown());
    EXPECT_EQ(panel->owner(), grid);
    EXPECT_EQ(panel->currentIndex(), 0);
    EXPECT_EQ(panel->currentPath(), at("1.png"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return panel->picture().has_value(); }, 10000));
    EXPECT_EQ(panel->picture()->size(), QSize(30, 20));

    // Space again, from the grid, closes it.
    QTest::keyClick(grid, Qt::Key_Space);
    EXPECT_FALSE(panel->isShown());
    EXPECT_EQ(panel->owner(), nullptr);

    select({2, 4});
    QTest::keyClick(grid, Qt::Key_Space);
    EXPECT_TRUE(panel->isShown());
    EXPECT_EQ(panel->currentIndex(), 2);
    // The arrow keys step through the files, within the list.
    QTest::keyClick(panel, Qt::Key_Right);
    EXPECT_EQ(panel->currentPath(), at("4.png"));
    QTest::keyClick(panel, Qt::Key_End);
    for (int i = 0; i < 8; ++i)
        QTest::keyClick(panel, Qt::Key_Left);
    EXPECT_EQ(panel->currentIndex(), 0);
    // Space in the panel closes it too.
    QTest::keyClick(panel, Qt::Key_Space);
    EXPECT_FALSE(panel->isShown());

    // A double click on a card selects only it and previews it.
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, cardCenter(*grid, 1));
    EXPECT_EQ(selected(), std::vector<int>{1});
    EXPECT_TRUE(panel->isShown());
    EXPECT_EQ(panel->currentIndex(), 1);
    // With the panel open, Space moves nothing; a newly selected card is shown on the next Space.
    QTest::keyClick(grid, Qt::Key_Space);
    EXPECT_FALSE(panel->isShown());

    // Between cards a double click previews nothing.
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, cardPoint(*grid, 0, 1.06));
    EXPECT_FALSE(panel->isShown());

    // A preview that is open when the window closes goes with it.
    QTest::keyClick(grid, Qt::Key_Space);
    EXPECT_TRUE(panel->isShown());
    view->window()->close();
    EXPECT_FALSE(panel->isShown());
    EXPECT_EQ(panel->owner(), nullptr);
    EXPECT_EQ(panel->model(), nullptr);
}

TEST_F(Grid, anOpenPreviewFollowsTheSelection) {
    open(5);
    QTest::keyClick(grid, Qt::Key_Space);
    PreviewPanel* panel = PreviewPanel::existing();
    ASSERT_TRUE(panel && panel->isShown());
    select({3});
    grid->showPreview();
    EXPECT_TRUE(panel->isShown());
    EXPECT_EQ(panel->currentIndex(), 3);
    EXPECT_EQ(panel->currentPath(), at("4.png"));
}

TEST_F(Grid, cardsShowPageCountsNumbersAndNames) {
    LangScope english(Lang::en);
    const QString longName =
        QStringLiteral("a rather long file name that does not fit <img src=x> below a card.png");
    Fixtures::pdf(at("twelve.pdf"), 12);
    Fixtures::pdf(at("one.pdf"), 1);
    Fixtures::image(at(longName), 20, 20);
    view = OrderTesting::openWindow(loose({at("twelve.pdf"), at("one.pdf"), at(longName), at("twelve.pdf")}));
    ASSERT_TRUE(view);
    grid = view->grid();
    // Both cards of the same file wait on one load (some loads may be done by now).
    EXPECT_LE(session().pictures().loading().size(), 3);
    ASSERT_TRUE(OrderTesting::waitForLoads(session()));
    EXPECT_EQ(session().pictures().thumbs().size(), 3);

    OrderCell cell;
    cell.show(session().model().index(0), 1);
    EXPECT_FALSE(cell.pagesHidden());
    EXPECT_EQ(cell.pagesText(), QStringLiteral("12 pages"));
    const QRectF card = OrderCell::cardFrame();
    EXPECT_DOUBLE_EQ(cell.pagesFrame().right(), card.right() - 6);
    EXPECT_DOUBLE_EQ(cell.pagesFrame().bottom(), card.bottom() - 6);
    EXPECT_DOUBLE_EQ(cell.pagesFrame().height(), 16);
    EXPECT_TRUE(cell.picture().has_value());

    cell.show(session().model().index(1), 2);
    EXPECT_TRUE(cell.pagesHidden());
    cell.show(session().model().index(2), 3);
    EXPECT_TRUE(cell.pagesHidden());
    EXPECT_EQ(cell.name(), longName);
    EXPECT_EQ(cell.accessibleLabel(), QStringLiteral("3. ") + longName);

    // The badge is a capsule 20 high, at least 20 wide, in the card's top-left corner.
    cell.setNumber(7);
    EXPECT_EQ(cell.badge().size(), QSizeF(20, 20));
    EXPECT_EQ(cell.badge().frame().topLeft(), card.topLeft() + QPointF(6, 6));
    cell.setNumber(1234);
    const double label = QFontMetricsF(OrderBadge::font()).horizontalAdvance(QStringLiteral("1234"));
    ASSERT_GT(label, 10);
    EXPECT_DOUBLE_EQ(cell.badge().size().width(), label + 10);
    EXPECT_DOUBLE_EQ(cell.badge().size().height(), 20);

    // The tool tip is the full name, shown as text, not as markup.
    const QString tip = grid->model()->index(2, 0).data(Qt::ToolTipRole).toString();
    EXPECT_TRUE(tip.contains(longName.toHtmlEscaped()));
    EXPECT_FALSE(tip.contains(QStringLiteral("<img")));
    EXPECT_EQ(grid->model()->index(1, 0).data(Qt::AccessibleTextRole).toString(),
              QStringLiteral("2. one.pdf"));
}

namespace {

double contrast(const QColor& a, const QColor& b) {
    const auto luminance = [](const QColor& c) {
        const auto linear = [](double v) {
            return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * linear(c.redF()) + 0.7152 * linear(c.greenF()) + 0.0722 * linear(c.blueF());
    };
    const double x = luminance(a), y = luminance(b);
    return (std::max(x, y) + 0.05) / (std::min(x, y) + 0.05);
}

} // namespace

// The selected card's edge, as drawn, stands out against the card in light and dark alike.
TEST(Card, theSelectedEdgeStandsOutInBothSchemes) {
    for (ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
        SCOPED_TRACE(scheme == ColorScheme::dark ? "dark" : "light");
        ScopedScheme forced(scheme);
        QImage image(130, 170, QImage::Format_ARGB32_Premultiplied);
        image.fill(Win::base.resolve());
        QPainter painter(&image);
        OrderCard card;
        card.setSelected(true);
        card.paint(painter, QRectF(10, 10, 104, 138));
        painter.end();
        // Halfway down the left side: inside the edge, and well inside the card.
        const QColor edge = image.pixelColor(11, 79);
        const QColor face = image.pixelColor(40, 79);
        EXPECT_EQ(face.rgb(), Win::card.resolve().rgb());
        EXPECT_GE(contrast(edge, face), 3.0)
            << edge.name().toStdString() << " on " << face.name().toStdString();
    }
}
