/*
 * Pins the sentence that OrbRootView::hintText builds from an OrbModel, in Korean and English for
 * a table of situations and in Japanese for named slots. A case first calls images or onePdf,
 * which fill the ring with eight petals and put the model in the dragging phase, and then
 * overrides single fields. That order matters, because the helpers write the phase, counts and
 * source format themselves and would undo earlier overrides. The finished model is read once per
 * language, so each sentence must come from the model's state and the language in force at the
 * call.
 */
#include "engine/SizeLimit.h"
#include "orb/OrbRootView.h"
#include "orb/RadialLayout.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// Slots covering every kind the sentence tells apart.
enum Slot8 { png, jpeg2MB, png2MB, pdf, pdf2MB, namedJpeg2MB, namedPng, namedPdf };

// Builds one petal per row of the table. The enumerators of Slot8 are used as slot numbers, so the
// rows must stay in the enum's order: namedJpeg2MB is 5, and the sixth row is the JPEG one with a
// name and a limit. A row inserted in the middle would shift every later case to a different
// petal.
std::vector<Petal> petals() {
    struct Kind {
        ImageFormat format;
        const char* name;
        std::optional<qint64> limit;
    };
    const Kind kinds[] = {{ImageFormat::png, "", {}},        {ImageFormat::jpeg, "", 2'000'000},
                          {ImageFormat::png, "", 2'000'000}, {ImageFormat::pdf, "", {}},
                          {ImageFormat::pdf, "", 2'000'000}, {ImageFormat::jpeg, "블로그", 2'000'000},
                          {ImageFormat::png, "보관", {}},    {ImageFormat::pdf, "문서함", {}}};
    std::vector<Slot> slots;
    for (const Kind& k : kinds) {
        Slot slot;
        slot.format = k.format;
        slot.name = QString::fromUtf8(k.name);
        slot.limit = k.limit;
        slots.push_back(slot);
    }
    // The 8 given to the layout matches the number of rows above; a new kind needs both changed,
    // along with the enum.
    return Petal::fromLayout(slots, RadialLayout::make(8, {960, 540}, QRectF(0, 0, 1920, 1080)));
}

// Files being dragged over the open ring.
void images(OrbModel& m, qint64 count) {
    // Starts with every file an image. A case that wants PDFs among them lowers the image count
    // afterwards: 3 files with 2 images leaves one PDF. The source format is JPEG, which is why a
    // JPEG slot with a limit reads as shrinking and a PNG slot as converting.
    m.setPetals(petals());
    m.setPhase(OrbPhase::dragging());
    m.setFileCount(count);
    m.setImageCount(count);
    m.setSourceFormat(ImageFormat::jpeg);
}

void onePdf(OrbModel& m, qint64 pages) {
    m.setPetals(petals());
    m.setPhase(OrbPhase::dragging());
    m.setFileCount(1);
    m.setImageCount(0);
    m.setPdfPages(pages);
    // Split pages count just the pages of documents that can be taken apart. A 12-page PDF gives
    // 12, a single-page one gives 0 although its page count is 1.
    m.setSplitPages(pages >= 2 ? pages : 0);
    m.setHasMultiPagePdf(pages >= 2);
    m.setSourceFormat(ImageFormat::pdf);
}

struct Case {
    const char* name;
    std::function<void(OrbModel&)> set;
    const char* korean;
    const char* english;
};

} // namespace

TEST(HintText, tellsWhatADropWillMakeInKoreanAndEnglish) {
    const std::vector<Case> cases = {
        {"nothing hovered", [](OrbModel& m) { images(m, 3); }, "포맷 위에 놓기", "Drag onto a format"},
        {"picking",
         [](OrbModel& m) {
             images(m, 3);
             // Has to follow images, which sets the dragging phase.
             m.setPhase(OrbPhase::picking());
         },
         "포맷 선택", "Choose a format"},
        {"over a disabled petal, files skipped: nothing more",
         [](OrbModel& m) {
             images(m, 3);
             m.setExcluded(1);
             // The disabled petal is reported through the dim hover slot, while the hovered slot
             // stays empty. The one skipped file set above must not show up behind this sentence.
             m.setDimHoverSlot(png);
         },
         "설정에서 용량을 정하면 줄입니다", "Set a size in Settings to shrink"},
        {"JPEGs over PNG",
         [](OrbModel& m) {
             images(m, 3);
             m.setHoveredSlot(png);
         },
         "PNG로 변환", "Convert to PNG"},
        {"JPEGs over JPEG with a limit",
         [](OrbModel& m) {
             images(m, 3);
             m.setHoveredSlot(jpeg2MB);
         },
         "JPG 줄이기 · 2MB 이하", "Shrink JPG · Up to 2 MB"},
        {"JPEGs over PNG with a limit",
         [](OrbModel& m) {
             images(m, 3);
             m.setHoveredSlot(png2MB);
         },
         "PNG로 변환 · 2MB 이하", "Convert to PNG · Up to 2 MB"},
        {"images over PDF, merged by default",
         [](OrbModel& m) {
             // No mode is hovered here, so the format's default decides, and for several files
             // going to PDF that is merging.
             images(m, 3);
             m.setHoveredSlot(pdf);
         },
         "3장 → PDF 1개", "3 images → 1 PDF"},
        {"images over PDF, split hovered",
         [](OrbModel& m) {
             images(m, 3);
             m.setHoveredSlot(pdf);
             // Splitting gives one PDF per image, hence 3 from 3.
             m.setHoveredMode(PageMode::separate);
         },
         "3장 → PDF 3개", "3 images → 3 PDFs"},
        {"images over PDF with a limit",
         [](OrbModel& m) {
             images(m, 3);
             m.setHoveredSlot(pdf2MB);
         },
         "3장 → PDF 1개 · 2MB 이하", "3 images → 1 PDF · Up to 2 MB"},
        {"images and a PDF, merged",
         [](OrbModel& m) {
             images(m, 3);
             // With one of the three files no longer an image, the sentence must count files
             // instead of images.
             m.setImageCount(2);
             m.setHoveredSlot(pdf);
         },
         "파일 3개 → PDF 1개", "3 files → 1 PDF"},
        {"images and a four-page PDF, split",
         [](OrbModel& m) {
             images(m, 3);
             m.setImageCount(2);
             // The two images give one PDF each and the document gives four, so the total is 2 + 4
             // = 6.
             m.setSplitPages(4);
             m.setHoveredSlot(pdf);
             m.setHoveredMode(PageMode::separate);
         },
         "파일 3개 → PDF 6개", "3 files → 6 PDFs"},
        {"single-page PDFs split: nothing appended",
         [](OrbModel& m) {
             images(m, 2);
             // Turns both files into PDFs. Split pages are still 0, so there is nothing to take
             // apart, and the message stands alone: neither the slot's limit nor the skipped file
             // is appended.
             m.setImageCount(0);
             m.setExcluded(1);
             m.setHoveredSlot(pdf2MB);
             m.setHoveredMode(PageMode::separate);
         },
         "한 쪽짜리 PDF는 나눌 쪽이 없습니다", "Single-page PDFs have nothing to split"},
        {"a 12-page PDF over PDF",
         [](OrbModel& m) {
             onePdf(m, 12);
             // A lone PDF defaults to splitting, so the sentence counts its pages without any mode
             // being hovered.
             m.setHoveredSlot(pdf);
         },
         "12쪽 → PDF 12개", "12 pages → 12 PDFs"},
        {"a 12-page PDF over PDF with a limit",
         [](OrbModel& m) {
             onePdf(m, 12);
             // The limit changes the meaning: the same document over the same format is now shrunk
             // as one file, and the page count disappears.
             m.setHoveredSlot(pdf2MB);
         },
         "PDF 줄이기 · 2MB 이하", "Shrink PDF · Up to 2 MB"},
        {"a 12-page PDF over PNG",
         [](OrbModel& m) {
             onePdf(m, 12);
             m.setHoveredSlot(png);
         },
         "12쪽 → PNG 12장", "12 pages → 12 PNG images"},
        {"a named JPEG slot with a limit",
         [](OrbModel& m) {
             images(m, 3);
             // For a named slot the limit is a bare size, without the "up to" wording of the
             // unnamed slots.
             m.setHoveredSlot(namedJpeg2MB);
         },
         "블로그 · JPG · 2MB", "블로그 · JPG · 2 MB"},
        {"a named PNG slot",
         [](OrbModel& m) {
             images(m, 3);
             m.setHoveredSlot(namedPng);
         },
         "보관 · PNG", "보관 · PNG"},
        {"a named PDF slot keeps the merge's words",
         [](OrbModel& m) {
             images(m, 3);
             m.setHoveredSlot(namedPdf);
         },
         "문서함 · 3장 → PDF 1개", "문서함 · 3 images → 1 PDF"},
        {"one image skipped",
         [](OrbModel& m) {
             images(m, 3);
             m.setExcluded(1);
             m.setHoveredSlot(png);
         },
         "PNG로 변환 · 1장 제외", "Convert to PNG · 1 skipped"},
        {"a locked PDF among the skipped",
         [](OrbModel& m) {
             images(m, 3);
             m.setExcluded(2);
             // A PDF among the skipped changes the Korean counting word from the one for images to
             // the one for things in general. The English text is the same either way.
             m.setExcludedPdf(true);
             m.setHoveredSlot(png);
         },
         "PNG로 변환 · 2개 제외", "Convert to PNG · 2 skipped"},
        {"crop with an image and a PDF",
         [](OrbModel& m) {
             images(m, 2);
             m.setImageCount(1);
             // The slot stays hovered while crop is hovered too, and crop wins: no PNG and no 2 MB
             // appear in the text.
             m.setHoveredSlot(png2MB);
             m.setCropHover(true);
         },
         "자르기 · PDF 제외", "Crop · PDFs skipped"},
        {"crop with three images",
         [](OrbModel& m) {
             images(m, 3);
             // The skipped file is not mentioned when cropping, and the count remains at three.
             m.setExcluded(1);
             m.setCropHover(true);
         },
         "3장 자르기", "Crop 3 images"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new model for each case, since the setters touch different fields and leftovers would
        // leak into the next sentence.
        OrbModel model;
        c.set(model);
        {
            // The language holds to the end of the block, so the two readings of one model cannot
            // mix.
            LangScope korean(Lang::ko);
            EXPECT_EQ(OrbRootView::hintText(model), QString::fromUtf8(c.korean));
        }
        {
            LangScope english(Lang::en);
            EXPECT_EQ(OrbRootView::hintText(model), QString::fromUtf8(c.english));
        }
    }
}

// A named slot's plain conversion becomes its name, format and limit in every language, so the
// texts it is recognised by must keep their prefixes in each.
TEST(HintText, namedSlotsReadTheSameInJapanese) {
    LangScope japanese(Lang::ja);
    OrbModel model;
    images(model, 3);
    model.setHoveredSlot(namedJpeg2MB);
    // The size label is made under the same Japanese scope as the hint, so the test fixes the
    // order of the parts and leaves the label's own wording to SizeLimit.
    EXPECT_EQ(OrbRootView::hintText(model), QStringLiteral("블로그 · JPG · ") + SizeLimit::label(2'000'000));
    model.setHoveredSlot(namedPng);
    EXPECT_EQ(OrbRootView::hintText(model), QStringLiteral("보관 · PNG"));
}
