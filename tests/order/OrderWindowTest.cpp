/*
 * Tests the merge-order window through its widgets: a test puts files into a temporary folder,
 * opens the window over them, acts by mouse, key or session, and checks the merge callback or what
 * is on screen. Reply stands in for the merge and records what it was given, which tells whether
 * it ran and in which order. One test runs a real conversion instead and reads the order back from
 * the PDF. The last one saves pictures for people to look at and checks little more than the
 * background.
 */
#include "OrderTesting.h"

#include "order/OrderCell.h"
#include "order/OrderGridView.h"
#include "order/OrderWindow.h"
#include "order/PreviewPanel.h"

#include "engine/ImageConverter.h"
#include "orb/Theme.h"
#include "platform/PdfRenderer.h"
#include "platform/desktop/Accessibility.h"

#include "Fixtures.h"
#include "ScopedScheme.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFontInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QRawFont>
#include <QScreen>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>

using OrderTesting::cardCenter;
using OrderTesting::loose;

namespace {

// Forces light or dark for its lifetime.
struct Reply {
    // Counts over all calls, while files and name hold only what the latest call brought.
    int calls = 0;
    std::vector<SourceImage> files;
    std::optional<QString> name;
    // The callback keeps a pointer to this Reply, so the Reply must stay where it is and outlive
    // any call.
    OrderWindow::Merge merge() {
        return [this](std::vector<SourceImage> ordered, std::optional<QString> typed) {
            ++calls;
            files = std::move(ordered);
            name = std::move(typed);
        };
    }
    QStringList names() const {
        QStringList names;
        for (const SourceImage& file : files)
            names.append(QFileInfo(file.path).fileName());
        return names;
    }
};

class Window : public ::testing::Test {
protected:
    // Declared before cleanup, so it is destroyed after it: the windows are gone before the folder
    // their files lie in is removed.
    QTemporaryDir dir;
    OrderTesting::WindowCleanup cleanup;
    QString at(const QString& name) const { return dir.path() + QLatin1Char('/') + name; }
    std::vector<SourceImage> images(const QStringList& names) {
        QStringList files;
        for (const QString& name : names) {
            files.append(at(name));
            // Existing files are kept, so a test can open the same names twice, or prepare a file
            // of its own first.
            if (!QFileInfo::exists(files.back())) Fixtures::image(files.back(), 24, 16);
        }
        return loose(files);
    }
};

} // namespace

TEST_F(Window, mergeHandsBackTheShownOrderAndTheCleanedName) {
    Reply reply;
    OrderView* view = OrderTesting::openWindow(images({"c.png", "a.png", "b.png"}), reply.merge(), 3);
    ASSERT_TRUE(view);
    QWidget* window = view->window();
    EXPECT_EQ(window->windowTitle(), QStringLiteral("PDF 합치기"));

    // An empty name field gives no name: the merge then uses the default one.
    QTest::mouseClick(view->mergeButton(), Qt::LeftButton);
    EXPECT_EQ(reply.calls, 1);
    EXPECT_EQ(reply.names(), (QStringList{"c.png", "a.png", "b.png"}));
    EXPECT_EQ(reply.name, std::nullopt);
    // Merging also closes the window, here by hiding it; the view object isn't needed after this
    // point.
    EXPECT_FALSE(window->isVisible());

    // Typed names are cleaned; Return merges from the name field; a sort shows in the order.
    view = OrderTesting::openWindow(images({"c.png", "a.png", "b.png"}), reply.merge(), 3);
    ASSERT_TRUE(view);
    // Turns c, a, b into a, b, c, so the order checked below can only come from the sort.
    QTest::mouseClick(view->sortButton(), Qt::LeftButton);
    QTest::keyClicks(view->nameField(), QStringLiteral("  My file.pdf "));
    // The session keeps the text just as typed. Cleaning shows only in the name handed to the
    // merge, where the outer spaces and the .pdf ending are gone: "  My file.pdf " becomes "My
    // file".
    EXPECT_EQ(view->session().nameText(), QStringLiteral("  My file.pdf "));
    QTest::keyClick(view->nameField(), Qt::Key_Return);
    EXPECT_EQ(reply.calls, 2);
    EXPECT_EQ(reply.names(), (QStringList{"a.png", "b.png", "c.png"}));
    EXPECT_EQ(reply.name, QStringLiteral("My file"));
}

TEST_F(Window, aNewWindowReplacesTheOpenOneWithoutCallingItBack) {
    Reply first, second;
    OrderView* one = OrderTesting::openWindow(images({"a.png", "b.png"}), first.merge());
    ASSERT_TRUE(one);
    // A QPointer turns null by itself when the window is deleted, which is what the wait below
    // looks for; a plain pointer would dangle.
    QPointer<QWidget> oneWindow = one->window();
    OrderView* two = OrderTesting::openWindow(images({"c.png", "d.png"}), second.merge());
    ASSERT_TRUE(two);
    EXPECT_NE(oneWindow.data(), OrderWindow::window.data());
    // The old window is not necessarily deleted by the time the new one is up, so the event loop
    // gets time to do it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return oneWindow.isNull(); }));
    EXPECT_EQ(first.calls, 0);

    // Merges through the session, without the button, to show that the second callback is the one
    // in use and the first stays silent.
    two->session().merge();
    EXPECT_EQ(first.calls, 0);
    EXPECT_EQ(second.calls, 1);
    EXPECT_EQ(second.names(), (QStringList{"c.png", "d.png"}));
    // The closed window stays until the next one replaces it.
    EXPECT_EQ(OrderWindow::window.data(), two->window());
}

// A replaced window merges nothing, not even before it is deleted: not by its button, its Return
// key or its session.
TEST_F(Window, aReplacedWindowIsDisarmedAtOnce) {
    Reply first, second;
    QPointer<OrderView> one = OrderTesting::openWindow(images({"a.png", "b.png"}), first.merge());
    ASSERT_TRUE(one);
    // No turn of the event loop in between, so the first window is still there.
    OrderWindow::show(images({"c.png", "d.png"}), 0, std::nullopt, second.merge());
    // The old view must still be alive here, or the three attempts below would act on a deleted
    // object instead of a disarmed one.
    ASSERT_TRUE(one);
    QTest::mouseClick(one->mergeButton(), Qt::LeftButton);
    QTest::keyClick(one->nameField(), Qt::Key_Return);
    one->session().merge();
    EXPECT_EQ(first.calls, 0);
    // The old window must not pass its merge on to the new callback either.
    EXPECT_EQ(second.calls, 0);

    // Looked up by hand because openWindow was bypassed: it processes events, and the first window
    // could have been deleted before it was tried.
    OrderView* two = OrderWindow::window->findChild<OrderView*>();
    ASSERT_TRUE(two);
    QTest::mouseClick(two->mergeButton(), Qt::LeftButton);
    EXPECT_EQ(second.calls, 1);
    EXPECT_EQ(second.names(), (QStringList{"c.png", "d.png"}));
}

TEST_F(Window, everyOtherWayOfClosingCallsNothing) {
    Reply reply;
    const std::vector<SourceImage> files = images({"a.png", "b.png"});
    // Escape is tried from the grid and from the name field, since a key goes to the focused
    // widget first and a line edit handles keys of its own.
    const std::function<void(OrderView*)> ways[] = {
        [](OrderView* view) { QTest::keyClick(view->grid(), Qt::Key_Escape); },
        [](OrderView* view) { QTest::keyClick(view->nameField(), Qt::Key_Escape); },
        [](OrderView* view) { QTest::mouseClick(view->cancelButton(), Qt::LeftButton); },
        [](OrderView* view) { view->window()->close(); },
    };
    for (const auto& close : ways) {
        OrderView* view = OrderTesting::openWindow(files, reply.merge());
        ASSERT_TRUE(view);
        close(view);
        // A closed window is hidden but not deleted, so view may still be used here; the next
        // round's window replaces it.
        EXPECT_FALSE(view->window()->isVisible());
    }
    // One Reply serves all four ways, so a single stray call from any of them fails the test.
    EXPECT_EQ(reply.calls, 0);
}

TEST_F(Window, isSizedForItsFiles) {
    // The cases sit on both sides of each step: 4 files still fit the 200 high grid and 5 need
    // 470; 8 fit that without scrolling, and 9 keep the height and scroll.
    const struct {
        int files;
        int gridHeight;
        bool scrolls;
    } cases[] = {{2, 200, false}, {4, 200, false}, {5, 470, false}, {8, 470, false}, {9, 470, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.files);
        QStringList names;
        for (int i = 0; i < c.files; ++i)
            names.append(QString::number(i) + QStringLiteral(".png"));
        OrderView* view = OrderTesting::openWindow(images(names));
        ASSERT_TRUE(view);
        EXPECT_EQ(view->grid()->size(), QSize(OrderCell::gridWidth, c.gridHeight));
        EXPECT_EQ(view->window()->width(), OrderCell::gridWidth);
        // A scroll bar's maximum is above zero only when the content is taller than the viewport.
        EXPECT_EQ(view->grid()->verticalScrollBar()->maximum() > 0, c.scrolls);
        // Fixed size: the window cannot be resized.
        EXPECT_EQ(view->window()->minimumSize(), view->window()->maximumSize());
    }
}

TEST_F(Window, theSuffixShowsTheLimit) {
    // Fixes the language for the whole test, as the texts below are compared word for word.
    LangScope english(Lang::en);
    // The limit of 2'000'000 shows as 2 MB, so megabytes are counted in steps of 1000, not 1024.
    OrderView* view = OrderTesting::openWindow(images({"a.png", "b.png"}), {}, 2, 2'000'000);
    ASSERT_TRUE(view);
    EXPECT_EQ(view->suffixLabel()->text(), QStringLiteral(" (2 MB).pdf"));
    EXPECT_EQ(view->countLabel()->text(), QStringLiteral("2 files · 2 pages"));
    EXPECT_EQ(view->mergeButton()->text(), QStringLiteral("Merge"));
    // The placeholder is built from the first file's name without its ending and the number of the
    // others: a.png and one more.
    EXPECT_EQ(view->nameField()->placeholderText(), QStringLiteral("a and 1 more"));
    // Without a limit the suffix has no size in brackets and is the plain file ending.
    view = OrderTesting::openWindow(images({"a.png", "b.png"}));
    ASSERT_TRUE(view);
    EXPECT_EQ(view->suffixLabel()->text(), QStringLiteral(".pdf"));
}

// The window's texts are drawn in one font that covers the interface's script and Latin alike, so
// a Korean or Japanese name never mixes weights with the Latin beside it.
TEST_F(Window, itsTextsCoverTheInterfaceScript) {
    const struct {
        Lang lang;
        QString family;
        char32_t letter;
    } cases[] = {{Lang::ko, "Noto Sans CJK KR", U'파'}, {Lang::ja, "Noto Sans CJK JP", U'フ'}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.family.toStdString());
        // Skipping ends the whole test, not just this round, so the languages after a missing font
        // aren't tried.
        if (!QFontDatabase::hasFamily(c.family)) GTEST_SKIP() << "fonts-noto-cjk is not installed";
        LangScope language(c.lang);
        OrderView* view = OrderTesting::openWindow(images({"a.png", "b.png"}));
        ASSERT_TRUE(view);
        for (const QFont& font : {view->countLabel()->font(), view->nameField()->font(),
                                  view->mergeButton()->font(), OrderCell::nameFont(), OrderBadge::font()}) {
            // A QRawFont is one physical font without Qt's fallback. A QFont would draw the letter
            // from some other font and hide the mix this test is after.
            const QRawFont raw = QRawFont::fromFont(font);
            EXPECT_TRUE(raw.supportsCharacter(c.letter)) << QFontInfo(font).family().toStdString();
            // A Latin letter is asked of the same raw font, so both scripts are shown to come from
            // one font.
            EXPECT_TRUE(raw.supportsCharacter(U'p')) << QFontInfo(font).family().toStdString();
        }
    }
}

TEST_F(Window, spaceRightAfterOpeningPreviewsTheFirstFile) {
    OrderView* view = OrderTesting::openWindow(images({"a.png", "b.png", "c.png"}));
    ASSERT_TRUE(view);
    // The test doesn't set the focus itself; it waits for the grid to take it, and then sends the
    // key to whatever has the focus, as a user's key press would go.
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->grid()->hasFocus(); }));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    PreviewPanel* panel = PreviewPanel::existing();
    ASSERT_TRUE(panel);
    EXPECT_TRUE(panel->isShown());
    EXPECT_EQ(panel->currentPath(), at("a.png"));
}

// The preview opens centred over the order window, moved only as far as it takes to stay within
// the screen's free area.
TEST_F(Window, thePreviewOpensOverTheWindow) {
    OrderView* view = OrderTesting::openWindow(images({"a.png", "b.png"}));
    ASSERT_TRUE(view);
    QWidget* window = view->window();
    const QRect area = window->screen()->availableGeometry();
    // Asks for the panel before it is first shown, only to learn its size.
    const QSize panelSize = PreviewPanel::shared().frameGeometry().size();
    // A panel larger than the free area could not stay within it, and the placements expected
    // below would be impossible.
    ASSERT_LE(panelSize.width(), area.width());
    ASSERT_LE(panelSize.height(), area.height());
    const QSize windowSize = window->frameGeometry().size();
    enum class Expect { centred, atTopLeft, atBottomRight };
    const struct {
        const char* name;
        // The window's frame corner. QRect's right and bottom are inclusive, hence the added (1,
        // 1) in the last case: a window 400 wide in an area from 0 to 1919 goes to 1919 - 400 + 1
        // = 1520 and ends at 1919.
        QPoint windowAt;
        Expect expect;
    } cases[] = {
        {"middle", area.center() - QRect(QPoint(), windowSize).center(), Expect::centred},
        {"top left", area.topLeft(), Expect::atTopLeft},
        {"bottom right", area.bottomRight() - QPoint(windowSize.width(), windowSize.height()) + QPoint(1, 1),
         Expect::atBottomRight},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        window->move(c.windowAt);
        // A window manager may carry out a move later, and the preview is placed by where the
        // window is, so the move has to be finished first.
        ASSERT_TRUE(QTest::qWaitFor([&] { return window->frameGeometry().topLeft() == c.windowAt; }));
        view->grid()->showPreview();
        PreviewPanel* panel = PreviewPanel::existing();
        ASSERT_TRUE(panel && panel->isShown());
        const auto placed = [&] {
            const QRect frame = panel->frameGeometry();
            // Holds for all three cases: wherever the window is, no part of the panel may lie
            // outside the free area.
            if (!area.contains(frame)) return false;
            switch (c.expect) {
            case Expect::centred:
                // Within the few pixels by which a window manager's frames of the two kinds of
                // window may differ (a resizable one gets a grip).
                return (frame.center() - window->frameGeometry().center()).manhattanLength() <= 4;
            // Centred over a window in the corner, the panel would stick out at the top and left.
            // Moved back only as far as needed, it ends flush with that corner.
            case Expect::atTopLeft:
                return frame.topLeft() == area.topLeft();
            case Expect::atBottomRight:
                return frame.bottomRight() == area.bottomRight();
            }
            // Each enumerator returns above; this covers the path the language still allows after
            // the switch.
            return false;
        };
        // A window manager frames and places the panel after it shows.
        EXPECT_TRUE(QTest::qWaitFor(placed, 5000))
            << ::testing::PrintToString(panel->frameGeometry()) << " over "
            << ::testing::PrintToString(window->frameGeometry());
        // Closed so that the next case opens it anew and has it placed again.
        panel->close();
    }
}

TEST_F(Window, theMergeRunsInTheShownOrderUnderTheTypedName) {
    // Pages made from images take their shapes, so the merged PDF tells the order.
    Fixtures::image(at("wide.png"), 400, 100);
    Fixtures::image(at("tall.png"), 100, 400);
    Fixtures::image(at("square.png"), 300, 300);
    // Empty until the callback has run, so it also tells whether the merge took place.
    std::optional<JobOutcome> outcome;
    // Runs the conversion right inside the callback, so the PDF is written before the click on the
    // merge button returns.
    const auto merge = [&](std::vector<SourceImage> files, std::optional<QString> name) {
        ImageConverter::JobRequest request;
        request.files = std::move(files);
        request.to = ImageFormat::pdf;
        request.mode = PageMode::combined;
        request.name = std::move(name);
        outcome = ImageConverter::runJob(request);
    };
    OrderView* view =
        OrderTesting::openWindow(loose({at("wide.png"), at("tall.png"), at("square.png")}), merge, 3);
    ASSERT_TRUE(view);
    OrderTesting::GridDrag drag(*view->grid());
    // Drops the third card on the centre of the first: wide, tall, square becomes square, wide,
    // tall.
    ASSERT_TRUE(drag.run(2, {cardCenter(*view->grid(), 0)}));
    // A slash can't be part of a file name, so Album/2024 has to come out as Album-2024 and not as
    // a folder.
    QTest::keyClicks(view->nameField(), QStringLiteral("Album/2024"));
    QTest::mouseClick(view->mergeButton(), Qt::LeftButton);

    ASSERT_TRUE(outcome.has_value());
    // Comparing the whole list also shows that one combined PDF was written beside the images, not
    // one for each image.
    EXPECT_EQ(QDir(dir.path()).entryList({"*.pdf"}), QStringList{"Album-2024.pdf"});
    const auto pages = PdfRenderer::open(at("Album-2024.pdf"));
    ASSERT_TRUE(pages);
    ASSERT_EQ(pages->pageCount(), 3);
    const auto shape = [&](int page) {
        const QSizeF size = pages->pageSize(page);
        // The factor 1.5 leaves room for margins or rounding: the images' sides are 4 to 1, 1 to 4
        // and 1 to 1, far from the limit either way.
        return size.width() > size.height() * 1.5   ? "wide"
               : size.height() > size.width() * 1.5 ? "tall"
                                                    : "square";
    };
    EXPECT_STREQ(shape(0), "square");
    EXPECT_STREQ(shape(1), "wide");
    EXPECT_STREQ(shape(2), "tall");
}

namespace {

// A picture standing in for a photo: a sky, a sun and hills in the given hues.
void photo(const QString& path, QSize size, QColor sky, QColor ground, QPointF sun) {
    QImage image(size, QImage::Format_RGB32);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient air(0, 0, 0, size.height());
    air.setColorAt(0, sky.lighter(130));
    air.setColorAt(1, sky);
    painter.fillRect(image.rect(), air);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(255, 236, 190));
    // The sun's place is given in shares of the picture: {0.75, 0.3} in 480 by 320 is the point
    // (360, 96), with a radius of 0.08 * 480 = 38.4.
    painter.drawEllipse(QPointF(sun.x() * size.width(), sun.y() * size.height()), size.width() * 0.08,
                        size.width() * 0.08);
    // Drawn from back to front: the base lines lie at 0.62, 0.72 and 0.82 of the height, and the
    // darkening goes from 100, which changes nothing, over 125 to 150. A nearer hill covers the
    // one behind it.
    for (int layer = 0; layer < 3; ++layer) {
        QPainterPath hill;
        const double base = size.height() * (0.62 + 0.1 * layer);
        hill.moveTo(0, size.height());
        hill.lineTo(0, base);
        hill.cubicTo(size.width() * 0.3, base - size.height() * 0.18, size.width() * 0.6,
                     base + size.height() * 0.1, size.width(), base - size.height() * 0.08);
        hill.lineTo(size.width(), size.height());
        painter.fillPath(hill, ground.darker(100 + 25 * layer));
    }
    // The painter has to be finished with the image before the image is saved.
    painter.end();
    // The format follows from the path's ending, so the same function makes the PNG and the JPEG
    // files.
    image.save(path);
}

} // namespace

TEST_F(Window, picturesOfTheWindowWithSixCards) {
    // With motion reduced, a picture doesn't catch an animation halfway.
    Accessibility::instance().forceReduceMotion(true);
    const QString folder = QStringLiteral(KELVARA_ORDER_PICTURES_DIR);
    QDir().mkpath(folder);
    photo(at("바다.png"), {480, 320}, QColor(86, 150, 214), QColor(64, 130, 160), {0.75, 0.3});
    photo(at("숲 산책.jpg"), {320, 480}, QColor(150, 190, 160), QColor(60, 110, 70), {0.3, 0.2});
    Fixtures::photoPdf(at("보고서.pdf"), {3, 600, 400, false, QStringLiteral("Quarterly report")});
    photo(at("항구의 해질녘 풍경을 담은 사진 모음.png"), {480, 300}, QColor(236, 150, 110),
          QColor(90, 70, 110), {0.5, 0.55});
    photo(at("눈 덮인 산.png"), {400, 400}, QColor(170, 190, 220), QColor(230, 235, 245), {0.2, 0.25});
    Fixtures::pdf(at("영수증.pdf"), 1, 300, 500);
    const QStringList names{"바다.png",       "숲 산책.jpg",
                            "보고서.pdf",     "항구의 해질녘 풍경을 담은 사진 모음.png",
                            "눈 덮인 산.png", "영수증.pdf"};

    const auto save = [&](QWidget* window, const QString& name, ColorScheme scheme) {
        // Twice the window's size with a pixel ratio of 2: the window is drawn in its usual
        // coordinates but at double sharpness. A window 600 wide gives a picture 1200 wide.
        QImage picture(window->size() * 2, QImage::Format_ARGB32_Premultiplied);
        picture.setDevicePixelRatio(2);
        picture.fill(Qt::transparent);
        window->render(&picture);
        // An ASSERT leaves only this lambda, so after a failed save the test itself goes on.
        ASSERT_TRUE(picture.save(folder + QLatin1Char('/') + name +
                                 (scheme == ColorScheme::dark ? "-dark" : "-light") +
                                 QStringLiteral(".png")));
        // The window's own background, not a transparent or black picture.
        EXPECT_EQ(picture.pixel(4, 4), Win::veil.resolve(scheme).rgba());
    };
    for (Lang lang : {Lang::ko, Lang::en}) {
        LangScope language(lang);
        const QString tag = lang == Lang::ko ? QStringLiteral("ko") : QStringLiteral("en");
        QStringList files;
        for (const QString& name : names)
            files.append(at(name));
        OrderView* view = OrderTesting::openWindow(loose(files), {}, 8, 5'000'000);
        ASSERT_TRUE(view);
        // Without this wait the cards could be saved before their pictures have arrived.
        ASSERT_TRUE(OrderTesting::waitForLoads(view->session()));
        OrderGridView* grid = view->grid();
        // Selects the third card, so that the pictures also show what a selected card looks like.
        grid->selectionModel()->select(grid->model()->index(2, 0), QItemSelectionModel::Select);
        for (ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
            ScopedScheme forced(scheme);
            // Lets the widgets take in the new colours before they are drawn.
            QCoreApplication::processEvents();
            save(view->window(), QStringLiteral("order-") + tag, scheme);
            // The pictures below have no language in their names, so a second language would
            // overwrite them; they are made once, in Korean.
            if (lang != Lang::ko) continue;

            // A card on its way, with the bar where it will land.
            OrderTesting::GridDrag drag(*grid);
            // The picture is taken by whileOver, while the drag hovers over the fifth card. The
            // drag then leaves instead of dropping, so the order is the same for the next scheme.
            drag.run(0, {cardCenter(*grid, 4)}, OrderTesting::GridDrag::Ending::leave,
                     [&] { save(view->window(), QStringLiteral("order-dragging"), scheme); });
            // What the pointer carries in a drag of three cards.
            grid->selectRows(1, 3);
            OrderTesting::GridDrag several(*grid);
            // The press is on one of the selected cards, so the drag takes all three along. It
            // leaves without a drop too.
            several.run(1, {cardCenter(*grid, 5)}, OrderTesting::GridDrag::Ending::leave);
            EXPECT_TRUE(several.picture.save(folder + QStringLiteral("/drag-picture") +
                                             (scheme == ColorScheme::dark ? "-dark" : "-light") +
                                             QStringLiteral(".png")));

            // Back to the third card alone, the selection the loop started with, so the second
            // scheme is drawn from the same state and the preview has one file to show.
            grid->selectionModel()->select(grid->model()->index(2, 0), QItemSelectionModel::ClearAndSelect);
            grid->showPreview();
            PreviewPanel* panel = PreviewPanel::existing();
            ASSERT_TRUE(panel);
            // The preview loads its picture in the background and may be shown before it has one.
            ASSERT_TRUE(QTest::qWaitFor([&] { return panel->picture().has_value(); }, 10000));
            save(panel, QStringLiteral("preview"), scheme);
            panel->close();
        }
    }
    // Takes back the forced setting, which is shared by the whole program and would otherwise
    // reach later tests.
    Accessibility::instance().forceReduceMotion(std::nullopt);
}
