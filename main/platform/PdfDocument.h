#pragma once
// A PDF opened for reading through qpdf. A document that needs a password to open counts as
// locked; one that only restricts printing or copying (an owner password) opens as usual.

#include <QString>

#include <memory>

class QPDF;

class PdfDocument {
public:
    enum class Status { opened, unreadable, locked };
    // onDemand keeps no file open between reads, so many documents can stay open at once.
    enum class Reading { held, onDemand };

    // Regular files only; a damaged file that qpdf can recover opens.
    static std::shared_ptr<PdfDocument> open(const QString& path, Status* status,
                                             Reading reading = Reading::held);

    const QString& path() const { return file; }
    int pageCount() const { return pages; }
    QPDF& qpdf() const { return *document; }

    PdfDocument(const PdfDocument&) = delete;
    PdfDocument& operator=(const PdfDocument&) = delete;
    ~PdfDocument();

private:
    PdfDocument() = default;
    QString file;
    std::unique_ptr<QPDF> document;
    int pages = 0;
};
