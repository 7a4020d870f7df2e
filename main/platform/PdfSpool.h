#pragma once
// Holds the bytes of a document's image streams outside memory until the document is written:
// a file of its own, already unlinked, so it vanishes with the process whatever happens. A
// merge of many photos then needs the memory of one photo, not of all of them.

#include <QByteArray>

#include <qpdf/QPDFObjectHandle.hh>

#include <memory>

class PdfSpool : public std::enable_shared_from_this<PdfSpool> {
public:
    // None when no temporary file can be made.
    static std::shared_ptr<PdfSpool> create();
    ~PdfSpool();

    // Stores the bytes and gives the provider that hands them to qpdf when it writes. Bytes the
    // spool file cannot take stay in memory.
    std::shared_ptr<QPDFObjectHandle::StreamDataProvider> keep(const QByteArray& bytes);

private:
    PdfSpool() = default;
    int fd = -1;
    qint64 end = 0;
    friend class SpoolSlice;
};
