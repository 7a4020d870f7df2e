#pragma once
// What ended an update session, typed: a domain, a numeric code, a message for the log, and the
// error it wraps. "network" errors are transport failures (refused, unknown host, time-out, TLS,
// proxy): the machine is taken to be offline. "http" errors carry the status code. "updater"
// errors are the updater's own, with the codes below.

#include <QString>

#include <memory>

struct UpdateError {
    static inline const QString network = QStringLiteral("network");
    static inline const QString http = QStringLiteral("http");
    static inline const QString updater = QStringLiteral("updater");

    enum Code : int {
        // The feed could not be read as a feed.
        feedUnreadable = 2000,
        // The server answered with an error status (the underlying "http" error holds it).
        badResponse = 2001,
        // An address that is not https (plain http only on the loopback), or a refused redirect.
        insecureUrl = 2002,
        // More bytes than announced or allowed, or fewer than announced.
        badSize = 3001,
        // The archive's signature is missing, malformed or does not match.
        badSignature = 3002,
        // The archive could not be unpacked into the staging folder.
        extractionFailed = 3003,
        // The unpacked copy is not the update the feed announced.
        stagedMismatch = 3004,
        // The installed copy's place cannot be written.
        notWritable = 4001,
    };

    QString domain;
    int code = 0;
    QString message;
    std::shared_ptr<const UpdateError> underlying;

    static UpdateError make(const QString& domain, int code, const QString& message,
                            std::shared_ptr<const UpdateError> underlying = nullptr);
    static UpdateError ofUpdater(Code code, const QString& message,
                                 std::shared_ptr<const UpdateError> underlying = nullptr);

    // Whether this error, or any it wraps, is a transport failure.
    bool isNetwork() const;
    // "domain code: message", with the wrapped errors after it.
    QString describe() const;
};
