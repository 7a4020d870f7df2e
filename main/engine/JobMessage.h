#pragma once
// A message a job returns about one file: a failure (the file was not written) or a warning (it
// was written, but above its size limit). The kind travels with the text, so nobody has to tell
// them apart by their wording.

#include <QString>

struct JobMessage {
    enum class Kind { failure, warning };
    Kind kind = Kind::failure;
    QString text;

    static JobMessage failure(QString text) { return {Kind::failure, std::move(text)}; }
    static JobMessage warning(QString text) { return {Kind::warning, std::move(text)}; }
    bool isWarning() const { return kind == Kind::warning; }

    friend bool operator==(const JobMessage&, const JobMessage&) = default;
};
