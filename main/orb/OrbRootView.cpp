/*
 * Draws the whole orb panel from the model and keeps its moving parts in step with it. Each change
 * the model signals runs sync, which sets new animation targets, refreshes petals, sub-choices and
 * labels, and writes the label frames back to the model. Painting then reads the present values of
 * those animations, and paintEvent asks the clock for another frame while needsFrames holds. The
 * compositing flag chooses between painting straight onto the widget and painting a picture
 * flattened over the theme's backdrop. The ring is kept as a picture between its motions, so that
 * layers moving above it do not repaint it.
 */
#include "OrbRootView.h"

#include "OrbMetrics.h"

#include "AnimationClock.h"
#include "HudBackdrop.h"
#include "IrisOpen.h"
#include "Motion.h"
#include "OrbDrawing.h"
#include "Theme.h"
#include "UiFont.h"
#include "engine/LS.h"
#include "engine/SizeLimit.h"
#include "platform/desktop/Accessibility.h"
#include "platform/desktop/Appearance.h"
#include "platform/window/WindowSystem.h"

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

using Kind = OrbPhase::Kind;

// Holds an animated value to the range an opacity may have: 1.03 becomes 1 and -0.02 becomes 0.
double clamp01(double value) {
    return std::clamp(value, 0.0, 1.0);
}

} // namespace

OrbRootView::OrbRootView(OrbModel& model, QWidget* parent)
    : QWidget(parent)
    , model(model)
    , orb(model) {
    setAttribute(Qt::WA_TranslucentBackground);
    // Mouse events go past this view to what lies under it, so the labels' clickable parts are
    // known elsewhere only by the frames written into the model.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAutoFillBackground(false);
    // Of the model's changes only a new phase asks about compositing again; the others go by the
    // last answer. sync comes before update, so the paint that follows finds the new targets.
    connect(&model, &OrbModel::changed, this, [this](OrbModel::Property property, const Anim& anim) {
        if (property == OrbModel::Property::phase) readCompositing();
        sync(anim);
        update();
    });
    // A repaint is enough here: colours are resolved while painting, and the scheme is part of
    // RingLook, so the kept ring is painted anew as well.
    connect(&Appearance::instance(), &Appearance::changed, this, qOverload<>(&QWidget::update));
    // The model has not changed here, so its state is applied once more with no transition of its
    // own; layers with a fixed pace still use theirs.
    connect(&Accessibility::instance(), &Accessibility::reduceMotionChanged, this, [this] {
        sync(Anim::none());
        update();
    });
    // A first answer only. Showing and resizing the view ask again, as its window may be different
    // by then.
    compositing = seesThrough();
    sync(Anim::none());
}

// Builds the text in stages: crop answers alone; otherwise the first case that fits gives the
// words, then come the size limit, the slot's own name and the excluded files. The cases run from
// the special to the general, so moving one up can hide those after it. The two early returns
// inside the chain skip all later stages.
QString OrbRootView::hintText(const OrbModel& m) {
    const std::optional<qint64> limit = m.hoveredLimit();
    std::optional<QString> sizeNote;
    if (limit) sizeNote = L(LS::format("%@ 이하", SizeLimit::label(*limit)));

    if (m.cropHover()) {
        // Only images can be cropped: with 3 images among 4 files the text is "3장 자르기 · PDF 제외".
        QString text = m.imageCount() >= 2 ? L(LS::format("%@장 자르기", m.imageCount())) : L("자르기");
        if (m.imageCount() < m.fileCount()) text = L(LS::format("%@ · PDF 제외", text));
        return text;
    }

    const std::optional<ImageFormat> hovered = m.hovered();
    const QString label = hovered ? hovered->label() : QString();
    const bool pdf = hovered == ImageFormat::pdf;
    // A hovered mode overrides the default for PDF. The value matters only in the cases below that
    // ask for pdf.
    const PageMode mode = m.hoveredMode().value_or(m.defaultMode(ImageFormat::pdf));
    QString text;
    if (pdf && m.fileCount() >= 2 && m.fileCount() == m.imageCount()) {
        // All files are images here: 5 of them make 1 PDF when combined and 5 otherwise.
        const qint64 outputs = mode == PageMode::combined ? 1 : m.imageCount();
        text = L(LS::format("%@장 → PDF %@개", m.imageCount(), outputs));
    } else if (pdf && m.fileCount() >= 2 && mode == PageMode::combined) {
        text = L(LS::format("파일 %@개 → PDF 1개", m.fileCount()));
    } else if (pdf && m.fileCount() >= 2 && m.canSplit()) {
        text = L(LS::format("파일 %@개 → PDF %@개", m.fileCount(), m.splitCount()));
    } else if (pdf && m.fileCount() >= 2) {
        // With nothing to split, this is the whole message: no limit, slot name or excluded count
        // is added.
        return L("한 쪽짜리 PDF는 나눌 쪽이 없습니다");
    } else if (pdf && m.onlyOnePdf() && m.pdfPages() >= 2 && !limit) {
        // A single PDF of 12 pages reads "12쪽 → PDF 12개". With a limit set it falls through to the
        // shrink or convert wording below.
        text = L(LS::format("%@쪽 → PDF %@개", m.pdfPages(), m.pdfPages()));
    } else if (hovered && !pdf && m.hasMultiPagePdf() && m.imageCount() == 0) {
        text = L(LS::format("%@쪽 → %@ %@장", m.pdfPages(), label, m.pdfPages()));
    } else if (hovered && sizeNote && m.sourceFormat() == hovered) {
        // The source already has the hovered format, so the limit is all that changes and the text
        // speaks of shrinking, not converting.
        text = L(LS::format("%@ 줄이기 · %@", label, *sizeNote));
    } else if (hovered && sizeNote) {
        text = L(LS::format("%@로 변환 · %@", label, *sizeNote));
    } else if (!hovered && m.dimHoverSlot()) {
        return L("설정에서 용량을 정하면 줄입니다");
    } else if (!hovered && m.phase().kind() == Kind::picking) {
        text = L("포맷 선택");
    } else if (!hovered) {
        text = L("포맷 위에 놓기");
    } else {
        text = L(LS::format("%@로 변환", label));
    }

    // The shrink and convert cases already contain the limit; the test keeps it from appearing
    // twice, while the page and file counts above receive it here.
    if (sizeNote && !text.contains(*sizeNote)) text += QStringLiteral(" · ") + *sizeNote;

    if (const std::optional<Petal> petal = m.hoveredPetal(); petal && !petal->item.name.isEmpty()) {
        // A plain conversion or shrink says it all through the slot's name, format and limit; any
        // other text keeps its words after the name.
        const QString own = petal->format().label();
        // These patterns repeat the wording of the cases above. Whoever changes one there has to
        // change it here too, or a named slot would no longer be recognised as plain.
        const bool plain = text == L(LS::format("%@로 변환", own)) ||
                           text.startsWith(L(LS::format("%@로 변환 · ", own))) ||
                           text.startsWith(L(LS::format("%@ 줄이기", own)));
        if (plain) {
            // A slot named N with label F and limit M reads "N · F · M", or "N · F" without a
            // limit.
            QStringList parts{petal->item.name, own};
            if (limit) parts << SizeLimit::label(*limit);
            text = parts.join(QStringLiteral(" · "));
        } else {
            text = petal->item.name + QStringLiteral(" · ") + text;
        }
    }

    // The Korean counter follows the kind of file: 개 where a PDF is among the excluded, 장 where
    // they are all pictures.
    if (m.excluded() >= 1)
        text = L(m.excludedPdf() ? LS::format("%@ · %@개 제외", text, m.excluded())
                                 : LS::format("%@ · %@장 제외", text, m.excluded()));
    return text;
}

// Centres the label on the hint offset first and only then moves it. A 100 by 20 label at offset
// (0, 80) starts with its corner at (-50, 70).
QRectF OrbRootView::labelFrame(const HintLabel& label, QSizeF hintOffset, const QRectF& area) {
    const QSizeF size = label.idealSize();
    QRectF frame(hintOffset.width() - size.width() / 2, hintOffset.height() - size.height() / 2, size.width(),
                 size.height());
    // The default area is empty, which leaves the label where the offset puts it.
    if (area.isEmpty()) return frame;
    // Back inside, the left and top edges winning where the area is too small for the label.
    const QRectF room = area.marginsRemoved(HintLabel::shadowMargins());
    // With room from -60 to 60, a label 100 wide that starts at -20 is moved to 60 - 100 = -40.
    // One 140 wide would get -80, which the outer max raises to -60, so it runs over on the right.
    frame.moveLeft(std::max(std::min(frame.left(), room.right() - frame.width()), room.left()));
    frame.moveTop(std::max(std::min(frame.top(), room.bottom() - frame.height()), room.top()));
    return frame;
}

// Takes the largest need among the three labels, counting only a current one, and gives 0 when
// there is none.
double OrbRootView::labelSide() const {
    double side = 0;
    for (const Presence<HintLabel>* label : {&hint, &refusal, &notice})
        if (label->current()) side = std::max(side, sideFor(label->current()->content, model));
    return side;
}

double OrbRootView::sideFor(const HintLabel& label, const OrbModel& model) {
    const QRectF drawn =
        labelFrame(label, model.hintOffset(), model.labelArea()).marginsAdded(HintLabel::shadowMargins());
    // The side farthest from the centre decides: a label drawn from -70 to 70 across and from 60
    // to 95.2 down has a reach of 95.2, which becomes 2 * 96 = 192.
    const double reach = std::max({0.0, -drawn.left(), drawn.right(), -drawn.top(), drawn.bottom()});
    // An even side keeps the centre of a panel grown around it on the same point.
    return 2 * std::ceil(reach);
}

// Needs no view and no label on screen: the text is built from the model and measured in its
// inactive form.
double OrbRootView::hintSide(const OrbModel& model) {
    return sideFor(HintLabel(hintText(model), false), model);
}

// Brings every layer's target in line with the model. The transaction drives what should move the
// way the change was made; the other layers bring their own pace. The labels must be synced before
// they are measured, and measured before the wanted side is worked out.
void OrbRootView::sync(const Anim& transaction) {
    const Anim& t = transaction;
    // The count is part of RingLook, so any sync makes the kept ring stale, even for a change that
    // moves nothing.
    ++modelChanges;
    const bool expanded = model.expanded();
    backdrop.retarget(expanded ? 1 : 0, expanded ? Anim::easeInOut(0.5) : Motion::close);
    syncPetals(t);

    // The sub-choices of the armed petal, if a petal has that slot.
    std::optional<SubChoices> choices;
    if (const auto armed = model.armed())
        for (const Petal& petal : model.petals())
            if (petal.slot == *armed) {
                choices.emplace(model, petal);
                break;
            }
    // The slot goes along as the key that tells one petal's sub-choices from another's.
    subChoices.show(choices, choices ? choices->armed().slot : 0, t, t);
    if (choices) {
        // subHover has room for two values, so halves() must never give more. With no armed petal
        // the values keep their targets, and sub-choices that are fading out keep their hover
        // look.
        const auto halves = choices->halves();
        for (std::size_t i = 0; i < halves.size(); ++i)
            subHover[i].retarget(halves[i].isHovered ? 1 : 0, Motion::hover);
    }

    const Anim glowFade = Anim::easeOut(0.3);
    if (model.locating())
        locate.show(LocateGlow(model.locatePulses()), model.locateRun(), glowFade, glowFade);
    else
        locate.hide(glowFade);

    orb.sync(t);
    syncLabels(t);
    measureLabels();
    // The label's square must fit both ways, so the smaller side counts: in a 300 by 260 view a
    // side of 280 is asked for. The sync in the constructor runs before anything can be connected
    // to this signal.
    if (const double side = labelSide(); side > std::min(width(), height())) Q_EMIT sideWanted(side);
}

// Rebuilds the motions from the model's present petals. A slot that stays carries its running
// values over, so a change in mid-motion goes on from where it is. A slot that is gone is dropped
// at once, without a closing motion.
void OrbRootView::syncPetals(const Anim& t) {
    const bool expanded = model.expanded();
    std::map<int, PetalMotion> next;
    for (const Petal& petal : model.petals()) {
        // Motions are kept by slot, so of two petals with the same slot the first one sets them.
        if (next.count(petal.slot)) continue;
        PetalMotion motion;
        if (const auto kept = petals.find(petal.slot); kept != petals.end()) {
            motion = kept->second;
            // Petals open one after another: the one with order 3 waits three staggers. Closing
            // has no delay, so they all fold together.
            const Anim opening =
                expanded ? Motion::open.delayed(petal.order * Motion::stagger) : Motion::close;
            motion.open.retarget(expanded ? 1 : 0, opening);
        } else {
            // A petal that was not there before starts in the ring's present pose.
            motion.open.jump(expanded ? 1 : 0);
        }
        const SegmentView view = segmentFor(petal);
        const SegmentView::Shown settled = view.settled();
        // Only the hover itself moves at the hover pace; dimming and disabling move as the change
        // that caused them was made.
        const Anim change = view.isHovered != motion.hovered ? Motion::hover : t;
        // Stored only after the pace has been chosen, because that choice compares the new hover
        // state with the old one.
        motion.hovered = view.isHovered;
        motion.hover.retarget(settled.hover, Motion::hover);
        motion.body.retarget(settled.bodyOpacity, change);
        motion.title.retarget(settled.titleOpacity, change);
        next.emplace(petal.slot, motion);
    }
    petals = std::move(next);
}

// Decides which of the three labels are up. The hint belongs to the open ring, the refusal to the
// refused phase and the notice to the orb at rest.
void OrbRootView::syncLabels(const Anim& t) {
    if (model.expanded()) {
        const bool active = model.hoveredSlot().has_value() || model.cropHover();
        hintActive.retarget(active ? 1 : 0, Motion::hover);
        // The hint waits 0.25 before it comes in, but leaves without delay. Its key stays 0 while
        // its words change with the hover, so it counts as one and the same label.
        hint.show(HintLabel(hintText(model), active), 0, Anim::easeInOut(0.4).delayed(0.25),
                  Anim::easeInOut(0.2));
    } else {
        hint.hide(Anim::easeInOut(0.2));
    }

    const Anim fade = Anim::easeInOut(0.35);
    if (model.phase().isRefused()) {
        std::optional<QString> action;
        if (model.requestShown()) action = L("개선 요청…");
        // A label that is just coming in has its action in place from the start. On a label
        // already up, a new action comes in with the transaction, and one that is withdrawn goes
        // at once. The notice below works the same way.
        if (!refusal.current()) refusalAction.jump(action ? 1 : 0);
        refusalAction.retarget(action ? 1 : 0, action ? t : Anim::none());
        refusal.show(HintLabel(model.phase().message(), true, true, action, model.requestHover()), 0, fade,
                     fade);
    } else {
        refusal.hide(fade);
    }

    // A notice needs the idle phase, so it is never current together with a refusal, though one
    // may still fade while the other comes in.
    if (model.notice() && model.phase().kind() == Kind::idle && !model.expanded()) {
        if (!notice.current()) noticeAction.jump(model.noticeAction() ? 1 : 0);
        noticeAction.retarget(model.noticeAction() ? 1 : 0, model.noticeAction() ? t : Anim::none());
        notice.show(HintLabel(*model.notice(), true, false, model.noticeAction(), model.noticeHover(),
                              model.noticeDetail()),
                    0, fade, fade);
    } else {
        notice.hide(fade);
    }
}

void OrbRootView::measureLabels() {
    // Writing the frames publishes nothing, so this never feeds back into a redraw.
    const auto report = [this](const Presence<HintLabel>& label, const QRectF& kept, auto write) {
        // A label that is not current yields an empty frame, which clears the one in the model.
        // Equal frames are not written again.
        const QRectF frame = label.current()
                                 ? labelFrame(label.current()->content, model.hintOffset(), model.labelArea())
                                 : QRectF();
        if (frame != kept) (model.*write)(frame);
    };
    report(refusal, model.requestRect(), &OrbModel::setRequestRect);
    report(notice, model.noticeRect(), &OrbModel::setNoticeRect);
}

// The last value dims a petal while a different one is hovered: hovering slot 2 dims 1 and 3, and
// with nothing hovered no petal is dimmed.
SegmentView OrbRootView::segmentFor(const Petal& petal) const {
    const std::optional<int> hoveredSlot = model.hoveredSlot();
    return {petal,
            petal.inner,
            petal.outer,
            hoveredSlot == petal.slot,
            model.disabled().contains(petal.slot),
            hoveredSlot.has_value() && *hoveredSlot != petal.slot};
}

void OrbRootView::paintPetal(QPainter& painter, const Petal& petal, const QRectF& frame,
                             const std::optional<QColor>& opaqueOver) const {
    const auto found = petals.find(petal.slot);
    if (found == petals.end()) return;
    const PetalMotion& motion = found->second;
    const double open = motion.open.value();
    const double opacity = clamp01(open);
    if (opacity <= 0) return;
    painter.save();
    painter.setOpacity(painter.opacity() * opacity);
    // The transform takes the unclamped value, so a motion that runs past its end shows in the
    // petal's pose but not in its opacity.
    painter.setTransform(IrisOpen::transform(petal, open), /*combine=*/true);
    segmentFor(petal).paint(painter, frame,
                            {clamp01(motion.hover.value()), motion.body.value(), motion.title.value()},
                            opaqueOver);
    painter.restore();
}

void OrbRootView::paint(QPainter& painter) {
    if (compositing) {
        paintLayers(painter, std::nullopt);
        return;
    }
    // The picture is made at the device's own pixel ratio, so that its pixels match those of the
    // screen.
    painter.drawImage(QPointF(0, 0), picture(painter.device() ? painter.device()->devicePixelRatioF() : 1));
}

QImage OrbRootView::picture(double pixelRatio) {
    // Rounded up so that no edge is lost: 101 points at 1.25 need 127 pixels. At least one pixel
    // keeps the image valid for a view without size.
    QImage layer(std::max(1, static_cast<int>(std::ceil(width() * pixelRatio))),
                 std::max(1, static_cast<int>(std::ceil(height() * pixelRatio))),
                 QImage::Format_ARGB32_Premultiplied);
    layer.setDevicePixelRatio(pixelRatio);
    layer.fill(Qt::transparent);
    const std::optional<QColor> ground =
        compositing ? std::nullopt : std::optional<QColor>(OrbTone::backdrop.resolve());
    {
        // The inner painter lives in its own block, so it has finished with the layer before the
        // layer is read below.
        QPainter inner(&layer);
        paintLayers(inner, ground);
    }
    if (!ground) return layer;
    QImage flat = OrbDrawing::flattened(layer, *ground);
    // Set on the flattened image as well, so that it is laid out in the view's points and not in
    // pixels.
    flat.setDevicePixelRatio(pixelRatio);
    return flat;
}

// The picture serves one paint only, since paintEvent moves it out. It is drawn as given, so it
// has to be made for the view's present size.
void OrbRootView::showAtNextPaint(QImage made) {
    madeForNextPaint = std::move(made);
}

double OrbRootView::plateReach() const {
    // Out to the sub-choices where a petal offers them, else just past the ring.
    const std::vector<Petal>& petals = model.petals();
    // Any petal that offers choices counts, not just the armed one, so the plate keeps its size
    // while the pointer moves from petal to petal.
    const bool choices = std::any_of(petals.begin(), petals.end(),
                                     [&](const Petal& petal) { return model.hasChoices(petal.format()); });
    return model.outerRadius() + OrbMetrics::subGap + (choices ? OrbMetrics::subThickness : 0);
}

void OrbRootView::paintRing(QPainter& painter, const std::optional<QColor>& opaqueOver) const {
    const QSizeF size = this->size();
    const QRectF frame(-size.width() / 2, -size.height() / 2, size.width(), size.height());
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.translate(size.width() / 2, size.height() / 2);

    // Without a compositor the window exists only where it is drawn: a plate under the ring keeps
    // the pointer on the orb between the disc, the petals and the sub-choices, so a drag that
    // moves across a gap neither leaves the ring nor drops onto the desktop below. It stands whole
    // from the first frame the files are over the orb, before the petals have opened: a drag
    // that crosses the disc at once is still over the orb wherever the ring will be.
    if (opaqueOver && model.isInteractive() && !model.petals().empty()) {
        const double reach = plateReach();
        painter.setPen(Qt::NoPen);
        painter.setBrush(*opaqueOver);
        painter.drawEllipse(QPointF(0, 0), reach, reach);
    }
    if (const double glow = clamp01(backdrop.value()); glow > 0) {
        painter.save();
        painter.setOpacity(painter.opacity() * glow);
        HudBackdrop{model.innerRadius(), model.outerRadius()}.paint(painter);
        painter.restore();
    }

    // The hovered petal lies over its neighbours, its shadow and title included.
    const std::optional<int> hoveredSlot = model.hoveredSlot();
    const Petal* raised = nullptr;
    for (const Petal& petal : model.petals()) {
        // Held back until the loop is over, as later petals would otherwise cover its shadow and
        // title.
        if (hoveredSlot == petal.slot && !raised) {
            raised = &petal;
            continue;
        }
        paintPetal(painter, petal, frame, opaqueOver);
    }
    if (raised) paintPetal(painter, *raised, frame, opaqueOver);

    for (const auto& item : subChoices.items()) {
        // Used clamped for the opacity and as it is for the scale: halfway in, at 0.5, the half
        // rings stand at 0.97 of their size.
        const double shown = item.shown();
        painter.save();
        painter.setOpacity(painter.opacity() * clamp01(shown));
        // Coming in, the half rings grow from 0.94 about the orb centre; leaving, they only fade.
        if (!item.leaving) painter.scale(0.94 + 0.06 * shown, 0.94 + 0.06 * shown);
        item.content.paint(painter, frame, {clamp01(subHover[0].value()), clamp01(subHover[1].value())},
                           opaqueOver);
        painter.restore();
    }
}

// Has to name each animated value that paintRing reads. One left out would freeze at whatever it
// was when the picture was kept.
bool OrbRootView::ringMoves() const {
    if (backdrop.isAnimating() || subChoices.isAnimating() || subHover[0].isAnimating() ||
        subHover[1].isAnimating())
        return true;
    return std::any_of(petals.begin(), petals.end(), [](const auto& entry) {
        const PetalMotion& motion = entry.second;
        return motion.open.isAnimating() || motion.hover.isAnimating() || motion.body.isAnimating() ||
               motion.title.isAnimating();
    });
}

void OrbRootView::paintLayers(QPainter& painter, const std::optional<QColor>& opaqueOver) {
    // Pruning comes first, so that ringMoves and the loops below work on what remains.
    subChoices.prune();
    locate.prune();
    hint.prune();
    refusal.prune();
    notice.prune();

    // The ring lies under everything else and stands still while the scan ring turns and the
    // locate glow pulses over it: it is kept as a picture while none of its own motions runs.
    const auto ring = [&](QPainter& p) { paintRing(p, opaqueOver); };
    const RingLook look{modelChanges, opaqueOver, Appearance::instance().scheme(),
                        uiFont(11.5, QFont::Medium)};
    const bool still = !ringMoves();
    // The cache is also cleared while the ring moves, so the first still frame paints it with its
    // final values and not with a picture from before the motion.
    if (!still || look != ringLook) ringCache.clear();
    ringLook = look;
    if (still) {
        ringCache.paint(painter, QRectF(QPointF(0, 0), this->size()), ring);
    } else {
        // paintRing moves the origin and does not put it back. Without this save the translation
        // to the centre below would be applied twice.
        painter.save();
        ring(painter);
        painter.restore();
    }

    const QSizeF size = this->size();
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.translate(size.width() / 2, size.height() / 2);

    for (const auto& item : locate.items()) {
        painter.save();
        painter.setOpacity(painter.opacity() * clamp01(item.shown()));
        item.content.paint(painter, QPointF(0, 0), item.age());
        painter.restore();
    }

    // The disc covers the ring and the locate glow; the labels come after it and lie on top of
    // all.
    orb.paint(painter, QPointF(0, 0));

    const auto paintLabels = [&](const Presence<HintLabel>& labels, double active, double action) {
        for (const auto& item : labels.items()) {
            painter.save();
            painter.setOpacity(painter.opacity() * clamp01(item.shown()));
            // The place is worked out anew at each paint, so a label that is fading out also
            // follows a changed hint offset or label area.
            item.content.paint(painter,
                               labelFrame(item.content, model.hintOffset(), model.labelArea()).center(),
                               active, action);
            painter.restore();
        }
    };
    paintLabels(hint, clamp01(hintActive.value()), 0);
    paintLabels(refusal, 1, clamp01(refusalAction.value()));
    paintLabels(notice, 1, clamp01(noticeAction.value()));
    painter.restore();
}

// Covers the ring, the labels, the locate glow and the disc. A motion missing here would stand
// still until something else caused a repaint.
bool OrbRootView::needsFrames() const {
    if (backdrop.isAnimating() || hintActive.isAnimating() || refusalAction.isAnimating() ||
        noticeAction.isAnimating() || subHover[0].isAnimating() || subHover[1].isAnimating())
        return true;
    for (const auto& [slot, motion] : petals)
        if (motion.open.isAnimating() || motion.hover.isAnimating() || motion.body.isAnimating() ||
            motion.title.isAnimating())
            return true;
    if (subChoices.isAnimating() || locate.isAnimating() || hint.isAnimating() || refusal.isAnimating() ||
        notice.isAnimating())
        return true;
    // The pulses run on the item's age, not on an animated value, so they are asked about
    // separately. With reduced motion they need no frames.
    for (const auto& item : locate.items())
        if (!item.content.reduceMotion && item.age() < item.content.duration()) return true;
    return orb.needsFrames();
}

// Connects once per clock: without the comparison each frame would add another connection. When
// the current clock has changed, the old one is let go first.
void OrbRootView::requestFrame() {
    AnimationClock& now = AnimationClock::current();
    if (clock != &now) {
        if (clock) disconnect(clock, nullptr, this, nullptr);
        clock = &now;
        connect(&now, &AnimationClock::frame, this, qOverload<>(&QWidget::update));
    }
    now.requestFrame();
}

void OrbRootView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // The exchange leaves an empty image behind, so the paint after this one draws the orb afresh.
    if (!madeForNextPaint.isNull())
        painter.drawImage(QPointF(0, 0), std::exchange(madeForNextPaint, QImage()));
    else
        paint(painter);
    // A hidden orb is never painted, so its animations and turning arcs ask for no frames.
    if (isVisible() && needsFrames()) requestFrame();
}

// The label frames depend on the model's label area, so they are checked again along with the
// panel's size.
void OrbRootView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    readCompositing();
    measureLabels();
}

void OrbRootView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    readCompositing();
    // Further frames are asked for only from a paint, so this one sets animations going again that
    // stood still while the view was hidden.
    update();
}

// The window's own attribute is tested first, which saves the round trip when it is not set.
bool OrbRootView::seesThrough() const {
    // A round trip to the window system. Translucent pixels show the desktop only on a window
    // with an alpha channel, and only while a compositor runs.
    return window()->testAttribute(Qt::WA_TranslucentBackground) && WindowSystem::current().isCompositing();
}

void OrbRootView::readCompositing() {
    // Asked only when the panel's size or phase changes.
    const bool now = seesThrough();
    // An unchanged answer costs no repaint. A changed one also renews the kept ring, since the
    // opaque colour is part of its look.
    if (now == compositing) return;
    compositing = now;
    update();
}
