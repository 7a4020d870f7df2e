// The orb's views on their own: what they compute from their fields, how they move over time and
// how large they draw.

#include "OrbScenes.h"

#include "TestSupport.h"

#include "orb/BurstRing.h"
#include "orb/DoneSweep.h"
#include "orb/FrostedGlass.h"
#include "orb/HintLabel.h"
#include "orb/IrisOpen.h"
#include "orb/LocateGlow.h"
#include "orb/OnboardingTip.h"
#include "orb/OrbDrawing.h"
#include "orb/OrbView.h"
#include "orb/ProgressLabel.h"
#include "orb/RadialLayout.h"
#include "orb/SegmentView.h"
#include "orb/SubChoices.h"
#include "orb/UiFont.h"

#include <gtest/gtest.h>

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>
#include <functional>
#include <limits>
#include <numbers>
#include <string>

namespace {

// Equal to nothing, itself included, and false in every ordered comparison, so a clamp made of
// plain comparisons can let it through.
constexpr double notANumber = std::numeric_limits<double>::quiet_NaN();
constexpr double infinity = std::numeric_limits<double>::infinity();
// A hundred times this does not fit in qint64 and double cannot hold it exactly, so the rows that
// use it catch a percent worked out by a plain product or by floating-point division.
constexpr qint64 most = std::numeric_limits<qint64>::max();

// Petals and the drawing code take angles in radians; the tables stay in degrees to be readable.
double radians(double degrees) {
    return degrees * std::numbers::pi / 180;
}

// Rotations go through sine and cosine, so points are compared with a small tolerance instead of
// exactly.
void expectPoint(QPointF actual, QPointF expected) {
    EXPECT_NEAR(actual.x(), expected.x(), 1e-9);
    EXPECT_NEAR(actual.y(), expected.y(), 1e-9);
}

} // namespace

// Items decide when there are any, because the fraction can fall just short: 0.29 × 100 is 28.999…
// in double and would be cut to 28, while 29 of 100 is exactly 29. The result is rounded down, so
// 999 of 1000 reads 99, and it is held between 0 and 100.
TEST(ProgressLabel, percentIsCountedInWholeItems) {
    struct Row {
        double fraction;
        qint64 done, total, percent;
    };
    // Half of the largest count is itself rounded down, so it lies a hair under 50 percent and
    // must give 49; in double the two counts would make exactly one half and give 50. Infinity is
    // not taken for a full bar: like NaN it gives 0.
    const Row rows[] = {
        {0.29, 29, 100, 29},
        {0.57, 57, 100, 57},
        {0.58, 58, 100, 58},
        {0.58, 29, 50, 58},
        {0.999, 999, 1000, 99},
        {1.4, 7, 5, 100},
        {0, 0, 12, 0},
        {0, -3, 10, 0},
        {1, most, most, 100},
        {0.5, most / 2, most, 49},
        // Without items the fraction decides; one that is no number, or negative, shows nothing.
        {0.999, 0, 0, 99},
        {1.5, 0, 0, 100},
        {notANumber, 0, 0, 0},
        {infinity, 0, 0, 0},
        {-0.05, 0, 0, 0},
    };
    for (const Row& row : rows) {
        const ProgressLabel label{row.fraction, row.done, row.total};
        EXPECT_EQ(label.percent(), row.percent) << row.fraction << " " << row.done << "/" << row.total;
    }
    // The limit applies to the percentage alone. The count text keeps the raw numbers, so 7 of 5
    // stays visible beside 100%.
    const ProgressLabel over{1.4, 7, 5};
    EXPECT_EQ(over.percentText(), QStringLiteral("100%"));
    EXPECT_EQ(over.countText(), QStringLiteral("7 / 5"));
}

// Disabled comes before dimmed: with both set the body stays at 0.42 instead of 0.8. The opacities
// are picked, not blended, so they are compared exactly.
TEST(SegmentView, opacitiesByTheFirstRuleThatHolds) {
    struct Row {
        bool hovered, disabled, dimmed;
        double body, title;
    };
    const Row rows[] = {
        {false, false, false, 0.94, 0.9},
        {true, false, false, 0.97, 0.9},
        {false, true, false, 0.42, 0.3},
        {false, false, true, 0.8, 0.75},
        // A disabled petal keeps its faded look while another is hovered.
        {false, true, true, 0.42, 0.3},
    };
    for (const Row& row : rows) {
        // The same petal and radii serve each row, so the three flags are all that changes.
        // settled() gives the values those flags lead to, without any time passing in the test.
        SegmentView view{OrbScenes::ring()[0], 47, 101, row.hovered, row.disabled, row.dimmed};
        const SegmentView::Shown shown = view.settled();
        EXPECT_EQ(shown.bodyOpacity, row.body);
        EXPECT_EQ(shown.titleOpacity, row.title);
        EXPECT_EQ(shown.hover, row.hovered ? 1 : 0);
    }
}

// The middle is measured counter-clockwise from the right and the turn clockwise, so the turn is
// 90 minus the middle: 30 gives 60. Low on the ring the title would stand upside down, and 180 is
// added: −3 gives 93 + 180 = 273. The sum is not brought back into one circle, hence 360 and 420.
TEST(SegmentView, titlesRunAlongTheRingAndStayUpright) {
    struct Row {
        double midDegrees, turn;
    };
    const Row rows[] = {
        {90, 0},
        {0, 90},
        {180, -90},
        {30, 60},
        {-2, 92},
        // More than about 2.9° below the horizontal the title turns half a turn more.
        {-3, 273},
        {-90, 360},
        {-150, 420},
    };
    for (const Row& row : rows)
        EXPECT_NEAR(OrbDrawing::ringTextRotation(radians(row.midDegrees)), row.turn, 1e-9) << row.midDegrees;
}

TEST(IrisOpen, foldsTowardsTheCentreAndOpenChangesNothing) {
    // This petal points straight up with its middle at radius (47 + 101) / 2 = 74. Drawing
    // coordinates grow downward, which puts that middle at (0, −74).
    Petal top;
    top.startAngle = radians(60);
    top.endAngle = radians(120);
    top.inner = 47;
    top.outer = 101;
    EXPECT_TRUE((IrisOpen{top, true}).transform().isIdentity());

    // Closed: 0.86 about its middle (0, −74), 8° counter-clockwise about the centre, 14 down.
    const QTransform closed = IrisOpen{top, false}.transform();
    // With y growing downward, a negative angle turns counter-clockwise in Qt.
    QTransform turn;
    turn.rotate(-8);
    // The petal's middle is the fixed point of the scaling, so this point shows the turn and the
    // shift alone.
    expectPoint(closed.map(QPointF(0, -74)), turn.map(QPointF(0, -74)) + QPointF(0, 14));
    // The inner edge is 27 from the middle and shrinks to 27 × 0.86 = 23.22 from it, so to y =
    // −50.78, before the turn. The 14 is added last: put before the turn, it would no longer point
    // straight down.
    expectPoint(closed.map(QPointF(0, -47)), turn.map(QPointF(0, -74 + 27 * 0.86)) + QPointF(0, 14));

    // Outer rings turn less: 8 × 74 / r degrees, so about 4.5° at r = 132.
    Petal outer = top;
    outer.inner = 105;
    outer.outer = 159;
    QTransform less;
    // The angle falls as the radius grows, so the middle of either ring travels the same arc,
    // about 10.3 long.
    less.rotate(-8.0 * 74 / 132);
    expectPoint(IrisOpen{outer, false}.transform().map(QPointF(0, -132)),
                less.map(QPointF(0, -132)) + QPointF(0, 14));
}

TEST(SubChoices, halvesLieJustBeyondTheRing) {
    // Two files and no images leave a PDF-only drop. The split is hovered from the start, to show
    // that the hover is held back while that half is disabled.
    OrbModel model;
    model.setPetals(OrbScenes::ring());
    model.setFileCount(2);
    model.setImageCount(0);
    model.setHoveredMode(PageMode::separate);
    const Petal pdf = OrbScenes::ring()[3];
    const auto [merge, split] = SubChoices(model, pdf).halves();

    EXPECT_EQ(merge.mode, PageMode::combined);
    // Angles grow counter-clockwise. Merge takes the half from the petal's middle to its end and
    // split the half before it, so the two share one edge and together are as wide as the petal.
    EXPECT_EQ(merge.start, pdf.midAngle());
    EXPECT_EQ(merge.end, pdf.endAngle);
    EXPECT_EQ(split.start, pdf.startAngle);
    EXPECT_EQ(split.end, pdf.midAngle());
    for (const auto& half : {merge, split}) {
        // The petal ends at 101: a gap of 6 comes first, then a thickness of 34.
        EXPECT_EQ(half.inner, 107);
        EXPECT_EQ(half.outer, 141);
    }
    // The expected labels are Korean, so these checks depend on the language in force while the
    // test runs.
    EXPECT_EQ(merge.label, QStringLiteral("합치기"));
    EXPECT_EQ(split.label, QStringLiteral("나누기"));

    // Two single-page PDFs: a split makes nothing, so it is faded and never hovered.
    EXPECT_TRUE(split.isDisabled);
    EXPECT_FALSE(split.isHovered);
    EXPECT_FALSE(merge.isDisabled);

    // The model's hovered mode has not changed since the first look; once there are pages to
    // split, the hover that was held back shows.
    model.setSplitPages(3);
    const auto [merge2, split2] = SubChoices(model, pdf).halves();
    EXPECT_FALSE(split2.isDisabled);
    EXPECT_TRUE(split2.isHovered);
    EXPECT_FALSE(merge2.isHovered);
}

// Several states compete for one scale: an armed crop gives 1.05 over the 1.02 of plain dragging,
// and a bump 1.06 over the 1 of working. While working, the scan ring turns for a single item;
// with five it rests, until settling sets it turning again.
TEST(OrbView, scaleAndScanRingFollowThePhase) {
    struct Row {
        const char* name;
        std::function<void(OrbModel&)> set;
        double scale;
        bool spins;
    };
    const Row rows[] = {
        {"idle", [](OrbModel&) {}, 1, false},
        {"idle under the pointer", [](OrbModel& m) { m.setOrbHover(true); }, 1.025, false},
        {"dragging", [](OrbModel& m) { m.setPhase(OrbPhase::dragging()); }, 1.02, true},
        {"dragging over a petal",
         [](OrbModel& m) {
             m.setPetals(OrbScenes::ring());
             m.setPhase(OrbPhase::picking());
             m.setHoveredSlot(1);
         },
         0.98, true},
        {"crop armed",
         [](OrbModel& m) {
             m.setPhase(OrbPhase::dragging());
             m.setCropHover(true);
         },
         1.05, true},
        {"bump while working",
         [](OrbModel& m) {
             m.setPhase(OrbPhase::working(ImageFormat::png));
             m.setTotal(5);
             m.setBump(true);
         },
         1.06, false},
        {"working, one item", [](OrbModel& m) { m.setPhase(OrbPhase::working(ImageFormat::png)); }, 1, true},
        {"working, settling",
         [](OrbModel& m) {
             m.setPhase(OrbPhase::working(ImageFormat::png));
             m.setTotal(5);
             m.setSettling(true);
         },
         1, true},
        {"done", [](OrbModel& m) { m.setPhase(OrbPhase::done(ImageFormat::png, 2)); }, 1, true},
        {"failed", [](OrbModel& m) { m.setPhase(OrbPhase::failed(QStringLiteral("x"))); }, 1, true},
        {"refused", [](OrbModel& m) { m.setPhase(OrbPhase::refused(QStringLiteral("x"))); }, 1, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Each row gets a new model, so a flag set by one row cannot reach the next.
        OrbModel model;
        row.set(model);
        EXPECT_EQ(OrbView::scale(model), row.scale);
        EXPECT_EQ(OrbView::scanSpins(model), row.spins);
    }

    OrbModel done;
    // One result shows the format's name alone; with five the count follows it.
    done.setPhase(OrbPhase::done(ImageFormat::png, 1));
    EXPECT_EQ(OrbView::doneText(done), QStringLiteral("PNG"));
    done.setPhase(OrbPhase::done(ImageFormat::png, 5));
    EXPECT_EQ(OrbView::doneText(done), QStringLiteral("PNG \u00d75"));
}

namespace {

// Whether every corner of a box lies within radius of the disc's centre.
bool within(const QRectF& box, double radius) {
    // A disc is convex, so a box with its four corners inside lies inside as a whole. The box is
    // given relative to the disc's centre.
    for (QPointF corner : {box.topLeft(), box.topRight(), box.bottomLeft(), box.bottomRight()})
        if (std::hypot(corner.x(), corner.y()) > radius) return false;
    return true;
}

// Inside the scan ring's inner edge.
constexpr double clearOfTheRing = (OrbView::d - 7) / 2 - 0.6;

} // namespace

// The done look's line stays inside the scan ring whatever the format and count, narrowing only as
// far as it must: a short label keeps its designed size.
TEST(OrbView, theDoneLabelFitsOnTheDiscAtAnyCount) {
    // The counts lengthen the text step by step; 99,999 and 100,000 stand on either side of the
    // change to six digits.
    for (ImageFormat format : ImageFormat::allCases())
        for (qint64 count : {1, 2, 24, 128, 1000, 99'999, 100'000}) {
            OrbModel model;
            model.setPhase(OrbPhase::done(format, count));
            const QString text = OrbView::doneText(model);
            const QRectF frame = OrbView::doneTextFrame(text);
            EXPECT_TRUE(within(frame, clearOfTheRing)) << text.toStdString();
            // Without a lower bound, a frame shrunk to almost nothing would pass the check above.
            EXPECT_GT(frame.height(), 4) << text.toStdString();
        }
    // The expected size is measured with the designed font itself, so it holds whichever font the
    // machine supplies.
    const QFontMetricsF designed(uiFont(10, QFont::DemiBold, 1));
    const QRectF png = OrbView::doneTextFrame(QStringLiteral("PNG"));
    EXPECT_NEAR(png.width(), designed.horizontalAdvance(QStringLiteral("PNG")), 1e-6);
    EXPECT_NEAR(png.height(), designed.ascent() + designed.descent(), 1e-6);
}

// Without a thumbnail the hovered format's name stands under the picture symbol, never over it, as
// it comes in and once it is there; the column stays on the disc.
TEST(OrbView, aHoveredNameStandsUnderThePictureSymbol) {
    EXPECT_EQ(OrbView::symbolAndName(QStringLiteral("PDF"), 0).symbol.center(), QPointF(0, 0));
    for (ImageFormat format : ImageFormat::allCases())
        for (double shown : {0.0, 0.4, 1.0}) {
            const auto [symbol, name] = OrbView::symbolAndName(format.label(), shown);
            SCOPED_TRACE(format.label().toStdString() + " at " + std::to_string(shown));
            EXPECT_FALSE(symbol.intersects(name));
            // Not overlapping is too weak alone, since a name above or beside the symbol would
            // pass; this puts it below.
            EXPECT_LT(symbol.bottom(), name.top());
            // The fit on the disc is asked of the final state, not of the steps on the way in.
            if (shown == 1) {
                EXPECT_TRUE(within(symbol, clearOfTheRing));
                EXPECT_TRUE(within(name, clearOfTheRing));
            }
        }
}

TEST(OnboardingTip, speaksTheInterfaceLanguage) {
    struct Row {
        Lang lang;
        const char* title;
        const char* detail;
    };
    const Row rows[] = {
        {Lang::ko, "이미지·PDF·폴더를 여기로 드래그", "클릭하면 파일 선택, 우클릭하면 메뉴"},
        {Lang::en, "Drag images, PDFs or folders here", "Click to choose files, right-click for the menu"},
        {Lang::ja, "画像・PDF・フォルダをここへドラッグ", "クリックでファイルを選択、右クリックでメニュー"},
    };
    for (const Row& row : rows) {
        // The language is set before the tip is made, because the tip carries its texts as fields
        // and they must be in place once it exists.
        LangScope language(row.lang);
        const OnboardingTip tip;
        EXPECT_EQ(tip.title, QString::fromUtf8(row.title));
        EXPECT_EQ(tip.detail, QString::fromUtf8(row.detail));
    }
}

TEST(Effects, playOnceFromTheirStart) {
    EXPECT_DOUBLE_EQ(BurstRing::scale(0), 1);
    EXPECT_DOUBLE_EQ(BurstRing::opacity(0), 0.8);
    // At 0.9 the ring has reached its full 1.4 and faded out; any later age must keep it
    // invisible.
    EXPECT_DOUBLE_EQ(BurstRing::scale(0.9), 1.4);
    EXPECT_DOUBLE_EQ(BurstRing::opacity(0.9), 0);
    EXPECT_DOUBLE_EQ(BurstRing::opacity(5), 0);

    // The sweep starts as a sliver, not from zero. It closes at 0.45, stays fully opaque at 0.5
    // and is gone by 0.85, so the fade does not begin before the circle is whole.
    EXPECT_DOUBLE_EQ(DoneSweep::trim(0), 0.012);
    EXPECT_DOUBLE_EQ(DoneSweep::trim(0.45), 1);
    EXPECT_DOUBLE_EQ(DoneSweep::opacity(0.5), 1);
    EXPECT_GT(DoneSweep::opacity(0.7), 0);
    EXPECT_LT(DoneSweep::opacity(0.7), 1);
    EXPECT_DOUBLE_EQ(DoneSweep::opacity(0.85), 0);

    // Fewer than one pulse runs one; each pulse starts over; after the last the ring stays gone.
    const LocateGlow none(0, false), three(3, false);
    EXPECT_DOUBLE_EQ(none.duration(), 1.4);
    EXPECT_DOUBLE_EQ(LocateGlow(-4, false).duration(), 1.4);
    // Three pulses of 1.4. In double 3 × 1.4 comes out slightly below 4.2, which EXPECT_DOUBLE_EQ
    // allows for.
    EXPECT_DOUBLE_EQ(three.duration(), 4.2);
    EXPECT_DOUBLE_EQ(three.ringScale(0), 0.98);
    EXPECT_DOUBLE_EQ(three.ringOpacity(0), 0.95);
    // The same age means two things: with pulses left, 1.4 begins the next one at 0.98, while for
    // a single pulse it is the end and stays at 1.7. Taking the age modulo 1.4 without a check for
    // the end would make the ring jump back.
    EXPECT_DOUBLE_EQ(three.ringScale(1.4), 0.98);
    EXPECT_GT(three.ringScale(4.1), 1.6);
    EXPECT_DOUBLE_EQ(three.ringScale(4.2), 1.7);
    EXPECT_DOUBLE_EQ(three.ringOpacity(9), 0);
    EXPECT_DOUBLE_EQ(none.ringScale(1.4), 1.7);
}

// With reduced motion only the steady halo shows: the ring, which swells well past the halo, never
// draws.
TEST(Effects, locateGlowUnderReducedMotionShowsTheHaloAlone) {
    // The ring grows to 1.7 × 30 = 51 at most, so it fits in the 140-wide image around (70, 70).
    // The transparent background makes alpha tell whether anything was drawn at a pixel.
    auto draw = [](const LocateGlow& glow, double age) {
        QImage image(140, 140, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        glow.paint(painter, QPointF(70, 70), age);
        return image;
    };
    const double age = 0.8;
    // The point is found from the glow with full motion and used for both, so the reduced one is
    // examined just where its ring would have been.
    const QPoint onRing(70 + qRound(30 * LocateGlow(3, false).ringScale(age)), 70);
    EXPECT_GT(draw(LocateGlow(3, false), age).pixelColor(onRing).alpha(), 0);
    EXPECT_EQ(draw(LocateGlow(3, true), age).pixelColor(onRing).alpha(), 0);
    // The halo must still be there at radius 30; an effect that drew nothing would pass the check
    // before this one.
    EXPECT_GT(draw(LocateGlow(3, true), age).pixelColor(70 + 30, 70).alpha(), 0);
}

TEST(FrostedGlass, maskIsMadeAgainOnlyForAnotherShapeOrSize) {
    FrostedGlass glass;
    QPainterPath disc;
    disc.addEllipse(QRectF(0, 0, 60, 60));
    EXPECT_TRUE(glass.update(disc, QSizeF(60, 60), 1));
    // The same shape made again is the same shape: nothing is made.
    QPainterPath again;
    again.addEllipse(QRectF(0, 0, 60, 60));
    // Sizes count in whole units with the fraction dropped: 60.4 and 60.9 both stay 60, where
    // rounding would turn 60.9 into 61 and build again.
    EXPECT_FALSE(glass.update(again, QSizeF(60.4, 60.9), 1));
    EXPECT_EQ(glass.maskBuilds(), 1);

    QPainterPath shifted;
    shifted.addEllipse(QRectF(1, 0, 60, 60));
    // Shape, width and pixel ratio are changed one at a time, and each change alone must cause a
    // build: three here and the first one make four.
    EXPECT_TRUE(glass.update(shifted, QSizeF(60, 60), 1));
    EXPECT_TRUE(glass.update(shifted, QSizeF(61, 60), 1));
    EXPECT_TRUE(glass.update(shifted, QSizeF(61, 60), 2));
    EXPECT_EQ(glass.maskBuilds(), 4);
    // A size that is no number draws nothing rather than something huge.
    EXPECT_TRUE(glass.update(shifted, QSizeF(notANumber, 60), 1));
}

TEST(HintLabel, takesItsNaturalSize) {
    // The three fonts differ in weight alone. Each part of the label is measured in the weight it
    // is drawn with, since a wider weight changes the expected width.
    const QFontMetricsF regular(uiFont(11, QFont::Normal, 0.2)), medium(uiFont(11, QFont::Medium, 0.2)),
        semibold(uiFont(11, QFont::DemiBold, 0.2));
    const QString text = QStringLiteral("PSD 파일은 바꿀 수 없습니다");
    const QString action = QStringLiteral("개선 요청…");
    const double line = regular.ascent() + regular.descent();

    const QSizeF plain = HintLabel(text, true).idealSize();
    EXPECT_NEAR(plain.width(), 12 + regular.horizontalAdvance(text) + 12, 1e-6);
    EXPECT_NEAR(plain.height(), line + 11, 1e-6);

    // An action takes 2 from the text's right padding and adds a divider and its own padding.
    const QSizeF withAction = HintLabel(text, true, true, action).idealSize();
    EXPECT_NEAR(
        withAction.width(),
        12 + regular.horizontalAdvance(text) + 10 + 0.5 + 10 + semibold.horizontalAdvance(action) + 12, 1e-6);

    // Any detail, even an empty one, makes the two-line card.
    const QSizeF card = HintLabel(text, true, true, std::nullopt, false, QString()).idealSize();
    EXPECT_NEAR(card.width(), 14 + medium.horizontalAdvance(text) + 12, 1e-6);
    EXPECT_NEAR(card.height(), 9 + (medium.ascent() + medium.descent()) + 7 + line + 9, 1e-6);

    // A very long text is never cut or wrapped.
    const QString longText = text.repeated(8);
    EXPECT_NEAR(HintLabel(longText, false).idealSize().width(), 24 + regular.horizontalAdvance(longText),
                1e-6);
}
