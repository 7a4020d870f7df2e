#include "PdfOutput.h"

#include <QFile>

#include <qpdf/Pipeline.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include <stdexcept>

namespace {

// The end of qpdf's output: a write the disk refuses stops the whole write.
class FilePipeline final : public Pipeline {
public:
    explicit FilePipeline(TemporaryFile& file)
        : Pipeline("kelvara file", nullptr)
        , target(file) {}
    void write(unsigned char const* data, size_t length) override {
        if (!target.write(reinterpret_cast<const char*>(data), qint64(length)))
            throw std::runtime_error("the disk refused the PDF");
    }
    void finish() override {}

private:
    TemporaryFile& target;
};

} // namespace

namespace PdfOutput {

bool write(QPDF& document, TemporaryFile& file, int expectedPages) {
    try {
        FilePipeline pipeline(file);
        QPDFWriter writer(document);
        writer.setOutputPipeline(&pipeline);
        writer.setPreserveEncryption(false);
        writer.setObjectStreamMode(qpdf_o_generate);
        writer.setStreamDataMode(qpdf_s_compress);
        writer.write();
    } catch (const std::exception&) {
        return false;
    }
    if (!file.finish()) return false;
    try {
        QPDF check;
        check.setSuppressWarnings(true);
        check.processFile(QFile::encodeName(file.path()).constData());
        // A damaged file would open through qpdf's recovery; warnings say it was damaged.
        if (check.anyWarnings()) return false;
        return int(QPDFPageDocumentHelper(check).getAllPages().size()) == expectedPages;
    } catch (const std::exception&) {
        return false;
    }
}

} // namespace PdfOutput
