/*
 * Builds the phases that carry data, each filling only the fields its kind uses: a format, an
 * output count or a message.
 */
#include "OrbPhase.h"

OrbPhase OrbPhase::working(ImageFormat format) {
    OrbPhase p(Kind::working);
    p.target = format;
    return p;
}

OrbPhase OrbPhase::done(ImageFormat format, qint64 count) {
    OrbPhase p(Kind::done);
    p.target = format;
    p.outputs = count;
    return p;
}

OrbPhase OrbPhase::failed(const QString& message) {
    OrbPhase p(Kind::failed);
    p.text = message;
    return p;
}

OrbPhase OrbPhase::refused(const QString& message) {
    OrbPhase p(Kind::refused);
    p.text = message;
    return p;
}
