#pragma once
// What ended an update session, typed: the domain it comes from, a numeric code within that
// domain, a message for the log, and the error it wraps. Callers decide on the domain and the
// code, never on the message.

#include <QString>

#include <memory>

struct UpdateError {
    enum class Domain {
        // A transport failure (refused, unknown host, time-out, TLS, proxy), coded as
        // QNetworkReply::NetworkError: the machine is taken to be offline.
        network,
        // The server answered with an error status, which is the code.
        http,
        // The updater's own, with the codes below.
        updater,
    };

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
        // The archive is not one the updater unpacks: damaged, or with entries it refuses.
        extractionFailed = 3003,
        // The unpacked copy is not the update the feed announced.
        stagedMismatch = 3004,
        // The download or the unpacked copy could not be written to the disk (full, or refused).
        writeFailed = 3005,
        // The installed copy's place cannot be written.
        notWritable = 4001,
    };

    Domain domain = Domain::updater;
    int code = 0;
    QString message;
    std::shared_ptr<const UpdateError> underlying;

    static UpdateError make(Domain domain, int code, const QString& message,
                            std::shared_ptr<const UpdateError> underlying = nullptr);
    static UpdateError ofUpdater(Code code, const QString& message,
                                 std::shared_ptr<const UpdateError> underlying = nullptr);

    // Whether this error, or any it wraps, is a transport failure.
    bool isNetwork() const;
    // "domain code: message", with the wrapped errors after it.
    QString describe() const;
};
