/*
 * Draws a steady halo and, unless motion is reduced, a ring over it whose scale and opacity both
 * follow pulseProgress. The blurred ring is made once per pixel ratio at rest size and then scaled
 * as an image, so a frame needs no new blur for it. The caller supplies the age; the glow keeps no
 * clock.
 */
#include "LocateGlow.h"

#include "Anim.h"
#include "OrbDrawing.h"
#include "OrbMetrics.h"
#include "ShadowCache.h"
#include "Theme.h"
#include "platform/desktop/Accessibility.h"

#include <QHash>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace {

constexpr double ringWidth = 5;
constexpr double ringBlur = 1.2;
constexpr double haloSide = OrbMetrics::orb + 6;
constexpr double haloBlur = 6;

// The blurred gradient ring at rest size, made once per pixel ratio, centred on its image.
const QImage& ringImage(double pixelRatio) {
    // The returned reference points into this table, and inserting an image for another ratio may
    // move the entries. Use it before asking for another ring.
    static QHash<int, QImage> made;
    const int key = static_cast<int>(std::lround(pixelRatio * 100));
    if (auto found = made.constFind(key); found != made.constEnd()) return *found;

    const double r = OrbMetrics::orb / 2;
    // Half the stroke lies outside the radius and the blur spreads further; without both the ring
    // would be cut off at the image's edges.
    const double reach = r + ringWidth / 2 + ShadowCache::extent(ringBlur, pixelRatio);
    const int side = static_cast<int>(std::ceil(2 * reach * pixelRatio));
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    image.setDevicePixelRatio(pixelRatio);
    {
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        const double middle = side / pixelRatio / 2;
        QLinearGradient stroke(middle, middle - r, middle, middle + r);
        stroke.setColorAt(0, Sky::appleTop);
        stroke.setColorAt(1, Sky::appleBottom);
        p.setPen(QPen(QBrush(stroke), ringWidth));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QPointF(middle, middle), r, r);
    }
    return *made.insert(key, ShadowCache::blurred(image, ringBlur));
}

} // namespace

LocateGlow::LocateGlow(qint64 pulses)
    : LocateGlow(pulses, Accessibility::instance().reduceMotion()) {}

LocateGlow::LocateGlow(qint64 pulses, bool reduceMotion)
    : pulses(pulses)
    , reduceMotion(reduceMotion) {}

double LocateGlow::duration() const {
    return static_cast<double>(std::max<qint64>(pulses, 1)) * period;
}

double LocateGlow::pulseProgress(double age) const {
    // At the exact end fmod would give 0 and show the ring afresh at nearly full strength, so the
    // finished state is returned first.
    if (age >= duration()) return 1;
    // Each pulse starts again from the beginning.
    return Anim::easeOut(period).progress(std::fmod(std::max(age, 0.0), period) / period);
}

double LocateGlow::ringScale(double age) const {
    return OrbDrawing::lerp(0.98, 1.7, pulseProgress(age));
}

double LocateGlow::ringOpacity(double age) const {
    return OrbDrawing::lerp(0.95, 0, pulseProgress(age));
}

void LocateGlow::paint(QPainter& painter, QPointF centre, double age) const {
    QPainterPath halo;
    halo.addEllipse(centre, haloSide / 2, haloSide / 2);
    // Independent of age, so the halo is drawn even after the last pulse.
    ShadowCache::paint(painter, halo, withOpacity(Sky::appleBottom, 0.55), haloBlur, QPointF(0, 0));
    if (reduceMotion) return;

    const double opacity = ringOpacity(age);
    if (opacity <= 0) return;
    const double ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1;
    const QImage& ring = ringImage(ratio);
    const QSizeF size = ring.deviceIndependentSize();
    painter.save();
    // The ring is drawn at changing, mostly fractional scales, which would look jagged unsmoothed.
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.translate(centre);
    painter.scale(ringScale(age), ringScale(age));
    painter.setOpacity(painter.opacity() * opacity);
    painter.drawImage(QPointF(-size.width() / 2, -size.height() / 2), ring);
    painter.restore();
}
