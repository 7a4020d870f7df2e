#include "OrderTesting.h"

#include "order/OrderCell.h"
#include "order/OrderGrid.h"
#include "order/OrderSession.h"

#include "engine/ImageConverter.h"

#include "Fixtures.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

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
    OrderTesting::WindowCleanup cleanup;
};

} // namespace

TEST_F(Session, countsPagesNamesAndSuffix) {
    const auto three = loose({at("a.png"), at("b.png"), at("c.png")});
    EXPECT_EQ(OrderSession(three, 2, {}).pageTotal(), 3);
    OrderSession session(three, 9, {});
    EXPECT_EQ(session.pageTotal(), 9);
    {
        LangScope korean(Lang::ko);
        EXPECT_EQ(session.countText(), QStringLiteral("파일 3개 · 9쪽"));
        EXPECT_EQ(OrderSession(three, 0, 1'500'000).suffix(), QStringLiteral(" (1.5MB).pdf"));
    }
    {
        LangScope english(Lang::en);
        EXPECT_EQ(session.countText(), QStringLiteral("3 files · 9 pages"));
        EXPECT_EQ(OrderSession(three, 0, 1'500'000).suffix(), QStringLiteral(" (1.5 MB).pdf"));
        EXPECT_EQ(OrderSession(three, 0, 2'000'000).suffix(), QStringLiteral(" (2 MB).pdf"));
    }
    EXPECT_EQ(session.suffix(), QStringLiteral(".pdf"));
    EXPECT_EQ(session.nameText(), QString());

    EXPECT_EQ(OrderSession(loose({"1", "2", "3", "4"}), 0, {}).gridHeight(), 200);
    EXPECT_EQ(OrderSession(loose({"1", "2", "3", "4", "5"}), 0, {}).gridHeight(), 470);
}

TEST_F(Session, placeholderFollowsTheFirstFile) {
    LangScope english(Lang::en);
    for (const char* name : {"zeta.png", "alpha.png", "mid.png"})
        Fixtures::image(at(name), 8, 8);
    auto session = std::make_unique<OrderSession>(loose({at("zeta.png"), at("alpha.png"), at("mid.png")}), 3,
                                                  std::nullopt);
    OrderCollectionView* grid = OrderGrid::make(*session);
    std::unique_ptr<OrderCollectionView> owner(grid);
    EXPECT_EQ(session->placeholder(), QStringLiteral("zeta and 2 more"));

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
    OrderSession folder({{at("Trip/b.png"), at("Trip")}, {at("Trip/a.png"), at("Trip")}}, 2, {});
    EXPECT_EQ(folder.placeholder(), QStringLiteral("Trip"));
    folder.sortByName();
    EXPECT_EQ(namesOf(folder), (QStringList{"a.png", "b.png"}));
    EXPECT_EQ(folder.placeholder(), QStringLiteral("Trip"));
}

TEST_F(Session, withoutItsGridAMoveChangesNothing) {
    OrderSession session(loose({"/x/a.png", "/x/b.png", "/x/c.png"}), 3, {});
    session.move({0}, 3);
    EXPECT_EQ(namesOf(session), (QStringList{"a.png", "b.png", "c.png"}));
    session.renumber();
    session.refresh("/x/a.png");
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

    for (const QString& file : files) {
        session.load(file);
        session.load(file);
    }
    EXPECT_EQ(session.loading().size(), files.size());
    EXPECT_TRUE(session.thumbs().isEmpty());
    ASSERT_TRUE(OrderTesting::waitForLoads(session));

    EXPECT_EQ(session.thumb(at("wide.png"))->size(), QSize(240, 120));
    EXPECT_EQ(session.thumb(at("turned.jpg"))->size(), QSize(120, 240));
    // Small pictures are not made larger.
    const QImage pdf = *session.thumb(at("twelve.pdf"));
    EXPECT_EQ(std::max(pdf.width(), pdf.height()), 240);
    EXPECT_LT(pdf.width(), pdf.height());

    EXPECT_EQ(session.pageCount(at("twelve.pdf")), 12);
    EXPECT_EQ(session.pageCount(at("wide.png")), 1);
    // What cannot be read counts as one page and shows the file's icon.
    EXPECT_EQ(session.pageCount(at("locked.pdf")), 1);
    EXPECT_EQ(session.pageCount(at("broken.png")), 1);
    EXPECT_TRUE(session.thumb(at("locked.pdf")).has_value());
    EXPECT_TRUE(session.thumb(at("broken.png")).has_value());
    EXPECT_EQ(session.thumbs().size(), files.size());

    // A loaded file is never loaded again.
    session.load(at("wide.png"));
    EXPECT_TRUE(session.loading().isEmpty());
    EXPECT_EQ(session.pageCount(at("never loaded")), 1);
    EXPECT_FALSE(session.thumb(at("never loaded")).has_value());
}

TEST_F(Session, aLoadThatEndsAfterTheSessionIsDroppedQuietly) {
    Fixtures::image(at("a.png"), 2000, 2000);
    auto session = std::make_unique<OrderSession>(loose({at("a.png"), at("a.png")}), 2, std::nullopt);
    session->load(at("a.png"));
    session.reset();
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::processEvents();
}
