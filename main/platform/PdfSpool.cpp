/*
 * Appends each block of bytes to one nameless temporary file and reads it back by offset when qpdf
 * asks for the stream. keep() answers with a SpoolSlice that remembers where its bytes lie, or
 * with HeldBytes when the write fails. Each slice shares ownership of the spool, so the descriptor
 * closes only after the last slice and the last outside owner are gone.
 */
#include "PdfSpool.h"

#include <QDir>
#include <QFile>

#include <qpdf/Pipeline.hh>

#include <cerrno>
#include <fcntl.h>
#include <stdexcept>
#include <unistd.h>

class SpoolSlice final : public QPDFObjectHandle::StreamDataProvider {
public:
    SpoolSlice(std::shared_ptr<PdfSpool> spool, qint64 offset, qint64 length)
        : spool(std::move(spool))
        , offset(offset)
        , length(length) {}
    void provideStreamData(QPDFObjGen const&, Pipeline* pipeline) override {
        std::string bytes(size_t(length), '\0');
        // pread may return less than asked, so the loop goes on from what has arrived; it takes
        // its own offset, so slices can be read in any order.
        for (qint64 done = 0; done < length;) {
            const ssize_t got = ::pread(spool->fd, bytes.data() + done, size_t(length - done), offset + done);
            // Zero means the file ends before the slice does: throwing keeps a short stream out of
            // the document.
            if (got <= 0) throw std::runtime_error("the image spool could not be read");
            done += got;
        }
        pipeline->write(reinterpret_cast<unsigned char const*>(bytes.data()), bytes.size());
        pipeline->finish();
    }

private:
    std::shared_ptr<PdfSpool> spool;
    qint64 offset;
    qint64 length;
};

// Bytes the spool file would not take, handed over from memory instead.
class HeldBytes final : public QPDFObjectHandle::StreamDataProvider {
public:
    explicit HeldBytes(const QByteArray& bytes)
        : bytes(bytes) {}
    void provideStreamData(QPDFObjGen const&, Pipeline* pipeline) override {
        pipeline->write(reinterpret_cast<unsigned char const*>(bytes.constData()), size_t(bytes.size()));
        pipeline->finish();
    }

private:
    QByteArray bytes;
};

std::shared_ptr<PdfSpool> PdfSpool::create() {
    // O_TMPFILE takes a directory, not a file name, and fails on file systems without support for
    // it.
    const int fd =
        ::open(QFile::encodeName(QDir::tempPath()).constData(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (fd < 0) return nullptr;
    std::shared_ptr<PdfSpool> spool(new PdfSpool);
    spool->fd = fd;
    return spool;
}

PdfSpool::~PdfSpool() {
    if (fd >= 0) ::close(fd);
}

std::shared_ptr<QPDFObjectHandle::StreamDataProvider> PdfSpool::keep(const QByteArray& bytes) {
    const qint64 offset = end;
    for (qint64 done = 0; done < bytes.size();) {
        const ssize_t put =
            ::pwrite(fd, bytes.constData() + done, size_t(bytes.size() - done), offset + done);
        if (put < 0 && errno == EINTR) continue;
        // A full temporary folder costs memory, not the picture: its own disk may still take
        // the document.
        if (put <= 0) return std::make_shared<HeldBytes>(bytes);
        done += put;
    }
    // Moves only after a complete write. With end at 100, a block of 40 that fails after 10 bytes
    // leaves it at 100, and the next block overwrites those 10.
    end += bytes.size();
    // The slices keep the spool open for as long as the document may still be written.
    return std::make_shared<SpoolSlice>(shared_from_this(), offset, bytes.size());
}
