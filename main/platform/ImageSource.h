#pragma once
// An image file, or image bytes in memory, opened for reading: what the decoder recognised, how
// many images it holds and the first image's header, without decoding pixels. Only the decoders
// we trust take part (JPEG, PNG, WebP, TIFF, GIF, HEIF/AVIF through libvips; BMP through Qt), so
// any other content is simply not recognised.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <vips/vips8>

#include <memory>
#include <optional>

class ImageSource {
public:
    struct Properties {
        qint64 width = 0;
        qint64 height = 0;
        // 1…8; 1 when the image carries none.
        int orientation = 1;
        bool hasAlpha = false;
    };

    // Opens a regular file (symbolic links followed); none for anything else or content no
    // trusted decoder recognises.
    static std::optional<ImageSource> open(const QString& path);
    static std::optional<ImageSource> openData(QByteArray bytes);

    // The MIME type of the content as recognised from its bytes, none when no trusted decoder
    // knows it. Reads the first bytes only.
    static std::optional<QString> contentTypeOf(const QString& path);

    // The MIME types the trusted decoders read: "image/jpeg", "image/png", "image/webp",
    // "image/tiff", "image/gif", "image/heif", "image/avif" and "image/bmp".
    static const QStringList& contentTypes();

    // One of contentTypes().
    const QString& contentType() const { return type; }
    int count() const { return images; }
    const Properties& properties() const { return header; }

    // The first image, decoded as its pipeline runs. Sequential access reads the file once from
    // top to bottom; random access allows several passes (each one decodes again). A decoder's
    // error, or a PNG too short to hold the pixels it declares, throws; as libvips may lose a
    // decoder's error between its workers, DecodeWatch::damagedSource() on the image, or on any
    // image made from it, tells for certain once its pixels have been read.
    vips::VImage image(VipsAccess access = VIPS_ACCESS_SEQUENTIAL) const;

    // The file the source reads, empty for bytes in memory.
    const QString& path() const { return file; }

private:
    ImageSource() = default;
    bool readHeader(const QString& loaderName, const QString& mime);
    QString file;
    std::shared_ptr<const QByteArray> bytes;
    QString type;
    QString loader;
    int images = 1;
    Properties header;
};
