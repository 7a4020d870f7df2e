/*
 * Covers one screen with a picture of itself and waits for Escape or a mouse press, then calls the
 * stored callback. The owner calls cover() to show it and dismiss() to remove it.
 */
#include "IntroCatcher.h"

#include <QCursor>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QScreen>

IntroCatcher::IntroCatcher(std::function<void()> onEnd)
    : QWidget(nullptr,
              Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::BypassWindowManagerHint)
    , onEnd(std::move(onEnd)) {
    setWindowTitle(QStringLiteral("Kelvara"));
    setAttribute(Qt::WA_ShowWithoutActivating, false);
}

IntroCatcher::~IntroCatcher() {
    releaseKeyboard();
    releaseMouse();
}

void IntroCatcher::cover() {
    QScreen* at = QGuiApplication::screenAt(QCursor::pos());
    if (!at) at = QGuiApplication::primaryScreen();
    if (!at) return;
    // Captured before show(), or the picture would contain this window.
    screen = at->grabWindow(0, at->geometry().x(), at->geometry().y(), at->geometry().width(),
                            at->geometry().height());
    setGeometry(at->geometry());
    show();
    raise();
    activateWindow();
    // The stopped overlay holds neither; this window takes both, whatever the window manager does.
    grabKeyboard();
    grabMouse();
}

void IntroCatcher::dismiss() {
    onEnd = nullptr;
    releaseKeyboard();
    releaseMouse();
    hide();
    // Deletion is deferred because the callback run by end() can lead here while a key or mouse
    // handler is still on the stack.
    deleteLater();
}

void IntroCatcher::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    if (screen.isNull())
        painter.fillRect(rect(), QColor(246, 246, 248));
    else
        painter.drawPixmap(rect(), screen);
}

void IntroCatcher::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) end();
}

void IntroCatcher::mousePressEvent(QMouseEvent*) {
    end();
}

void IntroCatcher::end() {
    // Emptied before the call, so further presses do nothing and dismiss() can clear onEnd while
    // the callback runs.
    if (std::function<void()> done = std::exchange(onEnd, nullptr)) done();
}
