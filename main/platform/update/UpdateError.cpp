#include "UpdateError.h"

UpdateError UpdateError::make(const QString& domain, int code, const QString& message,
                              std::shared_ptr<const UpdateError> underlying) {
    return UpdateError{domain, code, message, std::move(underlying)};
}

UpdateError UpdateError::ofUpdater(Code code, const QString& message,
                                   std::shared_ptr<const UpdateError> underlying) {
    return make(updater, code, message, std::move(underlying));
}

bool UpdateError::isNetwork() const {
    for (const UpdateError* e = this; e; e = e->underlying.get())
        if (e->domain == network) return true;
    return false;
}

QString UpdateError::describe() const {
    QString text = domain + QLatin1Char(' ') + QString::number(code) + QStringLiteral(": ") + message;
    if (underlying) text += QStringLiteral(" (") + underlying->describe() + QLatin1Char(')');
    return text;
}
