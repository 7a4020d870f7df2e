#pragma once
// The bubble that shows the first-run tip beside the orb: a small frameless window of its own
// with an arrow that points at the orb. It never takes the keyboard or the pointer away from
// other windows and never closes by itself; the orb closes it. It sits below the orb, or above
// it where the screen's visible area ends too soon below.

#include "orb/OnboardingTip.h"
#include "platform/window/PanelWindow.h"

#include <QRect>
#include <QRectF>
#include <QSizeF>
#include <QWidget>

#include <memory>

class QPainterPath;

class OnboardingPopover : public QWidget {
    Q_OBJECT
public:
    explicit OnboardingPopover(OnboardingTip tip);
    ~OnboardingPopover() override;

    // Where the bubble goes for an anchor rectangle (Qt's screen coordinates): its frame, whether
    // it sits above the anchor, and the arrow's tip as a distance from the frame's left edge.
    struct Placement {
        QRect frame;
        bool above = false;
        double arrowX = 0;
    };
    static Placement place(const QRectF& anchor, QSizeF content, const QRectF& visible);

    // Shows the bubble beside the anchor, held inside the visible area of the screen it is on, at
    // the given level among the other windows.
    void showBeside(const QRectF& anchor, PanelLevel level);

    const OnboardingTip& tip() const { return content; }
    const Placement& placement() const { return where; }

    // The height of the arrow between the bubble's body and the anchor.
    static constexpr double arrowHeight = 9;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // The outline of body and arrow in the widget's own coordinates.
    QPainterPath outline() const;

    OnboardingTip content;
    Placement where;
    std::unique_ptr<PanelWindow> system;
};
