#include "OrbPanel.h"

#include "OrbContainerView.h"
#include "platform/window/WindowSystem.h"

OrbPanel::OrbPanel(const QRect& frame)
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint) {
    // Flags are set once, here: changing them on a shown window would hide it.
    // An alpha channel only where a compositor shows it. Without one the X server composites a
    // window that has one itself, and paints what such a window leaves as it moves or its shape
    // shrinks black for a moment (a flash at every opening of the ring); the panel is shaped
    // to what it draws instead, and so it stays should a compositor start later.
    if (WindowSystem::current().isCompositing()) setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_NoSystemBackground);
    setAttribute(Qt::WA_ShowWithoutActivating);
    // Tool tips show for windows that are not active only with this.
    setAttribute(Qt::WA_AlwaysShowToolTips);
    setAttribute(Qt::WA_QuitOnClose, false);
    setWindowTitle(QStringLiteral("Kelvara"));
    setMouseTracking(true);
    setGeometry(frame);
    system = WindowSystem::current().makePanel(this);
    system->setSizeOnScreenChanged([this] {
        if (content) content->sizeArrivedOnScreen();
    });
}

OrbPanel::~OrbPanel() {
    // The window-system side watches this widget; it goes first.
    system.reset();
}

void OrbPanel::setContentView(OrbContainerView* view) {
    delete content;
    content = view;
    view->setParent(this);
    view->setGeometry(rect());
    view->show();
}

OrbContainerView* OrbPanel::contentView() const {
    return content;
}

void OrbPanel::makeKey() {
    system->setAcceptsFocus(true);
    system->orderFront();
    system->activate();
}

void OrbPanel::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (content) content->setGeometry(rect());
}
