// The texts of the open ring, measured on the drawn pixels: each reaches 4.5:1 against what is
// drawn behind it, in light and dark, over a white and a black desktop with a compositor and over
// the plate without one.

#include "OrbScenes.h"

#include "ScopedScheme.h"
#include "doubles/FakeWindowSystem.h"
#include "doubles/VirtualAnimationClock.h"
#include "engine/LS.h"
#include "orb/HintLabel.h"
#include "orb/OrbDrawing.h"
#include "orb/OrbMetrics.h"
#include "orb/SubChoices.h"

#include <gtest/gtest.h>

#include <QPainter>
#include <QTransform>

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

// Device pixels per point: glyph stems several pixels wide, so that their cores show the text's
// own colour rather than an antialiased blend.
constexpr double ratio = 3;

double luminance(QRgb pixel) {
    auto linear = [](int v) {
        const double c = v / 255.0;
        return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(qRed(pixel)) + 0.7152 * linear(qGreen(pixel)) + 0.0722 * linear(qBlue(pixel));
}

// A text's area: a box of halfWidth by halfHeight points around centre (from the panel's centre,
// y down), turned by degrees as the text is.
struct Area {
    std::string name;
    QPointF centre;
    double degrees = 0;
    double halfWidth = 0;
    double halfHeight = 0;
};

// The contrast between the text in the area and what lies behind it: the ground is the median
// luminance of the area (the text covers the lesser part), the text the pixel farthest from it.
double measuredContrast(const QImage& image, const Area& area) {
    const QPointF middle(image.width() / 2.0, image.height() / 2.0);
    QTransform place;
    place.translate(middle.x() + area.centre.x() * ratio, middle.y() + area.centre.y() * ratio);
    place.rotate(area.degrees);
    std::vector<double> values;
    for (double u = -area.halfWidth * ratio; u <= area.halfWidth * ratio; u += 1)
        for (double v = -area.halfHeight * ratio; v <= area.halfHeight * ratio; v += 1) {
            const QPoint p = place.map(QPointF(u, v)).toPoint();
            if (!image.rect().contains(p)) continue;
            values.push_back(luminance(image.pixel(p)));
        }
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    const double ground = values[values.size() / 2];
    const double text = ground - values.front() > values.back() - ground ? values.front() : values.back();
    return (std::max(ground, text) + 0.05) / (std::min(ground, text) + 0.05);
}

// The text of a ring sector (a petal or a sub-choice) at midAngle and radius, with some of the
// sector's body on all sides of it.
Area ringText(std::string name, double midAngle, double radius) {
    return {std::move(name), QPointF(radius * std::cos(midAngle), -radius * std::sin(midAngle)),
            OrbDrawing::ringTextRotation(midAngle), 25, 8};
}

// The label under the open ring, as the view shows it for the model.
Area hintUnderTheRing(std::string name, const OrbModel& model) {
    const bool active = model.hoveredSlot().has_value() || model.cropHover();
    const QRectF frame = OrbRootView::labelFrame(HintLabel(OrbRootView::hintText(model), active),
                                                 model.hintOffset(), model.labelArea());
    return {std::move(name), frame.center(), 0, frame.width() / 2 - 8, 7};
}

struct Desktop {
    std::string name;
    bool compositing;
    QColor colour;
};

// The stage's drawing as it shows on the desktop.
QImage onDesktop(OrbScenes::Stage& stage, const QColor& desktop) {
    QImage drawn = stage.render(ratio);
    drawn.setDevicePixelRatio(1);
    QImage shown(drawn.size(), QImage::Format_ARGB32_Premultiplied);
    shown.fill(desktop);
    QPainter painter(&shown);
    painter.drawImage(0, 0, drawn);
    return shown;
}

const Petal& petalOf(const OrbModel& model, ImageFormat format) {
    const auto& petals = model.petals();
    return *std::find_if(petals.begin(), petals.end(),
                         [&](const Petal& p) { return p.format() == format && p.item.name.isEmpty(); });
}

} // namespace

// In the dragging scene the PDF petal (at the bottom) is hovered and armed, its merge choice
// hovered and its split choice shown beside it; JPG at the top is dimmed by the hovered petal. In
// the refused scene the refusal label shows with its action. The disc's texts are measured too.
TEST(RingLegibility, everyTextOnTheLiveRingReachesFourAndAHalfToOne) {
    const Desktop desktops[] = {{"white desktop, compositor", true, Qt::white},
                                {"black desktop, compositor", true, Qt::black},
                                {"white desktop, no compositor", false, Qt::white},
                                {"black desktop, no compositor", false, Qt::black}};
    for (ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
        ScopedScheme forced(scheme);
        for (const Desktop& desktop : desktops) {
            SCOPED_TRACE(desktop.name + (scheme == ColorScheme::dark ? ", dark" : ", light"));
            std::optional<FakeWindowSystem> windows;
            windows.emplace();
            windows->compositing = desktop.compositing;

            OrbScenes::Stage ring;
            ring.play(QStringLiteral("dragging"));
            const OrbModel& model = ring.model;
            const Petal& pdf = petalOf(model, ImageFormat::pdf);
            const Petal& jpeg = petalOf(model, ImageFormat::jpeg);
            SubChoices choices(model, pdf);
            const auto halves = choices.halves();
            ASSERT_TRUE(halves[0].isHovered);
            ASSERT_FALSE(halves[1].isDisabled);
            std::vector<Area> areas = {
                ringText("hovered petal", pdf.midAngle(), (pdf.inner + pdf.outer) / 2),
                ringText("dimmed petal", jpeg.midAngle(), (jpeg.inner + jpeg.outer) / 2),
            };
            for (const auto& half : halves)
                areas.push_back(ringText(half.isHovered ? "hovered sub-choice" : "sub-choice",
                                         (half.start + half.end) / 2, (half.inner + half.outer) / 2));
            areas.push_back(hintUnderTheRing("hint, a petal hovered", model));
            const QImage shown = onDesktop(ring, desktop.colour);
            for (const Area& area : areas)
                EXPECT_GE(measuredContrast(shown, area), 4.5) << area.name;

            OrbScenes::Stage picking;
            picking.play(QStringLiteral("picking"));
            EXPECT_GE(measuredContrast(onDesktop(picking, desktop.colour),
                                       hintUnderTheRing("hint, nothing hovered", picking.model)),
                      4.5);

            OrbScenes::Stage refused;
            refused.play(QStringLiteral("refused"));
            const QRectF label = refused.model.requestRect();
            ASSERT_FALSE(label.isEmpty());
            const double plainWidth =
                HintLabel(L(LS::format("%@ 파일은 바꿀 수 없습니다", "PSD")), true, true).idealSize().width();
            const Area refusal{"refusal", QPointF(label.left() + plainWidth / 2, label.center().y()), 0,
                               plainWidth / 2 - 6, 8};
            const double actionWidth = label.width() - plainWidth;
            const Area action{"refusal action", QPointF(label.right() - actionWidth / 2, label.center().y()), 0,
                              actionWidth / 2 - 6, 8};
            const QImage refusedShown = onDesktop(refused, desktop.colour);
            EXPECT_GE(measuredContrast(refusedShown, refusal), 4.5) << refusal.name;
            EXPECT_GE(measuredContrast(refusedShown, action), 4.5) << action.name;

            // The disc's texts: the format's name over the washed picture (black, the hardest one)
            // and the crop offer.
            const Area disc{"", QPointF(0, 0), 0, 25, 7};
            OrbScenes::Stage dark;
            dark.play(QStringLiteral("dragging"));
            QImage black(160, 120, QImage::Format_RGB32);
            black.fill(Qt::black);
            dark.model.setThumbnail(black);
            dark.clock->advance(std::chrono::seconds(2));
            EXPECT_GE(measuredContrast(onDesktop(dark, desktop.colour), disc), 4.5) << "name on a black picture";
            OrbScenes::Stage crop;
            crop.play(QStringLiteral("dragging-crop"));
            EXPECT_GE(measuredContrast(onDesktop(crop, desktop.colour), disc), 4.5) << "crop offer";
        }
    }
}
