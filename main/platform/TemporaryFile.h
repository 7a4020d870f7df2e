#pragma once
// A hidden file that an output is written into before it is published under its real name
// (OutputFile::publish). It is created exclusively, never through a symbolic link, and removed
// when this object goes unless it was published: no half-written file is ever left behind.

#include "OutputFile.h"

#include <QByteArray>
#include <QString>

#include <optional>

class TemporaryFile {
public:
    // A new ".kelvara-<UUID>.<extension>" file in folder; none, with errno set, on failure.
    static std::optional<TemporaryFile> create(const QString& folder, const QString& extension);
    // The way out of the program: removes every temporary file still open in this process, and
    // any made later is refused (ECANCELED). For a writer that did not stop in time.
    static void removeAll();

    TemporaryFile(TemporaryFile&& other) noexcept;
    TemporaryFile& operator=(TemporaryFile&& other) noexcept;
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;
    ~TemporaryFile();

    const QString& path() const { return file; }
    // Open for writing until finish().
    int descriptor() const { return fd; }

    // Appends bytes; false (errno set) when the disk refuses them. The file's write-out to the
    // disk starts as it grows.
    bool write(const QByteArray& bytes);
    bool write(const char* data, qint64 length);
    // Whether finishing waits for the disk, or leaves that to OutputFile::makeDurable, which
    // flushes a batch of files together.
    enum class Sync { now, later };

    // Flushes to the disk (unless later) and closes; false when anything was lost.
    bool finish(Sync sync = Sync::now);
    // Finishes, then moves the file to the first free name; none (errno set) on failure, and the
    // temporary file is removed.
    std::optional<QString> publish(const OutputFile::Name& name, Sync sync = Sync::now);
    // Finishes, then moves the file to exactly path (see OutputFile::placeAt); on failure the
    // temporary file is removed and path is left as it was.
    bool placeAt(const QString& path, bool replacing);

private:
    TemporaryFile(QString path, int descriptor)
        : file(std::move(path))
        , fd(descriptor) {}
    void discard();

    QString file;
    int fd = -1;
    bool failed = false;
    // Bytes written since the write-out last started.
    qint64 sinceWriteOut = 0;
};
