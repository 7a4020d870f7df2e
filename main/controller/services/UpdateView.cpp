/*
 * Builds the content of the update window once, in the constructor, and afterwards changes nothing
 * but its colours. The icon stands beside a fixed-width column of labels and buttons, and the two
 * callbacks are moved into the buttons' click handlers. applyColors() runs at the end of
 * construction and again on each Appearance change, writing freshly resolved theme colours into
 * the palettes. paintEvent() resolves the background anew at each paint, so it follows the same
 * change.
 */
#include "UpdateView.h"

#include "engine/LS.h"
#include "orb/CardStyle.h"
#include "orb/OrbGlyph.h"
#include "orb/Theme.h"
#include "orb/UiFont.h"
#include "platform/desktop/Appearance.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The format is set before the text: a QLabel guesses the format by default, and a release note
// that looks like markup would be rendered instead of shown literally.
QLabel* plainLabel(const QString& text, const QFont& font, QWidget* parent, bool wraps = false) {
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    label->setFont(font);
    label->setWordWrap(wraps);
    return label;
}

void setTextColor(QWidget* widget, const QColor& color) {
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, color);
    palette.setColor(QPalette::Text, color);
    widget->setPalette(palette);
}

// Falls back to the orb's glyph when the application has no window icon. The glyph is scaled to
// 112 pixels, twice the 56 points of the label, so it stays sharp on dense screens; with neither
// source the pixmap is null.
QPixmap appIcon() {
    const QIcon icon = QApplication::windowIcon();
    if (!icon.isNull()) return icon.pixmap(56, 56);
    if (const std::optional<QImage>& glyph = OrbGlyph::image())
        return QPixmap::fromImage(glyph->scaled(112, 112, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    return {};
}

} // namespace

UpdateView::UpdateView(const QString& version, const QStringList& notes, std::function<void()> onLater,
                       std::function<void()> onInstall, QWidget* parent)
    : QWidget(parent) {
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(18, 16, 18, 18);
    // Ties the widget to the layout's size hint, so the height follows the number and wrapping of
    // the notes.
    outer->setSizeConstraint(QLayout::SetFixedSize);

    auto* row = new QHBoxLayout;
    row->setSpacing(14);
    row->setAlignment(Qt::AlignTop);
    auto* icon = new QLabel(this);
    icon->setTextFormat(Qt::PlainText);
    icon->setFixedSize(56, 56);
    QPixmap picture = appIcon();
    // Makes the pixmap 56 points wide whatever its pixel width: 112 pixels give a ratio of 112 /
    // 56 = 2.
    picture.setDevicePixelRatio(picture.width() / 56.0);
    icon->setPixmap(picture);
    icon->setScaledContents(true);
    row->addWidget(icon, 0, Qt::AlignTop);

    auto* column = new QWidget(this);
    column->setFixedWidth(262);
    auto* stack = new QVBoxLayout(column);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(0);
    // Not through the catalogue: the product's name and a version number.
    title = plainLabel(QStringLiteral("Kelvara ") + version, uiFont(15, QFont::Bold), column);
    stack->addWidget(title);

    // Without notes there is no card, heading stays null and noteLines stays empty; applyColors()
    // relies on that.
    if (!notes.isEmpty()) {
        stack->addSpacing(10);
        auto* card = new GroupCard(column);
        auto* cardColumn = new QVBoxLayout(card);
        cardColumn->setContentsMargins(12, 10, 12, 10);
        cardColumn->setSpacing(4);
        heading = plainLabel(L("업데이트 내용"), uiFont(12.5, QFont::DemiBold), card);
        cardColumn->addWidget(heading);
        for (const QString& line : notes) {
            QLabel* label = plainLabel(QStringLiteral("· ") + line, uiFont(12), card, true);
            noteLines.append(label);
            cardColumn->addWidget(label);
        }
        stack->addWidget(card);
    }

    stack->addSpacing(10);
    footnote = plainLabel(L("설치하면 Kelvara이 다시 열립니다."), uiFont(11.5), column, true);
    stack->addWidget(footnote);

    stack->addSpacing(16);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    buttons->addStretch(1);
    later = new QPushButton(L("나중에"), column);
    later->setObjectName(QStringLiteral("later"));
    // An auto-default button in a dialog becomes the default when it gets the focus; switching
    // this off leaves Return with the install button.
    later->setAutoDefault(false);
    install = new QPushButton(L("지금 설치"), column);
    install->setObjectName(QStringLiteral("install"));
    install->setDefault(true);
    buttons->addWidget(later);
    buttons->addWidget(install);
    stack->addLayout(buttons);

    row->addWidget(column, 0, Qt::AlignTop);
    outer->addLayout(row);

    // The handlers own the callbacks from here on and call them unchecked, so both must hold a
    // function.
    connect(later, &QPushButton::clicked, this, [onLater = std::move(onLater)] { onLater(); });
    connect(install, &QPushButton::clicked, this, [onInstall = std::move(onInstall)] { onInstall(); });

    // Has to come after all labels and buttons are made, since applyColors() uses title, footnote
    // and both buttons without a null check.
    applyColors();
    connect(&Appearance::instance(), &Appearance::changed, this, &UpdateView::applyColors);
}

void UpdateView::applyColors() {
    setTextColor(title, Win::ink.resolve());
    if (heading) setTextColor(heading, Win::ink.resolve());
    for (QLabel* line : noteLines)
        setTextColor(line, Win::text.resolve());
    // Win::text at 0.55 reads at 3.3:1 on the light veil; the light member gets the strength that
    // reaches 4.5:1, the dark one keeps 0.55.
    setTextColor(footnote,
                 Win::pair(withOpacity(Silver::graphite, 0.67), withOpacity(Silver::frost, 0.55)).resolve());
    for (QPushButton* button : {later, install}) {
        QPalette palette = button->palette();
        palette.setColor(QPalette::Button, Win::card.resolve());
        palette.setColor(QPalette::ButtonText, Win::ink.resolve());
        button->setPalette(palette);
    }
    update();
}

void UpdateView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), Win::veil.resolve());
    paintTitlebarHairline(painter, QRectF(rect()));
}
