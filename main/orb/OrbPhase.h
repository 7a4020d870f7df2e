#pragma once
// The orb's phase: at rest, files over it, a job running, its result, or a refusal.

#include "engine/ImageFormat.h"

#include <QString>
#include <QtGlobal>

#include <optional>

class OrbPhase {
public:
    enum class Kind {
        working,  // a job to format() is running
        done,     // the job finished: format() and the number of outputs, count()
        failed,   // the job produced nothing: message()
        refused,  // the files cannot be used: message()
        idle,     // at rest, ring closed
        dragging, // files dragged over the orb, ring open
        picking,  // files came without a drag, ring open, waiting for a click
    };

    OrbPhase() = default;
    static OrbPhase idle() { return OrbPhase(Kind::idle); }
    static OrbPhase dragging() { return OrbPhase(Kind::dragging); }
    static OrbPhase picking() { return OrbPhase(Kind::picking); }
    static OrbPhase working(ImageFormat format);
    static OrbPhase done(ImageFormat format, qint64 count);
    static OrbPhase failed(const QString& message);
    static OrbPhase refused(const QString& message);

    Kind kind() const { return type; }
    // The target format while working and when done; none otherwise.
    std::optional<ImageFormat> format() const { return target; }
    // The number of outputs when done; 0 otherwise.
    qint64 count() const { return outputs; }
    // The text shown when failed or refused; empty otherwise.
    QString message() const { return text; }
    bool isRefused() const { return type == Kind::refused; }

    // The same kind with equal payloads.
    friend bool operator==(const OrbPhase&, const OrbPhase&) = default;

private:
    explicit OrbPhase(Kind kind)
        : type(kind) {}

    Kind type = Kind::idle;
    std::optional<ImageFormat> target;
    qint64 outputs = 0;
    QString text;
};
