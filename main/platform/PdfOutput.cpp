#include "PdfOutput.h"

#include "PdfCrossReference.h"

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

// The end of qpdf's output in memory: the bytes land in the string the caller keeps, not in a
// buffer copied out twice.
class StringPipeline final : public Pipeline {
public:
    explicit StringPipeline(std::string& bytes)
        : Pipeline("kelvara memory", nullptr)
        , bytes(bytes) {}
    void write(unsigned char const* data, size_t length) override {
        bytes.append(reinterpret_cast<const char*>(data), length);
    }
    void finish() override {}

private:
    std::string& bytes;
};

void configure(QPDFWriter& writer, qpdf_object_stream_e objectStreams) {
    writer.setPreserveEncryption(false);
    writer.setObjectStreamMode(objectStreams);
    writer.setStreamDataMode(qpdf_s_compress);
}

// A damaged file would open through qpdf's recovery; warnings say it was damaged.
bool opensCleanly(QPDF& check, int expectedPages) {
    return !check.anyWarnings() && int(QPDFPageDocumentHelper(check).getAllPages().size()) == expectedPages;
}

} // namespace

namespace PdfOutput {

bool write(QPDF& document, TemporaryFile& file, int expectedPages) {
    try {
        FilePipeline pipeline(file);
        QPDFWriter writer(document);
        writer.setOutputPipeline(&pipeline);
        configure(writer, qpdf_o_generate);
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
        return opensCleanly(check, expectedPages);
    } catch (const std::exception&) {
        return false;
    }
}

std::optional<std::string> checkedBytes(QPDF& document, int expectedPages) {
    try {
        // The written page tree is the document's: its pages are counted before the write.
        if (int(QPDFPageDocumentHelper(document).getAllPages().size()) != expectedPages) return std::nullopt;
        std::string bytes;
        StringPipeline pipeline(bytes);
        QPDFWriter writer(document);
        writer.setOutputPipeline(&pipeline);
        // A small document has too few objects for object streams to pay for compressing them
        // and for the reader to unpack them again.
        configure(writer, qpdf_o_disable);
        writer.write();
        // Checked where it lies, without opening it again: the index every reader goes by.
        if (!PdfCrossReference::holds(bytes)) return std::nullopt;
        return bytes;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

} // namespace PdfOutput
