#pragma once
// A small HTTP server on 127.0.0.1 for tests of the update path: each route answers with a
// status, headers and a body, or misbehaves on purpose (closes without answering, stalls, sends
// more than it announces). Every request is recorded, in order.

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QTcpServer>
#include <QUrl>

#include <chrono>
#include <optional>

class QTcpSocket;

class LocalHttpServer : public QObject {
    Q_OBJECT
public:
    struct Response {
        int status = 200;
        QByteArray body;
        QList<QPair<QByteArray, QByteArray>> headers;
        // What Content-Length says; the body's size unless set.
        std::optional<qint64> announcedLength;
        // Closes the connection without a word.
        bool closeAtOnce = false;
        // Sends the head and then nothing more, keeping the connection open.
        bool stall = false;
        // Sends no length and then zeros for as long as the client takes them.
        bool endless = false;
        // Sends the body one byte at a time, this far apart.
        std::optional<std::chrono::milliseconds> trickle;
    };
    struct Request {
        QByteArray method;
        QString path;
        QString query;
    };

    explicit LocalHttpServer(QObject* parent = nullptr);

    // http://127.0.0.1:<port><path>
    QUrl url(const QString& path) const;
    void route(const QString& path, Response response);
    // A 302 to location.
    void redirect(const QString& path, const QUrl& location);

    const QList<Request>& requests() const { return seen; }
    QStringList paths() const;

private:
    void answer(QTcpSocket* socket);
    static void pour(QTcpSocket* socket);
    static void drip(QTcpSocket* socket, QByteArray rest, std::chrono::milliseconds interval);

    QTcpServer server;
    QMap<QString, Response> routes;
    QList<Request> seen;
};
