/*
 * Sorts files into usable and refused by trying to validate them, and tallies the reasons. of()
 * walks the list once and passes the files that must be opened to check(), which turns a reader's
 * exceptions into counters. refusal() reads those counters afterwards and names a single reason
 * only when the other two are zero.
 */
#include "FileCheck.h"

#include "engine/ConversionError.h"
#include "engine/ImageConverter.h"
#include "engine/LS.h"

FileCheck FileCheck::of(const std::vector<SourceImage>& given) {
    FileCheck result;
    // 300 files are all opened; from 301 on, only the PDFs among them are.
    const bool many = given.size() > openedAtMost;
    for (const SourceImage& file : given) {
        const bool pdf = ImageConverter::isPdf(file.path);
        if (many && !pdf) {
            result.accepted.push_back(file);
            ++result.images;
        } else {
            result.check(file, pdf);
        }
    }
    result.excluded = static_cast<qint64>(given.size() - result.accepted.size());
    return result;
}

void FileCheck::check(const SourceImage& file, bool pdf) {
    try {
        const int pages = ImageConverter::validate(file.path);
        // Reached only when validate() did not throw, so a refused file never enters the list.
        accepted.push_back(file);
        if (!pdf) {
            ++images;
            return;
        }
        pdfPages += pages;
        // A PDF of one page and one of five give pdfPages 6 but splitPages 5.
        if (pages >= 2) {
            multiPagePdf = true;
            splitPages += pages;
        }
    } catch (const ConversionError& error) {
        if (error.kind() == ConversionError::Kind::tooLarge) {
            ++tooLarge;
        } else if (error.kind() == ConversionError::Kind::locked) {
            ++locked;
            excludedPdf = true;
        } else {
            ++unreadable;
            excludedPdf = excludedPdf || pdf;
        }
    } catch (const std::exception&) {
        // Any other failure of a reader leaves the file unreadable all the same.
        ++unreadable;
        excludedPdf = excludedPdf || pdf;
    }
}

QString FileCheck::refusal() const {
    if (!tooLarge && !unreadable) return L("암호가 걸린 PDF입니다");
    if (!unreadable && !locked) return L("3억 화소를 넘는 이미지입니다");
    if (!tooLarge && !locked) return L("열 수 없는 파일입니다");
    return L("바꿀 수 없는 파일입니다");
}
