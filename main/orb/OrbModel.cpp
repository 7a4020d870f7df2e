/*
 * Derives answers for the views and the controller from the stored state. Nothing is cached, so
 * each call reflects the latest writes, and the hovered format, limit and accent all start from
 * hoveredPetal().
 */
#include "OrbModel.h"

#include "engine/LS.h"

OrbModel::OrbModel(QObject* parent)
    : QObject(parent) {}

bool OrbModel::canCrop() const {
    return state.imageCount > 0;
}

bool OrbModel::hasChoices(ImageFormat format) const {
    return format == ImageFormat::pdf && state.fileCount >= 2;
}

bool OrbModel::onlyOnePdf() const {
    return state.fileCount == 1 && state.imageCount == 0;
}

qint64 OrbModel::splitCount() const {
    // Three images and one five-page PDF give 8. A one-page PDF adds nothing, so alone it cannot
    // be split.
    return state.imageCount + state.splitPages;
}

bool OrbModel::canSplit() const {
    return splitCount() >= 1;
}

PageMode OrbModel::defaultMode(ImageFormat format) const {
    // A single image also defaults to combined for PDF, because onlyOnePdf() needs an image count
    // of 0.
    return format == ImageFormat::pdf && !onlyOnePdf() ? PageMode::combined : PageMode::separate;
}

QString OrbModel::modeLabel(PageMode mode, ImageFormat) const {
    return mode == PageMode::combined ? L("합치기") : L("나누기");
}

std::optional<Petal> OrbModel::hoveredPetal() const {
    if (!state.hoveredSlot) return std::nullopt;
    // A hovered slot may have no petal in the current ring, so callers must handle none.
    for (const Petal& petal : state.petals)
        if (petal.slot == *state.hoveredSlot) return petal;
    return std::nullopt;
}

std::optional<ImageFormat> OrbModel::hovered() const {
    if (const auto petal = hoveredPetal()) return petal->format();
    return std::nullopt;
}

std::optional<qint64> OrbModel::hoveredLimit() const {
    if (const auto petal = hoveredPetal()) return petal->item.limit;
    return std::nullopt;
}

bool OrbModel::isInteractive() const {
    return state.phase.kind() == OrbPhase::Kind::dragging || state.phase.kind() == OrbPhase::Kind::picking;
}

QColor OrbModel::accent() const {
    auto tint = [](ImageFormat format) {
        const ImageFormat::Tint t = format.tint();
        return QColor::fromRgbF(t.red, t.green, t.blue);
    };
    // Hovering comes before the phase, so a hovered petal's tint wins in any phase.
    if (const auto format = hovered()) return tint(*format);
    switch (state.phase.kind()) {
    case OrbPhase::Kind::working:
    case OrbPhase::Kind::done:
        // Dereferenced unchecked: these two kinds must carry a format, as OrbPhase::working and
        // OrbPhase::done see to.
        return tint(*state.phase.format());
    case OrbPhase::Kind::failed:
    case OrbPhase::Kind::refused:
        return QColor::fromRgbF(1.0, 0.45, 0.35);
    default:
        return QColor::fromRgbF(0.62, 0.52, 0.98);
    }
}
