#include "OrbPanel.h"

#include "OrbContainerView.h"
#include "platform/window/WindowSystem.h"

#include <QResizeEvent>

OrbPanel::OrbPanel(const QRect& frame)
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint) {
    // Flags are set once, here: changing them on a shown window would hide it.
    setAttribute(Qt::WA_TranslucentBackground);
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
        if (!growing || !system->hasSizeOnScreen()) return;
        growing = false;
        setUpdatesEnabled(true);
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
    // Nothing is drawn for a larger size before the window has it on screen: drawn into the
    // window at its old size, the picture would show off its centre, and what lies outside it
    // black. A smaller picture fits the larger window, and shows at once.
    const QSize grown = event->size().expandedTo(event->oldSize());
    if (system && grown != event->oldSize() && !system->hasSizeOnScreen()) {
        growing = true;
        setUpdatesEnabled(false);
    }
    QWidget::resizeEvent(event);
    if (content) content->setGeometry(rect());
}
