#include "PdfDocument.h"

#include "PdfLimits.h"

#include <QFile>

#include <qpdf/ClosedFileInputSource.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFExc.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>

#include <sys/stat.h>

PdfDocument::~PdfDocument() = default;

std::shared_ptr<PdfDocument> PdfDocument::open(const QString& path, Status* status, Reading reading) {
    *status = Status::unreadable;
    struct stat info {};
    const QByteArray name = QFile::encodeName(path);
    if (::stat(name.constData(), &info) != 0 || !S_ISREG(info.st_mode)) return nullptr;
    std::shared_ptr<PdfDocument> pdf(new PdfDocument);
    pdf->file = path;
    pdf->document = std::make_unique<QPDF>();
    pdf->document->setSuppressWarnings(true);
    try {
        std::shared_ptr<ClosedFileInputSource> closed;
        if (reading == Reading::onDemand) {
            closed = std::make_shared<ClosedFileInputSource>(name.constData());
            // Opening reads the whole file in small pieces when it is damaged (the library looks
            // for every object anew): reopened for each piece, a damaged file of gigabytes takes
            // minutes. It is held open until the document is opened, and let go after.
            closed->stayOpen(true);
            pdf->document->processInputSource(closed);
        } else {
            pdf->document->processFile(name.constData());
        }
        const struct LetGo {
            std::shared_ptr<ClosedFileInputSource> source;
            ~LetGo() {
                if (source) source->stayOpen(false);
            }
        } letGo{closed};
        // The library walks the page tree by recursion: a tree nested without end would end
        // the program instead of failing the file. An object of millions of values would take
        // gigabytes as soon as anything reads it.
        if (!PdfLimits::objectsWithin(*pdf->document) || !PdfLimits::pageTreeWithin(*pdf->document))
            return nullptr;
        pdf->pages = int(QPDFPageDocumentHelper(*pdf->document).getAllPages().size());
    } catch (const QPDFExc& error) {
        if (error.getErrorCode() == qpdf_e_password) *status = Status::locked;
        return nullptr;
    } catch (const std::exception&) {
        return nullptr;
    }
    *status = Status::opened;
    return pdf;
}
