/*
 * Checks the theme's colours, the cards and hairline painted with them, the interface font, two
 * vector shapes and the contrast of the orb's texts. Colours are either resolved against the
 * current appearance, which a ScopedScheme forces for the length of a block, or resolved for a
 * scheme passed in directly. Because the forced appearance is shared state, each scope has to
 * close before the next check relies on the default. Painting checks draw into a small image and
 * read single pixels back, while the contrast checks work on colour values alone, stacking layers
 * without drawing anything.
 */
#include "orb/Theme.h"
#include "ScopedScheme.h"
#include "orb/CardStyle.h"
#include "orb/ThemeShapes.h"
#include "orb/UiFont.h"
#include "orb/WindowBackground.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QRawFont>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

namespace {

// Channels run from 0 to 1. Alpha defaults to 1, so an expected colour written with three numbers
// also demands full opacity.
struct Rgba {
    double r, g, b, a = 1;
};

// The tolerance is finer than an 8-bit channel step: 0.114 rounded to 29/255 is 0.1137, already
// 0.0003 off, and would fail. Expected values therefore have to match the theme's fractions, not
// their rounded bytes.
void expectColor(const QColor& actual, Rgba expected) {
    EXPECT_NEAR(actual.redF(), expected.r, 1e-4);
    EXPECT_NEAR(actual.greenF(), expected.g, 1e-4);
    EXPECT_NEAR(actual.blueF(), expected.b, 1e-4);
    EXPECT_NEAR(actual.alphaF(), expected.a, 1e-4);
}

// The fill matters even when it is transparent, because a new QImage holds uninitialised pixels
// and the tests read alpha where nothing was painted.
QImage canvas(int width, int height, QColor fill = Qt::transparent) {
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(fill);
    return image;
}

} // namespace

TEST(Theme, everyPairInBothAppearances) {
    // Colours shared by several rows. The entries built from frost's channels are frost at a lower
    // opacity, and clear is zero in all four channels, since expectColor compares the colour
    // channels even when alpha is 0.
    const Rgba ink{0.114, 0.114, 0.122}, graphite{0.173, 0.173, 0.18}, frost{0.965, 0.965, 0.973},
        pearl{0.98, 0.98, 0.988}, veil{0.941, 0.945, 0.957}, skyText{0.235, 0.376, 0.541},
        skyLight{0.808, 0.886, 0.957}, shadeInk{0.071, 0.11, 0.176}, white{1, 1, 1}, clear{0, 0, 0, 0};
    struct Row {
        const char* name;
        ThemeColor color;
        Rgba light, dark;
    };
    const std::vector<Row> table = {
        {"Win.ink", Win::ink, ink, frost},
        {"Win.text", Win::text, graphite, frost},
        {"Win.accent", Win::accent, skyText, skyLight},
        {"Win.base", Win::base, frost, ink},
        {"Win.veil", Win::veil, veil, ink},
        {"Win.card", Win::card, pearl, graphite},
        {"Win.chip", Win::chip, pearl, {frost.r, frost.g, frost.b, 0.16}},
        {"Win.well", Win::well, veil, {frost.r, frost.g, frost.b, 0.06}},
        {"Win.line", Win::line, shadeInk, frost},
        {"OrbTone.bodyTop", OrbTone::bodyTop, {0.988, 0.988, 0.98}, graphite},
        {"OrbTone.bodyLow", OrbTone::bodyLow, {0.953, 0.949, 0.933}, ink},
        {"OrbTone.petalTop", OrbTone::petalTop, {0.996, 0.992, 0.988}, graphite},
        {"OrbTone.petalLow", OrbTone::petalLow, {0.965, 0.961, 0.949}, ink},
        {"OrbTone.text", OrbTone::text, graphite, frost},
        {"OrbTone.glow", OrbTone::glow, white, clear},
        {"OrbTone.edge", OrbTone::edge, clear, {frost.r, frost.g, frost.b, 0.12}},
        {"OrbTone.appleHalo", OrbTone::appleHalo, clear, {0.8, 0.882, 0.961}},
        {"OrbTone.appleLight", OrbTone::appleLight, clear, white},
    };
    for (const Row& row : table) {
        // A mismatch is reported from inside expectColor, so without the trace the message would
        // not say which row failed.
        SCOPED_TRACE(row.name);
        {
            // Each scheme gets its own block so that the first is released before the second is
            // forced; resolve() without an argument follows whichever is in force.
            ScopedScheme light(ColorScheme::light);
            expectColor(row.color.resolve(), row.light);
        }
        {
            ScopedScheme dark(ColorScheme::dark);
            expectColor(row.color.resolve(), row.dark);
        }
    }
}

// No scheme is forced here, because these colours are plain values rather than light and dark
// pairs.
TEST(Theme, fixedPalettes) {
    expectColor(Silver::alert, {0.76, 0.34, 0.3});
    expectColor(Silver::alertSoft, {0.69, 0.478, 0.455});
    expectColor(Silver::alertText, {0.478, 0.227, 0.2});
    expectColor(Sky::soft, {0.659, 0.776, 0.894});
    expectColor(Sky::appleBottom, {0.639, 0.769, 0.902});
    expectColor(Sky::deep, {0.376, 0.541, 0.706});
    expectColor(Sky::deeper, {0.29, 0.435, 0.588});
    expectColor(Shade::ink, {0.071, 0.11, 0.176});
}

TEST(Theme, opacityAppliesToTheMemberResolved) {
    // Built once, outside both scopes, to show that the opacity travels with the pair and the
    // member is chosen only at resolve(). The factor multiplies the member's own alpha: the dark
    // chip at 0.16, halved, gives 0.08.
    const ThemeColor hairline = Win::line.withOpacity(0.07);
    {
        ScopedScheme light(ColorScheme::light);
        expectColor(hairline.resolve(), {0.071, 0.11, 0.176, 0.07});
    }
    {
        ScopedScheme dark(ColorScheme::dark);
        expectColor(hairline.resolve(), {0.965, 0.965, 0.973, 0.07});
        // A member that is already faint gets fainter still.
        expectColor(Win::chip.withOpacity(0.5).resolve(), {0.965, 0.965, 0.973, 0.08});
    }
    // A factor outside 0 to 1 ends at the nearer limit instead of producing an invalid alpha.
    EXPECT_EQ(withOpacity(Qt::red, 2).alphaF(), 1);
    EXPECT_EQ(withOpacity(Qt::red, -1).alphaF(), 0);
}

TEST(Theme, lightWhenTheDesktopSaysNothing) {
    // No portal in the test and Qt's own light palette: the light members.
    EXPECT_EQ(Appearance::instance().scheme(), ColorScheme::light);
    // With no scheme forced, resolve() must agree with the scheme that Appearance reports.
    EXPECT_EQ(Win::veil.resolve(), Silver::veil);
}

TEST(Theme, windowBackgroundFollowsTheAppearance) {
    QWidget window;
    useKelvaraBackground(&window, Win::veil);
    EXPECT_TRUE(window.autoFillBackground());
    EXPECT_EQ(window.palette().color(QPalette::Window), Silver::veil);
    {
        ScopedScheme dark(ColorScheme::dark);
        // The background was set once, in light; the palette has to change with the scheme without
        // a second call.
        EXPECT_EQ(window.palette().color(QPalette::Window), Silver::ink);
        useKelvaraBackground(&window, Win::base);
        // Veil and base both resolve to ink in dark, so this line cannot tell which of them is in
        // use. The frost expected after the scope ends can: had veil still been in use, the window
        // would return to Silver::veil.
        EXPECT_EQ(window.palette().color(QPalette::Window), Silver::ink);
    }
    EXPECT_EQ(window.palette().color(QPalette::Window), Silver::frost);
    // Two calls on the same window may leave only one child object, so setting the background
    // again must not pile up helpers.
    EXPECT_EQ(window.findChildren<QObject*>().size(), 1);
}

TEST(CardStyle, groupCardFillsItsRectWithShadowsBelow) {
    for (ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
        ScopedScheme forced(scheme);
        const QColor card = Win::card.resolve();
        for (double radius : {10.0, 0.0}) {
            SCOPED_TRACE(radius);
            QImage image = canvas(140, 100);
            {
                // The painter lives in its own block so that painting has ended before the pixels
                // are read.
                QPainter p(&image);
                // The card covers x 20 to 120 and y 20 to 70, which leaves 30 rows beneath it for
                // the shadow to fade out in.
                paintGroupCard(p, QRectF(20, 20, 100, 50), radius);
            }
            EXPECT_EQ(image.pixel(70, 45), card.rgba());
            // Rounded corners leave the corner pixel open; square corners fill it.
            const QColor corner = image.pixelColor(21, 21);
            // Pixel (21, 21) has its centre 8.5 from the corner circle's centre (30, 30) on both
            // axes, about 12 away, so a radius of 10 leaves it outside the card with only shadow
            // on it. With radius 0 it lies inside the card.
            if (radius > 0)
                EXPECT_LT(corner.alpha(), 80);
            else
                EXPECT_GT(corner.alpha(), 240);
            // The ambient shadow falls 4 down: darker below the card than above it.
            const QColor below = image.pixelColor(70, 73);
            // Row 17 is centred 2.5 above the card and row 73 is 3.5 below it. The lower sample is
            // farther from its edge, so it can be darker only if the shadow is shifted down.
            const QColor above = image.pixelColor(70, 17);
            EXPECT_GT(below.alpha(), above.alpha());
            EXPECT_GT(below.alpha(), 0);
            EXPECT_LT(below.alpha(), 40);
            EXPECT_EQ(image.pixelColor(70, 95).alpha(), 0);
        }
    }
}

TEST(CardStyle, hairlineIsHalfAPixelHigh) {
    QImage image = canvas(100, 10, Qt::white);
    {
        QPainter p(&image);
        paintTitlebarHairline(p, QRectF(0, 0, 100, 10));
    }
    // Half a pixel of Shade::ink at 0.08 over white.
    const double expected = 1 - (1 - 0.071) * 0.08 * 0.5;
    // The expected value is 1 - 0.929 * 0.04 = 0.963, about 245.5 of 255, and the tolerance allows
    // two 8-bit steps for rounding. Row 1 must stay white, which pins the line to the top row.
    EXPECT_NEAR(image.pixelColor(50, 0).redF(), expected, 2.0 / 255);
    EXPECT_LT(image.pixelColor(50, 0).red(), 255);
    EXPECT_EQ(image.pixelColor(50, 1), QColor(Qt::white));
}

TEST(CardStyle, groupCardWidgetLeavesRoomForItsShadows) {
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    // With the window's own margins at zero, the space around the card's face comes from the card
    // alone.
    layout->setContentsMargins(0, 0, 0, 0);
    // The window is on the stack and owns both the layout and the card, so neither is deleted by
    // hand.
    auto* card = new GroupCard(&window);
    layout->addWidget(card);
    window.resize(200, 120);
    window.show();
    const QMargins margins = card->contentsMargins();
    // The shadow falls downward, so the bottom margin must hold at least 9 and be larger than the
    // top one.
    EXPECT_GE(margins.bottom(), 4 + 5);
    EXPECT_GT(margins.bottom(), margins.top());
    EXPECT_EQ(card->cornerRadius(), 10);

    const QImage shot = card->grab().toImage();
    const QPoint centre = card->contentsRect().center();
    // The centre is in logical coordinates and is used directly as a pixel position, which holds
    // at a device pixel ratio of 1.
    EXPECT_EQ(shot.pixel(centre), Win::card.resolve().rgba());
}

TEST(UiFont, sizeInLogicalPixelsOnAnyDevice) {
    QImage normal = canvas(10, 10);
    QImage dense = canvas(10, 10);
    // 144 dots per inch is 5669.3 per metre, and the setter takes whole numbers. The assertion
    // below confirms that the value still reads back as 144, which the point size check relies on.
    dense.setDotsPerMeterX(qRound(144 / 0.0254));
    dense.setDotsPerMeterY(qRound(144 / 0.0254));
    ASSERT_EQ(dense.logicalDpiY(), 144);
    for (double px : {8.5, 10.5, 11.5, 14.0}) {
        SCOPED_TRACE(px);
        const QFont onNormal = uiFont(px, QFont::Medium, 0, &normal);
        const QFont onDense = uiFont(px, QFont::Medium, 0, &dense);
        // The font is set in points, so the size must be converted by the device's own resolution:
        // 10.5 pixels at 144 dpi is 5.25 points, and 5.25 * 144 / 72 gives 10.5 again.
        EXPECT_NEAR(onNormal.pointSizeF() * normal.logicalDpiY() / 72, px, 1e-9);
        EXPECT_NEAR(onDense.pointSizeF() * 144 / 72, px, 1e-9);
        // The same text measures the same on both devices.
        EXPECT_NEAR(QFontMetricsF(onNormal, &normal).height(), QFontMetricsF(onDense, &dense).height(), 1.0);
    }
    const QFont tracked = uiFont(11, QFont::DemiBold, 1.4);
    EXPECT_EQ(tracked.weight(), QFont::DemiBold);
    EXPECT_EQ(tracked.letterSpacingType(), QFont::AbsoluteSpacing);
    EXPECT_NEAR(tracked.letterSpacing(), 1.4, 1.0 / 64); // kept in 64ths
    const QFont plain = uiFont(11);
    EXPECT_EQ(plain.weight(), QFont::Normal);
    EXPECT_EQ(plain.letterSpacing(), 0);
}

// Korean and Japanese interfaces draw in a family that covers their script and Latin alike, in
// every weight used, so a label never mixes in a fallback font; English keeps the default family,
// and so does a language whose family is not installed.
TEST(UiFont, familyCoversTheInterfaceLanguage) {
    const struct {
        Lang lang;
        QString family;
        char32_t letter;
    } cases[] = {{Lang::ko, "Noto Sans CJK KR", U'한'}, {Lang::ja, "Noto Sans CJK JP", U'か'}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.family.toStdString());
        // The skip returns from the whole test, so the cases after this one and the English checks
        // do not run either.
        if (!QFontDatabase::hasFamily(c.family)) GTEST_SKIP() << "fonts-noto-cjk is not installed";
        // uiFont takes no language argument; it picks its family from the language that this scope
        // sets.
        LangScope language(c.lang);
        EXPECT_EQ(uiFamily(c.lang), c.family);
        for (QFont::Weight weight : {QFont::Normal, QFont::Medium, QFont::DemiBold, QFont::Bold}) {
            const QFont font = uiFont(13, weight);
            // QFontInfo reports the family that was actually matched, not the one requested, so a
            // substituted font shows up here.
            EXPECT_EQ(QFontInfo(font).family(), c.family);
            // A raw font is a single physical font without fallback, so both characters must have
            // glyphs in this very family.
            const QRawFont raw = QRawFont::fromFont(font);
            EXPECT_TRUE(raw.supportsCharacter(c.letter));
            EXPECT_TRUE(raw.supportsCharacter(U'a'));
        }
        // The second argument answers whether a family is installed. Always answering no exercises
        // the missing font case on a machine that has the fonts.
        EXPECT_EQ(uiFamily(c.lang, [](const QString&) { return false; }), std::nullopt);
    }
    LangScope english(Lang::en);
    EXPECT_EQ(uiFamily(Lang::en), std::nullopt);
    EXPECT_EQ(uiFont(13).family(), QFont().family());
}

TEST(ThemeShapes, appleIsOneClosedSymmetricOutlineCentredInItsRect) {
    const QRectF rect(10, 20, 220, 110);
    const QPainterPath apple = AppleShape().path(rect);
    // A start point and six cubic curves of three points each.
    ASSERT_EQ(apple.elementCount(), 19);
    EXPECT_TRUE(apple.elementAt(0).isMoveTo());
    // Element 18 is the last of the 19, the end of the sixth curve, and it must land on the start
    // point for the outline to close.
    EXPECT_EQ(QPointF(apple.elementAt(18)), QPointF(apple.elementAt(0)));
    const QRectF bounds = apple.boundingRect();
    EXPECT_TRUE(rect.contains(bounds));
    EXPECT_NEAR(bounds.center().x(), rect.center().x(), 1e-9);
    // The unit is min(width, height) / 1.1: it keeps its proportions in a wide rectangle.
    EXPECT_LT(bounds.width(), 110);
    // Reflects across the rectangle's vertical centre line at x = 120: the last translate applies
    // first, so x becomes 240 - x and 100 maps to 140.
    QTransform mirror;
    mirror.translate(rect.center().x(), 0).scale(-1, 1).translate(-rect.center().x(), 0);
    EXPECT_TRUE(mirror.map(apple).boundingRect() == bounds);
}

TEST(ThemeShapes, dropArrowPoints) {
    const QPainterPath arrow = DropArrow().path(QRectF(0, 0, 110, 110)); // s = 100 around (55, 55)
    // The shaft ends at the tip (55, 70.75), which is 15.75 below the centre. The head is a second
    // stroke through that same tip, its two ends 6.3 to the side and 6.3 above.
    const std::vector<QPointF> expected = {{40, 8.75},    {50, -3.25}, {57, 6.75},   {55, 70.75},
                                           {48.7, 64.45}, {55, 70.75}, {61.3, 64.45}};
    // Fatal on purpose: the loop indexes the expected list by the path's element count.
    ASSERT_EQ(arrow.elementCount(), static_cast<int>(expected.size()));
    for (int i = 0; i < arrow.elementCount(); ++i) {
        EXPECT_NEAR(arrow.elementAt(i).x, expected[i].x(), 1e-9) << i;
        EXPECT_NEAR(arrow.elementAt(i).y, expected[i].y(), 1e-9) << i;
    }
    EXPECT_TRUE(arrow.elementAt(0).isMoveTo());
    // The head starts a new subpath, so no line is drawn from the shaft's end to the head's first
    // point.
    EXPECT_TRUE(arrow.elementAt(4).isMoveTo());
    EXPECT_TRUE(arrow.elementAt(5).isLineTo());
}

namespace {

// The colour of color laid over an opaque ground.
QColor over(const QColor& ground, const QColor& color) {
    // The ground's own alpha is ignored and the result is opaque, so the result can serve as the
    // ground for the next layer. A channel of 0.9 at alpha 0.25 over 0.1 gives 0.225 + 0.075 =
    // 0.3.
    const double a = color.alphaF();
    return QColor::fromRgbF(color.redF() * a + ground.redF() * (1 - a),
                            color.greenF() * a + ground.greenF() * (1 - a),
                            color.blueF() * a + ground.blueF() * (1 - a));
}

// The sRGB channels are made linear before weighting. The weights add up to 1, so black gives 0
// and white gives 1.
double relativeLuminance(const QColor& c) {
    auto linear = [](double v) { return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * linear(c.redF()) + 0.7152 * linear(c.greenF()) + 0.0722 * linear(c.blueF());
}

// The order of the arguments does not matter. Equal colours give 1, and black against white gives
// 1.05 / 0.05 = 21.
double contrast(const QColor& a, const QColor& b) {
    const double x = relativeLuminance(a), y = relativeLuminance(b);
    return (std::max(x, y) + 0.05) / (std::min(x, y) + 0.05);
}

} // namespace

// Every text of the orb's labels and disc reaches 4.5:1 on what it is drawn over, in both
// appearances: the layers under it (translucent ones included) laid over the theme's backdrop in
// the order they are drawn, and the text itself, at its opacity, over that.
TEST(Legibility, labelTextsReachFourAndAHalfToOne) {
    struct Row {
        std::string name;
        ThemeColor text;
        // Lowest layer first; an empty list puts the text straight on the backdrop.
        std::vector<ThemeColor> under;
    };
    std::vector<Row> rows = {
        {"hint", OrbTone::text, {OrbTone::labelFill}},
        {"hint, not active", OrbTone::text.withOpacity(0.82), {OrbTone::labelFill}},
        {"refusal", OrbTone::alertText, {OrbTone::labelFill}},
        {"refusal action", OrbTone::action, {OrbTone::labelFill}},
        {"refusal action, hovered", OrbTone::action, {OrbTone::labelFill, OrbTone::actionHighlight}},
        {"notice", OrbTone::text, {OrbTone::labelFill}},
        {"notice detail", OrbTone::text.withOpacity(0.82), {OrbTone::labelFill}},
        {"notice chip", OrbTone::action, {OrbTone::labelFill, OrbTone::chipFill}},
        {"notice chip, hovered", OrbTone::action, {OrbTone::labelFill, OrbTone::chipFillHover}},
        {"tip title on its bubble", Win::ink.withOpacity(0.9), {Win::card}},
        {"tip detail on its bubble", Win::secondaryText, {Win::card}},
        {"tip detail on the backdrop", Win::secondaryText, {}},
    };
    // The disc's texts, over either end of its body gradient.
    for (const auto& [end, body] :
         {std::pair{"top", OrbTone::bodyTop}, std::pair{"bottom", OrbTone::bodyLow}}) {
        rows.push_back({std::string("progress percentage, disc ") + end, Win::accent, {body}});
        rows.push_back({std::string("progress count, disc ") + end, OrbTone::quietAccent, {body}});
        rows.push_back({std::string("done, disc ") + end, Win::accent, {body}});
        rows.push_back({std::string("failed, disc ") + end, OrbTone::failure, {body}});
    }
    for (ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
        for (const Row& row : rows) {
            QColor ground = OrbTone::backdrop.resolve(scheme);
            // Blending starts from an opaque colour, because over() would silently drop any
            // transparency here.
            ASSERT_EQ(ground.alpha(), 255);
            for (const ThemeColor& layer : row.under)
                ground = over(ground, layer.resolve(scheme));
            // The text is blended first because a translucent one is seen mixed with its ground:
            // at 0.82, a text keeps 82% of its own colour and takes 18% from beneath, which lowers
            // the contrast.
            const double ratio = contrast(over(ground, row.text.resolve(scheme)), ground);
            EXPECT_GE(ratio, 4.5) << row.name << (scheme == ColorScheme::dark ? ", dark" : ", light");
        }
    }
}

// Where a design colour fell short in one appearance, its stand-in is a lighter or darker shade of
// the same hue.
TEST(Legibility, shadesKeepTheDesignHue) {
    const std::pair<QColor, QColor> shades[] = {
        {Silver::alertTextBright, Silver::alertText},
        {Silver::alertDeep, Silver::alert},
        {Silver::alertBright, Silver::alert},
        {Sky::lightDeep, Sky::light},
        {Sky::textSoft, Sky::text},
        {Sky::textDeep, Sky::text},
        {Sky::appleDeep, Sky::appleBottom},
    };
    for (const auto& [shade, design] : shades) {
        // Hues are compared in degrees without wrapping at 360, so a pair must not straddle pure
        // red. The alert reds sit near 5 degrees, clear of that boundary.
        EXPECT_NEAR(shade.hslHueF() * 360, design.hslHueF() * 360, 1) << shade.name().toStdString();
        EXPECT_NE(shade.lightnessF(), design.lightnessF());
    }
}
