#pragma once
// The round disc at the centre of the orb, 60 points across, drawn from the model in every phase:
// frosted glass under a gradient body, the scan ring, the refusal rings, the progress ring, the
// phase's content (the glyph, the dragged files' picture, the spinner or percentage, the result)
// and the finish effects; two shadows under it all, and a springy scale.
//
// It reads the model and never writes it. The host calls sync() after each change of the model,
// with the animation the change was made under, and paint() for each frame; while needsFrames()
// holds it wants another frame.

#include "AnimatedValue.h"
#include "FrostedGlass.h"
#include "OrbMetrics.h"
#include "Presence.h"
#include "ProgressLabel.h"

#include <QImage>
#include <QPointF>
#include <QRectF>
#include <QString>

#include <optional>

class OrbModel;
class QPainter;

class OrbView {
public:
    explicit OrbView(const OrbModel& model);

    // The disc's diameter.
    static constexpr double d = OrbMetrics::orb;

    // The scale the disc settles at: 1.06 for the attention bump; while files are over it 1.05
    // when cropping is armed, 0.98 while a petal is hovered, else 1.02; idle 1.025 under the
    // pointer; else 1.
    static double scale(const OrbModel& model);
    // Whether the scan ring turns (and shows).
    static bool scanSpins(const OrbModel& model);
    // Whether the disc casts its stronger shadow: under the pointer, or while files are over it.
    static bool isHot(const OrbModel& model);
    // The text under the check mark when a job is done: the format's label, and "×n" for two or
    // more outputs.
    static QString doneText(const OrbModel& model);
    // Where the done look's text lies, relative to the disc's centre, at full size: its tracking and
    // then its size narrowed as far as it takes to keep the line inside the scan ring.
    static QRectF doneTextFrame(const QString& text);
    // Without a thumbnail, where the picture symbol and the hovered format's name lie, relative to
    // the disc's centre: one column, the symbol above, rising from the symbol's place at the centre
    // as the name comes in (shown 0…1).
    struct SymbolAndName {
        QRectF symbol;
        QRectF name;
    };
    static SymbolAndName symbolAndName(const QString& name, double shown = 1);

    // What the disc's centre shows, taken from the model at one moment so that a leaving look
    // keeps its last content.
    struct Content {
        enum class Kind { glyph, drag, empty, progress, spinner, done, failed, refused };
        Kind kind = Kind::glyph;
        // The dragged files, for the count badge.
        qint64 fileCount = 0;
        ProgressLabel progress;
        // The done label, or the failed word.
        QString text;
    };
    static Content contentOf(const OrbModel& model);

    // Brings every moving part to the model as it stands; transaction is the animation the
    // model's change was made under.
    void sync(const Anim& transaction);
    // Draws the disc centred on centre.
    void paint(QPainter& painter, QPointF centre);
    bool needsFrames() const;

    // The scale shown now.
    double shownScale() const { return discScale.value(); }
    const FrostedGlass& glass() const { return frosted; }

private:
    // The dragged files' picture: their thumbnail, or the picture symbol without one.
    struct Picture {
        std::optional<QImage> thumbnail;
    };
    // What lies over the picture: the crop offer or the hovered format's label.
    struct Overlay {
        bool crop = false;
        QString text;
    };
    struct Finish {
        bool sweep = false;
    };
    struct Nothing {};

    void paintContent(QPainter& painter, const Content& content, double presence);
    void paintDragLook(QPainter& painter, const Content& content);
    void paintPicture(QPainter& painter, const Picture& picture, QPointF symbolCentre);
    // The thumbnail filling a square of side points, cut to fill; kept while the same image is shown.
    const QImage& filledThumbnail(const QImage& thumbnail, double side, double pixelRatio);

    const OrbModel& model;
    AnimatedValue discScale{1};
    AnimatedValue hot{0};
    AnimatedValue scanOpacity{0};
    AnimatedValue arc{0.012};
    AnimatedValue wash{0.12};
    AnimatedValue lit{0};
    Presence<Nothing> refusalRings;
    Presence<Nothing> progressRing;
    Presence<Content> content;
    Presence<Picture> picture;
    Presence<Overlay> overlay;
    Presence<Finish> finish;
    qint64 finishRuns = 0;
    FrostedGlass frosted;

    qint64 thumbnailKey = 0;
    double thumbnailRatio = 0;
    QImage thumbnailFill;
};
