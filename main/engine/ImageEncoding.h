#pragma once
// The image-writing side of the engine: encoding in the seven image formats, putting images on
// white, narrowing them, the search for an encoding under a byte limit, and converting one image
// file into another format. Trial encodings stay in memory; only the chosen bytes reach the disk,
// through a hidden temporary file published under a free name.

#include "ImageFormat.h"
#include "platform/OutputFile.h"

#include <QByteArray>
#include <QImage>
#include <QString>

#include <vips/vips8>

#include <functional>
#include <optional>

namespace ImageConverter {

// The image in the format at the quality 0…1 (none: the format's own setting); none when the
// encoder fails. Carries no metadata but the colour profile.
std::optional<QByteArray> encode(const vips::VImage& image, ImageFormat format,
                                 std::optional<double> quality);
// Throws unreadable, naming the source file, when a decoder behind image failed while image was
// made: libvips can lose a decoder's error between its workers, or report it as the encoder's.
// Asked once the pixels have been used, it answers the same on every run.
void throwIfDamaged(const vips::VImage& image);
// Reads every pixel of the file once, from top to bottom; throws unreadable (or tooLarge) when it
// does not decode cleanly.
void checkDecodes(const QString& path);
// Whether this system has the encoder that encode() and convert() use for the format: libvips'
// saver for the suffix, to memory and to a file, libheif's HEVC encoder, our own BMP writer.
// PDF is written elsewhere and answers false. Needs no encoding.
bool writes(ImageFormat format);
// The image on opaque white, 8 bits per component, in its own RGB colour space or else sRGB.
std::optional<vips::VImage> flatten(const vips::VImage& image);
// The image scaled down to width (height in proportion), on white when opaque; none without a
// width or when the width is not smaller than the image's.
std::optional<vips::VImage> narrowed(const vips::VImage& image, std::optional<int> width, bool opaque);
// The image drawn at exactly width × height in an 8-bit bitmap of its own RGB space (else sRGB):
// on white without alpha when opaque, else with its alpha; none when it cannot be drawn.
std::optional<vips::VImage> resized(const vips::VImage& image, int width, int height, bool opaque);
// 8 bits per component, in grey or its own RGB space (other spaces go to sRGB), alpha kept.
vips::VImage eightBit(const vips::VImage& image);
// An 8-bit image of three (RGB) or four (RGBA) bands copied into a QImage; a null image when
// there is no memory for it.
QImage toQImage(const vips::VImage& image);
// What decode gives, as a picture for the screen: 8 bits, RGB or RGBA (grey goes to sRGB). None
// when decode throws (the file is unreadable, damaged or too large), when the image has no RGB
// form, or when there is no memory for it.
std::optional<QImage> screenPicture(const std::function<vips::VImage()>& decode);
// A white sRGB canvas to draw into.
std::optional<QImage> whiteCanvas(int width, int height);
// The file's whole first image, upright. Throws unreadable or tooLarge.
vips::VImage orientedImage(const QString& path);
// The file's first image as it is stored, read once from top to bottom, so the whole picture is
// never held at once, and its orientation (1…8): what turns it upright where it is drawn.
// Throws unreadable or tooLarge.
struct StoredImage {
    vips::VImage image;
    int orientation = 1;
};
StoredImage storedForOnePass(const QString& path);
// What flatten() gives, drawn only as it is read: one encoding streams through it.
vips::VImage flattenedAsRead(const vips::VImage& image);

// The size search: the unscaled image at the default quality, then (lossy formats) at 0.5 and
// five bisection steps between 0.5 and the default, then up to eight ever smaller scales at
// min(default, 0.8). full(q) encodes the unscaled image, image() gives the image to scale (asked
// only when scaling starts). Throws writeFailed(destination) or cannotFit(destination, limit);
// destination is only named in errors. encodes, when given, counts the encodings made.
using FullEncoding = std::function<std::optional<QByteArray>(std::optional<double>)>;
QByteArray fit(qint64 limit, ImageFormat format, const QString& destination, const FullEncoding& full,
               const std::function<vips::VImage()>& image, int* encodes = nullptr);

// Writes the image, narrowed to width, under the destination name (or its next free number) and
// returns the path written. Throws cannotCreateDestination, writeFailed or cannotFit, naming the
// planned path.
QString write(const vips::VImage& image, const OutputFile::Name& destination, ImageFormat format,
              std::optional<qint64> limit, std::optional<int> width);

struct ConvertOptions {
    // The folder of the output; none: the source's own.
    std::optional<QString> destination = std::nullopt;
    std::optional<qint64> limit = std::nullopt;
    // Maximum width in pixels.
    std::optional<int> width = std::nullopt;
    // The output's name before the suffix; none: the source's.
    std::optional<QString> base = std::nullopt;
    // Tags after the base, " (JPG·1200px)", or empty.
    QString suffix = {};
};

// Converts one image file into the destination, named base + suffix, narrowed to width, under
// limit. Unscaled outputs keep the source's metadata. Returns the path written. Throws
// unreadable, tooLarge (naming the source), or cannotCreateDestination, writeFailed, cannotFit
// (naming the output).
QString convert(const QString& source, ImageFormat format, const ConvertOptions& options = {});

// The output format of a crop: the target when given, else the source's own writable format,
// else JPEG.
ImageFormat cropFormat(const QString& source, std::optional<ImageFormat> target);

} // namespace ImageConverter
