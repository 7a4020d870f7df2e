// The root view as the orb controller meets it: the label frames it reports, what it keeps
// drawing while a layer leaves, and when it asks for frames.

#include "OrbScenes.h"

#include "ScopedScheme.h"

#include "doubles/VirtualAnimationClock.h"
#include "engine/LS.h"
#include "orb/Motion.h"
#include "orb/UiFont.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFontMetricsF>

#include <chrono>
#include <vector>

using namespace std::chrono_literals;

namespace {

// Pictures that differ nowhere by more than tolerance in any channel.
bool same(const QImage& a, const QImage& b, int tolerance = 0) {
    if (a.size() != b.size()) return false;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            if (std::abs(qRed(p) - qRed(q)) > tolerance || std::abs(qGreen(p) - qGreen(q)) > tolerance ||
                std::abs(qBlue(p) - qBlue(q)) > tolerance || std::abs(qAlpha(p) - qAlpha(q)) > tolerance)
                return false;
        }
    return true;
}

QPoint centreOf(const QImage& image, QPointF offset) {
    return (QPointF(image.width() / 2.0, image.height() / 2.0) + offset).toPoint();
}

} // namespace

// The refusal label's frame reaches the model as soon as the phase says so, long before (here:
// without) any painting, relative to the panel's centre; it follows the action, the offset and the
// text, and is cleared when the label goes.
TEST(OrbRootView, reportsTheRefusalLabelsFrame) {
    OrbScenes::Stage stage;
    OrbModel& model = stage.model;
    stage.view.resize(300, 300);
    model.setHintOffset(QSizeF(0, 58));
    const QString message = L(LS::format("%@ 파일은 바꿀 수 없습니다", "PSD"));
    model.setPhase(OrbPhase::refused(message));

    const QSizeF plain = HintLabel(message, true, true).idealSize();
    EXPECT_EQ(model.requestRect(),
              QRectF(-plain.width() / 2, 58 - plain.height() / 2, plain.width(), plain.height()));

    // The action widens the label by its text, its padding and the divider, less 2 from the text.
    model.setRequestShown(true);
    const QFontMetricsF semibold(uiFont(11, QFont::DemiBold, 0.2));
    EXPECT_NEAR(model.requestRect().width(),
                plain.width() + semibold.horizontalAdvance(L("개선 요청…")) + 20.5, 1e-6);
    EXPECT_NEAR(model.requestRect().center().x(), 0, 1e-9);

    // Placed above the orb and to the right, the frame moves with it; the panel's size changes
    // nothing, the frame being relative to its centre.
    model.setHintOffset(QSizeF(40, -58));
    EXPECT_NEAR(model.requestRect().center().x(), 40, 1e-9);
    EXPECT_NEAR(model.requestRect().center().y(), -58, 1e-9);
    const QRectF before = model.requestRect();
    stage.view.resize(440, 440);
    EXPECT_EQ(model.requestRect(), before);

    {
        AnimScope scope(Anim::easeInOut(0.35));
        model.setPhase(OrbPhase::idle());
    }
    EXPECT_EQ(model.requestRect(), QRectF());
}

TEST(OrbRootView, reportsTheNoticeLabelsFrameOnlyWhileItShows) {
    OrbScenes::Stage stage;
    OrbModel& model = stage.model;
    model.setHintOffset(QSizeF(0, 58));
    model.setNotice(QStringLiteral("일부 파일이 정한 용량보다 큽니다"));
    model.setNoticeDetail(QStringLiteral("a.jpg"));
    model.setNoticeAction(QStringLiteral("확인"));
    const QSizeF card =
        HintLabel(*model.notice(), true, false, model.noticeAction(), false, model.noticeDetail())
            .idealSize();
    EXPECT_EQ(model.noticeRect(),
              QRectF(-card.width() / 2, 58 - card.height() / 2, card.width(), card.height()));

    // A notice while the ring is open waits until it has closed.
    model.setExpanded(true);
    EXPECT_EQ(model.noticeRect(), QRectF());
    model.setExpanded(false);
    EXPECT_EQ(model.noticeRect().size(), card);

    model.setNotice(std::nullopt);
    EXPECT_EQ(model.noticeRect(), QRectF());
}

// While the refusal label fades out the model already says idle and holds no message; the label
// goes on showing the message it had until it has faded.
TEST(OrbRootView, aLeavingLabelKeepsItsLastContent) {
    OrbScenes::Stage stage;
    stage.play(QStringLiteral("refused"));
    const QRectF frame = stage.model.requestRect();
    // Near the left end of the label, where a label of an empty text would not reach.
    const QPointF nearLeftEnd(frame.left() + 8, frame.center().y());
    EXPECT_GT(stage.render().pixelColor(centreOf(stage.render(), nearLeftEnd)).alpha(), 200);

    {
        AnimScope scope(Anim::easeInOut(0.35));
        stage.model.setPhase(OrbPhase::idle());
        stage.model.setRequestShown(false);
    }
    stage.clock->advance(150ms);
    const int fading = stage.render().pixelColor(centreOf(stage.render(), nearLeftEnd)).alpha();
    EXPECT_GT(fading, 40);
    EXPECT_LT(fading, 230);
    stage.clock->advance(250ms);
    EXPECT_EQ(stage.render().pixelColor(centreOf(stage.render(), nearLeftEnd)).alpha(), 0);
}

// Petals fold about points taken from the orb centre, so a folding ring drawn in a larger panel
// is the same ring, only further from the panel's edges.
TEST(OrbRootView, foldingPetalsKeepTheirPlaceWhateverThePanelSize) {
    auto foldingAlpha = [](int side) {
        OrbScenes::Stage stage;
        stage.play(QStringLiteral("picking"));
        stage.view.resize(side, side);
        {
            AnimScope scope(Motion::close);
            stage.model.setExpanded(false);
        }
        stage.clock->advance(130ms);
        const QImage image = stage.render();
        const int margin = (side - 346) / 2;
        return image.copy(margin, margin, 346, 346).convertToFormat(QImage::Format_Alpha8);
    };
    const QImage inPanel = foldingAlpha(346);
    EXPECT_TRUE(same(inPanel, foldingAlpha(600), 1));
    // Half folded, the petals are neither gone nor where they end.
    OrbScenes::Stage open;
    open.play(QStringLiteral("picking"));
    EXPECT_FALSE(same(inPanel, open.render().convertToFormat(QImage::Format_Alpha8), 8));
}

TEST(OrbRootView, subChoicesNeedAPetalOfTheArmedSlot) {
    auto picture = [](std::optional<int> armed) {
        OrbScenes::Stage stage;
        stage.play(QStringLiteral("dragging"));
        {
            AnimScope scope(Motion::open);
            stage.model.setArmed(armed);
        }
        stage.clock->advance(2s);
        return stage.render();
    };
    const QImage none = picture(std::nullopt);
    EXPECT_TRUE(same(picture(99), none));
    EXPECT_FALSE(same(picture(3), none));
}

// A thumbnail without pixels (a decode that came to nothing) is drawn as no thumbnail: the
// picture symbol.
TEST(OrbRootView, anEmptyThumbnailShowsThePictureSymbol) {
    auto picture = [](std::optional<QImage> thumbnail) {
        OrbScenes::Stage stage;
        stage.play(QStringLiteral("picking"));
        stage.model.setThumbnail(thumbnail);
        stage.clock->advance(2s);
        return stage.render();
    };
    const QImage symbol = picture(std::nullopt);
    EXPECT_TRUE(same(picture(QImage()), symbol));
    EXPECT_FALSE(same(picture(OrbScenes::photo(40, 30)), symbol));
}

// Frames are asked for only while something moves on a shown orb: never for a settled idle orb,
// and no more once the orb is hidden, even with a spinner turning.
TEST(OrbRootView, asksForFramesOnlyWhileShownAndMoving) {
    OrbScenes::Stage stage;
    stage.play(QStringLiteral("idle"));
    stage.view.show();
    QCoreApplication::processEvents();
    stage.view.repaint();
    EXPECT_FALSE(stage.clock->isFrameRequested());

    stage.play(QStringLiteral("working-single"));
    stage.view.repaint();
    EXPECT_TRUE(stage.clock->isFrameRequested());
    stage.clock->advance(16ms);
    QCoreApplication::processEvents();
    EXPECT_TRUE(stage.clock->isFrameRequested());

    stage.view.hide();
    stage.clock->advance(16ms);
    QCoreApplication::processEvents();
    EXPECT_FALSE(stage.clock->isFrameRequested());
    stage.clock->advance(16ms);
    QCoreApplication::processEvents();
    EXPECT_FALSE(stage.clock->isFrameRequested());
}

// The open ring stands still while the disc's scan ring turns over it: it is painted once into a
// kept picture and copied at every frame after, each frame what a view painting it anew shows. It
// is painted anew, settled, after a change of the model or of the appearance, and at every frame
// while one of its own motions runs.
TEST(OrbRootView, aStillRingIsPaintedOnceWhileTheScanRingTurns) {
    const int otherSlot = OrbScenes::ring().front().slot;
    // The frame, some time after the scene's start, of a view that paints its ring anew. Made
    // first: a stage's clock stands for the animation clock while the stage lives.
    const auto fresh = [&](std::chrono::milliseconds later, std::chrono::milliseconds hoverLater = {}) {
        OrbScenes::Stage stage;
        stage.play(QStringLiteral("dragging"));
        stage.clock->advance(later);
        if (hoverLater.count()) {
            stage.model.setHoveredSlot(otherSlot);
            stage.clock->advance(hoverLater);
        }
        return stage.render(2);
    };
    std::vector<QImage> turning;
    for (int frame = 1; frame <= 3; ++frame)
        turning.push_back(fresh(frame * 40ms));
    const QImage otherHovered = fresh(120ms, 2060ms);
    QImage dark;
    {
        ScopedScheme forced(ColorScheme::dark);
        dark = fresh(120ms, 2060ms);
    }

    OrbScenes::Stage stage;
    stage.play(QStringLiteral("dragging"));
    stage.render(2);
    EXPECT_EQ(stage.view.ringPaints(), 1);
    for (const QImage& expected : turning) {
        stage.clock->advance(40ms);
        EXPECT_EQ(stage.render(2), expected);
    }
    EXPECT_EQ(stage.view.ringPaints(), 1);

    stage.model.setHoveredSlot(otherSlot);
    stage.clock->advance(2060ms);
    EXPECT_EQ(stage.render(2), otherHovered);
    EXPECT_EQ(stage.render(2), otherHovered);
    EXPECT_EQ(stage.view.ringPaints(), 2);
    {
        ScopedScheme forced(ColorScheme::dark);
        EXPECT_EQ(stage.render(2), dark);
    }
    EXPECT_EQ(stage.view.ringPaints(), 3);

    stage.model.setHoveredSlot(OrbScenes::ring()[3].slot);
    for (int frame = 0; frame < 3; ++frame) {
        stage.clock->advance(30ms);
        stage.render(2);
    }
    EXPECT_EQ(stage.view.ringPaints(), 3);
}
