#include "PdfOutput.h"

#include <QFile>

#include <qpdf/Pipeline.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include <stdexcept>

namespace {

// The end of qpdf's output, in large writes: a write the disk refuses stops the whole write.
class FilePipeline final : public Pipeline {
public:
    explicit FilePipeline(TemporaryFile& file)
        : Pipeline("kelvara file", nullptr)
        , target(file) {
        pending.reserve(capacity);
    }
    void write(unsigned char const* data, size_t length) override {
        if (pending.size() + length > capacity) flush();
        if (length >= capacity) {
            put(reinterpret_cast<const char*>(data), length);
            return;
        }
        pending.append(reinterpret_cast<const char*>(data), length);
    }
    // Also called while qpdf unwinds, where it must not throw: a refused write is remembered.
    void finish() override {
        if (!pending.empty() && !target.write(pending.data(), qint64(pending.size()))) refused = true;
        pending.clear();
    }
    bool failed() const { return refused; }

private:
    static constexpr size_t capacity = 1 << 20;
    void flush() {
        put(pending.data(), pending.size());
        pending.clear();
    }
    void put(const char* data, size_t length) {
        if (length && !target.write(data, qint64(length))) {
            refused = true;
            throw std::runtime_error("the disk refused the PDF");
        }
    }
    TemporaryFile& target;
    std::string pending;
    bool refused = false;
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
        pipeline.finish();
        if (pipeline.failed()) return false;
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
