#pragma once
// The engine's error for one file: its kind, the file and, for cannotFit, the byte limit. Its
// description is made when asked for, in the interface language; usageKey() gives the kind's
// usage counter key.

#include <QString>
#include <QtGlobal>

#include <exception>
#include <string>

class ConversionError : public std::exception {
public:
    enum class Kind { unreadable, cannotCreateDestination, writeFailed, tooLarge, locked, cannotFit };

    static ConversionError unreadable(QString path) { return {Kind::unreadable, std::move(path)}; }
    static ConversionError cannotCreateDestination(QString path) {
        return {Kind::cannotCreateDestination, std::move(path)};
    }
    static ConversionError writeFailed(QString path) { return {Kind::writeFailed, std::move(path)}; }
    static ConversionError tooLarge(QString path) { return {Kind::tooLarge, std::move(path)}; }
    static ConversionError locked(QString path) { return {Kind::locked, std::move(path)}; }
    static ConversionError cannotFit(QString path, qint64 limit) {
        return {Kind::cannotFit, std::move(path), limit};
    }

    Kind kind() const { return errorKind; }
    const QString& path() const { return file; }
    // The byte limit of cannotFit; 0 for the other kinds.
    qint64 limit() const { return byteLimit; }

    QString description() const;
    const char* what() const noexcept override;

    // The usage counter key of a kind: "e_read", "e_dest", "e_write", "e_big", "e_lock" or
    // "e_fit"; "e_other" for a value outside the enumeration.
    static QString usageKey(Kind kind);
    QString usageKey() const { return usageKey(errorKind); }
    // The last path component, a trailing "/" ignored.
    static QString fileName(const QString& path);

    friend bool operator==(const ConversionError& a, const ConversionError& b) {
        return a.errorKind == b.errorKind && a.file == b.file && a.byteLimit == b.byteLimit;
    }

private:
    ConversionError(Kind kind, QString path, qint64 limit = 0)
        : errorKind(kind)
        , file(std::move(path))
        , byteLimit(limit) {}

    Kind errorKind;
    QString file;
    qint64 byteLimit;
    mutable std::string whatText;
};
