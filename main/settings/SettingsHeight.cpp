/*
 * Listens to the content's own events and turns layout requests and shows into a signal for each
 * new height. The measuring itself keeps no state; only the last reported height is remembered.
 */
#include "SettingsHeight.h"

#include <QEvent>
#include <QLayout>
#include <QWidget>

SettingsHeight::SettingsHeight(QWidget* content, int width)
    : QObject(content)
    , content(content)
    , width(width) {
    content->installEventFilter(this);
}

qreal SettingsHeight::measure() const {
    const QLayout* layout = content->layout();
    if (!layout) return content->sizeHint().height();
    if (layout->hasHeightForWidth()) return layout->totalHeightForWidth(width);
    return layout->totalSizeHint().height();
}

bool SettingsHeight::eventFilter(QObject* watched, QEvent* event) {
    // The layout measures afresh whatever it has not taken in yet.
    if (watched == content && (event->type() == QEvent::LayoutRequest || event->type() == QEvent::Show))
        report();
    return QObject::eventFilter(watched, event);
}

void SettingsHeight::report() {
    const qreal height = measure();
    // Storing the height before emitting ends a nested report of the same height here, should a
    // receiver set off another layout.
    if (height <= 0 || height == reported) return;
    reported = height;
    Q_EMIT changed(height);
}
