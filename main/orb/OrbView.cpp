/*
 * Draws the disc in the middle of the orb, with whatever the model's phase puts on it. sync turns
 * the model's state into animation targets and into layers that fade in and out, and paint stacks
 * those layers from the shadows up to the finishing burst. sync therefore has to run after each
 * change of the model, while paint itself asks the model only about the phase and the scan ring.
 * needsFrames tells the owner whether another paint is wanted. The static helpers derive scale,
 * texts and frames without any animation, and the drawing uses the same ones.
 */
#include "OrbView.h"

#include "BurstRing.h"
#include "DoneSweep.h"
#include "Motion.h"
#include "OrbDrawing.h"
#include "OrbGlyph.h"
#include "OrbModel.h"
#include "ScanRing.h"
#include "ShadowCache.h"
#include "Spinner.h"
#include "SymbolImage.h"
#include "Theme.h"
#include "UiFont.h"
#include "engine/LS.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

using OrbDrawing::TextBlock;
using SymbolImage::Symbol;

namespace {

using Kind = OrbPhase::Kind;

// The picture and its overlays fill a circle 10 points inside the disc's rim.
constexpr double pictureSide = OrbView::d - 10;

// Centred on the origin, because paint moves the origin to the centre of the disc.
QPainterPath circle(double radius) {
    QPainterPath path;
    path.addEllipse(QPointF(0, 0), radius, radius);
    return path;
}

double clamp01(double value) {
    return std::clamp(value, 0.0, 1.0);
}

// Text on the disc keeps every corner of its box this close to the centre: inside the scan ring,
// which runs 3.5 inside the rim, 1.2 wide.
constexpr double textReach = OrbView::d / 2 - 3.5 - 1;

// The longest line whose box, centred across the disc, reaches y from the centre and stays inside.
double widthAt(double y) {
    // Half the chord by Pythagoras: if textReach were 40, a line reaching y = 24 could be 2 *
    // sqrt(1600 - 576) = 64 wide. Beyond the circle the width is 0.
    const double square = textReach * textReach - y * y;
    return square > 0 ? 2 * std::sqrt(square) : 0;
}

// The text at its size and tracking where it fits in width; else with less tracking, down to none,
// and then smaller, as far as it takes.
TextBlock fitted(const QString& text, double pixels, QFont::Weight weight, double tracking, double width) {
    TextBlock line(text, uiFont(pixels, weight, tracking));
    // An empty text returns here too, which keeps the division by its length below from dividing
    // by zero.
    if (line.size().width() <= width || text.isEmpty()) return line;
    if (tracking > 0) {
        const TextBlock tight(text, uiFont(pixels, weight, 0));
        // Tracking widens every character by the same amount.
        const double spare = (width - tight.size().width()) / static_cast<double>(text.size());
        // With a width of 60, an untracked line of 54 and 6 characters, 1 point is to spare for
        // each, so a tracking of 1.6 is cut to 1. The result is measured again before it is
        // accepted.
        if (spare > 0) {
            line = TextBlock(text, uiFont(pixels, weight, std::min(tracking, spare)));
            if (line.size().width() <= width) return line;
        }
        // No tracking helped enough, so the shrinking below starts from the untracked line.
        line = tight;
    }
    // Each step scales by the ratio still missing, and by at least 2 percent so that it cannot
    // stall: 10 pixels on a line of 80 for a width of 60 become 7.5. It ends after 40 steps or at
    // 1 pixel, so for a very small width the line may still be too wide.
    for (int step = 0; step < 40 && line.size().width() > width && pixels > 1; ++step) {
        pixels = std::max(1.0, pixels * std::min(0.98, width / line.size().width()));
        line = TextBlock(text, uiFont(pixels, weight, 0));
    }
    return line;
}

// A symbol over a line of text, 2 points apart, centred as one column on the disc's centre; the
// line narrowed as far as it needs to keep inside the scan ring.
struct Column {
    Column(QSizeF mark, const QString& text, double pixels, QFont::Weight weight, double tracking) {
        // Measured at full size first, because the width allowed depends on how far down the line
        // reaches, and that depends on its height.
        const TextBlock full(text, uiFont(pixels, weight, tracking));
        // Where the line's box ends at full size; a narrowed line is no taller, so it only ends higher.
        const double bottom = (mark.height() + 2 + full.size().height()) / 2;
        line = fitted(text, pixels, weight, tracking, widthAt(bottom));
        // Centred anew with the height of the fitted line. A mark 18 high over a line of 12 gives
        // a top of -16, the mark's centre at -7 and the line's centre at 10.
        const double top = -(mark.height() + 2 + line.size().height()) / 2;
        markCentre = QPointF(0, top + mark.height() / 2);
        lineCentre = QPointF(0, top + mark.height() + 2 + line.size().height() / 2);
    }

    QRectF lineFrame() const {
        return {lineCentre - QPointF(line.size().width() / 2, line.size().height() / 2), line.size()};
    }

    TextBlock line;
    QPointF markCentre;
    QPointF lineCentre;
};

// These sizes are used twice, to measure a column and to paint its symbol. Both must use the same
// one, or the symbol would not sit where the column left room for it.
constexpr double checkmarkSize = 18;
constexpr double triangleSize = 17;
constexpr double photoSize = 21;

Column doneColumn(const QString& text) {
    return {SymbolImage::size(Symbol::checkmark, checkmarkSize), text, 10, QFont::DemiBold, 1};
}

Column failedColumn(const QString& text) {
    return {SymbolImage::size(Symbol::exclamationmarkTriangle, triangleSize), text, 10, QFont::DemiBold, 0};
}

Column nameColumn(const QString& name) {
    return {SymbolImage::size(Symbol::photo, photoSize), name, 12, QFont::DemiBold, 1.6};
}

// The column has to be made for the same symbol and point size, as its two centres come from that
// symbol's measure.
void paintColumn(QPainter& painter, Symbol symbol, double pointSize, QFont::Weight weight,
                 const Column& column, const QColor& color) {
    SymbolImage::paint(painter, symbol, column.markCentre, pointSize, weight, color);
    column.line.paintCentred(painter, column.lineCentre, color);
}

QRectF centredRect(QPointF centre, QSizeF size) {
    return {centre - QPointF(size.width() / 2, size.height() / 2), size};
}

} // namespace

OrbView::OrbView(const OrbModel& model)
    : model(model) {
    // Takes on the model's present state without a transition, so a new disc does not animate into
    // it.
    sync(Anim::none());
}

// The disc's size by state. A bump overrides everything else, whatever the phase.
double OrbView::scale(const OrbModel& model) {
    if (model.bump()) return 1.06;
    switch (model.phase().kind()) {
    case Kind::dragging:
    case Kind::picking:
        // Crop is asked about before the hovered format and swells the disc. A hovered format
        // draws it in to 0.98, and an open ring with neither leaves it at 1.02.
        if (model.cropHover()) return 1.05;
        return model.hovered() ? 0.98 : 1.02;
    case Kind::idle:
        return model.orbHover() ? 1.025 : 1;
    default:
        return 1;
    }
}

bool OrbView::scanSpins(const OrbModel& model) {
    switch (model.phase().kind()) {
    case Kind::working:
        // While working, this is the exact opposite of the condition for the progress ring in
        // sync: a job of several shows its progress until it settles, and a job of one has only
        // the turning ring.
        return model.total() <= 1 || model.settling();
    case Kind::done:
    case Kind::failed:
    case Kind::dragging:
    case Kind::picking:
        return true;
    case Kind::idle:
    case Kind::refused:
        return false;
    }
    // Reached only by a value outside the enumeration, since every kind returns above.
    return false;
}

bool OrbView::isHot(const OrbModel& model) {
    return model.orbHover() || model.isInteractive();
}

QString OrbView::doneText(const OrbModel& model) {
    const OrbPhase& phase = model.phase();
    const QString label = phase.format() ? phase.format()->label() : QString();
    // A count of 1 gives the label alone, a count of 3 the label followed by " ×3".
    if (phase.count() < 2) return label;
    return label + QStringLiteral(" \u00d7") + QString::number(phase.count());
}

// Made from the same column as the painted text, so the frame is the one the text is drawn in.
QRectF OrbView::doneTextFrame(const QString& text) {
    return doneColumn(text).lineFrame();
}

OrbView::SymbolAndName OrbView::symbolAndName(const QString& name, double shown) {
    const Column column = nameColumn(name);
    // The symbol moves from the disc's centre up to its place in the column as the name comes in:
    // with that place at -8, a share of 0.5 puts it at -4. The name keeps its distance below the
    // symbol all the while.
    const double rise = std::clamp(shown, 0.0, 1.0) * column.markCentre.y();
    const QPointF symbol(0, rise);
    const QPointF text = symbol + (column.lineCentre - column.markCentre);
    return {centredRect(symbol, SymbolImage::size(Symbol::photo, photoSize)),
            centredRect(text, column.line.size())};
}

// Picks what stands on the disc from the phase alone, with no animation; sync uses the kind as the
// key for the fades.
OrbView::Content OrbView::contentOf(const OrbModel& model) {
    Content c;
    switch (model.phase().kind()) {
    case Kind::idle:
        c.kind = Content::Kind::glyph;
        break;
    case Kind::dragging:
    case Kind::picking:
        c.kind = Content::Kind::drag;
        c.fileCount = model.fileCount();
        break;
    case Kind::working:
        // Settling is asked about first, so the disc empties even when the job has several files
        // and a progress to show.
        if (model.settling()) {
            c.kind = Content::Kind::empty;
        } else if (model.total() > 1) {
            c.kind = Content::Kind::progress;
            // The total is at least 2 here, so the division is sound. The casts keep the fraction:
            // 3 of 8 is 0.375 and not 0.
            c.progress = {static_cast<double>(model.progress()) / static_cast<double>(model.total()),
                          model.progress(), model.total()};
        } else {
            c.kind = Content::Kind::spinner;
        }
        break;
    case Kind::done:
        c.kind = Content::Kind::done;
        c.text = doneText(model);
        break;
    case Kind::failed:
        c.kind = Content::Kind::failed;
        c.text = L("실패");
        break;
    case Kind::refused:
        c.kind = Content::Kind::refused;
        break;
    }
    return c;
}

// Sets all targets from the model. What belongs to the phase moves with the transaction, hover
// changes move at the hover pace, and the scale has its own spring. Repeated calls within one
// phase are expected, so one-time effects guard themselves.
void OrbView::sync(const Anim& transaction) {
    const Anim& t = transaction;
    const double s = scale(model);
    discScale.retarget(s, Anim::spring(0.5, 0.88));
    const double heat = isHot(model) ? 1 : 0;
    hot.retarget(heat, t);
    const double scan = scanSpins(model) ? 1 : 0;
    scanOpacity.retarget(scan, t);

    const OrbPhase::Kind phase = model.phase().kind();
    // Nothing carries no data: this layer and the progress ring are simply there or not.
    refusalRings.show(model.phase().isRefused() ? std::optional<Nothing>(Nothing{}) : std::nullopt, 0, t, t);

    const bool ringShown = phase == Kind::working && model.total() >= 2 && !model.settling();
    const double f =
        model.total() > 0 ? static_cast<double>(model.progress()) / static_cast<double>(model.total()) : 0;
    // Limits the arc to between 0.012 and 1, so a job of 8 with none done still shows a short
    // piece, and a progress above the total closes the ring without running past it.
    const double e = std::max(std::min(std::isfinite(f) ? f : 0, 1.0), 0.012);
    // A ring that is just appearing starts at its true share and does not run there from the last
    // job's value. This has to come before the show below, after which the ring would already be
    // current.
    if (ringShown && !progressRing.current())
        arc.jump(e);
    else
        arc.retarget(e, Anim::easeOut(0.4));
    progressRing.show(ringShown ? std::optional<Nothing>(Nothing{}) : std::nullopt, 0, t, t);

    const Content now = contentOf(model);
    // The kind is the key, so passing from spinner to result fades one into the other, while a
    // progress that counts up stays the same item.
    content.show(now, static_cast<qint64>(now.kind), t, t);

    // Outside the drag phases picture, wash and overlay are left as they are, so the drag look
    // stays whole while it fades out.
    if (now.kind == Content::Kind::drag) {
        const std::optional<QImage>& thumb = model.thumbnail();
        // A thumbnail with no pixels cannot be drawn; the picture symbol stands in for it.
        const bool usable = thumb && !thumb->isNull() && thumb->width() > 0 && thumb->height() > 0;
        // The keys 1 and 0 tell a real thumbnail from the symbol, so a thumbnail that arrives late
        // fades in over it.
        picture.show(Picture{usable ? thumb : std::nullopt}, usable ? 1 : 0, t, t);
        // Hovered, the wash lets the format's name read over even a black picture.
        const double washed = model.hovered() ? 0.74 : 0.12;
        wash.retarget(washed, Motion::hover);
        // Crop has key 1 and all formats share key 2: going from one format to another changes the
        // name in place, while going to crop fades.
        if (model.cropHover())
            overlay.show(Overlay{true, L("자르기")}, 1, Motion::hover, Motion::hover);
        else if (const auto format = model.hovered())
            overlay.show(Overlay{false, format->label()}, 2, Motion::hover, Motion::hover);
        else
            overlay.hide(Motion::hover);
    }
    const double glow = model.orbHover() ? 1 : 0;
    lit.retarget(glow, Motion::hover);

    if (phase == Kind::done) {
        // sync may run many times while the job is done; the test keeps the burst from starting
        // over. The new run number sets it apart from an earlier burst that is still fading. Only
        // a job of at most one gets the sweep, as a larger one has had its progress arc.
        if (!finish.current()) finish.show(Finish{model.total() <= 1}, ++finishRuns, Anim::none(), t);
    } else {
        finish.hide(t);
    }
}

bool OrbView::needsFrames() const {
    if (discScale.isAnimating() || hot.isAnimating() || scanOpacity.isAnimating() || arc.isAnimating() ||
        wash.isAnimating() || lit.isAnimating())
        return true;
    if (refusalRings.isAnimating() || progressRing.isAnimating() || content.isAnimating() ||
        picture.isAnimating() || overlay.isAnimating() || finish.isAnimating())
        return true;
    // The scan ring turns by the clock and not by an animated value, so it asks for frames as long
    // as it spins.
    if (scanSpins(model)) return true;
    // This also finds a spinner that is already fading out, which the phase no longer tells of.
    for (const auto& item : content.items())
        if (item.content.kind == Content::Kind::spinner) return true;
    // The burst and the sweep run on the item's age. The longer of the two counts, whether or not
    // this run has a sweep.
    for (const auto& item : finish.items())
        if (item.age() < std::max(BurstRing::duration, DoneSweep::duration)) return true;
    return false;
}

void OrbView::paint(QPainter& painter, QPointF centre) {
    for (auto* layer : {&refusalRings, &progressRing})
        layer->prune();
    content.prune();
    picture.prune();
    overlay.prune();
    finish.prune();

    const double r = d / 2;
    const double ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1;
    const double time = AnimationClock::current().referenceTime();
    const QColor accent = Win::accent.resolve();
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(centre);
    // Everything drawn from here on, shadows included, grows and shrinks with the disc.
    painter.scale(discScale.value(), discScale.value());

    // Two shadows under the whole stack; the stronger one while the disc is hot.
    const QPainterPath disc = circle(r);
    const double h = clamp01(hot.value());
    // The two shadows cross-fade with the heat: at h = 0.25 the resting one has 0.06 and the hot
    // one 0.0275. At either end only one of them is painted.
    if (h < 1) ShadowCache::paint(painter, disc, withOpacity(Shade::ink, 0.08 * (1 - h)), 8, QPointF(0, 6));
    if (h > 0) ShadowCache::paint(painter, disc, withOpacity(Shade::ink, 0.11 * h), 9, QPointF(0, 6.5));
    ShadowCache::paint(painter, disc, withOpacity(Shade::ink, 0.12), 0.6, QPointF(0, 0.5));

    QPainterPath glassShape;
    // This shape starts at (0, 0), unlike the others, which lie around the centre; painting it at
    // (-r, -r) below makes up for that.
    glassShape.addEllipse(QRectF(0, 0, d, d));
    frosted.update(glassShape, QSizeF(d, d), ratio);
    frosted.paint(painter, QPointF(-r, -r));

    QLinearGradient body(0, -r, 0, r);
    body.setColorAt(0, OrbTone::bodyTop.resolve());
    body.setColorAt(1, OrbTone::bodyLow.resolve());
    painter.fillPath(disc, body);
    const QColor edge = OrbTone::edge.resolve();
    // A pen 0.5 wide on a radius 0.25 short of the rim fills the last half point inside it and
    // does not widen the disc.
    if (edge.alpha() > 0) painter.strokePath(circle(r - 0.25), QPen(edge, 0.5));

    const double scan = clamp01(scanOpacity.value());
    if (scan > 0) {
        const bool failed = model.phase().kind() == Kind::failed;
        // The model is asked again here, so a ring that is fading out after the scan has ended is
        // no longer told to spin.
        const ScanRing ring{scanSpins(model), withOpacity(failed ? Silver::alert : accent, 0.45)};
        painter.save();
        painter.setOpacity(painter.opacity() * scan);
        ring.paint(painter, QRectF(-(r - 3.5), -(r - 3.5), d - 7, d - 7), time);
        painter.restore();
    }

    for (const auto& item : refusalRings.items()) {
        painter.save();
        painter.setOpacity(painter.opacity() * clamp01(item.shown()));
        painter.strokePath(circle(r), QPen(withOpacity(Silver::alert, 0.55), 0.8));
        // A faint halo just outside the rim: 3 wide around r + 2.5, it covers r + 1 to r + 4 and
        // leaves a narrow gap to the line on the rim.
        painter.strokePath(circle(r + 2.5), QPen(withOpacity(Silver::alert, 0.14), 3));
        painter.restore();
    }

    for (const auto& item : progressRing.items()) {
        painter.save();
        painter.setOpacity(painter.opacity() * clamp01(item.shown()));
        DoneSweep::paintArc(painter, accent, arc.value());
        painter.restore();
    }

    for (const auto& item : content.items())
        paintContent(painter, item.content, clamp01(item.shown()));

    // Painted last, so the burst passes over the result as well as the rings.
    for (const auto& item : finish.items()) {
        painter.save();
        painter.setOpacity(painter.opacity() * clamp01(item.shown()));
        BurstRing{Qt::white}.paint(painter, QPointF(0, 0), item.age());
        if (item.content.sweep) DoneSweep{accent}.paint(painter, QPointF(0, 0), item.age());
        painter.restore();
    }
    painter.restore();
}

void OrbView::paintContent(QPainter& painter, const Content& c, double presence) {
    if (presence <= 0) return;
    painter.save();
    painter.setOpacity(painter.opacity() * presence);
    const QColor accent = Win::accent.resolve();
    switch (c.kind) {
    case Content::Kind::glyph:
        OrbGlyph{}.paint(painter, QPointF(0, 0), clamp01(lit.value()));
        break;
    case Content::Kind::drag:
        paintDragLook(painter, c);
        break;
    case Content::Kind::empty:
        // Nothing is drawn while the job settles; the disc and its scan ring remain.
        break;
    case Content::Kind::progress:
        c.progress.paint(painter, QPointF(0, 0));
        break;
    case Content::Kind::spinner:
        Spinner{accent}.paint(painter, QPointF(0, 0), AnimationClock::current().referenceTime());
        break;
    case Content::Kind::done: {
        // The result grows from 85 % as it comes in.
        const double grow = 0.85 + 0.15 * presence;
        // At a presence of 0.5 the result stands at 0.925 of its size. One that is fading out
        // shrinks back in the same way.
        painter.scale(grow, grow);
        paintColumn(painter, Symbol::checkmark, checkmarkSize, QFont::Medium, doneColumn(c.text), accent);
        break;
    }
    case Content::Kind::failed:
        paintColumn(painter, Symbol::exclamationmarkTriangle, triangleSize, QFont::Normal,
                    failedColumn(c.text), OrbTone::failure.resolve());
        break;
    case Content::Kind::refused: {
        SymbolImage::paint(painter, Symbol::photo, QPointF(0, 0), 20, QFont::Light, Silver::alertSoft);
        painter.setPen(QPen(Silver::alertSoft, 1.2, Qt::SolidLine, Qt::RoundCap));
        // With y pointing down, this strikes the picture symbol out from its lower left to its
        // upper right.
        painter.drawLine(QPointF(-13, 11), QPointF(13, -11));
        break;
    }
    }
    painter.restore();
}

// Combines two layers that fade separately, picture and overlay, so each position below is worked
// out from how far both have come in.
void OrbView::paintDragLook(QPainter& painter, const Content& c) {
    // Without a thumbnail the hovered format's name stands under the picture symbol, the two rising
    // together as the name comes in; on a thumbnail the name lies over the washed picture.
    double symbolShare = 0, nameShare = 0;
    QString name;
    for (const auto& item : picture.items())
        if (!item.content.thumbnail) symbolShare += clamp01(item.shown());
    for (const auto& item : overlay.items())
        if (!item.content.crop && item.shown() >= nameShare) {
            // The name that shows most sets how far the symbol rises; on a tie the later item
            // wins.
            nameShare = clamp01(item.shown());
            name = item.content.text;
        }
    symbolShare = clamp01(symbolShare);
    const SymbolAndName column = symbolAndName(name, nameShare);

    for (const auto& item : picture.items()) {
        painter.save();
        painter.setOpacity(painter.opacity() * clamp01(item.shown()));
        paintPicture(painter, item.content, column.symbol.center());
        painter.restore();
    }

    const double side = pictureSide;
    for (const auto& item : overlay.items()) {
        painter.save();
        painter.setOpacity(painter.opacity() * clamp01(item.shown()));
        if (item.content.crop) {
            QLinearGradient fill(0, -side / 2, 0, side / 2);
            // The crop look fills the whole picture circle, so its text needs neither the wash nor
            // room beside the symbol.
            fill.setColorAt(0, Sky::appleTop);
            fill.setColorAt(1, Sky::appleBottom);
            painter.fillPath(circle(side / 2), fill);
            TextBlock(item.content.text, uiFont(12, QFont::DemiBold, 0.8))
                .paintCentred(painter, QPointF(0, 0), OrbTone::hoveredText);
        } else if (symbolShare >= 0.5) {
            const Column under = nameColumn(item.content.text);
            // As a thumbnail takes over, the symbol's share falls and draws the name toward the
            // centre. At a share of 1 it stands in its column place, at 0.5 halfway, and below
            // that the last branch puts it in the middle.
            const QPointF centre = symbolAndName(item.content.text, nameShare).name.center() * symbolShare;
            // On the bare disc the name takes the symbol's colour, which reads in either appearance.
            under.line.paintCentred(painter, centre,
                                    OrbDrawing::mix(Sky::text, Win::accent.resolve(), symbolShare));
        } else {
            TextBlock(item.content.text, uiFont(12, QFont::DemiBold, 1.6))
                .paintCentred(painter, QPointF(0, 0), OrbTone::hoveredText);
        }
        painter.restore();
    }

    if (c.fileCount >= 2) {
        const TextBlock count(QString::number(c.fileCount), uiFont(10, QFont::DemiBold));
        const double height = std::max(18.0, count.size().height());
        // With 5 points of padding at each end, a number 14 wide gives a badge of 24. The minimum
        // of 18 both ways keeps a narrow digit in a round badge.
        const double width = std::max(18.0, count.size().width() + 10);
        // Its top-right corner 2 points right of and below the picture's.
        const QRectF badge(d / 2 + 2 - width, -d / 2 + 2, width, height);
        QPainterPath capsule;
        capsule.addRoundedRect(badge, height / 2, height / 2);
        ShadowCache::paint(painter, capsule, withOpacity(Shade::ink, 0.18), 0.6, QPointF(0, 0.5));
        painter.fillPath(capsule, Sky::text);
        count.paintCentred(painter, badge.center(), Qt::white);
    }
}

void OrbView::paintPicture(QPainter& painter, const Picture& p, QPointF symbolCentre) {
    const double side = pictureSide;
    if (!p.thumbnail) {
        // Only the symbol follows symbolCentre; a thumbnail always fills the circle around the
        // middle.
        SymbolImage::paint(painter, Symbol::photo, symbolCentre, photoSize, QFont::Light,
                           Win::accent.resolve());
        return;
    }
    const double ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1;
    const QImage& fill = filledThumbnail(*p.thumbnail, side, ratio);
    painter.save();
    // Intersecting keeps a clip the painter may already have, where the default would replace it.
    painter.setClipPath(circle(side / 2), Qt::IntersectClip);
    painter.drawImage(QRectF(-side / 2, -side / 2, side, side), fill);
    painter.restore();
    painter.fillPath(circle(side / 2), withOpacity(Qt::white, clamp01(wash.value())));
}

// Keeps the last scaled picture, because scaling smoothly at every frame would be costly. The side
// is not compared, as the one caller passes the fixed pictureSide; a caller with another side
// would have to add it to the test.
const QImage& OrbView::filledThumbnail(const QImage& thumbnail, double side, double pixelRatio) {
    if (thumbnail.cacheKey() == thumbnailKey && pixelRatio == thumbnailRatio && !thumbnailFill.isNull())
        return thumbnailFill;
    const int pixels = std::max(1, static_cast<int>(std::ceil(side * pixelRatio)));
    // The shorter side is made to fit: 400 by 200 for a square of 100 becomes 200 by 100, and the
    // copy below then cuts 50 off the left and the right.
    const QImage scaled =
        thumbnail.scaled(pixels, pixels, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
    // The longer side is cut evenly at both ends.
    thumbnailFill =
        scaled.copy((scaled.width() - pixels) / 2, (scaled.height() - pixels) / 2, pixels, pixels);
    thumbnailKey = thumbnail.cacheKey();
    thumbnailRatio = pixelRatio;
    return thumbnailFill;
}
