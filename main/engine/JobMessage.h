#pragma once
// A message a job returns about one file: a failure (the file was not written) or a warning (it
// was written, but above its size limit). It carries the error's kind, file and limit beside the
// catalogue's text, so nobody has to tell messages apart, or count them, by their wording.

#include "ConversionError.h"

#include <QString>
#include <QtGlobal>

struct JobMessage {
    enum class Severity { failure, warning };
    Severity severity = Severity::failure;
    ConversionError::Kind kind = ConversionError::Kind::unreadable;
    // The file the message names.
    QString path;
    // The byte limit of cannotFit; 0 for the other kinds.
    qint64 limit = 0;
    // In the interface language.
    QString text;

    // The error as a failure, in the words of its description.
    static JobMessage failure(const ConversionError& error) {
        return {Severity::failure, error.kind(), error.path(), error.limit(), error.description()};
    }
    // The error as a warning about a file that was written all the same, in the given words.
    static JobMessage warning(const ConversionError& error, QString text) {
        return {Severity::warning, error.kind(), error.path(), error.limit(), std::move(text)};
    }
    bool isWarning() const { return severity == Severity::warning; }
    QString usageKey() const { return ConversionError::usageKey(kind); }

    friend bool operator==(const JobMessage&, const JobMessage&) = default;
};
