/*
 * Builds the window's content as a column of bands: the name row, the hint line with the card
 * grid, and the buttons, with a hairline between neighbours. The bands draw the name box's card
 * and the buttons' faces, while the widgets on top draw little more than text. The view keeps no
 * order of its own: a drop goes from the grid to the session, the session changes the model the
 * grid shows, and its signals then select the moved cards or scroll to the top. Merge and Cancel,
 * by button or key, run the functions set in the session.
 */
#include "OrderView.h"

#include "OrderCell.h"
#include "OrderGridView.h"
#include "OrderSession.h"
#include "engine/LS.h"
#include "orb/CardStyle.h"
#include "orb/ShadowCache.h"
#include "orb/TextColor.h"
#include "orb/Theme.h"
#include "orb/UiFont.h"
#include "orb/WindowBand.h"

#include <QAbstractButton>
#include <QBoxLayout>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>

#include <cmath>
#include <vector>

namespace {

constexpr double buttonRadius = 7;
constexpr int buttonHeight = 28;

QPainterPath rounded(const QRectF& rect, double radius) {
    QPainterPath path;
    path.addRoundedRect(rect, radius, radius);
    return path;
}

// The merge button's face, drawn by its band so the shadow can spill past the button.
void paintMergeFace(QPainter& painter, const QRectF& frame) {
    const QPainterPath face = rounded(frame, buttonRadius);
    // The shadow goes first, so that the gradient covers what of it falls inside the face.
    ShadowCache::paint(painter, face, withOpacity(Shade::ink, 0.1), 0.6, QPointF(0, 0.5));
    QLinearGradient fill(frame.topLeft(), frame.bottomLeft());
    fill.setColorAt(0, Sky::appleTop);
    fill.setColorAt(1, Sky::appleBottom);
    painter.fillPath(face, fill);
}

// The line between two bands.
class Hairline : public QWidget {
public:
    explicit Hairline(QWidget* parent)
        : QWidget(parent) {
        // One pixel high at whatever width the column gives it.
        setFixedHeight(1);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        paintTitlebarHairline(painter, rect());
    }
};

// A button that draws only its label; what stands behind it is drawn by its band. Pressed, the
// label fades, as buttons of this plain kind do.
class LabelButton : public QAbstractButton {
public:
    LabelButton(const QString& text, const QFont& font, const ThemeColor& color, int padding, QWidget* parent)
        : QAbstractButton(parent)
        , color(color)
        , padding(padding) {
        setText(text);
        setFont(font);
        // A click leaves the keyboard focus where it was, in the name field or on the grid, and
        // Tab passes the buttons by.
        setFocusPolicy(Qt::NoFocus);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        connect(this, &QAbstractButton::pressed, this, [this] { repaintBand(); });
        connect(this, &QAbstractButton::released, this, [this] { repaintBand(); });
        // The colour is resolved anew at each paint, so a change of appearance needs a repaint and
        // nothing else. update has several overloads; this picks the one without arguments.
        connect(&Appearance::instance(), &Appearance::changed, this, qOverload<>(&QWidget::update));
    }

    QSize sizeHint() const override {
        // The width is rounded up so the label is not cut, and the padding counts once per side: a
        // text 61.3 wide with padding 14 gives 62 + 28 = 90. The height grows past the usual 28
        // only for a taller font.
        const QFontMetricsF metrics(font());
        return {int(std::ceil(metrics.horizontalAdvance(text()))) + 2 * padding,
                std::max(buttonHeight, int(std::ceil(metrics.height())))};
    }

protected:
    bool hitButton(const QPoint& point) const override {
        // The corners outside the rounded face do not count as the button, so a click there does
        // not press it.
        return rounded(rect(), buttonRadius).contains(point);
    }

    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setOpacity(isDown() ? 0.55 : 1);
        painter.setFont(font());
        painter.setPen(color.resolve());
        painter.drawText(rect(), Qt::AlignCenter | Qt::TextSingleLine, text());
    }

private:
    void repaintBand() {
        // The face belongs to the band, so repainting the button alone would not ask the band to
        // draw it again. geometry() is in the parent's coordinates, which is what the parent's
        // update takes.
        if (parentWidget()) parentWidget()->update(geometry());
        update();
    }

    ThemeColor color;
    int padding;
};

} // namespace

QAbstractButton* OrderView::plain(const QString& text, QWidget* parent) {
    return new LabelButton(text, uiFont(12.5), Win::text, 14, parent);
}

OrderView::OrderView(OrderSession* session, QWidget* parent)
    : QWidget(parent)
    , order(session) {
    // The session becomes a child of the view and is deleted with it; whoever passed it in must
    // not use it after the view is gone.
    order->setParent(this);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // The view takes the size its contents ask for and cannot be resized by hand; the grid's fixed
    // size below feeds into that.
    column->setSizeConstraint(QLayout::SetFixedSize);

    // The name of the merged file.
    auto* header = new WindowBand(Win::veil, this);
    auto* headerRow = new QHBoxLayout(header);
    // The desktop draws its own title bar above, in its own colour: the row gets the same room
    // above as below.
    headerRow->setContentsMargins(18, 12, 18, 12);
    headerRow->setSpacing(10);
    nameLabel = new QLabel(L("이름"), header);
    nameLabel->setFont(uiFont(13));
    auto* nameBox = new QWidget(header);
    nameBox->setFixedHeight(buttonHeight);
    auto* nameRow = new QHBoxLayout(nameBox);
    nameRow->setContentsMargins(10, 0, 10, 0);
    nameRow->setSpacing(0);
    name = new QLineEdit(nameBox);
    name->setObjectName(QStringLiteral("name"));
    // The band draws the box around the field, so the field's own frame would be a second one
    // inside it.
    name->setFrame(false);
    name->setFont(uiFont(13));
    name->setTextMargins(0, 0, 0, 0);
    name->setPlaceholderText(order->placeholder());
    name->setText(order->nameText());
    suffix = new QLabel(order->suffix(), nameBox);
    suffix->setFont(uiFont(13));
    // The suffix is shown letter for letter, never taken as markup.
    suffix->setTextFormat(Qt::PlainText);
    suffix->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    // The field takes all the spare width, which holds the suffix at its own width at the right
    // end of the box.
    nameRow->addWidget(name, 1);
    nameRow->addWidget(suffix);
    header->backCard(nameBox, buttonRadius);
    headerRow->addWidget(nameLabel, 0, Qt::AlignVCenter);
    headerRow->addWidget(nameBox, 1, Qt::AlignVCenter);
    column->addWidget(header);

    column->addWidget(new Hairline(this));

    // The hint and count line over the grid.
    auto* middle = new WindowBand(Win::base, this);
    auto* middleColumn = new QVBoxLayout(middle);
    middleColumn->setContentsMargins(0, 0, 0, 0);
    middleColumn->setSpacing(0);
    auto* hintRow = new QHBoxLayout;
    hintRow->setContentsMargins(18, 12, 18, 6);
    hint = new QLabel(L("드래그하여 순서 변경"), middle);
    count = new QLabel(order->countText(), middle);
    for (QLabel* label : {hint, count})
        label->setFont(uiFont(11.5));
    hintRow->addWidget(hint);
    // Keeps at least 12 pixels between hint and count and takes the rest of the row, so that the
    // count stands at the right edge.
    hintRow->addSpacerItem(new QSpacerItem(12, 0, QSizePolicy::Expanding, QSizePolicy::Minimum));
    hintRow->addWidget(count);
    middleColumn->addLayout(hintRow);
    cards = new OrderGridView(middle);
    cards->setModel(&order->model());
    cards->setAccessibleName(L("PDF 합치기"));
    // The height is chosen once: four files give 200, five give 470. Neither a move nor a sort
    // changes how many files there are, so the height and the count text above need no updating.
    cards->setFixedSize(OrderCell::gridWidth, order->gridHeight());
    middleColumn->addWidget(cards);
    column->addWidget(middle);

    column->addWidget(new Hairline(this));

    // The buttons.
    auto* bar = new WindowBand(Win::veil, this);
    auto* barRow = new QHBoxLayout(bar);
    barRow->setContentsMargins(18, 12, 18, 12);
    barRow->setSpacing(8);
    sort = plain(L("이름순으로 정렬"), bar);
    cancel = plain(L("취소"), bar);
    // Both colours of the pair are the same, so the label does not change with the appearance.
    merge =
        new LabelButton(L("합치기"), uiFont(12.5, QFont::DemiBold), Win::pair(Sky::text, Sky::text), 18, bar);
    for (QAbstractButton* button : {sort, cancel})
        bar->backCard(button, buttonRadius);
    bar->back(merge, paintMergeFace);
    barRow->addWidget(sort);
    // Pushes the sort button to the left edge and the other two to the right.
    barRow->addSpacerItem(new QSpacerItem(8, 0, QSizePolicy::Expanding, QSizePolicy::Minimum));
    barRow->addWidget(cancel);
    barRow->addWidget(merge);
    column->addWidget(bar);

    connect(sort, &QAbstractButton::clicked, order, &OrderSession::sortByName);
    // The functions are looked up at the click, not here, because the window may set them after
    // the view is built; connecting to their present value would keep the empty defaults.
    connect(cancel, &QAbstractButton::clicked, this, [this] { order->cancel(); });
    connect(merge, &QAbstractButton::clicked, this, [this] { order->merge(); });

    // A drop runs through these connections in one go: rows 1 and 3 dropped in front of row 0
    // reach move, which rearranges the model and emits filesMoved(0, 2), and selectRows then
    // selects rows 0 and 1. The selection has to come last, since the model reset for several
    // files clears it.
    connect(cards, &OrderGridView::rowsDropped, order, &OrderSession::move);
    connect(order, &OrderSession::filesMoved, cards, &OrderGridView::selectRows);
    connect(order, &OrderSession::sortedByName, cards, &QAbstractItemView::scrollToTop);

    connect(name, &QLineEdit::textChanged, order, &OrderSession::setNameText);
    connect(order, &OrderSession::nameTextChanged, this, [this] {
        // Text typed in the field comes back here equal and stops. Setting it again would put the
        // cursor at the end and lose the undo history, so only a text set from elsewhere is
        // written.
        if (name->text() != order->nameText()) name->setText(order->nameText());
    });
    connect(order, &OrderSession::placeholderChanged, this,
            [this] { name->setPlaceholderText(order->placeholder()); });

    // Comes after the widgets are made, because it colours the labels and the name field.
    applyColors();
    connect(&Appearance::instance(), &Appearance::changed, this, &OrderView::applyColors);
}

void OrderView::applyColors() {
    setTextColor(nameLabel, Win::ink.resolve());
    setTextColor(suffix, Win::text.withOpacity(0.45).resolve());
    for (QLabel* label : {hint, count})
        setTextColor(label, Win::text.withOpacity(0.55).resolve());

    // Starting from the field's present palette leaves the other roles alone. The transparent base
    // lets the card drawn by the band show through.
    QPalette field = name->palette();
    field.setColor(QPalette::Base, Qt::transparent);
    field.setColor(QPalette::Text, Win::ink.resolve());
    field.setColor(QPalette::PlaceholderText, Win::text.withOpacity(0.35).resolve());
    field.setColor(QPalette::Highlight, withOpacity(Sky::appleBottom, 0.55));
    field.setColor(QPalette::HighlightedText, Win::ink.resolve());
    name->setPalette(field);
}

void OrderView::keyPressEvent(QKeyEvent* event) {
    // Keys get here once the focused child has let them pass, as a line edit does with Return, so
    // Return merges while a name is being typed. Other keys go on to the base class, which leaves
    // them to the parent.
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        order->merge();
        return;
    case Qt::Key_Escape:
        order->cancel();
        return;
    default:
        QWidget::keyPressEvent(event);
    }
}
