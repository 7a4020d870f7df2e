// Draws the orb in every phase, in the light and the dark appearance, to PNG files in the build
// tree (orb-phases/), so that a person can look at each state; and samples pixels of some phases.

#include "OrbScenes.h"

#include "ScopedScheme.h"
#include "doubles/FakeWindowSystem.h"
#include "doubles/VirtualAnimationClock.h"
#include "orb/CardStyle.h"
#include "orb/OnboardingTip.h"
#include "orb/OrbMetrics.h"
#include "orb/Theme.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>
#include <string>

namespace {

QString folder() {
    return QStringLiteral(KELVARA_ORB_PHASES_DIR);
}

QString schemeName(ColorScheme scheme) {
    return scheme == ColorScheme::dark ? QStringLiteral("dark") : QStringLiteral("light");
}

} // namespace

TEST(OrbPhases, everyPhaseIsDrawnToAPicture) {
    QDir().mkpath(folder());
    for (ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
        ScopedScheme forced(scheme);
        for (const OrbScenes::Scene& scene : OrbScenes::all()) {
            SCOPED_TRACE(scene.name.toStdString());
            OrbScenes::Stage played;
            played.play(scene.name);
            const QString path = folder() + QLatin1Char('/') + scene.name + QLatin1Char('-') +
                                 schemeName(scheme) + QStringLiteral(".png");
            ASSERT_TRUE(OrbScenes::render(played.view, 2).save(path));
            EXPECT_TRUE(QFileInfo(path).size() > 0);
        }

        // The open ring as a desktop without a compositor shows it.
        for (const QString& name : {QStringLiteral("dragging"), QStringLiteral("picking")}) {
            FakeWindowSystem noCompositor;
            noCompositor.compositing = false;
            OrbScenes::Stage played;
            played.play(name);
            ASSERT_TRUE(OrbScenes::render(played.view, 2)
                            .save(folder() + QLatin1Char('/') + name + QStringLiteral("-opaque-") +
                                  schemeName(scheme) + QStringLiteral(".png")));
        }

        // The first-run tip, in a card standing in for the bubble the controller puts it in.
        const OnboardingTip tip;
        const QSizeF size = tip.idealSize();
        QImage image(qRound((size.width() + 40) * 2), qRound((size.height() + 40) * 2),
                     QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(2);
        image.fill(Qt::transparent);
        {
            QPainter painter(&image);
            paintGroupCard(painter, QRectF(QPointF(20, 20), size), 10);
            tip.paint(painter, QPointF(20, 20));
        }
        ASSERT_TRUE(
            image.save(folder() + QStringLiteral("/tip-") + schemeName(scheme) + QStringLiteral(".png")));
    }
}

namespace {

// The colour at an offset (y down) from the centre of a picture drawn at pixel ratio 1.
QColor at(const QImage& image, QPointF offset) {
    const QPoint p = (QPointF(image.width() / 2.0, image.height() / 2.0) + offset).toPoint();
    return image.pixelColor(p);
}

// A point on the ring at angle (degrees, counter-clockwise, y up) and radius from the centre.
QPointF polar(double degrees, double radius) {
    const double a = degrees * std::numbers::pi / 180;
    return {radius * std::cos(a), -radius * std::sin(a)};
}

double luminance(const QColor& c) {
    return 0.2126 * c.redF() + 0.7152 * c.greenF() + 0.0722 * c.blueF();
}

// How much bluer than red a colour is, 0…255.
int blueness(const QColor& c) {
    return c.blue() - c.red();
}

// A colour as it shows laid over an opaque ground.
QColor over(const QColor& ground, const QColor& color) {
    const double a = color.alphaF();
    return QColor::fromRgbF(color.redF() * a + ground.redF() * (1 - a),
                            color.greenF() * a + ground.greenF() * (1 - a),
                            color.blueF() * a + ground.blueF() * (1 - a));
}

int distance(const QColor& a, const QColor& b) {
    return std::max(
        {std::abs(a.red() - b.red()), std::abs(a.green() - b.green()), std::abs(a.blue() - b.blue())});
}

} // namespace

// In the dragging scene the PDF petal at the bottom (−90°) is hovered; its neighbours are HEIC
// (−30°) and TIFF (−150°). Samples lie between the inner edge and the title.
TEST(OrbPhases, theHoveredPetalStandsOutFromItsNeighbours) {
    {
        ScopedScheme dark(ColorScheme::dark);
        OrbScenes::Stage stage;
        stage.play(QStringLiteral("dragging"));
        const QImage image = stage.render();
        const double hovered = luminance(at(image, polar(-90, 55)));
        for (double neighbour : {-30.0, -150.0})
            EXPECT_GT(hovered, luminance(at(image, polar(neighbour, 55))) + 0.4) << neighbour;
    }
    {
        ScopedScheme light(ColorScheme::light);
        OrbScenes::Stage stage;
        stage.play(QStringLiteral("dragging"));
        const QImage image = stage.render();
        EXPECT_GT(blueness(at(image, polar(-90, 55))), 30);
        for (double neighbour : {-30.0, -150.0})
            EXPECT_LT(blueness(at(image, polar(neighbour, 55))), 8) << neighbour;
    }
}

TEST(OrbPhases, cornersStayTransparent) {
    for (ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
        ScopedScheme forced(scheme);
        for (const OrbScenes::Scene& scene : OrbScenes::all()) {
            SCOPED_TRACE(scene.name.toStdString());
            OrbScenes::Stage stage;
            stage.play(scene.name);
            const QImage image = stage.render();
            const int last = image.width() - 1;
            for (QPoint corner : {QPoint(0, 0), QPoint(last, 0), QPoint(0, last), QPoint(last, last)})
                EXPECT_EQ(image.pixelColor(corner).alpha(), 0) << corner.x() << "," << corner.y();
        }
    }
}

// After a one-item job the sweep draws itself clockwise from 12 o'clock: at once it is a dot at the
// top, 0.3 s later it has passed 3 o'clock, and 0.85 s after the end it has faded away.
TEST(OrbPhases, theDoneSweepComesAfterItsDelayAndGoes) {
    using namespace std::chrono_literals;
    ScopedScheme light(ColorScheme::light);
    OrbScenes::Stage stage;
    stage.play(QStringLiteral("working-single"));
    {
        AnimScope scope(Anim::spring(0.5, 0.85));
        stage.model.setPhase(OrbPhase::done(ImageFormat::png, 1));
    }
    const QPointF threeOClock(29.6, 0);
    EXPECT_LT(blueness(at(stage.render(), threeOClock)), 15);
    stage.clock->advance(300ms);
    EXPECT_GT(blueness(at(stage.render(), threeOClock)), 30);
    stage.clock->advance(600ms);
    EXPECT_LT(blueness(at(stage.render(), threeOClock)), 15);
}

// A done label with a long count narrows to stay on the disc: nothing of it shows beside the disc.
TEST(OrbPhases, aLongDoneLabelStaysOnTheDisc) {
    ScopedScheme light(ColorScheme::light);
    OrbScenes::Stage stage;
    stage.play(QStringLiteral("done-thousand"));
    const QImage image = stage.render();
    for (int y = 2; y <= 22; ++y)
        for (int x = 31; x <= 50; ++x)
            for (int side : {-1, 1}) {
                const QColor seen = over(Qt::white, at(image, QPointF(side * x, y)));
                ASSERT_LT(blueness(seen), 20) << side * x << "," << y;
            }
}

// Without a compositor nothing blends the panel with the desktop: the faded petals (dimmed while
// another is hovered, disabled while picking) are drawn opaque, looking as they would over the
// theme's backdrop with one. In the dragging scene PDF (−90°) is hovered, so JPG (90°) and HEIC
// (−30°) are dimmed; in the picking scene HEIC is disabled. Samples avoid the titles.
TEST(OrbPhases, withoutACompositorFadedPetalsAreOpaqueOverTheBackdrop) {
    struct Row {
        const char* scene;
        double degrees;
    };
    const Row rows[] = {{"dragging", 90}, {"dragging", -30}, {"picking", -30}};
    for (ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
        ScopedScheme forced(scheme);
        const QColor backdrop = OrbTone::backdrop.resolve();
        for (const Row& row : rows) {
            SCOPED_TRACE(std::string(row.scene) + " at " + std::to_string(row.degrees) + ", " +
                         schemeName(scheme).toStdString());
            OrbScenes::Stage composited;
            composited.play(QString::fromLatin1(row.scene));
            const QImage designed = composited.render();
            FakeWindowSystem noCompositor;
            noCompositor.compositing = false;
            OrbScenes::Stage bare;
            bare.play(QString::fromLatin1(row.scene));
            const QImage shown = bare.render();
            for (double radius : {55.0, 92.0})
                for (double turn : {-14.0, 0.0, 14.0}) {
                    const QPointF p = polar(row.degrees + turn, radius);
                    const QColor pixel = at(shown, p);
                    EXPECT_EQ(pixel.alpha(), 255) << p.x() << "," << p.y();
                    // A faded body showed a little of its own shadow through it; an opaque one hides it.
                    EXPECT_LE(distance(pixel, over(backdrop, at(designed, p))), 10) << p.x() << "," << p.y();
                }
        }
    }
}

// Without a compositor the window is only where it is drawn: between the disc, the petals and the
// sub-choices nothing may be left undrawn, or a drag crossing a gap would leave the orb.
TEST(OrbPhases, withoutACompositorTheOpenRingHasNoGaps) {
    FakeWindowSystem noCompositor;
    noCompositor.compositing = false;
    for (ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
        ScopedScheme forced(scheme);
        for (const char* scene : {"dragging", "picking"}) {
            SCOPED_TRACE(std::string(scene) + ", " + schemeName(scheme).toStdString());
            OrbScenes::Stage stage;
            stage.play(QString::fromLatin1(scene));
            const QImage shown = stage.render();
            const double reach = stage.model.outerRadius() + OrbMetrics::subGap - 2;
            int undrawn = 0;
            for (double radius = 0; radius <= reach; radius += 2)
                for (double degrees = 0; degrees < 360; degrees += 1)
                    if (at(shown, polar(degrees, radius)).alpha() != 255) ++undrawn;
            EXPECT_EQ(undrawn, 0);
        }
    }
}
