/*
 * Checks what an OrbModel holds, what it reports and what it works out from its fields, then how
 * OrbPhase values compare. Writes to published properties emit changed with the property and the
 * animation in force at that moment, and a Listener records these in order. The derived answers,
 * such as the split count, the hovered petal and the accent, are read after plain setter calls.
 * They must therefore follow from the present fields, without a separate update step.
 */
#include "orb/OrbModel.h"
#include "orb/Motion.h"
#include "orb/RadialLayout.h"

#include "engine/Loc.h"

#include <gtest/gtest.h>

#include <QVariant>

#include <functional>

namespace {

using P = OrbModel::Property;

// One report: which property was written and the animation that came with it. The new value is not
// part of the signal.
struct Heard {
    P property;
    Anim anim;
};

// Everything a model reports, in order.
struct Listener {
    std::vector<Heard> heard;
    // The lambda keeps this listener's address, and the connection has no receiver object that
    // would end it. The listener must therefore stay where it is, and the model must not be
    // written to once the listener is gone.
    explicit Listener(OrbModel& model) {
        QObject::connect(&model, &OrbModel::changed, [this](OrbModel::Property p, const Anim& a) {
            heard.push_back({p, a});
        });
    }
};

std::vector<Petal> sixPetals() {
    // Slot numbers in the tests index this list: 0 is the JPEG slot, the one with a limit, 1 is
    // PNG and 5 is PDF. The layout is made for the same six.
    std::vector<Slot> slots(6);
    const ImageFormat formats[] = {ImageFormat::jpeg, ImageFormat::png, ImageFormat::heic,
                                   ImageFormat::webp, ImageFormat::gif, ImageFormat::pdf};
    for (int k = 0; k < 6; ++k)
        slots[k].format = formats[k];
    slots[0].limit = 2'000'000;
    return Petal::fromLayout(slots, RadialLayout::make(6, {960, 540}, QRectF(0, 0, 1920, 1080)));
}

} // namespace

TEST(OrbModel, freshModelHoldsTheDefaults) {
    // Const, so the test can read but not disturb the defaults.
    const OrbModel model;
    EXPECT_EQ(model.phase(), OrbPhase::idle());
    EXPECT_FALSE(model.expanded());
    EXPECT_TRUE(model.petals().empty());
    EXPECT_EQ(model.innerRadius(), 47);
    EXPECT_EQ(model.outerRadius(), 101);
    EXPECT_EQ(model.hintOffset(), QSizeF(0, 123));
    // One of the few defaults that is neither zero nor empty, along with the radii and the hint
    // offset.
    EXPECT_EQ(model.locatePulses(), 1);
    EXPECT_TRUE(model.disabled().isEmpty());
    EXPECT_EQ(model.hoveredSlot(), std::nullopt);
    EXPECT_EQ(model.sourceFormat(), std::nullopt);
    EXPECT_EQ(model.dimHoverSlot(), std::nullopt);
    EXPECT_EQ(model.armed(), std::nullopt);
    EXPECT_EQ(model.hoveredMode(), std::nullopt);
    EXPECT_EQ(model.thumbnail(), std::nullopt);
    EXPECT_EQ(model.notice(), std::nullopt);
    EXPECT_EQ(model.request(), std::nullopt);
    EXPECT_EQ(model.noticeAction(), std::nullopt);
    EXPECT_EQ(model.noticeDetail(), std::nullopt);
    for (qint64 count : {model.fileCount(), model.progress(), model.total(), model.excluded(),
                         model.imageCount(), model.pdfPages(), model.splitPages(), model.locateRun()})
        EXPECT_EQ(count, 0);
    for (bool flag : {model.settling(), model.hasMultiPagePdf(), model.excludedPdf(), model.bump(),
                      model.locating(), model.orbHover(), model.cropHover(), model.requestShown(),
                      model.requestHover(), model.noticeHover()})
        EXPECT_FALSE(flag);
    EXPECT_EQ(model.requestRect(), QRectF());
    EXPECT_EQ(model.noticeRect(), QRectF());
}

TEST(OrbModel, everyWriteOfAPublishedPropertyIsReportedAlsoWhenUnchanged) {
    OrbModel model;
    Listener listener(model);
    // Each entry writes the value that a fresh model already holds. A setter that compared first
    // and skipped equal values would report nothing and fail here, so listeners may count on
    // hearing about every write. A newly published property needs an entry of its own.
    const std::vector<std::pair<P, std::function<void()>>> writes = {
        {P::phase, [&] { model.setPhase(OrbPhase::idle()); }},
        {P::expanded, [&] { model.setExpanded(false); }},
        {P::petals, [&] { model.setPetals({}); }},
        {P::innerRadius, [&] { model.setInnerRadius(47); }},
        {P::outerRadius, [&] { model.setOuterRadius(101); }},
        {P::hoveredSlot, [&] { model.setHoveredSlot(std::nullopt); }},
        {P::disabled, [&] { model.setDisabled({}); }},
        {P::sourceFormat, [&] { model.setSourceFormat(std::nullopt); }},
        {P::fileCount, [&] { model.setFileCount(0); }},
        {P::progress, [&] { model.setProgress(0); }},
        {P::total, [&] { model.setTotal(0); }},
        {P::settling, [&] { model.setSettling(false); }},
        {P::excluded, [&] { model.setExcluded(0); }},
        {P::imageCount, [&] { model.setImageCount(0); }},
        {P::pdfPages, [&] { model.setPdfPages(0); }},
        {P::hasMultiPagePdf, [&] { model.setHasMultiPagePdf(false); }},
        {P::splitPages, [&] { model.setSplitPages(0); }},
        {P::excludedPdf, [&] { model.setExcludedPdf(false); }},
        {P::dimHoverSlot, [&] { model.setDimHoverSlot(std::nullopt); }},
        {P::armed, [&] { model.setArmed(std::nullopt); }},
        {P::hoveredMode, [&] { model.setHoveredMode(std::nullopt); }},
        {P::thumbnail, [&] { model.setThumbnail(std::nullopt); }},
        {P::bump, [&] { model.setBump(false); }},
        {P::locating, [&] { model.setLocating(false); }},
        {P::locateRun, [&] { model.setLocateRun(0); }},
        {P::hintOffset, [&] { model.setHintOffset(QSizeF(0, 123)); }},
        {P::orbHover, [&] { model.setOrbHover(false); }},
        {P::cropHover, [&] { model.setCropHover(false); }},
        {P::notice, [&] { model.setNotice(std::nullopt); }},
        {P::request, [&] { model.setRequest(std::nullopt); }},
        {P::requestShown, [&] { model.setRequestShown(false); }},
        {P::requestHover, [&] { model.setRequestHover(false); }},
        {P::noticeAction, [&] { model.setNoticeAction(std::nullopt); }},
        {P::noticeDetail, [&] { model.setNoticeDetail(std::nullopt); }},
        {P::noticeHover, [&] { model.setNoticeHover(false); }},
    };
    for (const auto& [property, write] : writes) {
        // Starts from an empty list so that the count below belongs to this property alone.
        listener.heard.clear();
        write();
        write();
        // Two writes, two reports. It has to be an assertion that stops the test, because the next
        // lines index into the list; the property's name is printed to tell the rows apart.
        ASSERT_EQ(listener.heard.size(), 2u) << QVariant::fromValue(property).toString().toStdString();
        EXPECT_EQ(listener.heard[0].property, property);
        EXPECT_EQ(listener.heard[1].property, property);
    }

    listener.heard.clear();
    // These three are stored without a signal. Whoever depends on them has to read them when
    // needed, as no report will announce a change.
    model.setLocatePulses(3);
    model.setRequestRect(QRectF(-60, 100, 120, 30));
    model.setNoticeRect(QRectF(-80, 100, 160, 44));
    EXPECT_TRUE(listener.heard.empty());
    EXPECT_EQ(model.locatePulses(), 3);
    EXPECT_EQ(model.requestRect(), QRectF(-60, 100, 120, 30));
    EXPECT_EQ(model.noticeRect(), QRectF(-80, 100, 160, 44));
}

TEST(OrbModel, aWriteCarriesTheAnimationItWasMadeUnder) {
    OrbModel model;
    Listener listener(model);
    // Written outside any scope, so it is reported with no animation.
    model.setHoveredSlot(2);
    {
        AnimScope open(Motion::open);
        model.setExpanded(true);
        {
            // The inner scope hides the outer one for this write. Once it closes, the outer
            // animation applies again, as the armed slot below shows.
            AnimScope still(Anim::none());
            model.setProgress(3);
        }
        model.setArmed(5);
    }
    {
        AnimScope refused(Anim::easeInOut(0.35));
        model.setPhase(OrbPhase::refused("x"));
    }
    // The same property as in the first scope, now without animation: what counts is the scope at
    // the time of writing, not the property.
    model.setExpanded(false);
    // The reports are checked by position, so their number must be right first. In order they are
    // hovered slot, expanded, progress, armed, phase and expanded again.
    ASSERT_EQ(listener.heard.size(), 6u);
    EXPECT_TRUE(listener.heard[0].anim.isNone());
    EXPECT_EQ(listener.heard[1].anim, Motion::open);
    EXPECT_TRUE(listener.heard[2].anim.isNone());
    EXPECT_EQ(listener.heard[3].anim, Motion::open);
    EXPECT_EQ(listener.heard[4].anim, Anim::easeInOut(0.35));
    EXPECT_TRUE(listener.heard[5].anim.isNone());
}

TEST(OrbModel, derivedAnswersFollowTheFiles) {
    struct Files {
        const char* name;
        qint64 files, images, pdfPages, splitPages;
        bool onlyOnePdf;
        qint64 splitCount;
        bool canSplit;
        PageMode pdfMode;
        bool pdfChoices;
    };
    // The split count is the images plus the split pages: 2 images and a 3-page PDF give 5.
    // Single-page PDFs add nothing, so two of them cannot be split, yet PDF still offers its
    // choices because there are several files. One image has nothing to merge with and offers
    // none, though it does count as one piece. A single PDF is the case that defaults to separate.
    const std::vector<Files> table = {
        {"nothing", 0, 0, 0, 0, false, 0, false, PageMode::combined, false},
        {"one image", 1, 1, 0, 0, false, 1, true, PageMode::combined, false},
        {"one single-page PDF", 1, 0, 1, 0, true, 0, false, PageMode::separate, false},
        {"one 12-page PDF", 1, 0, 12, 12, true, 12, true, PageMode::separate, false},
        {"two single-page PDFs", 2, 0, 2, 0, false, 0, false, PageMode::combined, true},
        {"two images and a 3-page PDF", 3, 2, 3, 3, false, 5, true, PageMode::combined, true},
    };
    OrbModel model;
    for (const Files& f : table) {
        SCOPED_TRACE(f.name);
        // The rows share one model, so all four inputs are written each time; a row that left one
        // out would inherit it from the row before.
        model.setFileCount(f.files);
        model.setImageCount(f.images);
        model.setPdfPages(f.pdfPages);
        model.setSplitPages(f.splitPages);
        EXPECT_EQ(model.canCrop(), f.images > 0);
        EXPECT_EQ(model.onlyOnePdf(), f.onlyOnePdf);
        EXPECT_EQ(model.splitCount(), f.splitCount);
        EXPECT_EQ(model.canSplit(), f.canSplit);
        EXPECT_EQ(model.defaultMode(ImageFormat::pdf), f.pdfMode);
        EXPECT_EQ(model.hasChoices(ImageFormat::pdf), f.pdfChoices);
        // For formats other than PDF the files make no difference: the mode is separate and there
        // is nothing to choose, even in the rows where PDF does offer a choice.
        for (ImageFormat other : {ImageFormat::jpeg, ImageFormat::png, ImageFormat::bmp}) {
            EXPECT_EQ(model.defaultMode(other), PageMode::separate);
            EXPECT_FALSE(model.hasChoices(other));
        }
    }
}

TEST(OrbModel, modeLabelsAreTheSameForEveryFormat) {
    OrbModel model;
    Loc::setLang(Lang::en);
    // Goes through the full list of formats, so a new one is covered without touching the test.
    for (ImageFormat f : ImageFormat::allCases()) {
        EXPECT_EQ(model.modeLabel(PageMode::combined, f), "Merge");
        EXPECT_EQ(model.modeLabel(PageMode::separate, f), "Split");
    }
    // The labels are looked up at the time of the call: the same model answers in the new language
    // without being rebuilt or told.
    Loc::setLang(Lang::ko);
    EXPECT_EQ(model.modeLabel(PageMode::combined, ImageFormat::pdf), "합치기");
    EXPECT_EQ(model.modeLabel(PageMode::separate, ImageFormat::pdf), "나누기");
}

TEST(OrbModel, whatIsHovered) {
    OrbModel model;
    // Before the ring is laid out, a hovered slot names no petal.
    model.setHoveredSlot(0);
    EXPECT_EQ(model.hoveredPetal(), std::nullopt);
    EXPECT_EQ(model.hovered(), std::nullopt);
    EXPECT_EQ(model.hoveredLimit(), std::nullopt);

    const std::vector<Petal> petals = sixPetals();
    // The hovered slot is not written again. Slot 0 gets its petal as soon as petals exist, so the
    // two may be set in either order.
    model.setPetals(petals);
    EXPECT_EQ(model.hoveredPetal(), petals[0]);
    EXPECT_EQ(model.hovered(), ImageFormat::jpeg);
    EXPECT_EQ(model.hoveredLimit(), 2'000'000);

    model.setHoveredSlot(5);
    EXPECT_EQ(model.hovered(), ImageFormat::pdf);
    // The petal is found but has no limit, which looks the same from here as having no petal at
    // all; hoveredPetal tells the two apart.
    EXPECT_EQ(model.hoveredLimit(), std::nullopt);

    // Past the six petals. A number out of range must give no petal rather than read beyond the
    // list.
    model.setHoveredSlot(9);
    EXPECT_EQ(model.hoveredPetal(), std::nullopt);
    model.setHoveredSlot(std::nullopt);
    EXPECT_EQ(model.hovered(), std::nullopt);
}

TEST(OrbModel, interactiveOnlyWhileAPetalMayBeChosen) {
    OrbModel model;
    // A row for each kind of phase used in these tests. Dragging and picking are the two that
    // allow a choice; once work has begun or a drop was refused, the ring no longer responds.
    const std::vector<std::pair<OrbPhase, bool>> table = {
        {OrbPhase::idle(), false},
        {OrbPhase::dragging(), true},
        {OrbPhase::picking(), true},
        {OrbPhase::working(ImageFormat::png), false},
        {OrbPhase::done(ImageFormat::png, 3), false},
        {OrbPhase::failed("x"), false},
        {OrbPhase::refused("x"), false},
    };
    for (const auto& [phase, interactive] : table) {
        model.setPhase(phase);
        // The kind is printed as a number to show which row failed.
        EXPECT_EQ(model.isInteractive(), interactive) << static_cast<int>(phase.kind());
    }
}

TEST(OrbModel, accentFollowsTheHoveredFormatThenThePhase) {
    OrbModel model;
    // Builds the expected colour from the format's own tint, so a changed tint does not break the
    // test.
    auto tint = [](ImageFormat f) { return QColor::fromRgbF(f.tint().red, f.tint().green, f.tint().blue); };
    // The accent of an idle ring with nothing hovered.
    EXPECT_EQ(model.accent(), QColor::fromRgbF(0.62, 0.52, 0.98));
    model.setPhase(OrbPhase::working(ImageFormat::png));
    EXPECT_EQ(model.accent(), tint(ImageFormat::png));
    model.setPhase(OrbPhase::done(ImageFormat::tiff, 2));
    EXPECT_EQ(model.accent(), tint(ImageFormat::tiff));
    model.setPhase(OrbPhase::refused("x"));
    // A refusal has a colour of its own, as it carries no format to take a tint from.
    EXPECT_EQ(model.accent(), QColor::fromRgbF(1.0, 0.45, 0.35));
    model.setPetals(sixPetals());
    // The phase is still refused here. Hovering a petal outranks it, and slot 1 is PNG, so the PNG
    // tint returns.
    model.setHoveredSlot(1);
    EXPECT_EQ(model.accent(), tint(ImageFormat::png));
    EXPECT_EQ(model.accent().alpha(), 255);
}

TEST(OrbPhase, equalWhenTheSameCaseWithEqualPayloads) {
    // A default-constructed phase is idle.
    EXPECT_EQ(OrbPhase(), OrbPhase::idle());
    EXPECT_EQ(OrbPhase::done(ImageFormat::png, 3), OrbPhase::done(ImageFormat::png, 3));
    EXPECT_NE(OrbPhase::done(ImageFormat::png, 3), OrbPhase::done(ImageFormat::png, 4));
    EXPECT_NE(OrbPhase::done(ImageFormat::png, 3), OrbPhase::done(ImageFormat::jpeg, 3));
    // The format agrees, but the case differs, and that alone makes them unequal. The same goes
    // for the failed and refused phases below with their equal messages.
    EXPECT_NE(OrbPhase::working(ImageFormat::png), OrbPhase::done(ImageFormat::png, 0));
    EXPECT_NE(OrbPhase::failed("a"), OrbPhase::refused("a"));
    EXPECT_NE(OrbPhase::refused("a"), OrbPhase::refused("b"));
    EXPECT_NE(OrbPhase::dragging(), OrbPhase::picking());
    EXPECT_TRUE(OrbPhase::refused("a").isRefused());
    // A failure carries a message just as a refusal does, but must not be taken for one.
    for (const OrbPhase& p : {OrbPhase::idle(), OrbPhase::failed("a"), OrbPhase::dragging()})
        EXPECT_FALSE(p.isRefused());
    EXPECT_EQ(OrbPhase::done(ImageFormat::gif, 5).format(), ImageFormat::gif);
    EXPECT_EQ(OrbPhase::done(ImageFormat::gif, 5).count(), 5);
    EXPECT_EQ(OrbPhase::failed("no room").message(), "no room");
    // A case without a format answers with an empty optional, so callers have to check before
    // using it.
    EXPECT_EQ(OrbPhase::idle().format(), std::nullopt);
}
