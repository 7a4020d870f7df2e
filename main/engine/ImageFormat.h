#pragma once
// The eight formats the system writes and reads: what each is called, stored as and written as,
// whether it keeps transparency, its default quality, its tint, and whether this system can
// write it.

#include "platform/Defaults.h"

#include <QString>

#include <optional>
#include <set>
#include <vector>

class ImageFormat {
public:
    // The order of allCases(), which lists and searches follow.
    enum Value { jpeg, png, heic, webp, tiff, gif, bmp, pdf };

    struct Tint {
        double red, green, blue;
    };

    constexpr ImageFormat(Value v)
        : value(v) {}
    constexpr operator Value() const { return value; }

    // The stored word: "jpeg", "png", … (that of jpeg is "jpeg", its extension "jpg").
    QString toString() const;
    QString id() const { return toString(); }
    QString label() const;
    QString fileExtension() const;
    // The type identifier, in the platform naming of other systems ("public.jpeg").
    QString utType() const;
    // The MIME type of files in this format.
    QString mimeType() const;
    bool supportsAlpha() const;
    // The quality 0…1 written when no size limit applies; none for formats written without one.
    std::optional<double> lossyQuality() const;
    Tint tint() const;
    // The format's typical use, in the interface language.
    QString caption() const;

    // Exactly one of the eight stored words (case-sensitive), else none.
    static std::optional<ImageFormat> fromString(const QString& text);
    // The format of an existing file as detected from its name or content; none for other
    // types (JPEG 2000, camera raw, SVG, …).
    static std::optional<ImageFormat> fromFile(const QString& path);

    static const std::vector<ImageFormat>& allCases();
    // The default slot formats: no WebP, no BMP.
    static const std::vector<ImageFormat>& defaultMenu();
    // The formats this system can write, in allCases() order; found once, from the encoders the
    // libraries have, without encoding anything. PDF is always there.
    static const std::vector<ImageFormat>& available();
    // Stands in for the probed list (tests of a system that writes fewer formats); none goes
    // back to the probed one. Not for use while other threads ask.
    static void setAvailable(std::optional<std::vector<ImageFormat>> formats);
    // The same rule over a set of writable type identifiers.
    static std::vector<ImageFormat> availableFrom(const std::set<QString>& writableTypes);
    // The formats this system writes in menu order: the default menu, then the other formats in
    // allCases() order; and the same without PDF.
    static std::vector<ImageFormat> writableInMenuOrder();
    static std::vector<ImageFormat> writableImagesInMenuOrder();
    // The format menu of older versions as stored, the default menu when that holds no format or
    // while user settings are ignored; only writable formats.
    static std::vector<ImageFormat> menu(const Defaults& store = Defaults::standard());

private:
    Value value;
    static std::optional<std::vector<ImageFormat>> standIn;
};
