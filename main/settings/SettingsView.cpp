/*
 * Stacks the settings cards in one column and paints the card shapes itself, behind the bodies the
 * cards hand over. A filter on those bodies repaints the view when one moves or resizes, and a
 * height watcher on the view passes changes of the needed height on as a signal. Refreshing and
 * the updater are forwarded to the cards, which fetch their own state.
 */
#include "SettingsView.h"

#include "CheckedFormat.h"
#include "MenuCard.h"
#include "PdfCard.h"
#include "SaveCard.h"
#include "SettingsHeight.h"
#include "UpdatesCard.h"
#include "engine/LS.h"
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
    // With 22 on either side of the fixed 380, a card is 336 wide.
    column->setContentsMargins(22, 18, 22, 22);
    column->setSpacing(cardGap);
    menu = new MenuCard(store, this);
    addCard(menu, menu->list());
    pdf = new PdfCard(store, this);
    addCard(pdf, pdf->body());
    save = new SaveCard(store, this);
    addCard(save, save->body());
    updates = new UpdatesCard(this);
    addCard(updates, updates->body());

    // Measures at the same width the view is fixed to, so wrapped text gets the height it really
    // takes.
    height = new SettingsHeight(this, width);
    connect(height, &SettingsHeight::changed, this, &SettingsView::heightChanged);
    connect(&Appearance::instance(), &Appearance::changed, this, qOverload<>(&QWidget::update));
}

// The body must lie inside this view, since paintEvent() maps its position up to it, and must live
// as long as the view paints, since it is kept as a plain pointer.
void SettingsView::addCard(QWidget* card, QWidget* body) {
    column->addWidget(card);
    bodies.push_back(body);
    // The card behind the body follows it.
    body->installEventFilter(this);
}

void SettingsView::setUpdater(SettingsUpdater* updater) {
    updates->setUpdater(updater);
}

void SettingsView::sync() {
    menu->sync();
    pdf->sync();
    save->sync();
    updates->sync();
}

QString SettingsView::versionNote(const std::optional<QString>& readyVersion, bool checking,
                                  const std::optional<QDateTime>& checkedAt, const QDateTime& now) {
    // A version from the feed shows on one line, whatever breaks it holds.
    if (readyVersion) return L(LS::format("Kelvara %@ 설치가 준비됨", readyVersion->simplified()));
    if (checking) return L("업데이트 확인 중…");
    // An invalid time counts as no check; a check at exactly now still shows.
    if (!checkedAt || !checkedAt->isValid() || *checkedAt > now) return {};
    return L(LS::format("최신 버전 · %@에 확인됨", CheckedFormat::format(*checkedAt)));
}

qreal SettingsView::contentHeight() const {
    return height->measure();
}

bool SettingsView::eventFilter(QObject* watched, QEvent* event) {
    // The shapes belong to the view's own painting, so a body repainting itself would leave the
    // old shape behind. The event is only observed and goes on to the body.
    if (event->type() == QEvent::Move || event->type() == QEvent::Resize) update();
    return QWidget::eventFilter(watched, event);
}

void SettingsView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    paintTitlebarHairline(painter, rect());
    // A body's position is relative to its card, hence the mapping: a body at (0, 30) in a card at
    // (22, 100) gets its shape at (22, 130). Hidden bodies get none.
    for (QWidget* body : bodies)
        if (body->isVisible()) paintGroupCard(painter, QRectF(body->mapTo(this, QPoint(0, 0)), body->size()));
}
