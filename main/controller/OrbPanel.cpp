#include "OrbPanel.h"

#include "OrbContainerView.h"
#include "platform/window/WindowSystem.h"

OrbPanel::OrbPanel(const QRect& frame)
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint) {
    // Flags are set once, here: changing them on a shown window would hide it.
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_NoSystemBackground);
    setAttribute(Qt::WA_ShowWithoutActivating);
    // Tool tips show for windows that are not active only with this.
    setAttribute(Qt::WA_AlwaysShowToolTips);
    setAttribute(Qt::WA_QuitOnClose, false);
    // Qt looks for the drop target under the pointer through the window's shape, and right after
    // the panel has grown under a drag it looks at the pointer's place in the old frame: without
    // a compositor the shape is only what the orb paints, and the content view would be missed
    // there (the drag then leaves). The window system still takes input only inside the shape.
    setAttribute(Qt::WA_MouseNoMask);
    setWindowTitle(QStringLiteral("Kelvara"));
    setMouseTracking(true);
    setGeometry(frame);
    system = WindowSystem::current().makePanel(this);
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
