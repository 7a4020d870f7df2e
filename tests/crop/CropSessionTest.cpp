/*
 * Checks cropping without a window: how stored choices are read back, how a ratio is fitted to an
 * image, how drags alter a frame and which images count as changed. Frames are fractions of the
 * image, from 0 to 1, while ratios and typed sizes are in pixels, so one ratio gives different
 * fractions on different images. The fixture's tests store settings before they open a session,
 * because it takes its starting choices from them, and then read its state, its signals and what
 * it stored. They advance the scheduler by hand, which lets them test the pause after typing to
 * the millisecond.
 */
#include "crop/CropSession.h"
#include "crop/CropChoices.h"

#include "engine/InputDetection.h"
#include "engine/SizeLimit.h"
#include "platform/UserSettings.h"

#include "Fixtures.h"
#include "TestSupport.h"
#include "doubles/VirtualScheduler.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

using namespace std::chrono_literals;
using Item = CropSession::Item;

namespace {

// Stricter than the 1e-6 in expectRect, which has to allow for expected values written as rounded
// decimals, such as 0.888888888888889.
constexpr double tolerance = 1e-9;

// The four sides are checked separately and without stopping, so a failure shows which of them are
// off. The text in what tells the cases of a table apart.
void expectRect(const QRectF& actual, const QRectF& expected, const std::string& what = {}) {
    EXPECT_NEAR(actual.x(), expected.x(), 1e-6) << what;
    EXPECT_NEAR(actual.y(), expected.y(), 1e-6) << what;
    EXPECT_NEAR(actual.width(), expected.width(), 1e-6) << what;
    EXPECT_NEAR(actual.height(), expected.height(), 1e-6) << what;
}

// Test bodies hold their sessions in local variables, so a session is destroyed before the
// settings, the scheduler and the directory it was used with.
class Session : public ::testing::Test {
protected:
    ScopedDefaults defaults;
    VirtualScheduler time;
    QTemporaryDir dir;
    QString at(const QString& name) const { return dir.path() + "/" + name; }
    // Items that need no file: their paths do not exist.
    static std::vector<Item> sized(std::initializer_list<QSizeF> sizes) {
        std::vector<Item> items;
        int n = 0;
        // Numbering starts at 1, so the first item is /nonexistent/1.png. The .png ending matters
        // where the output format of an image is derived from its path.
        for (const QSizeF& size : sizes)
            items.push_back({QStringLiteral("/nonexistent/%1.png").arg(++n), size});
        return items;
    }
    std::unique_ptr<CropSession> open(std::vector<Item> items) {
        return std::make_unique<CropSession>(std::move(items));
    }
};

} // namespace

TEST_F(Session, storedChoicesComeBackAndOddOnesFallBack) {
    {
        // With nothing stored, the session starts free, with empty fields, no format and no limit.
        auto session = open(sized({{100, 100}}));
        EXPECT_EQ(session->ratio(), CropRatio::free);
        EXPECT_EQ(session->widthText(), "");
        EXPECT_EQ(session->format(), std::nullopt);
        EXPECT_EQ(session->limit(), std::nullopt);
    }
    // Each value here is odd in its own way: a ratio without a name, a width of 0 beside a usable
    // height, a format that cropping does not offer, and a limit of 0. The older JPEG limit is set
    // as well, to show that the stored 0 wins over it.
    UserSettings::cropRatio.set("");
    UserSettings::cropSize.set(QVariantList{qint64(0), qint64(600)});
    UserSettings::cropFormat.set("pdf");
    UserSettings::cropLimit.set(0);
    UserSettings::sizeLimit("jpeg").set(1'000'000);
    {
        auto session = open(sized({{100, 100}}));
        EXPECT_EQ(session->ratio(), CropRatio::free);
        EXPECT_EQ(session->widthText(), "");
        EXPECT_EQ(session->heightText(), "600");
        EXPECT_EQ(session->format(), std::nullopt);
        // A stored 0 is no limit, without falling back to the older key.
        EXPECT_EQ(session->limit(), std::nullopt);
    }
    // With custom, one number alone locks nothing.
    UserSettings::cropRatio.set("custom");
    // The stored height of 600 is still there but the width is 0, so there is no ratio to fit and
    // the frame stays the whole image.
    EXPECT_EQ(open(sized({{400, 100}}))->rect(), QRectF(0, 0, 1, 1));
    // Sizes beyond what a field takes are empty, as typed ones would be.
    UserSettings::cropSize.set(QVariantList{qint64(1), qint64(2147483647)});
    // The largest number a field takes is 20000. If 1 × 2147483647 were accepted, the frame would
    // shrink to a sliver instead of staying whole.
    EXPECT_EQ(open(sized({{400, 100}}))->heightText(), "");
    EXPECT_EQ(open(sized({{400, 100}}))->rect(), QRectF(0, 0, 1, 1));
    // The width is stored as a string here. It is dropped although its digits are in range, so the
    // type of a stored number counts too.
    UserSettings::cropSize.set(QVariantList{"300", qint64(200)});
    EXPECT_EQ(open(sized({{400, 100}}))->widthText(), "");
    UserSettings::cropSize.set(QVariantList{qint64(300), qint64(200)});
    {
        auto session = open(sized({{600, 600}}));
        EXPECT_EQ(session->widthText(), "300");
        // 300:200 is 1.5. Across the full 600 pixels the frame is 400 tall, which is 2/3 of the
        // height, and the 1/3 left over is split into 1/6 above and 1/6 below.
        expectRect(session->rect(), {0, 1.0 / 6, 1, 2.0 / 3});
    }
    // An absent limit falls back to the older per-format one of the first image's output.
    UserSettings::cropLimit.remove();
    UserSettings::cropFormat.set("jpeg");
    // The item is a PNG by its path, but the chosen format makes its output a JPEG, so the limit
    // stored for "jpeg" is the one found.
    EXPECT_EQ(open(sized({{100, 100}}))->limit(), 1'000'000);
    UserSettings::cropRatio.set("wide169");
    auto wide = open(sized({{1000, 1000}, {2000, 1000}}));
    // The images are fitted one by one. On the square one 16:9 takes the full width and 9/16 =
    // 0.5625 of the height. The second is wider than 16:9, so it keeps its height and about 1778
    // of its 2000 pixels across.
    expectRect(wide->rects()[0], {0, 0.21875, 1, 0.5625});
    expectRect(wide->rects()[1], {(1 - 0.888888888888889) / 2, 0, 0.888888888888889, 1});
}

TEST(CropChoices, numbersOfSizeFields) {
    // ASCII digits are kept and other characters dropped, which is why "-5" gives 5 and "1e3"
    // gives 13. Results outside 1 to 20000 give nothing, and a number too long for an int must not
    // wrap round into that range. Digits of other scripts are not read as digits.
    const std::pair<QString, std::optional<int>> cases[] = {
        {"1,200", 1200},
        {"12px", 12},
        {"0", std::nullopt},
        {"20000", 20000},
        {"20001", std::nullopt},
        {"", std::nullopt},
        {"-5", 5},
        {"1e3", 13},
        {QString::fromUtf8("١٢٠٠"), std::nullopt},
        {"99999999999999", std::nullopt},
        // Leading zeros count for nothing, however many there are.
        {"0000001080", 1080},
        {"00000000000000020000", 20000},
        {"0000000020001", std::nullopt},
        {"0000000000000", std::nullopt},
        {QString::fromUtf8("１２"), std::nullopt},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(CropChoices::number(text), expected) << text.toStdString();
}

TEST(CropGeometry, fittingKeepsTheCentreInsideTheImage) {
    // The last argument is the image's size in pixels, which turns a pixel ratio into fractions:
    // 1:1 on 2000 × 1000 is 1000 pixels across, or 0.5 of the width.
    expectRect(CropGeometry::fitted({0, 0, 1, 1}, 16.0 / 9, {1000, 1000}), {0, 0.21875, 1, 0.5625});
    expectRect(CropGeometry::fitted({0, 0, 1, 1}, 1, {2000, 1000}), {0.25, 0, 0.5, 1});
    // About a centre near the edge: pushed back inside.
    expectRect(CropGeometry::fitted({0.9, 0.9, 0.1, 0.1}, 1, {2000, 1000}), {0.5, 0, 0.5, 1});
    // Only the centre of the old frame counts, not its size: a frame of 0.2 grows to the largest
    // one of ratio 0.8. Centred on 0.1 it would begin at -0.3, so it is pushed back to 0.
    expectRect(CropGeometry::fitted({0, 0, 0.2, 0.2}, 0.8, {1000, 1000}), {0, 0, 0.8, 1});
}

TEST_F(Session, dragsMoveAndResizeTheFrame) {
    // A 1000 × 500 image shown 440 × 220: one point is 1/440 across and 1/220 down.
    const QSizeF shown(440, 220);
    // The points from and to are in the coordinates of the shown picture, while start and expected
    // are fractions of the image.
    struct Case {
        const char* what;
        QRectF start;
        CropRatio ratio;
        QPointF from, to;
        QRectF expected;
    };
    // A resized corner goes to the pointer itself and does not keep the 12 points between them:
    // 122 + 44 = 166 points, or 166/440 of the width. The smallest side is 32 pixels, so 0.032 of
    // 1000 and 0.064 of 500. In the first locked case the pointer is 350 pixels across and 450
    // down from the anchor. The larger extent gives a square of 450, which is 0.45 × 0.9.
    const Case cases[] = {
        {"17 points from the top-left corner resizes about the bottom-right one",
         {0.25, 0.25, 0.5, 0.5},
         CropRatio::free,
         {110 + 12, 55 + 12},
         {110 + 12 + 44, 55 + 12 + 22},
         {0.25 + 0.1 + 12.0 / 440, 0.25 + 0.1 + 12.0 / 220, 0.5 - 0.1 - 12.0 / 440, 0.5 - 0.1 - 12.0 / 220}},
        {"18 points away is inside, so it moves",
         {0.25, 0.25, 0.5, 0.5},
         CropRatio::free,
         {110 + 18, 55},
         {110 + 18 + 44, 55},
         {0.35, 0.25, 0.5, 0.5}},
        {"3 points outside the edge moves",
         {0.25, 0.25, 0.5, 0.5},
         CropRatio::free,
         {200, 55 - 3},
         {200 + 44, 55 - 3 + 22},
         {0.35, 0.35, 0.5, 0.5}},
        {"5 points outside does nothing",
         {0.25, 0.25, 0.5, 0.5},
         CropRatio::free,
         {200, 55 - 5},
         {300, 100},
         {0.25, 0.25, 0.5, 0.5}},
        {"a move stops at the edges",
         {0.25, 0.25, 0.5, 0.5},
         CropRatio::free,
         {220, 110},
         {1000, -500},
         {0.5, 0, 0.5, 0.5}},
        {"a corner dragged past the anchor flips the frame",
         {0.25, 0.25, 0.5, 0.5},
         CropRatio::free,
         {330, 165},
         {44, 22},
         {0.1, 0.1, 0.15, 0.15}},
        {"the top-left corner past the right edge leaves the smallest side, inside",
         {0, 0, 1, 1},
         CropRatio::free,
         {0, 0},
         {600, 300},
         {1 - 0.032, 1 - 0.064, 0.032, 0.064}},
        {"a locked ratio resizes by the larger extent",
         {0.25, 0, 0.5, 1},
         CropRatio::square,
         {330, 220},
         {264, 198},
         {0.25, 0, 0.45, 0.9}},
        {"a locked 1:1 is never wider than the height from the anchor",
         {0.25, 0, 0.5, 1},
         CropRatio::square,
         {330, 220},
         {440, 220},
         {0.25, 0, 0.5, 1}},
    };
    for (const Case& c : cases) {
        // The ratio is stored before opening so that the session starts with it. The frame is
        // placed afterwards, because opening with a locked ratio fits the frame anew.
        UserSettings::cropRatio.set(CropRatios::toString(c.ratio));
        auto session = open(sized({{1000, 500}}));
        // Give the frame its starting place through a move of the whole frame.
        const_cast<QRectF&>(session->rects()[0]) = c.start;
        // The drag arrives in two changes that share their starting point. Both must be measured
        // from the frame as it was at the press: adding 22 and then 44 points to a frame already
        // moved would shift it by 66/440 = 0.15 instead of 0.1.
        const QPointF middle = (c.from + c.to) / 2;
        session->dragChanged(c.from, middle, shown);
        session->dragChanged(c.from, c.to, shown);
        session->dragEnded();
        expectRect(session->rect(), c.expected, c.what);
        EXPECT_FALSE(session->dragMode()) << c.what;
    }
}

TEST_F(Session, theMinimumSideAndTheFirstCornerOfATinyFrame) {
    auto narrow = open(sized({{20, 500}}));
    // Top-left corner to the bottom-right one: the smallest side is the image's 20 pixels.
    narrow->dragChanged({0, 0}, {3, 400}, {17.6, 440});
    // The usual 32 pixels would be 1.6 times the width of this image, so the minimum is held to
    // the 20 pixels there are and the frame keeps its full width.
    EXPECT_NEAR(narrow->rect().width(), 1.0, tolerance);

    auto tiny = open(sized({{1000, 1000}}));
    const_cast<QRectF&>(tiny->rects()[0]) = QRectF(0.5, 0.5, 0.01, 0.01);
    // Every corner lies within 18 points; the top-left one wins: the anchor is the bottom right.
    tiny->dragChanged({222, 222}, {100, 100}, {440, 440});
    // The frame measures 4.4 points on screen, from 220 to 224.4. The order in which corners are
    // tried therefore decides which one is held, and the anchor is the opposite corner, at 0.51.
    EXPECT_EQ(tiny->dragMode(), (CropSession::DragMode{CropSession::DragMode::Kind::resize, {0.51, 0.51}}));
    // A picture shown without area takes no drag at all.
    tiny->dragEnded();
    // With a width of 0, points cannot be turned into fractions. The earlier drag is ended first,
    // so that a mode left over from it cannot hide the result.
    tiny->dragChanged({0, 0}, {1, 1}, {0, 440});
    EXPECT_FALSE(tiny->dragMode());
}

TEST_F(Session, changedItemsFollowTheirRectangleFormatLimitAndSize) {
    // These files must exist, because a limit is compared with the size of the file on disk.
    Fixtures::image(at("a.png"), 40, 30);
    Fixtures::image(at("b.jpg"), 40, 30);
    auto session = open({{at("a.png"), {40, 30}}, {at("b.jpg"), {40, 30}}});
    EXPECT_EQ(session->changedCount(), 0);
    // Only a.png changes, since b.jpg is a JPEG already.
    session->setFormat(ImageFormat::jpeg);
    EXPECT_EQ(session->changedCount(), 1);
    EXPECT_TRUE(session->isChanged(0));
    session->setFormat(std::nullopt);
    // A file exactly as large as the limit still fits. One byte less and it has to be made
    // smaller.
    session->setLimit(ImageConverter::fileSize(at("a.png")));
    EXPECT_EQ(session->changedCount(), 0);
    session->setLimit(ImageConverter::fileSize(at("a.png")) - 1);
    EXPECT_TRUE(session->isChanged(0));
    session->setLimit(std::nullopt);
    // Tiny departures from the whole image do not count as a crop: 0.0004 is ignored and 0.0006
    // counts, although even that is only 0.024 of a pixel at this width of 40.
    const_cast<QRectF&>(session->rects()[1]) = QRectF(0.0004, 0, 0.9995, 0.9995);
    EXPECT_EQ(session->changedCount(), 0);
    const_cast<QRectF&>(session->rects()[1]) = QRectF(0.0006, 0, 0.9994, 1);
    EXPECT_EQ(session->changedCount(), 1);
    // A typed number changes every image.
    session->setRatio(CropRatio::custom);
    session->setWidthText("20");
    EXPECT_EQ(session->changedCount(), 2);
    EXPECT_EQ(UserSettings::cropFormat.stored(), std::nullopt);
    // No limit is stored as 0 and not removed, since an absent value would bring back the older
    // per-format limit when a session is next opened.
    EXPECT_EQ(UserSettings::cropLimit.stored(), 0);
}

TEST_F(Session, theTypedSizeIsAppliedAPauseAfterTheLastKeystroke) {
    auto session = open(sized({{1000, 1000}}));
    session->setRatio(CropRatio::custom);
    session->setWidthText("5");
    // The second keystroke comes 300 ms after the first, so at the check below 749 ms have passed
    // since the first but only 449 since the last. A pause that did not start again would have
    // ended by then.
    time.advance(300ms);
    session->setWidthText("500");
    session->setHeightText("250");
    time.advance(449ms);
    EXPECT_FALSE(UserSettings::cropSize.stored());
    EXPECT_EQ(session->rect(), QRectF(0, 0, 1, 1));
    // The result size follows the typing at once; the frame and the stored numbers wait for the
    // pause.
    EXPECT_EQ(session->resultSize(), QSize(500, 250));
    time.advance(1ms);
    EXPECT_EQ(UserSettings::cropSize.stored(), (QVariantList{qint64(500), qint64(250)}));
    // 500:250 is 2:1, so on a square image the frame takes the full width and half the height,
    // with a quarter left above.
    expectRect(session->rect(), {0, 0.25, 1, 0.5});

    // Away to 1:1 and back: the typed numbers return and the frames fit them again.
    session->setRatio(CropRatio::square);
    expectRect(session->rect(), {0, 0, 1, 1});
    // Under a preset the typed numbers no longer set the size of the result, which is the number
    // of pixels inside the frame.
    EXPECT_EQ(session->resultSize(), QSize(1000, 1000));
    session->setRatio(CropRatio::custom);
    expectRect(session->rect(), {0, 0.25, 1, 0.5});

    // Another ratio chosen before the pause ends stores no numbers.
    session->setWidthText("400");
    session->setRatio(CropRatio::portrait45);
    time.advance(450ms);
    // The earlier 500 and 250 are replaced by zeros, which are read back as empty fields, and the
    // pending 400 is not stored when its pause runs out.
    EXPECT_EQ(UserSettings::cropSize.stored(), (QVariantList{qint64(0), qint64(0)}));
}

TEST_F(Session, stepsStayWithinTheImagesAndLoadPreviewsOnce) {
    Fixtures::image(at("a.png"), 3200, 1600);
    // The sizes are given by hand, so the session accepts a file that cannot be decoded.
    Fixtures::bytes(at("b.png"), "damaged");
    auto session = open({{at("a.png"), {3200, 1600}}, {at("b.png"), {10, 10}}});
    QStringList titles;
    QObject::connect(session.get(), &CropSession::currentChanged,
                     [&](const QString& title) { titles.append(title); });
    session->step(-1);
    EXPECT_EQ(session->index(), 0);
    // The preview is loaded in the background and cut down to 1600 pixels on its longer side.
    ASSERT_TRUE(eventually([&] { return !session->preview().isNull(); }));
    EXPECT_EQ(session->preview().size(), QSize(1600, 800));
    session->step(1);
    EXPECT_EQ(session->index(), 1);
    // The preview of the image before must not stay up for this one.
    EXPECT_TRUE(session->preview().isNull());
    session->step(1);
    EXPECT_EQ(session->index(), 1);
    session->step(-1);
    // From the cache, at once.
    EXPECT_FALSE(session->preview().isNull());
    // The steps past either end gave no signal, so two of the four appear here.
    EXPECT_EQ(titles, QStringList({"b.png", "a.png"}));
}

TEST(CropSessionRules, orientedSizesOfImagesOnly) {
    QTemporaryDir dir;
    // The pixels are stored as 60 × 20 with orientation 6, a quarter turn, so the sides swap in
    // the size the session works with.
    Fixtures::image(dir.path() + "/turned.jpg", 60, 20, false, 6);
    Fixtures::image(dir.path() + "/flat.png", 60, 20);
    Fixtures::pdf(dir.path() + "/doc.pdf", 1);
    Fixtures::bytes(dir.path() + "/junk.png", "junk");
    EXPECT_EQ(CropSession::orientedSize(dir.path() + "/turned.jpg"), QSizeF(20, 60));
    EXPECT_EQ(CropSession::orientedSize(dir.path() + "/flat.png"), QSizeF(60, 20));
    // A PDF has no size here although its pages have one, and the ending .png alone does not make
    // junk an image.
    EXPECT_EQ(CropSession::orientedSize(dir.path() + "/doc.pdf"), std::nullopt);
    EXPECT_EQ(CropSession::orientedSize(dir.path() + "/junk.png"), std::nullopt);
    EXPECT_EQ(CropSession::orientedSize(dir.path() + "/missing.png"), std::nullopt);
}

TEST(CropSessionRules, formatsOnOfferWithoutPdf) {
    // Which formats can be written depends on the system, so the expected list is built from those
    // available. Its order is checked as well.
    std::vector<ImageFormat> expected;
    for (ImageFormat f : {ImageFormat::jpeg, ImageFormat::png, ImageFormat::heic, ImageFormat::tiff,
                          ImageFormat::gif, ImageFormat::webp, ImageFormat::bmp})
        if (std::find(ImageFormat::available().begin(), ImageFormat::available().end(), f) !=
            ImageFormat::available().end())
            expected.push_back(f);
    EXPECT_EQ(CropSession::formats(), expected);
}

// The session opens no dialog: it asks for a limit with a signal and takes the answer; a cancelled
// answer changes nothing but is heard, so the size menu shows the session's choice again.
TEST_F(Session, aLimitIsAskedForAndAnswered) {
    UserSettings::cropLimit.set(300'000);
    UserSettings::cropFormat.set("png");
    auto session = open(sized({{100, 100}}));
    std::vector<std::pair<ImageFormat, std::optional<qint64>>> asked;
    QObject::connect(session.get(), &CropSession::limitRequested,
                     [&](ImageFormat format, std::optional<qint64> limit) {
                         asked.push_back({format, limit});
                     });
    int changes = 0;
    QObject::connect(session.get(), &CropSession::changed, [&] { ++changes; });
    session->askLimit();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].first, ImageFormat::png);
    EXPECT_EQ(asked[0].second, 300'000);
    // Asking alone must not count as a change.
    EXPECT_EQ(changes, 0);
    // An empty answer means cancelled, not "no limit", so the 300'000 stays. Removing a limit goes
    // through setLimit.
    session->answerLimit(std::nullopt);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(session->limit(), 300'000);
    session->answerLimit(1'500'000);
    EXPECT_EQ(session->limit(), 1'500'000);
    // Unlike a typed size, an answered limit is stored at once, without a pause.
    EXPECT_EQ(UserSettings::cropLimit.stored(), 1'500'000);
}
