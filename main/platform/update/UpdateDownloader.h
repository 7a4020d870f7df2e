#pragma once
// Fetches the feed into memory and the update archive into a file, over QtNetwork. Only https
// addresses are fetched, and plain http only on the loopback (the tests' server); a redirect must
// keep to the same rule and never go from https to http. A transfer that stalls for the time-out
// ends with a network error, and so does one still going at its deadline, however it trickles.
// The body may not exceed its bound, and an archive must come out at exactly its announced size;
// an archive goes to its file as it arrives, never held whole. One transfer at a time; done is
// called once, on the main thread, never inside the call that started it.

#include "UpdateError.h"

#include <QByteArray>
#include <QFile>
#include <QNetworkAccessManager>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QUrl>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <variant>

class QNetworkReply;

class UpdateDownloader : public QObject {
    Q_OBJECT
public:
    using Fetched = std::function<void(std::variant<QByteArray, UpdateError>)>;
    using Downloaded = std::function<void(std::optional<UpdateError>)>;

    explicit UpdateDownloader(std::chrono::milliseconds transferTimeout = std::chrono::seconds(30),
                              QObject* parent = nullptr);
    ~UpdateDownloader() override;

    // The services' rule (ServiceUrl: https anywhere, http only to a loopback host), and no user
    // name or password in the address.
    static bool isAllowed(const QUrl& url);

    // The body, at most cap bytes, within deadline.
    void fetch(const QUrl& url, qint64 cap, std::chrono::milliseconds deadline, Fetched done);
    // The body written to path (replacing what is there), exactly length bytes when given and at
    // most cap, within deadline. The file is removed when the download fails.
    void download(const QUrl& url, std::optional<qint64> length, qint64 cap,
                  std::chrono::milliseconds deadline, const QString& path, Downloaded done);
    // Ends the transfer under way without calling back.
    void cancel();

private:
    struct Transfer;
    void start(const QUrl& url, std::chrono::milliseconds deadline, std::unique_ptr<Transfer> transfer);
    void take(QNetworkReply* reply);
    void stop(QNetworkReply* reply, UpdateError error);
    void finish(QNetworkReply* reply);
    std::optional<UpdateError> replyError(QNetworkReply* reply) const;

    std::chrono::milliseconds timeout;
    QNetworkAccessManager network;
    QPointer<QNetworkReply> current;
    std::unique_ptr<Transfer> transfer;
    QTimer deadlineTimer;
};
