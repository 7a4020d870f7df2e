/*
 * Carries one transfer at a time, with its state in transfer and its network side in current.
 * After start, arriving bytes go through take, which counts them and puts them in memory or in the
 * file. A broken rule goes through stop, which records the failure and aborts the reply; the
 * finished signal then leads to finish, the one place that calls back. Dropping a transfer with
 * cancel skips that callback.
 */
#include "UpdateDownloader.h"

#include "platform/ServiceUrl.h"

#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

// A set file marks a download and selects the downloaded callback; without one the bytes gather in
// body and go to fetched.
struct UpdateDownloader::Transfer {
    // The most the body may hold.
    qint64 limit = 0;
    std::optional<qint64> exact;
    qint64 received = 0;
    QByteArray body;
    std::unique_ptr<QFile> file;
    // The first failure stands: once it is set, take and stop do nothing more.
    std::optional<UpdateError> failure;
    Fetched fetched;
    Downloaded downloaded;
};

namespace {

// What the network layer may hold of a body the program has not taken yet: the reader stops
// reading from the socket at this much, so a server faster than the disk costs no memory.
constexpr qint64 readBufferBytes = qint64(1) << 20;

UpdateError insecure(const QUrl& url) {
    // User name and password are cut from the address so they do not end up in messages.
    return UpdateError::ofUpdater(UpdateError::insecureUrl, QStringLiteral("refused address ") +
                                                                url.toDisplayString(QUrl::RemoveUserInfo));
}

} // namespace

UpdateDownloader::UpdateDownloader(std::chrono::milliseconds transferTimeout, QObject* parent)
    : QObject(parent)
    , timeout(transferTimeout) {
    // With this policy a redirect waits until redirectAllowed is emitted, which gives the handler
    // in start the chance to refuse it.
    network.setRedirectPolicy(QNetworkRequest::UserVerifiedRedirectPolicy);
    deadlineTimer.setSingleShot(true);
    connect(&deadlineTimer, &QTimer::timeout, this, [this] {
        if (QNetworkReply* reply = current.data())
            stop(reply, UpdateError::make(UpdateError::Domain::network, QNetworkReply::TimeoutError,
                                          QStringLiteral("the transfer took too long")));
    });
}

UpdateDownloader::~UpdateDownloader() {
    cancel();
}

bool UpdateDownloader::isAllowed(const QUrl& url) {
    return url.userInfo().isEmpty() && ServiceUrl::isAllowed(url);
}

void UpdateDownloader::fetch(const QUrl& url, qint64 cap, std::chrono::milliseconds deadline, Fetched done) {
    auto t = std::make_unique<Transfer>();
    t->limit = cap;
    t->fetched = std::move(done);
    start(url, deadline, std::move(t));
}

void UpdateDownloader::download(const QUrl& url, std::optional<qint64> length, qint64 cap,
                                std::chrono::milliseconds deadline, const QString& path, Downloaded done) {
    auto t = std::make_unique<Transfer>();
    // With 10 MiB announced and a cap of 512 MiB the limit is 10 MiB, so one byte more already
    // ends the transfer.
    t->limit = length ? std::min(*length, cap) : cap;
    t->exact = length;
    t->downloaded = std::move(done);
    t->file = std::make_unique<QFile>(path);
    // NewOnly refuses an existing file, so the old one has to go first. Failures here are only
    // recorded; start reports them later.
    QFile::remove(path);
    if (length && *length > cap)
        t->failure = UpdateError::ofUpdater(UpdateError::badSize, QStringLiteral("the archive is too large"));
    else if (!t->file->open(QIODevice::WriteOnly | QIODevice::NewOnly))
        t->failure = UpdateError::ofUpdater(UpdateError::writeFailed, QStringLiteral("cannot write ") + path +
                                                                          QStringLiteral(": ") +
                                                                          t->file->errorString());
    start(url, deadline, std::move(t));
}

void UpdateDownloader::cancel() {
    deadlineTimer.stop();
    if (QNetworkReply* reply = current.data()) {
        // Cleared and disconnected before abort, which emits finished; otherwise finish would run
        // and call back.
        current = nullptr;
        reply->disconnect(this);
        reply->abort();
        reply->deleteLater();
    }
    if (transfer && transfer->file) {
        transfer->file->close();
        transfer->file->remove();
    }
    transfer.reset();
}

void UpdateDownloader::start(const QUrl& url, std::chrono::milliseconds deadline,
                             std::unique_ptr<Transfer> t) {
    // A transfer still under way is dropped here, and its callback is not called.
    cancel();
    transfer = std::move(t);
    if (!transfer->failure && !isAllowed(url)) transfer->failure = insecure(url);
    if (transfer->failure) {
        // Answer later, as a transfer would.
        QTimer::singleShot(0, this, [this, owned = transfer.get()] {
            // By then the transfer may have been cancelled or replaced, and this must not finish
            // another one. The null reply matches current, which cancel left empty.
            if (transfer.get() == owned) finish(nullptr);
        });
        return;
    }
    QNetworkRequest request(url);
    request.setTransferTimeout(static_cast<int>(timeout.count()));
    request.setMaximumRedirectsAllowed(5);
    QNetworkReply* reply = network.get(request);
    reply->setReadBufferSize(readBufferBytes);
    current = reply;
    deadlineTimer.start(deadline);
    // The first address stays the measure through all redirects: a transfer begun on https may not
    // step down to http, even to a loopback host that isAllowed would accept.
    connect(reply, &QNetworkReply::redirected, this, [this, reply, from = url](const QUrl& to) {
        const bool downgrade =
            from.scheme() == QLatin1String("https") && to.scheme() != QLatin1String("https");
        if (downgrade || !isAllowed(to)) return stop(reply, insecure(to));
        Q_EMIT reply->redirectAllowed();
    });
    connect(reply, &QNetworkReply::metaDataChanged, this, [this, reply] {
        const QVariant announced = reply->header(QNetworkRequest::ContentLengthHeader);
        // Refuses an oversized body before it arrives. The header may be absent or wrong, so take
        // counts the bytes as well.
        if (announced.isValid() && announced.toLongLong() > transfer->limit)
            stop(reply,
                 UpdateError::ofUpdater(UpdateError::badSize, QStringLiteral("the body is too large")));
    });
    connect(reply, &QNetworkReply::readyRead, this, [this, reply] { take(reply); });
    connect(reply, &QNetworkReply::finished, this, [this, reply] { finish(reply); });
}

void UpdateDownloader::take(QNetworkReply* reply) {
    if (reply != current || transfer->failure) return;
    const QByteArray bytes = reply->readAll();
    transfer->received += bytes.size();
    if (transfer->received > transfer->limit)
        return stop(reply,
                    UpdateError::ofUpdater(UpdateError::badSize, QStringLiteral("more bytes than allowed")));
    if (!transfer->file) {
        transfer->body += bytes;
        return;
    }
    if (transfer->file->write(bytes) != bytes.size())
        stop(reply,
             UpdateError::ofUpdater(UpdateError::writeFailed, QStringLiteral("cannot write the download: ") +
                                                                  transfer->file->errorString()));
}

// The failure must be set before abort, whose finished signal leads to finish; otherwise the error
// reported would be the cancellation. The callback may have run and the transfer be gone when this
// returns, so callers touch neither afterwards.
void UpdateDownloader::stop(QNetworkReply* reply, UpdateError error) {
    if (reply != current || transfer->failure) return;
    transfer->failure = std::move(error);
    reply->abort();
}

std::optional<UpdateError> UpdateDownloader::replyError(QNetworkReply* reply) const {
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // Tested before the reply's own error, which Qt sets for such answers too. A 404 becomes
    // badResponse with an http error of code 404 beneath it. Without any HTTP answer the status
    // reads as 0 and the error below decides.
    if (status >= 300) {
        auto http = std::make_shared<const UpdateError>(
            UpdateError::make(UpdateError::Domain::http, status, reply->errorString()));
        return UpdateError::ofUpdater(UpdateError::badResponse, QStringLiteral("the server refused"), http);
    }
    const QNetworkReply::NetworkError error = reply->error();
    if (error == QNetworkReply::NoError) return std::nullopt;
    // Qt's codes below 200 concern the connection or the proxy, so they count as network trouble;
    // higher ones concern the content or the protocol.
    if (error < 200) return UpdateError::make(UpdateError::Domain::network, error, reply->errorString());
    return UpdateError::ofUpdater(UpdateError::badResponse, reply->errorString());
}

void UpdateDownloader::finish(QNetworkReply* reply) {
    if (!transfer || reply != current.data()) return;
    deadlineTimer.stop();
    if (reply) {
        // Collects bytes that arrived after the last readyRead, before the sizes are judged.
        take(reply);
        if (!transfer->failure) transfer->failure = replyError(reply);
        current = nullptr;
        reply->disconnect(this);
        reply->deleteLater();
    }
    // Moved out before the callback, since that may start the next transfer at once, as the
    // updater does when the feed leads to a download.
    std::unique_ptr<Transfer> t = std::move(transfer);
    if (!t->failure && t->exact && t->received != *t->exact)
        t->failure =
            UpdateError::ofUpdater(UpdateError::badSize, QStringLiteral("fewer bytes than announced"));
    if (t->file) {
        // Buffered bytes may fail to reach the disk only now, and the download must not count as
        // complete then.
        if (!t->failure && !t->file->flush())
            t->failure = UpdateError::ofUpdater(UpdateError::writeFailed,
                                                QStringLiteral("cannot write the download: ") +
                                                    t->file->errorString());
        t->file->close();
        if (t->failure) t->file->remove();
        if (t->downloaded) t->downloaded(t->failure);
        return;
    }
    if (t->failure)
        t->fetched(*t->failure);
    else
        t->fetched(std::move(t->body));
}
