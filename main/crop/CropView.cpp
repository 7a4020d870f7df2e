/*
 * Builds the crop window's widgets once and from then on lets them mirror the session. User input
 * goes to the session's operations, and the session's changed() signal leads back to refresh(),
 * which rereads the whole state instead of tracking what changed. Both columns must exist before
 * the first refresh() or applyColors(), since these use nearly all widgets without a null test;
 * the step row is the exception, because it is made only for two or more images. While a typed
 * size is being written in several steps, the flag writing holds refresh() back, so the field
 * under the caret is not overwritten halfway.
 */
#include "CropView.h"

#include "CropCanvas.h"
#include "CropMetrics.h"
#include "CropSession.h"
#include "FixedMenu.h"
#include "PanelButton.h"
#include "PanelTone.h"
#include "RatioButton.h"
#include "StepButton.h"
#include "engine/InputDetection.h"
#include "engine/LS.h"
#include "engine/Loc.h"
#include "engine/SizeLimit.h"
#include "orb/CardStyle.h"
#include "orb/TextColor.h"
#include "orb/Theme.h"
#include "orb/UiFont.h"
#include "orb/WindowBand.h"
#include "platform/desktop/Appearance.h"

#include <QBoxLayout>
#include <QFontMetricsF>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QShortcut>
#include <QTimer>

#include <cmath>

using namespace CropMetrics;

namespace {

// A line of Win::line at an opacity, thinner than a pixel.
class Rule : public QWidget {
public:
    Rule(Qt::Orientation orientation, double opacity, int indent, QWidget* parent)
        : QWidget(parent)
        , orientation(orientation)
        , opacity(opacity)
        , indent(indent) {
        // The layout reserves a whole unit across the line, although paintEvent() fills only half
        // of it.
        if (orientation == Qt::Vertical)
            setFixedWidth(1);
        else
            setFixedHeight(1);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        // Resolved at each paint and not stored, so applyColors() has no rule to update.
        const QColor line = Win::line.withOpacity(opacity).resolve();
        // Half a unit is one physical pixel on a display with a scale of 2. The indent shortens
        // only a horizontal line, and only at its left end.
        if (orientation == Qt::Vertical)
            painter.fillRect(QRectF(0, 0, 0.5, height()), line);
        else
            painter.fillRect(QRectF(indent, 0, width() - indent, 0.5), line);
    }

private:
    Qt::Orientation orientation;
    double opacity;
    int indent;
};

// Plain text is set because QLabel otherwise guesses from the content whether a string is rich
// text. The label gets no colour here: it must be added to sectionLabels for applyColors() to
// reach it.
QLabel* sectionLabel(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setFont(uiFont(10.5, QFont::DemiBold, 0.3));
    label->setContentsMargins(CropMetrics::titleIndent, 0, 0, CropMetrics::titleGap);
    return label;
}

} // namespace

// The Save button already uses L() with the same Korean word, so this title, worded differently in
// English and Japanese, is picked by language here. Every language without a case of its own gets
// the Korean text.
QString CropView::saveAsTitle() {
    switch (Loc::lang()) {
    case Lang::en:
        return QStringLiteral("Save as");
    case Lang::ja:
        return QString::fromUtf8("保存形式");
    default:
        return QString::fromUtf8("저장");
    }
}

// panelWidth() measures this same text to size the panel, and counts on a size of 1 × 1 putting
// exactly two digits into it.
QString CropView::resultText(QSize size, ImageFormat format) {
    return QString::number(size.width()) + QStringLiteral(" × ") + QString::number(size.height()) +
           QStringLiteral(" px · ") + format.label();
}

// The sums below repeat by hand the fonts, margins and gaps that sidePanel(), saveCard() and
// addActions() use. A change there must be made here too, or a row may no longer fit the fixed
// panel width.
int CropView::panelWidth() {
    using namespace CropMetrics;
    // The least width where the rows fit; wider where a language needs more.
    const QFontMetricsF metrics(uiFont(11.5));
    // Both menus have the same width, so the longer of the two titles decides for both rows.
    const qreal rowTitle =
        std::max(metrics.horizontalAdvance(L("포맷")), metrics.horizontalAdvance(L("용량")));
    const qreal menuRow = rowInset + rowTitle + rowGap + menuWidth + rowEnd + textSlack;
    // The longest result: two sides of five of the widest digit (typed sizes stop at 20000), and the
    // longest format name.
    const QFontMetricsF bold(uiFont(11.5, QFont::DemiBold));
    // Digits can differ in width in a proportional font, so the widest is searched for.
    qreal digit = 0;
    for (char16_t d = u'0'; d <= u'9'; ++d)
        digit = std::max(digit, bold.horizontalAdvance(QChar(d)));
    qreal result = 0;
    for (ImageFormat format : ImageFormat::allCases()) {
        const qreal oneByOne = bold.horizontalAdvance(resultText(QSize(1, 1), format));
        // Swaps the two measured ones for ten of the widest digit, five per side. With a "1" of 5
        // units and a widest digit of 7, the text grows by 70 - 10 = 60 units.
        result = std::max(result, oneByOne - 2 * bold.horizontalAdvance(QChar(u'1')) + 10 * digit);
    }
    const qreal resultRow = metrics.horizontalAdvance(L("결과")) + resultGap + result + textSlack;
    // Rounded up, since cutting off a fraction would leave the longest row slightly too narrow.
    return int(std::ceil(
        std::max({qreal(panelLeast), panelSide + menuRow + panelSide, panelSide + resultRow + panelSide})));
}

// The session is kept as a plain pointer and not owned, so it must outlive the view's use of it.
CropView::CropView(CropSession* session, QWidget* parent)
    : QWidget(parent)
    , model(session) {
    setFocusPolicy(Qt::StrongFocus);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    // Ties the view to its layout's size hint: it cannot be stretched, and it follows when the
    // content needs another size.
    row->setSizeConstraint(QLayout::SetFixedSize);
    QWidget* left = canvasColumn();
    row->addWidget(left);
    row->addWidget(new Rule(Qt::Vertical, 0.1, 0, this));
    QWidget* panel = sidePanel();
    row->addWidget(panel);
    // Read only after canvasColumn() has run: a counter that is still null then means there is no
    // step row, and its gap and height are left out.
    left->setFixedHeight(CropCanvas::box + 2 * canvasMargin + (counter ? canvasGap + stepHeight : 0));
    // A minimum and not a fixed height, so the panel can grow taller than the canvas column when
    // its rows need it.
    panel->setMinimumHeight(left->height());

    connect(model, &CropSession::changed, this, &CropView::refresh);
    connect(&Appearance::instance(), &Appearance::changed, this, &CropView::applyColors);
    applyColors();
    // The session may have had its state long before this connection existed, so the first fill
    // cannot wait for a signal.
    refresh();
}

QWidget* CropView::canvasColumn() {
    auto* left = new WindowBand(Win::base, this);
    auto* column = new QVBoxLayout(left);
    column->setContentsMargins(canvasMargin, canvasMargin, canvasMargin, canvasMargin);
    column->setSpacing(canvasGap);
    picture = new CropCanvas(model, left);
    column->addWidget(picture);
    // With a single image back, forward and counter stay null and the arrow shortcuts are not
    // made; refresh() and applyColors() test for that.
    if (model->items().size() >= 2) column->addLayout(stepRow(left));
    column->addStretch();
    return left;
}

// Sets back, forward and counter together, so a test of one of them covers the others.
QLayout* CropView::stepRow(QWidget* left) {
    auto* steps = new QHBoxLayout;
    steps->setSpacing(stepGap);
    back = new StepButton(StepButton::Direction::back, left);
    forward = new StepButton(StepButton::Direction::forward, left);
    counter = new QLabel(left);
    counter->setFont(uiFont(11.5, QFont::Medium));
    steps->addStretch();
    steps->addWidget(back);
    steps->addWidget(counter);
    steps->addWidget(forward);
    steps->addStretch();
    connect(back, &QAbstractButton::clicked, this, [this] { model->step(-1); });
    connect(forward, &QAbstractButton::clicked, this, [this] { model->step(1); });
    // Caret keys stay with a text field that has the keyboard: it takes them first.
    auto* previous = new QShortcut(QKeySequence(Qt::Key_Left), this);
    auto* next = new QShortcut(QKeySequence(Qt::Key_Right), this);
    // Window context lets the arrows work whichever widget of the active window has the keyboard,
    // not just this view.
    previous->setContext(Qt::WindowShortcut);
    next->setContext(Qt::WindowShortcut);
    // Unlike the buttons, the shortcuts stay enabled at the first and last image; they rely on
    // step() doing nothing where there is no image.
    connect(previous, &QShortcut::activated, this, [this] { model->step(-1); });
    connect(next, &QShortcut::activated, this, [this] { model->step(1); });
    return steps;
}

QWidget* CropView::sidePanel() {
    auto* panel = new WindowBand(Win::veil, this);
    panel->setFixedWidth(panelWidth());
    auto* stack = new QVBoxLayout(panel);
    stack->setContentsMargins(panelSide, panelTop, panelSide, panelBottom);
    stack->setSpacing(0);
    // Collects each title as it is placed, so that applyColors() can recolour them all.
    const auto addTitle = [&](QLabel* title) {
        sectionLabels.push_back(title);
        stack->addWidget(title);
    };
    const auto addCard = [&](QWidget* card) {
        panel->backCard(card);
        stack->addWidget(card);
    };
    addTitle(sectionLabel(L("비율"), panel));
    addCard(ratioCard(panel));
    stack->addSpacing(sectionGap);
    addTitle(sectionLabel(L("크기"), panel));
    addCard(sizeCard(panel));
    stack->addSpacing(sectionGap);
    saveAs = sectionLabel(saveAsTitle(), panel);
    addTitle(saveAs);
    addCard(saveCard(panel));
    stack->addSpacing(resultAbove);
    // Takes up spare height, which keeps the result line and the buttons at the foot; the spacing
    // before it remains as the least gap.
    stack->addStretch();
    addActions(panel, stack);
    return panel;
}

// A button's position in ratios is also its position in CropRatios::allCases(). chooseRatio() and
// refresh() both depend on that shared index, so the buttons must be added in this order.
QWidget* CropView::ratioCard(QWidget* panel) {
    auto* card = new QWidget(panel);
    auto* grid = new QGridLayout(card);
    grid->setContentsMargins(ratioInset, ratioInset, ratioInset, ratioInset);
    grid->setSpacing(ratioGap);
    const auto& cases = CropRatios::allCases();
    for (size_t i = 0; i < cases.size(); ++i) {
        auto* button = new RatioButton(CropRatios::label(cases[i]), card);
        // Fills two columns row by row: index 3 lands in row 1, column 1.
        grid->addWidget(button, int(i / 2), int(i % 2));
        ratios.push_back(button);
        connect(button, &QAbstractButton::clicked, this, [this, i] { chooseRatio(int(i)); });
    }
    return card;
}

QWidget* CropView::sizeCard(QWidget* panel) {
    auto* card = new QWidget(panel);
    auto* sizeRow = new QHBoxLayout(card);
    sizeRow->setContentsMargins(sizeInset, sizeInset, sizeInset, sizeInset);
    sizeRow->setSpacing(sizeGap);
    width = new QLineEdit(card);
    height = new QLineEdit(card);
    for (QLineEdit* field : {width, height}) {
        field->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        field->setFont(uiFont(12));
        field->setMinimumWidth(10);
        // Ignoring the width hint lets the equal stretch factors split the row evenly; a line
        // edit's own hint is far wider than the panel can spare.
        field->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    }
    width->setObjectName(QStringLiteral("width"));
    height->setObjectName(QStringLiteral("height"));
    times = new QLabel(QString(QChar(0x00D7)), card);
    times->setFont(uiFont(11));
    pixels = new QLabel(QStringLiteral("px"), card);
    pixels->setFont(uiFont(11));
    sizeRow->addWidget(width, 1);
    sizeRow->addWidget(times);
    sizeRow->addWidget(height, 1);
    sizeRow->addWidget(pixels);
    // textEdited fires for the user's edits only, not for setText(), so the texts that refresh()
    // puts in do not come back as input.
    connect(width, &QLineEdit::textEdited, this, [this](const QString& text) { writeSize(true, text); });
    connect(height, &QLineEdit::textEdited, this, [this](const QString& text) { writeSize(false, text); });
    return card;
}

QWidget* CropView::saveCard(QWidget* panel) {
    auto* card = new QWidget(panel);
    auto* rows = new QVBoxLayout(card);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(0);
    // Builds one titled row and returns its menu, which has no entries until refreshMenus() fills
    // it.
    const auto saveRow = [&](const QString& title) {
        auto* line = new QWidget(card);
        line->setFixedHeight(rowHeight);
        auto* items = new QHBoxLayout(line);
        items->setContentsMargins(rowInset, 0, rowEnd, 0);
        items->setSpacing(rowGap);
        auto* label = new QLabel(title, line);
        label->setFont(uiFont(11.5));
        label->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
        rowTitles.push_back(label);
        auto* menu = new FixedMenu(line);
        menu->setFixedWidth(menuWidth);
        menu->setFont(uiFont(11.5));
        items->addWidget(label);
        items->addStretch();
        items->addWidget(menu);
        rows->addWidget(line);
        return menu;
    };
    formatPicker = saveRow(L("포맷"));
    // Indented like the row titles, so the line starts level with their text.
    rows->addWidget(new Rule(Qt::Horizontal, 0.07, rowInset, card));
    limitPicker = saveRow(L("용량"));
    return card;
}

void CropView::addActions(QWidget* panel, QVBoxLayout* stack) {
    auto* resultRow = new QHBoxLayout;
    resultRow->setSpacing(resultGap);
    resultRow->setContentsMargins(0, 0, 0, resultBelow);
    resultTitle = new QLabel(L("결과"), panel);
    result = new QLabel(panel);
    resultTitle->setFont(uiFont(11.5));
    result->setFont(uiFont(11.5, QFont::DemiBold));
    resultRow->addWidget(resultTitle);
    resultRow->addStretch();
    resultRow->addWidget(result);
    stack->addLayout(resultRow);
    // Gets its text from refresh(), because the wording depends on how many images are changed.
    saveAction = new PanelButton(PanelButton::Kind::save, panel);
    cancelAction = new PanelButton(PanelButton::Kind::cancel, panel);
    cancelAction->setText(L("취소"));
    stack->addWidget(saveAction);
    stack->addSpacing(buttonGap);
    stack->addWidget(cancelAction);
    connect(saveAction, &QAbstractButton::clicked, this, [this] { model->save(); });
    connect(cancelAction, &QAbstractButton::clicked, this, [this] { window()->close(); });
}

void CropView::chooseRatio(int index) {
    const CropRatio ratio = CropRatios::allCases()[size_t(index)];
    // Must be worked out before setRatio(), after which the session already reports custom and the
    // switch could not be told any more.
    const bool toCustom = ratio == CropRatio::custom && model->ratio() != CropRatio::custom;
    model->setRatio(ratio);
    // Only a click on the custom button moves the keyboard, and only with nothing typed yet: typing
    // into a field that switches to custom keeps the keyboard where it is.
    if (toCustom && model->widthText().isEmpty() && model->heightText().isEmpty()) {
        // The focus moves in the next turn of the event loop, once the click has been handled. The
        // guarded pointer covers a field that is gone by then.
        const QPointer<QLineEdit> field(width);
        QTimer::singleShot(0, this, [field] {
            if (field) field->setFocus(Qt::OtherFocusReason);
        });
    }
}

// Takes one keystroke into the session. Typing while another ratio is chosen switches to custom
// first, so the number counts as an exact size.
void CropView::writeSize(bool widthSide, const QString& text) {
    const bool custom = model->ratio() == CropRatio::custom;
    // Outside custom the fields are shown empty, so an empty text is no size and must not switch
    // the ratio.
    if (!custom && text.isEmpty()) return;
    // The setters below can each report a change. With a fixed ratio chosen and "8" typed as the
    // width, a refresh between the switch to custom and setWidthText() would find an empty width
    // in the session and wipe the "8" from the field.
    writing = true;
    if (!custom) {
        // Cleared before the switch, so that numbers from an earlier custom size do not return
        // beside the new one.
        model->setWidthText(QString());
        model->setHeightText(QString());
        model->setRatio(CropRatio::custom);
    }
    if (widthSide)
        model->setWidthText(text);
    else
        model->setHeightText(text);
    writing = false;
    // Makes up for the signals ignored meanwhile; the field now matches the session and keeps its
    // caret.
    refresh();
}

void CropView::refresh() {
    if (writing) return;
    const CropRatio ratio = model->ratio();
    const auto& cases = CropRatios::allCases();
    for (size_t i = 0; i < ratios.size(); ++i)
        ratios[i]->setSelected(cases[i] == ratio);

    const bool custom = ratio == CropRatio::custom;
    const QSize size = model->resultSize();
    // Sets the text only when it differs, because setText() moves the caret to the end and drops
    // the selection. The placeholder shows the resulting size whenever the field is empty, which
    // is the case for every ratio but custom.
    const auto show = [](QLineEdit* field, const QString& text, int placeholder) {
        if (field->text() != text) field->setText(text);
        field->setPlaceholderText(QString::number(placeholder));
    };
    show(width, custom ? model->widthText() : QString(), size.width());
    show(height, custom ? model->heightText() : QString(), size.height());

    result->setText(resultText(size, model->outputFormat()));
    // The index counts from 0, so index 0 of three images reads "1 / 3".
    if (counter)
        counter->setText(QString::number(model->index() + 1) + QStringLiteral(" / ") +
                         QString::number(model->items().size()));
    if (back) {
        back->setEnabled(model->index() > 0);
        forward->setEnabled(model->index() + 1 < int(model->items().size()));
    }

    const int changed = model->changedCount();
    // Zero or one changed image gives the plain wording; from two on the count is part of the
    // text.
    saveAction->setText(changed < 2 ? L("저장") : L(LS::format("%@장 저장", changed)));
    const bool oversized = model->isOversized();
    // The same conditions under which save() refuses. keyPressEvent() reads this enabled state, so
    // Return follows it too.
    saveAction->setEnabled(changed > 0 && !model->saving() && !oversized);
    // While a save runs, the window stays until the save ends.
    cancelAction->setEnabled(!model->saving());
    refreshMenus();
    // Needed here as well as on a change of appearance, because the result's colour depends on
    // whether the output is oversized.
    applyColors();
}

// Both menus are rebuilt at each refresh, since the limit presets depend on the output format.
// Titles and values are parallel lists, in which an entry without a title is a separator.
void CropView::refreshMenus() {
    FixedMenu::Titles formatTitles{L("원본"), std::nullopt};
    // An empty value stands for two things here: the original format at index 0 and the separator
    // at index 1. Only the position tells them apart, hence the tests for index 1 below.
    std::vector<std::optional<ImageFormat>> formatValues{std::nullopt, std::nullopt};
    for (ImageFormat format : CropSession::formats()) {
        formatTitles.push_back(format.label());
        formatValues.push_back(format);
    }
    int formatSelected = 0;
    for (size_t i = 0; i < formatValues.size(); ++i)
        if (i != 1 && formatValues[i] == model->format()) {
            formatSelected = int(i);
            break;
        }
    // The handler keeps its own copy of the values, so an index always refers to the list its
    // titles were made from.
    formatPicker->refresh(formatTitles, formatSelected, [this, formatValues](int index) {
        if (index == 1 || index < 0 || index >= int(formatValues.size())) return;
        model->setFormat(formatValues[size_t(index)]);
    });

    // 0 is the original size, -1 asks for a limit; separators have no value.
    std::vector<std::optional<qint64>> values{0, std::nullopt};
    const std::vector<qint64> presets = SizeLimit::presets(model->outputFormat());
    for (qint64 preset : presets)
        values.push_back(preset);
    values.push_back(std::nullopt);
    const std::optional<qint64> limit = model->limit();
    // A limit that is not a preset gets an entry of its own, or the menu could not show it as
    // chosen. A limit of 3000000 outside the presets gives 0, separator, presets, separator,
    // 3000000, -1.
    if (limit && std::find(presets.begin(), presets.end(), *limit) == presets.end()) values.push_back(*limit);
    values.push_back(CropSession::customLimit);
    FixedMenu::Titles limitTitles;
    int limitSelected = -1;
    for (size_t i = 0; i < values.size(); ++i) {
        const std::optional<qint64>& value = values[i];
        if (!value)
            limitTitles.push_back(std::nullopt);
        else if (*value == 0)
            limitTitles.push_back(L("원본 용량"));
        else if (*value == CropSession::customLimit)
            limitTitles.push_back(L("직접 입력…"));
        else
            limitTitles.push_back(L(LS::format("%@ 이하", SizeLimit::label(*value))));
        // No limit counts as 0 and so selects the first entry. Separators are passed over, and the
        // first match stands.
        if (limitSelected < 0 && value && *value == limit.value_or(0)) limitSelected = int(i);
    }
    limitPicker->refresh(limitTitles, std::max(0, limitSelected), [this, values](int index) {
        if (index < 0 || index >= int(values.size()) || !values[size_t(index)]) return;
        const qint64 value = *values[size_t(index)];
        // Nothing is stored yet: the session asks through its signal, and the change it reports
        // after the answer, even after Cancel, sets the menu back to the real choice.
        if (value == CropSession::customLimit) return model->askLimit();
        // The entry for the original size holds 0, which the session knows as no limit.
        model->setLimit(value >= 1 ? std::optional<qint64>(value) : std::nullopt);
    });
}

// Palettes and labels hold resolved colours, which do not follow a change of appearance by
// themselves, so they are all set again here.
void CropView::applyColors() {
    for (QLabel* label : sectionLabels)
        setTextColor(label, PanelTone::sectionTitle.resolve());
    for (QLabel* label : rowTitles)
        setTextColor(label, Win::text.resolve());
    setTextColor(times, PanelTone::times.resolve());
    setTextColor(pixels, PanelTone::pixels.resolve());
    setTextColor(resultTitle, PanelTone::resultTitle.resolve());
    // An output the engine would refuse shows in the failure colour.
    setTextColor(result, (model->isOversized() ? OrbTone::failure : Win::ink).resolve());
    if (counter) setTextColor(counter, Win::text.withOpacity(0.8).resolve());
    for (QLineEdit* field : {width, height}) {
        // Starts from the field's present palette, so the roles not named here keep their colours.
        QPalette palette = field->palette();
        palette.setColor(QPalette::Base, Win::card.resolve());
        palette.setColor(QPalette::Text, Win::ink.resolve());
        palette.setColor(QPalette::PlaceholderText, PanelTone::placeholder.resolve());
        field->setPalette(palette);
    }
    for (FixedMenu* menu : {formatPicker, limitPicker}) {
        QPalette palette = menu->palette();
        // Widget styles differ in the role they draw a menu's face with, so all three get the card
        // colour; the text roles below are set together for the same reason.
        for (QPalette::ColorRole role : {QPalette::Button, QPalette::Base, QPalette::Window})
            palette.setColor(role, Win::card.resolve());
        for (QPalette::ColorRole role : {QPalette::ButtonText, QPalette::Text, QPalette::WindowText})
            palette.setColor(role, Win::ink.resolve());
        menu->setPalette(palette);
    }
}

// Receives the keys that the focused child leaves unhandled, so Return and Escape work from
// wherever the keyboard is as long as that widget passes them on.
void CropView::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Only when Save could be clicked.
        if (saveAction->isEnabled()) model->save();
        // Returns even when Save is disabled: the event stays accepted and does not travel on to
        // the window.
        return;
    case Qt::Key_Escape:
        // Follows the Cancel button, so Escape does nothing while a save runs.
        if (cancelAction->isEnabled()) window()->close();
        return;
    default:
        QWidget::keyPressEvent(event);
    }
}
