#pragma once
// The engine's error for one file. Its description is made when asked for, in the interface
// language; usageKey() maps a failure message in any language back to the kind's counter key.

#include <QString>
#include <QtGlobal>

#include <exception>
#include <string>

class ConversionError : public std::exception {
public:
    enum class Kind { unreadable, cannotCreateDestination, writeFailed, tooLarge, locked, cannotFit };

    static ConversionError unreadable(QString url) { return {Kind::unreadable, std::move(url)}; }
    static ConversionError cannotCreateDestination(QString url) {
        return {Kind::cannotCreateDestination, std::move(url)};
    }
    static ConversionError writeFailed(QString url) { return {Kind::writeFailed, std::move(url)}; }
    static ConversionError tooLarge(QString url) { return {Kind::tooLarge, std::move(url)}; }
    static ConversionError locked(QString url) { return {Kind::locked, std::move(url)}; }
    static ConversionError cannotFit(QString url, qint64 limit) {
        return {Kind::cannotFit, std::move(url), limit};
    }

    Kind kind() const { return errorKind; }
    const QString& url() const { return path; }
    // The byte limit of cannotFit; 0 for the other kinds.
    qint64 limit() const { return byteLimit; }

    QString description() const;
    const char* what() const noexcept override;

    // The usage counter key of a failure message in Korean, English or Japanese: "e_read",
    // "e_dest", "e_write", "e_big", "e_lock", "e_fit" or "e_other".
    static QString usageKey(const QString& message);
    // The last path component, a trailing "/" ignored.
    static QString fileName(const QString& url);

    friend bool operator==(const ConversionError& a, const ConversionError& b) {
        return a.errorKind == b.errorKind && a.path == b.path && a.byteLimit == b.byteLimit;
    }

private:
    ConversionError(Kind kind, QString url, qint64 limit = 0)
        : errorKind(kind)
        , path(std::move(url))
        , byteLimit(limit) {}

    Kind errorKind;
    QString path;
    qint64 byteLimit;
    mutable std::string whatText;
};
