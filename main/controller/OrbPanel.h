#pragma once
// The orb's window: a small borderless panel that floats over every desktop, never in the
// taskbar or the window switcher, transparent wherever the orb does not draw. It is made once and
// never closed; the orb controller alone sizes and places it, and nothing constrains its frame to
// a screen. It takes the keyboard only when asked to (PanelWindow::setAcceptsFocus), and its
// content view takes every pointer event.

#include "platform/window/PanelWindow.h"

#include <QPointer>
#include <QWidget>

#include <memory>

class OrbContainerView;

class OrbPanel : public QWidget {
    Q_OBJECT
public:
    // A hidden panel with the given frame (Qt's screen coordinates).
    explicit OrbPanel(const QRect& frame);
    ~OrbPanel() override;

    // Installs the content view, which then fills the panel; owned by the panel.
    void setContentView(OrbContainerView* view);
    OrbContainerView* contentView() const;

    // The window system's side of the panel: level, focus, input region.
    PanelWindow& windowSide() { return *system; }

    // Asks for the keyboard while files wait for a choice: allows focus, brings the panel to the
    // front and activates it.
    void makeKey();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    std::unique_ptr<PanelWindow> system;
    QPointer<OrbContainerView> content;
};
