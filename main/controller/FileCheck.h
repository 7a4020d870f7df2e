#pragma once
// The check of a gesture's files before the orb offers them: which of them can be used, what
// those hold (images, PDF pages, PDFs of several pages), and, when none can, the refusal that
// says why.

#include "engine/SourceImage.h"

#include <QString>

#include <vector>

class FileCheck {
public:
    // Checks the files in order; reads files, so never on the main thread. Beyond openedAtMost
    // files, images are taken unopened (PDFs are still opened), so a large folder is soon known.
    static FileCheck of(const std::vector<SourceImage>& given);
    static constexpr std::size_t openedAtMost = 300;

    // The usable files, in their order, and how many were left out.
    std::vector<SourceImage> accepted;
    qint64 excluded = 0;
    qint64 images = 0;
    qint64 pdfPages = 0;
    // The pages of the PDFs of several pages: what splitting them makes.
    qint64 splitPages = 0;
    bool multiPagePdf = false;
    // A PDF was left out, locked or unreadable.
    bool excludedPdf = false;

    // Why none of the files can be used: locked, too large, unreadable, or several of these.
    QString refusal() const;

private:
    void check(const SourceImage& file, bool pdf);

    int tooLarge = 0;
    int locked = 0;
    int unreadable = 0;
};
