/*
 * Listens on a loopback port, plain or over TLS, and answers each connection at most once, in the
 * way the chosen behaviour dictates. A new socket gets a Peer record, its bytes are gathered until
 * the blank line that ends the request headers, and then the answer is written. Endless bodies are
 * topped up as the socket reports bytes sent, while trickled ones are fed by one timer shared by
 * all peers. Peers stay listed until the destructor, so code that walks the list must check that
 * the socket still lives.
 */
#include "hostileserver.h"

#include <QFile>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>
#include <QTcpSocket>

namespace {

// Endless answers stop here, so a forgotten server cannot fill a test machine's memory or run on.
constexpr qint64 endlessBound = qint64(4) << 30;
constexpr qint64 chunkSize = 64 * 1024;
// Unsent bytes kept queued per connection: enough to keep the line full, little memory.
constexpr qint64 queued = 256 * 1024;

QByteArray headers(int status, const char *reason, qint64 length)
{
    QByteArray text = "HTTP/1.1 " + QByteArray::number(status) + ' ' + reason + "\r\n"
                      "Content-Type: application/octet-stream\r\n";
    // A negative length leaves the header out, so the client can tell the end of the body only by
    // the connection closing.
    if (length >= 0)
        text += "Content-Length: " + QByteArray::number(length) + "\r\n";
    text += "Connection: close\r\n\r\n";
    return text;
}

} // namespace

HostileServer::HostileServer(Behaviour behaviour, bool tls, QObject *parent)
    : QObject(parent)
    , m_behaviour(behaviour)
    , m_tls(tls)
{
    if (tls) {
        auto *server = new QSslServer(this);
        QSslConfiguration config = QSslConfiguration::defaultConfiguration();
        QFile cert(QStringLiteral(SOURCE_DIR "/.demo/ca/server.pem"));
        QFile key(QStringLiteral(SOURCE_DIR "/.demo/ca/server.key"));
        if (cert.open(QIODevice::ReadOnly) && key.open(QIODevice::ReadOnly)) {
            config.setLocalCertificate(QSslCertificate(&cert));
            config.setPrivateKey(QSslKey(&key, QSsl::Rsa));
        }
        server->setSslConfiguration(config);
        m_server = server;
    } else {
        m_server = new QTcpServer(this);
    }
    // QSslServer queues a socket only once its handshake is done, so this waits for the queue and
    // not for the bare connection. The loop empties it, since one signal may find several sockets.
    connect(m_server, &QTcpServer::pendingConnectionAvailable, this, [this] {
        while (QTcpSocket *socket = m_server->nextPendingConnection())
            accepted(socket);
    });
    m_server->listen(QHostAddress::LocalHost);
    m_trickleTimer.setInterval(1000);
    connect(&m_trickleTimer, &QTimer::timeout, this, &HostileServer::trickle);
}

HostileServer::~HostileServer()
{
    // abort() drops queued bytes and closes at once. The sockets belong to m_server; only the Peer
    // records are freed here.
    for (Peer *peer : std::as_const(m_peers)) {
        if (peer->socket)
            peer->socket->abort();
        delete peer;
    }
}

bool HostileServer::listenOn(quint16 port)
{
    // A listening server refuses a second listen(), so the first port is given up beforehand. If
    // the new one is taken, port() then returns 0.
    m_server->close();
    return m_server->listen(QHostAddress::LocalHost, port);
}

quint16 HostileServer::port() const
{
    return m_server->isListening() ? m_server->serverPort() : 0;
}

QString HostileServer::hostAndPort() const
{
    return QStringLiteral("127.0.0.1:%1").arg(port());
}

QUrl HostileServer::url(const QString &path) const
{
    return QUrl(QStringLiteral("%1://%2%3")
                    .arg(m_tls ? QStringLiteral("https") : QStringLiteral("http"), hostAndPort(),
                         path));
}

int HostileServer::openConnections() const
{
    int open = 0;
    for (const Peer *peer : m_peers)
        open += peer->socket && peer->socket->state() == QAbstractSocket::ConnectedState;
    return open;
}

QString HostileServer::caFile()
{
    return QStringLiteral(SOURCE_DIR "/.demo/ca/ca.pem");
}

void HostileServer::accepted(QTcpSocket *socket)
{
    ++m_connections;
    auto *peer = new Peer;
    peer->socket = socket;
    m_peers.append(peer);
    connect(socket, &QTcpSocket::readyRead, this, [this, peer] { readRequest(peer); });
    connect(socket, &QTcpSocket::bytesWritten, this, [this, peer] { feedEndless(peer); });
    // Over TLS the queue empties as the encrypted bytes leave: feed on that too, or an endless
    // body would stop after its first quarter megabyte.
    if (auto *tls = qobject_cast<QSslSocket *>(socket))
        connect(tls, &QSslSocket::encryptedBytesWritten, this, [this, peer] { feedEndless(peer); });
    emit connected();
    // Bytes that came before readyRead was connected may raise no further signal, so look for them
    // now.
    readRequest(peer);
}

void HostileServer::readRequest(Peer *peer)
{
    if (!peer->socket || peer->answered)
        return;
    peer->request += peer->socket->readAll();
    if (!peer->request.contains("\r\n\r\n"))
        return;
    // Set before answer(), because feedEndless() ignores a peer that is not yet answered.
    peer->answered = true;
    answer(peer);
}

void HostileServer::answer(Peer *peer)
{
    QTcpSocket *socket = peer->socket;
    switch (m_behaviour) {
    case Behaviour::Silent:
        return;
    case Behaviour::HeadersThenSilence:
        // The declared length is at least sixteen times the prefix, so a non-empty prefix never
        // completes the body. With the defaults both values are 1 MiB, of which 64 KiB is sent.
        socket->write(headers(200, "OK", qMax(m_declaredBytes, m_prefixBytes * 16)));
        writeBody(peer, QByteArray(m_prefixBytes, 'h'));
        return;
    case Behaviour::Trickle:
        socket->write(headers(200, "OK", m_declaredBytes));
        m_trickleTimer.start();
        return;
    case Behaviour::EndlessBody:
        socket->write(headers(200, "OK", -1));
        feedEndless(peer);
        return;
    case Behaviour::EndlessErrorBody:
        socket->write(headers(503, "Service Unavailable", -1));
        feedEndless(peer);
        return;
    case Behaviour::LyingLength:
        socket->write(headers(200, "OK", m_declaredBytes));
        // With the default 1 MiB this sends 524288 bytes. disconnectFromHost() lets them drain
        // before it closes, so the client gets a short body.
        writeBody(peer, QByteArray(m_declaredBytes / 2, 'l'));
        socket->disconnectFromHost();
        return;
    case Behaviour::Answer:
        socket->write(m_answer);
        socket->disconnectFromHost();
        return;
    }
}

void HostileServer::writeBody(Peer *peer, const QByteArray &bytes)
{
    peer->socket->write(bytes);
    peer->bodySent += bytes.size();
    m_bodyBytesSent += bytes.size();
}

void HostileServer::feedEndless(Peer *peer)
{
    if (!peer->answered || !peer->socket
        || peer->socket->state() != QAbstractSocket::ConnectedState)
        return;
    if (m_behaviour != Behaviour::EndlessBody && m_behaviour != Behaviour::EndlessErrorBody)
        return;
    static const QByteArray chunk(chunkSize, 'e');
    // Under TLS, written bytes move from the plain buffer to the encrypted one, so both count; the
    // plain one alone would look empty while the other grew.
    auto pending = [socket = peer->socket.data()] {
        auto *tls = qobject_cast<QSslSocket *>(socket);
        return socket->bytesToWrite() + (tls ? tls->encryptedBytesToWrite() : 0);
    };
    // From an empty queue this writes four 64 KiB chunks and stops at 256 KiB; the next
    // bytes-written signal brings it back. At the bound the feeding stops but the connection stays
    // open.
    while (pending() < queued && peer->bodySent < endlessBound)
        writeBody(peer, chunk);
}

void HostileServer::trickle()
{
    for (Peer *peer : std::as_const(m_peers)) {
        if (peer->answered && peer->socket
            && peer->socket->state() == QAbstractSocket::ConnectedState
            && peer->bodySent < m_declaredBytes)
            writeBody(peer, QByteArray(1, 't'));
    }
}
