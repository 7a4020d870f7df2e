/*
 * Serves canned HTTP responses on the loopback address, including stalled, endless and cut-off
 * ones. Each socket feeds answer(), which collects the request head, records it in seen, looks up
 * its path in routes and sends the reply, leaving long bodies to pour() or drip(). A connection
 * gets one reply. Signals and timers drive it all, so its thread needs a running event loop.
 */
#include "LocalHttpServer.h"

#include <QTcpSocket>
#include <QTimer>

LocalHttpServer::LocalHttpServer(QObject* parent)
    : QObject(parent) {
    // Port 0 lets the system pick a free port, which url() then reads back.
    server.listen(QHostAddress::LocalHost, 0);
    connect(&server, &QTcpServer::newConnection, this, [this] {
        // One signal can stand for several waiting connections, so the queue is emptied.
        while (QTcpSocket* socket = server.nextPendingConnection()) {
            socket->setParent(this);
            connect(socket, &QTcpSocket::readyRead, this, [this, socket] { answer(socket); });
            connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        }
    });
}

QUrl LocalHttpServer::url(const QString& path) const {
    return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(server.serverPort()).arg(path));
}

void LocalHttpServer::route(const QString& path, Response response) {
    routes.insert(path, std::move(response));
}

void LocalHttpServer::redirect(const QString& path, const QUrl& location) {
    Response r;
    r.status = 302;
    r.headers.append({"Location", location.toEncoded()});
    route(path, r);
}

QStringList LocalHttpServer::paths() const {
    QStringList list;
    for (const Request& r : seen)
        list.append(r.path);
    return list;
}

// A head may arrive in pieces, so the bytes gather in a socket property until the blank line. A
// second property stops later data from causing another reply.
void LocalHttpServer::answer(QTcpSocket* socket) {
    // Waits for the whole head of a GET; bodies are not expected.
    const QByteArray all = socket->property("head").toByteArray() + socket->readAll();
    socket->setProperty("head", all);
    if (!all.contains("\r\n\r\n") || socket->property("answered").toBool()) return;
    socket->setProperty("answered", true);

    const QList<QByteArray> first = all.left(all.indexOf("\r\n")).split(' ');
    const QUrl target(QString::fromLatin1(first.value(1)));
    seen.append({first.value(0), target.path(), target.query()});

    // The query plays no part in the lookup: /a?x=1 finds the route /a.
    const auto found = routes.constFind(target.path());
    Response response;
    if (found == routes.constEnd()) {
        response.status = 404;
        response.body = "not found";
    } else {
        response = *found;
    }
    if (response.closeAtOnce) {
        socket->abort();
        return;
    }
    QByteArray out = "HTTP/1.1 " + QByteArray::number(response.status) + " Status\r\n";
    // An announced length may differ from the body's: with 20 announced for 10 bytes, the client
    // sees the connection close early.
    if (!response.endless)
        out +=
            "Content-Length: " + QByteArray::number(response.announcedLength.value_or(response.body.size())) +
            "\r\n";
    out += "Connection: close\r\n";
    for (const auto& [name, value] : response.headers)
        out += name + ": " + value + "\r\n";
    out += "\r\n";
    socket->write(out);
    if (response.stall) return;
    if (response.endless) {
        // Each write that drains the buffer triggers a refill.
        connect(socket, &QTcpSocket::bytesWritten, socket, [socket] { pour(socket); });
        return pour(socket);
    }
    if (response.trickle) return drip(socket, response.body, *response.trickle);
    socket->write(response.body);
    // Closes only after the pending bytes are sent.
    socket->disconnectFromHost();
}

void LocalHttpServer::pour(QTcpSocket* socket) {
    static const QByteArray zeros(1 << 16, '\0');
    // Keeps about 256 KiB queued, so a slow reader cannot make memory grow without end.
    while (socket->state() == QAbstractSocket::ConnectedState && socket->bytesToWrite() < 4 * zeros.size())
        socket->write(zeros);
}

void LocalHttpServer::drip(QTcpSocket* socket, QByteArray rest, std::chrono::milliseconds interval) {
    if (socket->state() != QAbstractSocket::ConnectedState) return;
    if (rest.isEmpty()) return socket->disconnectFromHost();
    socket->write(rest.left(1));
    // With the socket as context, the timer dies with it. Five bytes at 10 ms close after 50 ms.
    QTimer::singleShot(interval, socket,
                       [socket, rest = rest.mid(1), interval] { drip(socket, rest, interval); });
}
