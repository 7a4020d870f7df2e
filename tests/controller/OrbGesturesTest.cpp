// Drags, drops and files that arrive without a drag, with real files through Qt's own drag and
// drop entry points: what the files are found to be, what is refused and with which words, where
// a drop or click goes, and the timings of leaving, ending and refusing.

#include "FlowTesting.h"

#include "Fixtures.h"
#include "engine/ImageConverter.h"
#include "engine/SaveLocation.h"
#include "engine/Slots.h"
#include "platform/Haptics.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QThreadPool>

using namespace std::chrono_literals;
using Kind = OrbPhase::Kind;
using Chosen = FlowOrb::Run;

namespace {

const std::vector<ImageFormat> sixFormats = {ImageFormat::jpeg, ImageFormat::png, ImageFormat::webp,
                                             ImageFormat::tiff, ImageFormat::gif, ImageFormat::pdf};

struct GestureTest : FlowTest {
    GestureTest() { useSlots(sixFormats); }
    // A PNG that claims 20,000 × 20,000 pixels.
    QString huge(const QString& name) {
        Fixtures::pngHeaderOnly(path(name), 20000, 20000);
        return path(name);
    }
    void expectRing(const char* why) {
        EXPECT_EQ(phase(), Kind::dragging) << why;
        EXPECT_TRUE(model().expanded()) << why;
    }
};

} // namespace

// What the files are: counts, the left-out files, the shared format, the petals that would only
// copy them unchanged, and the refusal when nothing is usable.
TEST_F(GestureTest, checkingTheFiles) {
    struct Case {
        const char* name;
        std::function<QStringList()> files;
        std::optional<QString> refusal;
        qint64 fileCount, excluded, imageCount, pdfPages, splitPages;
        bool excludedPdf;
        std::optional<ImageFormat> shared;
        QSet<int> disabled;
    };
    const Case cases[] = {
        {"a locked PDF",
         [&] { return QStringList{pdf("locked.pdf", 2, "secret")}; },
         QStringLiteral("암호가 걸린 PDF입니다"),
         0,
         1,
         0,
         0,
         0,
         true,
         std::nullopt,
         {}},
        {"an image over 300 megapixels",
         [&] { return QStringList{huge("huge.png")}; },
         QStringLiteral("3억 화소를 넘는 이미지입니다"),
         0,
         1,
         0,
         0,
         0,
         false,
         std::nullopt,
         {}},
        {"a damaged image",
         [&] { return QStringList{corrupt("bad.png")}; },
         QStringLiteral("열 수 없는 파일입니다"),
         0,
         1,
         0,
         0,
         0,
         false,
         std::nullopt,
         {}},
        {"too large and locked",
         [&] {
             return QStringList{huge("huge.png"), pdf("locked.pdf", 1, "secret")};
         },
         QStringLiteral("바꿀 수 없는 파일입니다"),
         0,
         2,
         0,
         0,
         0,
         true,
         std::nullopt,
         {}},
        {"a good image and a damaged one",
         [&] {
             return QStringList{image("good.jpg"), corrupt("bad.png")};
         },
         std::nullopt,
         1,
         1,
         1,
         0,
         0,
         false,
         ImageFormat::jpeg,
         {0}},
        {"three photos",
         [&] {
             return QStringList{image("a.jpg"), image("b.jpg"), image("c.jpeg")};
         },
         std::nullopt,
         3,
         0,
         3,
         0,
         0,
         false,
         ImageFormat::jpeg,
         {0}},
        {"JPEG and PNG",
         [&] {
             return QStringList{image("a.jpg"), image("b.png")};
         },
         std::nullopt,
         2,
         0,
         2,
         0,
         0,
         false,
         std::nullopt,
         {}},
        {"an image and a 10-page PDF",
         [&] {
             return QStringList{image("a.jpg"), pdf("ten.pdf", 10)};
         },
         std::nullopt,
         2,
         0,
         1,
         10,
         10,
         false,
         std::nullopt,
         {}},
        {"two one-page PDFs",
         [&] {
             return QStringList{pdf("a.pdf", 1), pdf("b.pdf", 1)};
         },
         std::nullopt,
         2,
         0,
         0,
         2,
         0,
         false,
         ImageFormat::pdf,
         {}},
        {"one one-page PDF",
         [&] { return QStringList{pdf("a.pdf", 1)}; },
         std::nullopt,
         1,
         0,
         0,
         1,
         0,
         false,
         ImageFormat::pdf,
         {5}},
        {"one three-page PDF",
         [&] { return QStringList{pdf("a.pdf", 3)}; },
         std::nullopt,
         1,
         0,
         0,
         3,
         3,
         false,
         ImageFormat::pdf,
         {}},
        {"a good PDF and a locked one",
         [&] {
             return QStringList{pdf("a.pdf", 1), pdf("locked.pdf", 1, "pw")};
         },
         std::nullopt,
         1,
         1,
         0,
         1,
         0,
         true,
         ImageFormat::pdf,
         {5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        orb.resetToIdle();
        const std::optional<QString> refusal = orb.prepare(FileCheck::of(ImageConverter::expand(c.files())));
        EXPECT_EQ(refusal, c.refusal);
        EXPECT_EQ(model().fileCount(), c.fileCount);
        EXPECT_EQ(model().excluded(), c.excluded);
        EXPECT_EQ(model().excludedPdf(), c.excludedPdf);
        EXPECT_EQ(model().splitPages(), c.splitPages);
        if (!refusal) {
            EXPECT_EQ(model().imageCount(), c.imageCount);
            EXPECT_EQ(model().pdfPages(), c.pdfPages);
            EXPECT_EQ(model().hasMultiPagePdf(), c.splitPages > 0);
            EXPECT_EQ(model().sourceFormat(), c.shared);
        }
        EXPECT_EQ(model().disabled(), c.disabled);
        EXPECT_EQ(static_cast<qint64>(orb.files.size()), c.fileCount);
    }

    // The words in English.
    LangScope english(Lang::en);
    EXPECT_EQ(orb.prepare(FileCheck::of(ImageConverter::expand({pdf("locked.pdf", 1, "pw")}))),
              "This PDF is password-protected");
    EXPECT_EQ(orb.prepare(FileCheck::of(ImageConverter::expand({huge("huge.png"), corrupt("bad.png")}))),
              "This file can't be converted");
}

// A petal with a size limit still shrinks files of its own format, so it stays enabled.
TEST_F(GestureTest, onlyPetalsThatWouldCopyUnchangedAreDisabled) {
    useSlots({ImageFormat::jpeg, ImageFormat::jpeg, ImageFormat::png, ImageFormat::jpeg, ImageFormat::gif,
              ImageFormat::pdf},
             {std::nullopt, 500'000, std::nullopt, std::nullopt});
    orb.prepare(FileCheck::of(ImageConverter::expand({image("a.jpg"), image("b.jpg"), image("c.jpg")})));
    EXPECT_EQ(model().disabled(), (QSet<int>{0, 3}));
}

// From 301 files on, only the PDFs are opened: a damaged image among them is taken as it is.
TEST_F(GestureTest, manyFilesAreTakenUnopened) {
    const QString first = image("photo-000.jpg", 8, 8);
    QStringList photos{first};
    for (int n = 1; n < 300; ++n) {
        photos.append(path(QStringLiteral("photo-%1.jpg").arg(n, 3, 10, QLatin1Char('0'))));
        QFile::copy(first, photos.last());
    }
    photos.append(corrupt("photo-300.jpg"));
    orb.prepare(FileCheck::of(ImageConverter::expand(photos)));
    EXPECT_EQ(model().fileCount(), 301);
    EXPECT_EQ(model().excluded(), 0);
    // One fewer: the damaged one is opened and left out.
    photos.removeFirst();
    orb.prepare(FileCheck::of(ImageConverter::expand(photos)));
    EXPECT_EQ(model().fileCount(), 299);
    EXPECT_EQ(model().excluded(), 1);
}

// A drag of photos: the source is told copy (never move), the ring opens raised, the pointer
// hovers a petal, and the drop runs that petal's job with the files.
TEST_F(GestureTest, aDragOfPhotosIsDroppedOnAPetal) {
    const QStringList photos{image("a.jpg"), image("b.jpg")};
    EXPECT_TRUE(dragOver(photos, polar(0, 20)));
    EXPECT_EQ(screens.lastPanel->current, PanelLevel::raised);
    settle();
    expectRing("after the drag entered");
    EXPECT_TRUE(moveDrag(polar(30, 80)));
    EXPECT_EQ(model().hoveredSlot(), 1);
    Qt::DropAction action = Qt::IgnoreAction;
    EXPECT_TRUE(drop(polar(35, 85), &action));
    EXPECT_EQ(action, Qt::CopyAction);
    ASSERT_EQ(orb.runs, std::vector<Chosen>{(Chosen{1, ImageFormat::png, PageMode::separate})});
    ASSERT_EQ(orb.runFiles[0].size(), 2u);
    EXPECT_EQ(orb.runFiles[0][1].path, photos[1]);
}

// The PDF petal merges by default and splits through its sub-choice; a lone PDF is shrunk as it
// is (separate); a folder's files carry the folder.
TEST_F(GestureTest, dropsOnThePdfPetalAndFromFolders) {
    dragOver({image("a.jpg"), pdf("b.pdf", 3)});
    moveDrag(polar(150, 70));
    drop(polar(150, 70));
    dragOver({image("c.jpg"), pdf("d.pdf", 3)});
    moveDrag(polar(150, 70));
    moveDrag(polar(140, 130));
    ASSERT_EQ(model().hoveredMode(), PageMode::separate);
    drop(polar(140, 130));
    dragOver({pdf("e.pdf", 3)}, polar(150, 70));
    drop(polar(150, 70));
    const QString album = subfolder("Album");
    image("Album/x.png");
    image("Album/y.png");
    dragOver({album}, polar(90, 70));
    drop(polar(90, 70));
    EXPECT_EQ(orb.runs, (std::vector<Chosen>{{5, ImageFormat::pdf, PageMode::combined},
                                             {5, ImageFormat::pdf, PageMode::separate},
                                             {5, ImageFormat::pdf, PageMode::separate},
                                             {0, ImageFormat::jpeg, PageMode::separate}}));
    ASSERT_EQ(orb.runFiles[3].size(), 2u);
    EXPECT_EQ(orb.runFiles[3][0].folder, album);
}

// Drops that start nothing collapse the orb: on the dead centre without cropping armed, on a
// disabled petal, on split with nothing to split.
TEST_F(GestureTest, dropsThatStartNothing) {
    struct Case {
        const char* name;
        std::function<QStringList()> files;
        std::vector<QSizeF> moves;
    };
    const Case cases[] = {
        {"the dead centre", [&] { return QStringList{image("a.png")}; }, {polar(0, 3)}},
        {"a disabled petal", [&] { return QStringList{image("b.jpg")}; }, {polar(90, 70)}},
        {"split of two one-page PDFs",
         [&] {
             return QStringList{pdf("a.pdf", 1), pdf("b.pdf", 1)};
         },
         {polar(150, 70), polar(140, 130)}},
        {"beyond the reach", [&] { return QStringList{image("c.png")}; }, {polar(30, 140)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(dragOver(c.files(), polar(0, 50)));
        for (const QSizeF& move : c.moves)
            moveDrag(move);
        EXPECT_FALSE(drop(c.moves.back()));
        EXPECT_EQ(phase(), Kind::idle);
        advance(300ms);
        EXPECT_EQ(panel().geometry().size(), QSize(112, 112));
    }
    EXPECT_TRUE(orb.runs.empty());
}

// Resting on the disc arms cropping; a drop then opens the crop window with the images only.
// Between 34 and 36 points the disc and the innermost ring overlap: the petal is hovered and
// the dwell still arms, and the drop crops.
TEST_F(GestureTest, aDropOnTheArmedDiscCrops) {
    const QStringList files{image("a.jpg"), pdf("b.pdf", 2), image("c.png")};
    dragOver(files, polar(0, 10));
    advance(350ms);
    ASSERT_TRUE(model().cropHover());
    EXPECT_TRUE(drop(polar(0, 10)));
    EXPECT_EQ(orb.crops, std::vector<QStringList>{(QStringList{files[0], files[2]})});
    EXPECT_EQ(phase(), Kind::idle);

    dragOver(files, polar(30, 35));
    EXPECT_EQ(model().hoveredSlot(), 1);
    advance(350ms);
    EXPECT_TRUE(model().cropHover());
    EXPECT_TRUE(drop(polar(30, 35)));
    EXPECT_EQ(orb.crops.size(), 2u);
    EXPECT_TRUE(orb.runs.empty());

    // The crop window's saves become the last result.
    orb.cropSaved({files[0]});
    EXPECT_EQ(orb.lastOutputs, QStringList{files[0]});
    EXPECT_EQ(model().notice(), std::nullopt);

    // Saved beside the originals because the default save folder is gone: the same notice as
    // after a conversion.
    const QString gone = subfolder("gone");
    ASSERT_TRUE(SaveLocation::set(gone));
    QDir(gone).removeRecursively();
    orb.cropSaved({files[2]});
    EXPECT_EQ(model().notice(), L("저장 위치를 찾을 수 없어 원본 옆에 저장했습니다."));
}

// Text, web addresses and folders without images give nothing to convert: text and web links
// are simply not taken; an unsupported file is refused with a fix request; an empty folder is
// refused without one.
TEST_F(GestureTest, dragsWithNothingToConvert) {
    auto* words = new QMimeData;
    words->setText(QStringLiteral("hello"));
    EXPECT_FALSE(dragOver(words, {0, 0}));
    EXPECT_EQ(phase(), Kind::idle);
    leave();

    auto* web = new QMimeData;
    web->setUrls({QUrl(QStringLiteral("https://example.com/photo.jpg"))});
    EXPECT_FALSE(dragOver(web, {0, 0}));
    EXPECT_EQ(phase(), Kind::idle);
    leave();

    EXPECT_FALSE(dragOver({text("notes.txt")}));
    ASSERT_TRUE(model().phase().isRefused());
    EXPECT_TRUE(model().request().has_value());
    EXPECT_FALSE(model().expanded());
    EXPECT_EQ(panel().geometry().size(), QSize(300, 300));
    leave();
    advance(150ms);
    EXPECT_EQ(phase(), Kind::idle);

    EXPECT_FALSE(dragOver({subfolder("empty")}));
    ASSERT_TRUE(model().phase().isRefused());
    EXPECT_FALSE(model().request().has_value());
}

// A refused drag stays refused while it moves; released over the orb without a fix request it
// collapses (mended: Qt tells no end of such a drag but a leave over the panel), with one the
// request action shows and stays 8 s, longer while the pointer rests on the panel.
TEST_F(GestureTest, aRefusedDragReleasedOverTheOrb) {
    EXPECT_FALSE(dragOver({pdf("locked.pdf", 1, "pw")}));
    const QString message = model().phase().message();
    EXPECT_FALSE(moveDrag(polar(10, 20)));
    EXPECT_EQ(model().phase(), OrbPhase::refused(message));
    leave(polar(10, 20));
    EXPECT_EQ(phase(), Kind::idle);
    advance(300ms);
    EXPECT_EQ(panel().geometry().size(), QSize(112, 112));

    EXPECT_FALSE(dragOver({text("notes.txt")}));
    leave(polar(10, 20));
    EXPECT_TRUE(model().requestShown());
    advance(8000ms);
    EXPECT_TRUE(model().phase().isRefused());
    screens.setPointer(centre() + QPointF(400, 0));
    advance(499ms);
    EXPECT_TRUE(model().phase().isRefused());
    advance(1ms);
    EXPECT_EQ(phase(), Kind::idle);
}

// Mended: usable files dragged while an earlier drag's refusal still shows are taken.
TEST_F(GestureTest, goodFilesAreTakenWhileARefusalShows) {
    dragOver({text("notes.txt")});
    leave(polar(10, 20));
    ASSERT_TRUE(model().requestShown());
    EXPECT_TRUE(dragOver({image("a.png")}));
    settle();
    expectRing("the new drag");
}

// Leaving and coming back within 0.15 s keeps the ring; staying away collapses it.
TEST_F(GestureTest, leavingTheOrbForAMoment) {
    const QStringList photos{image("a.png")};
    dragOver(photos);
    settle();
    leave();
    advance(140ms);
    EXPECT_TRUE(dragOver(photos, polar(30, 70)));
    advance(100ms);
    expectRing("back within the grace");
    leave();
    advance(149ms);
    EXPECT_EQ(phase(), Kind::dragging);
    advance(1ms);
    EXPECT_EQ(phase(), Kind::idle);
    EXPECT_FALSE(model().expanded());
}

// No drop target while a job runs; a drag during a result starts a new gesture.
TEST_F(GestureTest, dragsDuringAJobAndItsResult) {
    model().setPhase(OrbPhase::working(ImageFormat::png));
    EXPECT_FALSE(dragOver({image("a.jpg")}));
    EXPECT_EQ(phase(), Kind::working);
    leave();
    model().setPhase(OrbPhase::done(ImageFormat::png, 3));
    EXPECT_TRUE(dragOver({image("a.jpg")}));
    EXPECT_EQ(phase(), Kind::dragging);
}

// Files that vanish between hover and drop are still handed to the job, which reports them.
TEST_F(GestureTest, filesThatVanishBeforeTheDrop) {
    const QStringList photos{image("a.png"), image("b.png")};
    dragOver(photos, polar(-30, 70));
    QFile::remove(photos[0]);
    EXPECT_TRUE(drop(polar(-30, 70)));
    ASSERT_EQ(orb.runFiles.size(), 1u);
    EXPECT_EQ(orb.runFiles[0].size(), 2u);
}

// A file that takes minutes to read (a 2 GB PDF whose damaged end makes the reader scan it all)
// never holds the orb: the drag is answered at once with the open ring while the check goes on,
// files opened with the program wait for theirs without holding anything, and other drags are
// answered as usual meanwhile.
TEST_F(GestureTest, aFileSlowToReadIsAnsweredAtOnce) {
    const QString slow = path("huge.pdf");
    {
        QFile file(slow);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("%PDF-1.7\n1 0 obj\n<< /Type /Catalog >>\nendobj\n");
        ASSERT_TRUE(file.resize(qint64(2) << 30));
        ASSERT_TRUE(file.seek(file.size() - 32));
        file.write("\nstartxref\n1999999999\n%%EOF\n");
    }
    orb.checkTime = 0ms;
    EXPECT_TRUE(dragOver({slow}));
    EXPECT_TRUE(orb.checking);
    settle();
    expectRing("before the file is known");
    EXPECT_TRUE(orb.files.empty());
    // Dropped before the file is known: the drop waits for the check instead of ending the drag.
    EXPECT_TRUE(moveDrag(polar(30, 80)));
    EXPECT_TRUE(drop(polar(35, 85)));
    EXPECT_EQ(phase(), Kind::dragging);
    EXPECT_TRUE(orb.runs.empty());

    orb.checkTime = 2min;
    const QStringList photos{image("a.jpg"), image("b.jpg")};
    EXPECT_TRUE(dragOver(photos));
    EXPECT_FALSE(orb.checking);
    settle();
    expectRing("ordinary files beside a slow check");
    EXPECT_EQ(orb.files.size(), 2u);
    leave();
    advance(150ms);
    EXPECT_EQ(phase(), Kind::idle);

    orb.checkTime = 0ms;
    orb.present({slow}, std::nullopt);
    EXPECT_EQ(phase(), Kind::idle);
    EXPECT_EQ(sounds.beeps, 0);
}

// Files whose check ends after the answer: a refusal replaces the open ring, and a drop made
// meanwhile is carried out with the files once they are known.
TEST_F(GestureTest, filesKnownAfterTheAnswer) {
    orb.checkTime = 0ms;
    EXPECT_TRUE(dragOver({corrupt("bad.png")}) || phase() == Kind::refused);
    EXPECT_TRUE(eventually([&] { return phase() == Kind::refused; }));
    EXPECT_EQ(model().phase(), OrbPhase::refused(QStringLiteral("열 수 없는 파일입니다")));
    EXPECT_FALSE(moveDrag({0, 0}));
    leave();
    advance(150ms);
    EXPECT_TRUE(eventually([&] { return phase() == Kind::idle; }));

    const QStringList photos{image("a.jpg"), image("b.jpg")};
    EXPECT_TRUE(dragOver(photos, polar(30, 80)));
    EXPECT_TRUE(drop(polar(35, 85)));
    EXPECT_TRUE(eventually([&] { return !orb.runs.empty(); }));
    ASSERT_EQ(orb.runs, std::vector<Chosen>{(Chosen{1, ImageFormat::png, PageMode::separate})});
    EXPECT_EQ(orb.runFiles[0].size(), 2u);
}

// A pointer that came to rest on the disc while the files were checked arms cropping once they
// are known to hold images, without another move.
TEST_F(GestureTest, restingOnTheDiscWhileFilesAreCheckedArmsCropping) {
    orb.checkTime = 0ms;
    EXPECT_TRUE(dragOver({image("a.jpg")}, {0, 0}));
    EXPECT_TRUE(eventually([&] { return !orb.checking && orb.files.size() == 1; }));
    advance(350ms);
    EXPECT_TRUE(model().cropHover());
}

// Files opened with the program wait on the open ring for a click: around the home, or near a
// given point held 60 points inside its screen; the panel takes the keyboard and the watchers
// of the picking phase are on.
TEST_F(GestureTest, presentingFiles) {
    const QStringList photos{image("a.jpg"), image("b.png")};
    orb.present(photos, std::nullopt);
    settle();
    EXPECT_EQ(phase(), Kind::picking);
    EXPECT_TRUE(model().expanded());
    EXPECT_EQ(centre(), QPointF(960, 540));
    EXPECT_EQ(screens.lastPanel->current, PanelLevel::raised);
    EXPECT_TRUE(screens.lastPanel->focus);
    EXPECT_EQ(screens.lastPanel->activations, 1);
    EXPECT_EQ(screens.outsideClickWatchers(), 1);

    struct Case {
        QPointF near;
        QPointF centre;
    };
    const Case cases[] = {
        {{1919, 33}, {1860, 92}}, {{500, 600}, {500, 600}}, {{5000, 100}, {960, 540}}, // on no screen: home
    };
    for (const Case& c : cases) {
        orb.present(photos, c.near);
        EXPECT_EQ(centre(), c.centre);
    }
    EXPECT_EQ(screens.outsideClickWatchers(), 1);
}

TEST_F(GestureTest, presentingUnusableFiles) {
    orb.present({corrupt("bad.png")}, std::nullopt);
    EXPECT_EQ(model().phase(), OrbPhase::refused(QStringLiteral("열 수 없는 파일입니다")));
    advance(2199ms);
    EXPECT_TRUE(model().phase().isRefused());
    advance(1ms);
    EXPECT_EQ(phase(), Kind::idle);

    // An unsupported type shows its fix-request action at once, and its own time-out.
    orb.present({text("notes.txt")}, std::nullopt);
    EXPECT_TRUE(model().requestShown());
    advance(2200ms);
    EXPECT_TRUE(model().phase().isRefused());
    advance(5800ms);
    EXPECT_EQ(phase(), Kind::idle);

    // Nothing at all, or a job running: the bell.
    orb.present({path("missing.png")}, std::nullopt);
    model().setPhase(OrbPhase::working(ImageFormat::jpeg));
    orb.present({image("a.png")}, std::nullopt);
    EXPECT_EQ(sounds.beeps, 2);
    EXPECT_EQ(phase(), Kind::working);
}

// While picking, Escape closes the ring and is not passed on, other keys pass; a press in
// another program closes it too; the watchers go with the ring.
TEST_F(GestureTest, pickingEndsWithEscapeOrAPressElsewhere) {
    // Counts the key presses that reach the panel.
    struct Probe : QObject {
        int keys = 0;
        bool eventFilter(QObject*, QEvent* event) override {
            keys += event->type() == QEvent::KeyPress;
            return false;
        }
    } probe;
    panel().installEventFilter(&probe);
    const auto press = [&](Qt::Key key) {
        QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier);
        QCoreApplication::sendEvent(&panel(), &event);
    };

    const QStringList photos{image("a.jpg")};
    orb.present(photos, std::nullopt);
    press(Qt::Key_A);
    EXPECT_EQ(phase(), Kind::picking);
    EXPECT_EQ(probe.keys, 1);
    press(Qt::Key_Escape);
    EXPECT_EQ(phase(), Kind::idle);
    EXPECT_EQ(probe.keys, 1);
    EXPECT_EQ(screens.outsideClickWatchers(), 0);
    settle();
    press(Qt::Key_Escape);
    EXPECT_EQ(probe.keys, 2);

    orb.present(photos, std::nullopt);
    screens.clickElsewhere();
    EXPECT_EQ(phase(), Kind::idle);
    EXPECT_EQ(screens.outsideClickWatchers(), 0);
}

// A click while picking: a petal runs at once in its default mode, the disc crops at once
// (when there are images), anything else collapses.
TEST_F(GestureTest, clicksWhilePicking) {
    const QStringList photos{image("a.jpg"), image("b.png")};
    orb.present(photos, std::nullopt);
    clickAt(polar(-30, 70));
    EXPECT_EQ(orb.runs, std::vector<Chosen>{(Chosen{2, ImageFormat::webp, PageMode::separate})});

    orb.present(photos, std::nullopt);
    clickAt(polar(0, 5));
    EXPECT_EQ(orb.crops.size(), 1u);

    orb.present(photos, std::nullopt);
    clickAt(polar(45, 150));
    EXPECT_EQ(phase(), Kind::idle);

    // Two one-page PDFs: nothing to crop on the disc, nothing to split.
    const QStringList pdfs{pdf("a.pdf", 1), pdf("b.pdf", 1)};
    orb.present(pdfs, std::nullopt);
    clickAt(polar(0, 5));
    EXPECT_EQ(phase(), Kind::idle);
    orb.present(pdfs, std::nullopt);
    orb.pointerMoved(polar(150, 70));
    orb.pointerMoved(polar(140, 130));
    clickAt(polar(140, 130));
    EXPECT_EQ(phase(), Kind::idle);
    orb.present(pdfs, std::nullopt);
    orb.pointerMoved(polar(150, 70));
    clickAt(polar(160, 130));
    EXPECT_EQ(orb.runs.back(), (Chosen{5, ImageFormat::pdf, PageMode::combined}));
    EXPECT_EQ(orb.crops.size(), 1u);
}

// A click on the idle orb opens the open panel and offers what was chosen near the orb; on a
// done orb it shows the last result in the file manager, or rings the bell without one.
TEST_F(GestureTest, clicksOnTheClosedOrb) {
    clickAt({0, 0});
    EXPECT_EQ(orb.panels, std::vector<OpenPanel::Kind>{OpenPanel::Kind::filesAndFolders});
    EXPECT_EQ(phase(), Kind::idle);

    const QString album = subfolder("Album");
    image("Album/one.png");
    orb.panelAnswer = QStringList{album};
    clickAt({3, 4});
    EXPECT_EQ(phase(), Kind::picking);
    ASSERT_EQ(orb.files.size(), 1u);
    EXPECT_EQ(orb.files[0].folder, album);
    orb.collapseToIdle();
    advance(300ms);

    model().setPhase(OrbPhase::done(ImageFormat::png, 1));
    clickAt({0, 0});
    EXPECT_EQ(sounds.beeps, 1);
    // Outputs deleted since are left out; with none left, the bell.
    orb.lastOutputs = {image("out.png"), path("deleted.png")};
    clickAt({0, 0});
    EXPECT_EQ(workspace.revealed, std::vector<QStringList>{QStringList{path("out.png")}});
    QFile::remove(path("out.png"));
    orb.revealLastOutputs();
    EXPECT_EQ(sounds.beeps, 2);
}

// The disc's picture of the first file: made off the main thread, upright, at most 240 pixels;
// a later gesture is never given an earlier one's.
TEST_F(GestureTest, theThumbnail) {
    Fixtures::image(path("turned.jpg"), 400, 300, false, 6);
    const std::optional<QImage> upright = OrbController::makeThumbnail(path("turned.jpg"));
    ASSERT_TRUE(upright);
    EXPECT_EQ(upright->size(), QSize(180, 240));
    const std::optional<QImage> page = OrbController::makeThumbnail(pdf("a.pdf", 1));
    ASSERT_TRUE(page);
    EXPECT_EQ(std::max(page->width(), page->height()), 240);
    EXPECT_FALSE(OrbController::makeThumbnail(corrupt("bad.png")));

    orb.present({path("turned.jpg")}, std::nullopt);
    orb.present({image("second.png", 60, 20)}, std::nullopt);
    EXPECT_FALSE(model().thumbnail());
    ASSERT_TRUE(eventually([&] { return model().thumbnail().has_value(); }));
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::processEvents();
    EXPECT_EQ(model().thumbnail()->size(), QSize(60, 20));
}
