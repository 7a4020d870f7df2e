#pragma once
// A detected file type, over the desktop's MIME database (shared-mime-info): what a name
// extension declares, conformance to the image, PDF and SVG types, the identifiers other systems
// use for the eight formats, and the localized description.

#include <QString>

#include <optional>

class FileType {
public:
    // A type the MIME database knows; none for an unknown name.
    static std::optional<FileType> named(const QString& mimeName);
    // The type a name extension declares ("png" → image/png); none when the extension declares
    // nothing.
    static std::optional<FileType> declared(const QString& extension);

    // The canonical MIME name: aliases ("image/x-bmp") resolve to it ("image/bmp").
    const QString& mimeName() const { return name; }
    // "public.jpeg", "com.adobe.pdf", … for the types other systems name so; else the MIME name.
    QString identifier() const;
    // An image type, or a type that inherits one (a camera raw file inherits TIFF).
    bool conformsToImage() const;
    bool conformsToPdf() const;
    bool conformsToSvg() const;
    // Illustrator documents: counted only when their content is a PDF, never as images.
    bool isIllustrator() const;
    // The desktop's description of the type in the current locale ("PNG image").
    QString description() const;

    friend bool operator==(const FileType&, const FileType&) = default;

private:
    explicit FileType(QString mimeName)
        : name(std::move(mimeName)) {}
    QString name;
};
