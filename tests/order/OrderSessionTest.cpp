/*
 * Exercises the session behind the ordering window directly, with no view attached: the texts and
 * sizes it derives, moves and sorts of its model, and the loading of pictures. A session is built
 * from a list of sources, a page total and an optional size in bytes. Reading a row's picture
 * through the model starts a background load in the session's pictures, and the result comes back
 * as a change of the model's rows. Tests that need a result therefore call waitForLoads before
 * they read it.
 */
#include "OrderTesting.h"

#include "order/OrderCell.h"
#include "order/OrderModel.h"
#include "order/OrderSession.h"

#include "engine/ImageConverter.h"

#include "Fixtures.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThreadPool>

#include <memory>

namespace {

using OrderTesting::loose;
using OrderTesting::namesOf;

class Session : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString at(const QString& name) const { return dir.path() + QLatin1Char('/') + name; }
    // Declared after the directory, so it is destroyed first, while the test's files still exist.
    OrderTesting::WindowCleanup cleanup;
};

} // namespace

TEST_F(Session, countsPagesNamesAndSuffix) {
    // None of these files is created, so the session has to answer from its arguments alone.
    const auto three = loose({at("a.png"), at("b.png"), at("c.png")});
    // A total below the number of files is raised to it: 2 becomes 3 for three files, while 9
    // below stays 9.
    EXPECT_EQ(OrderSession(three, 2, {}).pageTotal(), 3);
    OrderSession session(three, 9, {});
    EXPECT_EQ(session.pageTotal(), 9);
    {
        LangScope korean(Lang::ko);
        EXPECT_EQ(session.countText(), QStringLiteral("파일 3개 · 9쪽"));
        // A megabyte counts as 1,000,000 bytes here, so 1'500'000 gives 1.5. The space before the
        // unit depends on the language, which is why the suffix is read inside each language
        // scope.
        EXPECT_EQ(OrderSession(three, 0, 1'500'000).suffix(), QStringLiteral(" (1.5MB).pdf"));
    }
    {
        LangScope english(Lang::en);
        EXPECT_EQ(session.countText(), QStringLiteral("3 files · 9 pages"));
        EXPECT_EQ(OrderSession(three, 0, 1'500'000).suffix(), QStringLiteral(" (1.5 MB).pdf"));
        // A whole number loses its decimals: "2 MB", not "2.0 MB".
        EXPECT_EQ(OrderSession(three, 0, 2'000'000).suffix(), QStringLiteral(" (2 MB).pdf"));
    }
    EXPECT_EQ(session.suffix(), QStringLiteral(".pdf"));
    EXPECT_EQ(session.nameText(), QString());

    // Four files fill one row and a fifth starts a second. Two rows of cards take only 368, so 470
    // leaves room to spare; it is also the height at which nine files scroll.
    EXPECT_EQ(OrderSession(loose({"1", "2", "3", "4"}), 0, {}).gridHeight(), 200);
    EXPECT_EQ(OrderSession(loose({"1", "2", "3", "4", "5"}), 0, {}).gridHeight(), 470);
}

TEST_F(Session, placeholderFollowsTheFirstFile) {
    LangScope english(Lang::en);
    for (const char* name : {"zeta.png", "alpha.png", "mid.png"})
        Fixtures::image(at(name), 8, 8);
    auto session = std::make_unique<OrderSession>(loose({at("zeta.png"), at("alpha.png"), at("mid.png")}), 3,
                                                  std::nullopt);
    EXPECT_EQ(session->placeholder(), QStringLiteral("zeta and 2 more"));

    // Created after the first check, so it counts changes only: zeta to alpha by the sort, then
    // back to zeta by the move.
    QSignalSpy placeholder(session.get(), &OrderSession::placeholderChanged);
    session->sortByName();
    EXPECT_EQ(namesOf(*session), (QStringList{"alpha.png", "mid.png", "zeta.png"}));
    EXPECT_EQ(session->placeholder(), QStringLiteral("alpha and 2 more"));
    session->move({2}, 0);
    EXPECT_EQ(session->placeholder(), QStringLiteral("zeta and 2 more"));
    EXPECT_EQ(placeholder.count(), 2);

    // Files of one dropped folder are named after the folder, whatever comes first.
    QDir(dir.path()).mkdir("Trip");
    Fixtures::image(at("Trip/b.png"), 8, 8);
    Fixtures::image(at("Trip/a.png"), 8, 8);
    // The second value of each source is the folder it was dropped with; both files share it.
    OrderSession folder({{at("Trip/b.png"), at("Trip")}, {at("Trip/a.png"), at("Trip")}}, 2, {});
    EXPECT_EQ(folder.placeholder(), QStringLiteral("Trip"));
    folder.sortByName();
    EXPECT_EQ(namesOf(folder), (QStringList{"a.png", "b.png"}));
    EXPECT_EQ(folder.placeholder(), QStringLiteral("Trip"));
}

// Moves and sorts change the model itself, with or without a view: one file as one row move,
// several as a new list; Qt's model tester checks every change for consistency.
TEST_F(Session, movesChangeTheModelWithoutAView) {
    OrderSession session(loose({"/x/a.png", "/x/b.png", "/x/c.png", "/x/d.png"}), 4, {});
    OrderModel& model = session.model();
    // Fatal mode ends the whole test program at the first inconsistent change instead of recording
    // a failure.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    // Pairs the name from the path with the displayed name, so a row whose two roles came apart in
    // a move would show up as "a|b.png".
    const auto shown = [&] {
        QStringList names;
        for (int row = 0; row < model.rowCount(); ++row)
            names.append(QFileInfo(model.index(row).data(OrderModel::PathRole).toString()).baseName() + "|" +
                         model.index(row).data().toString());
        return names;
    };
    // The cases build on each other: each starts from the order the one before left. The target is
    // a gap in the list before anything is taken out, so {0} to 3 puts a in front of d, giving b,
    // c, a, d. The placed values are the first new row and the number of files, here 2 and 1.
    const struct {
        std::vector<int> rows;
        int to;
        QStringList order;
        int moves;
        int resets;
        QList<QVariant> placed;
    } cases[] = {
        {{0}, 3, {"b", "c", "a", "d"}, 1, 0, {2, 1}},
        {{3}, 0, {"d", "b", "c", "a"}, 1, 0, {0, 1}},
        {{0, 2}, 4, {"b", "a", "d", "c"}, 0, 1, {2, 2}},
        // In front of itself or of the next file: no change at all.
        {{1}, 1, {"b", "a", "d", "c"}, 0, 0, {}},
        {{1}, 2, {"b", "a", "d", "c"}, 0, 0, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.to);
        // New spies for each case, so the counts start at zero.
        QSignalSpy moved(&model, &QAbstractItemModel::rowsMoved);
        QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
        QSignalSpy placed(&session, &OrderSession::filesMoved);
        session.move(c.rows, c.to);
        QStringList expected;
        for (const QString& name : c.order)
            expected.append(name + "|" + name + ".png");
        EXPECT_EQ(shown(), expected);
        EXPECT_EQ(moved.count(), c.moves);
        EXPECT_EQ(reset.count(), c.resets);
        // Has to stop the test on a mismatch, since reading the front of an empty spy is
        // undefined.
        ASSERT_EQ(placed.count(), c.placed.isEmpty() ? 0 : 1);
        if (!c.placed.isEmpty()) {
            EXPECT_EQ(placed.front(), c.placed);
        }
    }

    QSignalSpy sorted(&session, &OrderSession::sortedByName);
    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
    // Starts from b, a, d, c, as the last case left it, so there is something to sort.
    session.sortByName();
    EXPECT_EQ(shown(), (QStringList{"a|a.png", "b|b.png", "c|c.png", "d|d.png"}));
    EXPECT_EQ(sorted.count(), 1);
    EXPECT_EQ(reset.count(), 1);
    // Already in order: nothing to do.
    session.sortByName();
    EXPECT_EQ(sorted.count(), 1);
}

TEST_F(Session, loadsThumbnailsAndPageCountsInTheBackground) {
    Fixtures::image(at("wide.png"), 1200, 600);
    // Stored sideways: shown upright, so the thumbnail is tall.
    Fixtures::image(at("turned.jpg"), 400, 200, false, 6);
    Fixtures::pdf(at("twelve.pdf"), 12);
    Fixtures::pdf(at("locked.pdf"), 3, 595, 842, "secret", "owner");
    Fixtures::bytes(at("broken.png"), "not an image");
    const QStringList files{at("wide.png"), at("turned.jpg"), at("twelve.pdf"), at("locked.pdf"),
                            at("broken.png")};
    OrderSession session(loose(files), 17, {});
    OrderPictures& pictures = session.pictures();

    // The second call comes while the first load is still pending and must join it: ten calls
    // leave five entries.
    for (const QString& file : files) {
        pictures.load(file);
        pictures.load(file);
    }
    EXPECT_EQ(pictures.loading().size(), files.size());
    EXPECT_TRUE(pictures.thumbs().isEmpty());
    ASSERT_TRUE(OrderTesting::waitForLoads(session));

    // The longer side is brought down to 240 and the other follows: 1200 by 600 is divided by
    // five.
    EXPECT_EQ(pictures.thumb(at("wide.png"))->size(), QSize(240, 120));
    EXPECT_EQ(pictures.thumb(at("turned.jpg"))->size(), QSize(120, 240));
    // Small pictures are not made larger.
    const QImage pdf = *pictures.thumb(at("twelve.pdf"));
    EXPECT_EQ(std::max(pdf.width(), pdf.height()), 240);
    EXPECT_LT(pdf.width(), pdf.height());

    EXPECT_EQ(pictures.pageCount(at("twelve.pdf")), 12);
    EXPECT_EQ(pictures.pageCount(at("wide.png")), 1);
    // What cannot be read counts as one page and shows the file's icon.
    EXPECT_EQ(pictures.pageCount(at("locked.pdf")), 1);
    EXPECT_EQ(pictures.pageCount(at("broken.png")), 1);
    EXPECT_TRUE(pictures.thumb(at("locked.pdf")).has_value());
    EXPECT_TRUE(pictures.thumb(at("broken.png")).has_value());
    // The two unreadable files are included: their icon is kept like any thumbnail.
    EXPECT_EQ(pictures.thumbs().size(), files.size());

    // A loaded file is never loaded again.
    pictures.load(at("wide.png"));
    // Checked without waiting, because a second load would be listed at once.
    EXPECT_TRUE(pictures.loading().isEmpty());
    EXPECT_EQ(pictures.pageCount(at("never loaded")), 1);
    EXPECT_FALSE(pictures.thumb(at("never loaded")).has_value());
}

// A card's picture loads when the card first asks for it; every card of that file is told when
// it comes.
TEST_F(Session, aPictureLoadsWhenItsCardAsksAndEveryCardOfTheFileHears) {
    Fixtures::image(at("a.png"), 60, 30);
    Fixtures::pdf(at("b.pdf"), 4);
    OrderSession session(loose({at("a.png"), at("b.pdf"), at("a.png")}), 6, {});
    OrderModel& model = session.model();
    // Asking for the page count gives a value before anything is loaded and starts no load; only
    // asking for the picture does.
    EXPECT_FALSE(model.index(0).data(OrderModel::PageCountRole).isNull());
    EXPECT_TRUE(session.pictures().loading().isEmpty());

    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    EXPECT_FALSE(model.index(2).data(Qt::DecorationRole).isValid());
    EXPECT_EQ(session.pictures().loading(), QSet<QString>{at("a.png")});
    ASSERT_TRUE(OrderTesting::waitForLoads(session));
    std::vector<int> rows;
    for (const QList<QVariant>& signal : changed) {
        // First and last index are equal, so each signal covers a single row.
        EXPECT_EQ(signal[0], signal[1]);
        rows.push_back(signal[0].toModelIndex().row());
    }
    // The order in which the two cards hear of it does not matter.
    std::sort(rows.begin(), rows.end());
    // Row 0 is told although only row 2 asked, as both show a.png; row 1 shows another file and
    // stays out.
    EXPECT_EQ(rows, (std::vector<int>{0, 2}));
    EXPECT_EQ(model.index(0).data(Qt::DecorationRole).value<QImage>().size(), QSize(60, 30));
    EXPECT_FALSE(session.pictures().thumb(at("b.pdf")).has_value());

    // The value is thrown away: the call is there to start the load.
    model.index(1).data(Qt::DecorationRole);
    ASSERT_TRUE(OrderTesting::waitForLoads(session));
    EXPECT_EQ(model.index(1).data(OrderModel::PageCountRole).toInt(), 4);
}

TEST_F(Session, aLoadThatEndsAfterTheSessionIsDroppedQuietly) {
    // Large, to make it likely that the load is still running when the session goes.
    Fixtures::image(at("a.png"), 2000, 2000);
    auto session = std::make_unique<OrderSession>(loose({at("a.png"), at("a.png")}), 2, std::nullopt);
    session->pictures().load(at("a.png"));
    session.reset();
    // First the worker has to finish, then the events it may have queued are handled with the
    // session already gone. Nothing is compared: the test passes if neither step crashes.
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::processEvents();
}
