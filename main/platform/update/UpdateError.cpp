/*
 * Builds error values that can carry a cause, which may carry its own, so a general failure keeps
 * the detail beneath it. Both isNetwork and describe follow that chain to its end.
 */
#include "UpdateError.h"

namespace {

QString nameOf(UpdateError::Domain domain) {
    switch (domain) {
    case UpdateError::Domain::network:
        return QStringLiteral("network");
    case UpdateError::Domain::http:
        return QStringLiteral("http");
    case UpdateError::Domain::updater:
        // Leaves the switch for the last return, which also answers for a value outside the
        // enumeration.
        break;
    }
    return QStringLiteral("updater");
}

} // namespace

UpdateError UpdateError::make(Domain domain, int code, const QString& message,
                              std::shared_ptr<const UpdateError> underlying) {
    return UpdateError{domain, code, message, std::move(underlying)};
}

UpdateError UpdateError::ofUpdater(Code code, const QString& message,
                                   std::shared_ptr<const UpdateError> underlying) {
    return make(Domain::updater, code, message, std::move(underlying));
}

bool UpdateError::isNetwork() const {
    // A network error counts at any depth, even under an updater error.
    for (const UpdateError* e = this; e; e = e->underlying.get())
        if (e->domain == Domain::network) return true;
    return false;
}

QString UpdateError::describe() const {
    QString text = nameOf(domain) + QLatin1Char(' ') + QString::number(code) + QStringLiteral(": ") + message;
    // Each cause is nested in brackets, as in "updater ...: the server refused (http 404: ...)".
    if (underlying) text += QStringLiteral(" (") + underlying->describe() + QLatin1Char(')');
    return text;
}
