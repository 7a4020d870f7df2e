// The ring of petals: opening it around a point, closing it, and mapping each pointer position to
// a petal, a sub-choice of the armed PDF petal, the crop area of the disc, or nothing.

#include "OrbController.h"

#include "OrbPanel.h"
#include "ScreenSpace.h"
#include "engine/Slots.h"
#include "orb/Motion.h"
#include "orb/OrbAngle.h"
#include "orb/OrbMetrics.h"
#include "orb/OrbRootView.h"
#include "orb/RadialLayout.h"
#include "platform/Haptics.h"

#include <algorithm>
#include <cmath>
#include <limits>

using namespace std::chrono_literals;

namespace {

// No petal is hit up to this radius.
constexpr double deadCentre = OrbMetrics::orb / 2 + 4;
constexpr double unbounded = std::numeric_limits<double>::infinity();

double radiusOf(QSizeF offset) {
    return std::hypot(offset.width(), offset.height());
}

// How far a pointer lies from a petal's middle, in angle.
double fromMiddle(QSizeF offset, const Petal& petal) {
    return OrbAngle::fromMiddle(OrbAngle::ofPointer(offset), petal.midAngle());
}

} // namespace

RadialLayout OrbController::layOutRing(OrbModel& model, QPointF around) {
    const QRectF visible = ScreenSpace::visibleAround(around);
    const std::vector<Slot> slots = Slots::current();
    // The sub-choices reach beyond the ring when a petal offers them, and the label beyond those.
    double beyond = 0;
    if (std::any_of(slots.begin(), slots.end(), [&](const Slot& slot) { return model.hasChoices(slot.format); }))
        beyond = OrbMetrics::subGap + OrbMetrics::subThickness;
    const RadialLayout layout =
        RadialLayout::makeInsideOnScreen(static_cast<int>(slots.size()), around, visible, beyond);
    model.setInnerRadius(layout.innerRadius);
    model.setOuterRadius(layout.outerRadius);

    // The label sits below the ring, or above it when the screen's bottom is too near.
    model.setLabelArea(ScreenSpace::areaAround(around, visible));
    model.setHintOffset(ScreenSpace::labelOffset(around, visible, layout.outerRadius + 22 + beyond, 80));

    model.setPetals(Petal::fromLayout(slots, layout));
    return layout;
}

QImage OrbController::warmUpRing(QPointF around, double pixelRatio) {
    // What a process does once for the open ring, done here and not on the way from a drag's
    // entry to the ring's first pixels: its labels' fonts loaded and their text laid out, the
    // ring and its artwork drawn the first time. Into a model of its own, off screen.
    OrbModel model;
    const RadialLayout layout = layOutRing(model, around);
    model.setPhase(OrbPhase::dragging());
    model.setExpanded(true);
    OrbRootView view(model);
    const double side = std::max(layout.windowSide(), OrbRootView::hintSide(model));
    view.resize(QSizeF(side, side).toSize());
    return view.picture(pixelRatio);
}

void OrbController::expand(QPointF around) {
    const RadialLayout layout = layOutRing(orbModel, around);
    resize(squareFrame(around, ringSide(around, layout)));

    if (orbModel.expanded()) return;
    // After this event, so the panel has its new size when the ring starts opening; not when the
    // gesture has been refused or folded meanwhile.
    MainTask::start(this, [this]() -> MainTask::Body {
        if (orbModel.isInteractive() && !orbModel.expanded()) {
            AnimScope scope(Motion::open);
            orbModel.setExpanded(true);
        }
        co_return;
    });
}

double OrbController::ringSide(QPointF around, const RadialLayout& layout) const {
    // Room for the label under the ring from the start, so the panel is not grown again once it
    // shows; an open ring laid out again for the same drag keeps the room it has.
    double side = std::max(layout.windowSide(), OrbRootView::hintSide(orbModel));
    if (panel && orbModel.isInteractive() && orbModel.expanded() && QRectF(panel->geometry()).center() == around)
        side = std::max(side, double(std::min(panel->width(), panel->height())));
    return side;
}

void OrbController::followSlots() {
    std::vector<Petal> petals = orbModel.petals();
    if (petals.empty()) return;
    const std::vector<Slot> slots = Slots::current();
    // A list of another length is laid out anew at the next opening.
    if (slots.size() != petals.size()) return;
    for (Petal& petal : petals)
        petal.item = slots[std::size_t(petal.slot)];
    orbModel.setPetals(petals);
}

void OrbController::foldPetals() {
    removeMonitors();
    clearCropHover();
    if (orbModel.hoveredSlot()) orbModel.setHoveredSlot(std::nullopt);
    if (orbModel.hoveredMode()) orbModel.setHoveredMode(std::nullopt);
    if (orbModel.armed()) orbModel.setArmed(std::nullopt);
    AnimScope scope(Motion::close);
    orbModel.setExpanded(false);
}

void OrbController::collapseToIdle() {
    foldPetals();
    orbModel.setPhase(OrbPhase::idle());
    pendingTask.cancel();
    // Cancelled when a new gesture or job begins within the 0.3 s: the panel stays large for it.
    pendingTask = MainTask::start(this, [this]() -> MainTask::Body {
        bool waited = co_await MainTask::sleep(300ms);
        if (!waited) co_return;
        if (panel) resize(collapsedFrame(QRectF(panel->geometry()).center()));
        resetToIdle();
        runQueuedJob();
    });
}

void OrbController::resetToIdle() {
    orbModel.setPhase(OrbPhase::idle());
    orbModel.setThumbnail(std::nullopt);
    orbModel.setFileCount(0);
    orbModel.setExcluded(0);
    orbModel.setImageCount(0);
    orbModel.setPdfPages(0);
    orbModel.setSplitPages(0);
    orbModel.setProgress(0);
    orbModel.setTotal(0);
    orbModel.setHasMultiPagePdf(false);
    orbModel.setExcludedPdf(false);
    orbModel.setSettling(false);
    orbModel.setRequestShown(false);
    orbModel.setRequestHover(false);
    orbModel.setDimHoverSlot(std::nullopt);
    orbModel.setDisabled({});
    orbModel.setRequest(std::nullopt);
    // Else the next gesture's hint would tell the format of files long gone.
    orbModel.setSourceFormat(std::nullopt);
    files.clear();
    dragged.clear();
    updateToolTip();
    resize(collapsedFrame(homeCenter()));
    applyLevel();
}

bool OrbController::isInsideOrb(QSizeF offset) const {
    return OrbMetrics::onDisc(offset);
}

std::optional<int> OrbController::petalHit(QSizeF offset, const QSet<int>& among) const {
    const double radius = radiusOf(offset);
    if (among.isEmpty() || !std::isfinite(radius) || radius <= deadCentre ||
        radius >= orbModel.outerRadius() + 28)
        return std::nullopt;
    const std::vector<Petal>& petals = orbModel.petals();
    int maxRow = 0;
    for (const Petal& petal : petals)
        maxRow = std::max(maxRow, petal.row);
    const double slack = OrbMetrics::segmentGap / 2;
    for (const Petal& petal : petals) {
        if (!among.contains(petal.slot)) continue;
        // The innermost ring also takes the disc's rim, the outermost everything out to the
        // reach; between rings the gap is shared evenly.
        const double low = petal.row == 0 ? 0 : petal.inner - slack;
        const double high = petal.row == maxRow ? unbounded : petal.outer + slack;
        if (radius < low || radius >= high) continue;
        if (std::abs(fromMiddle(offset, petal)) <= petal.halfWidth() + 0.01) return petal.slot;
    }
    return std::nullopt;
}

std::optional<OrbController::Hit> OrbController::hitTest(QSizeF offset) const {
    const double radius = radiusOf(offset);
    if (!std::isfinite(radius)) return std::nullopt;
    const std::vector<Petal>& petals = orbModel.petals();
    if (const std::optional<int> armed = orbModel.armed()) {
        const auto petal =
            std::find_if(petals.begin(), petals.end(), [&](const Petal& p) { return p.slot == *armed; });
        if (petal != petals.end()) {
            const double d = fromMiddle(offset, *petal);
            if (std::abs(d) <= petal->halfWidth() + 0.02) {
                // The sub-choices are tested first: they win over the outer ring's petals.
                const double outer = orbModel.outerRadius();
                if (radius >= outer + 3 && radius < outer + 64)
                    return Hit{petal->slot, petal->format(),
                               d >= 0 ? PageMode::combined : PageMode::separate};
                if (radius >= petal->inner - 2 && radius < outer + 6)
                    return Hit{petal->slot, petal->format(), {}};
            }
        }
    }
    QSet<int> enabled;
    for (const Petal& petal : petals)
        if (!orbModel.disabled().contains(petal.slot)) enabled.insert(petal.slot);
    const std::optional<int> slot = petalHit(offset, enabled);
    if (!slot) return std::nullopt;
    for (const Petal& petal : petals)
        if (petal.slot == *slot) return Hit{petal.slot, petal.format(), {}};
    return std::nullopt;
}

void OrbController::pointerMoved(QSizeF offset) {
    lastPointer = offset;
    if (!orbModel.isInteractive()) return;
    updateCropHover(orbModel.canCrop() && isInsideOrb(offset));
    const std::optional<Hit> hit = hitTest(offset);

    if (!hit) {
        const std::optional<int> dimmed = petalHit(offset, orbModel.disabled());
        if (dimmed != orbModel.dimHoverSlot()) orbModel.setDimHoverSlot(dimmed);
    } else if (orbModel.dimHoverSlot()) {
        orbModel.setDimHoverSlot(std::nullopt);
    }

    const std::optional<int> slot = hit ? std::optional<int>(hit->slot) : std::nullopt;
    const std::optional<PageMode> mode = hit ? hit->mode : std::nullopt;
    // Within the same petal or sub-choice nothing is written and nothing ticks.
    if (slot == orbModel.hoveredSlot() && mode == orbModel.hoveredMode()) return;
    {
        AnimScope still(Anim::none());
        orbModel.setHoveredSlot(slot);
        orbModel.setHoveredMode(mode);
    }

    const std::optional<int> wantedArm = hit && orbModel.hasChoices(hit->format) ? slot : std::nullopt;
    if (!wantedArm && orbModel.armed()) {
        AnimScope scope(Motion::close);
        orbModel.setArmed(std::nullopt);
    } else if (wantedArm && wantedArm != orbModel.armed()) {
        AnimScope scope(Motion::open);
        orbModel.setArmed(wantedArm);
    }
    if (hit) Haptics::alignment();
}

void OrbController::updateCropHover(bool onDisc) {
    if (!onDisc) return clearCropHover();
    if (orbModel.cropHover() || !cropDwell.isEmpty()) return;
    cropDwell = MainTask::start(this, [this]() -> MainTask::Body {
        bool waited = co_await MainTask::sleep(350ms);
        if (!waited) co_return;
        cropDwell = MainTask();
        // A gesture that ended during the wait never arms cropping.
        if (!orbModel.isInteractive()) co_return;
        AnimScope scope(Motion::hover);
        orbModel.setCropHover(true);
        Haptics::alignment();
    });
}

void OrbController::clearCropHover() {
    cropDwell.cancel();
    cropDwell = MainTask();
    if (!orbModel.cropHover()) return;
    AnimScope scope(Motion::hover);
    orbModel.setCropHover(false);
}

void OrbController::setOrbHover(bool hover) {
    const bool wanted = hover && orbModel.phase().kind() == OrbPhase::Kind::idle;
    if (wanted == orbModel.orbHover()) return;
    AnimScope scope(Anim::easeInOut(0.3));
    orbModel.setOrbHover(wanted);
}
