#include "SettingsView.h"

#include "MenuCard.h"
#include "SettingsHeight.h"
#include "orb/CardStyle.h"
#include "platform/desktop/Appearance.h"

#include <QBoxLayout>
#include <QEvent>
#include <QPainter>

namespace {

constexpr int cardGap = 22;

} // namespace

SettingsView::SettingsView(SettingsStore& store, QWidget* parent)
    : QWidget(parent)
    , settings(store) {
    setFixedWidth(width);
    column = new QVBoxLayout(this);
    column->setContentsMargins(22, 18, 22, 22);
    column->setSpacing(cardGap);
    menu = new MenuCard(store, this);
    addCard(menu, menu->list());

    height = new SettingsHeight(this, width);
    connect(height, &SettingsHeight::changed, this, &SettingsView::heightChanged);
    connect(&Appearance::instance(), &Appearance::changed, this, qOverload<>(&QWidget::update));
}

void SettingsView::addCard(QWidget* card, QWidget* body) {
    column->addWidget(card);
    bodies.push_back(body);
    // The card behind the body follows it.
    body->installEventFilter(this);
}

qreal SettingsView::contentHeight() const {
    return height->measure();
}

bool SettingsView::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Move || event->type() == QEvent::Resize) update();
    return QWidget::eventFilter(watched, event);
}

void SettingsView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    paintTitlebarHairline(painter, rect());
    for (QWidget* body : bodies)
        if (body->isVisible()) paintGroupCard(painter, QRectF(body->mapTo(this, QPoint(0, 0)), body->size()));
}
