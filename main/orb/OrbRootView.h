#pragma once
// The one view the orb panel shows, drawn entirely from the orb model: the glow behind the ring,
// the petals that fold open, the sub-choices of an armed petal, the locate glow, the disc, and the
// hint, refusal and notice labels at the model's hint offset. It takes no input.
//
// It reports two things back: the frames of the refusal and the notice label, written into the
// model's requestRect and noticeRect (relative to the panel's centre, y down) as soon as a label
// is put in place or changes, before any click can need them, and cleared when the label goes.
//
// Each change of the model moves what it affects the way the change was made (its AnimScope), or
// the way a layer always moves (the ring opening and closing, hover changes, the labels' fades).
// Frames are asked of the animation clock only while something moves and the view is shown.
//
// Where no compositor blends the panel with the desktop, every pixel it paints shows as it is over
// black: the orb is then drawn as it would look over the theme's backdrop, its translucent parts
// opaque, and what is mostly clear (soft shadows, glows) left out, as the panel's shape leaves it.
// Whether a compositor runs is asked of the window system when the view is made, resized or shown
// and when the phase changes.

#include "AnimatedValue.h"
#include "HintLabel.h"
#include "LayerCache.h"
#include "LocateGlow.h"
#include "OrbModel.h"
#include "OrbView.h"
#include "Presence.h"
#include "SegmentView.h"
#include "SubChoices.h"
#include "platform/desktop/Appearance.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPointer>
#include <QRectF>
#include <QWidget>

#include <array>
#include <map>
#include <optional>

class AnimationClock;

class OrbRootView : public QWidget {
    Q_OBJECT
public:
    explicit OrbRootView(OrbModel& model, QWidget* parent = nullptr);

    // The sentence under the open ring: what a drop on the hovered petal will make of the files
    // and which of them it skips, in the interface language.
    static QString hintText(const OrbModel& model);

    // A label's frame relative to the panel's centre (y down), placed at the hint offset and
    // moved, where it would reach out of area (also relative to the centre; empty for none), back
    // inside it with its shadow.
    static QRectF labelFrame(const HintLabel& label, QSizeF hintOffset, const QRectF& area = {});

    // Side of the square around the centre that holds every label now shown, with its shadow.
    double labelSide() const;
    // Side of the square that holds the label under the open ring, as the model now has it.
    static double hintSide(const OrbModel& model);

    // Draws the whole orb at the view's size: what paintEvent draws, and what tests and tools draw
    // into images.
    void paint(QPainter& painter);
    // The same drawing as a picture of the view's size at that pixel ratio. Without a compositor
    // every pixel of it is opaque or clear, so its opaque pixels are the window's shape.
    QImage picture(double pixelRatio);
    // Shows that picture at the coming paint instead of drawing the orb once more: for the caller
    // that has just made it to shape the window.
    void showAtNextPaint(QImage made);
    // Something still moves or turns: another frame is wanted.
    bool needsFrames() const;

    // Whether it draws for a compositor: its window has an alpha channel and a compositor runs,
    // as the window system last said (asked when the view is made, resized or shown and when the
    // phase changes).
    bool isCompositing() const { return compositing; }

    // The disc, for looking into its state.
    const OrbView& disc() const { return orb; }
    // How many times the ring standing still was painted into its kept picture; for tests of the
    // cache.
    int ringPaints() const { return ringCache.builds(); }

Q_SIGNALS:
    // A label now shown needs a view of this side (larger than the present one) to be drawn whole.
    void sideWanted(double side);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    // What moves in one petal.
    struct PetalMotion {
        AnimatedValue open{0};
        AnimatedValue hover{0};
        AnimatedValue body{0.94};
        AnimatedValue title{0.9};
        bool hovered = false;
    };

    void sync(const Anim& transaction);
    void syncPetals(const Anim& transaction);
    void syncLabels(const Anim& transaction);
    // Writes the label frames into the model, or clears a frame whose label has gone.
    void measureLabels();
    void requestFrame();
    SegmentView segmentFor(const Petal& petal) const;
    void paintPetal(QPainter& painter, const Petal& petal, const QRectF& frame,
                    const std::optional<QColor>& opaqueOver) const;
    // Every layer; with opaqueOver the faded petals and sub-choices are drawn opaque over it.
    void paintLayers(QPainter& painter, const std::optional<QColor>& opaqueOver);
    // The layers under the locate glow and the disc: the plate, the glow behind the ring, the
    // petals and the sub-choices. Sets its own hints and moves the origin to the centre.
    void paintRing(QPainter& painter, const std::optional<QColor>& opaqueOver) const;
    // One of the ring's motions is running: its picture changes from frame to frame.
    bool ringMoves() const;
    void readCompositing();
    bool seesThrough() const;
    // Side of the square around the centre that holds the label, with its shadow.
    static double sideFor(const HintLabel& label, const OrbModel& model);
    // Radius of the plate under the ring where no compositor runs: everything the ring may draw.
    double plateReach() const;

    // What the kept picture of the ring was painted from, besides its motions' values: the model
    // as of the last change seen, and the colours and text the appearance gives it.
    struct RingLook {
        quint64 modelChanges = 0;
        std::optional<QColor> opaqueOver;
        ColorScheme scheme = ColorScheme::light;
        QFont font;
        bool operator==(const RingLook&) const = default;
    };

    OrbModel& model;
    quint64 modelChanges = 0;
    RingLook ringLook;
    LayerCache ringCache;
    AnimatedValue backdrop{0};
    std::map<int, PetalMotion> petals;
    Presence<SubChoices> subChoices;
    std::array<AnimatedValue, 2> subHover;
    Presence<LocateGlow> locate;
    OrbView orb;
    Presence<HintLabel> hint;
    AnimatedValue hintActive{0};
    Presence<HintLabel> refusal;
    AnimatedValue refusalAction{0};
    Presence<HintLabel> notice;
    AnimatedValue noticeAction{0};
    QPointer<AnimationClock> clock;
    bool compositing = true;
    QImage madeForNextPaint;
};
