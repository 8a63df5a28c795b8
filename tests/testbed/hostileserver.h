#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTcpServer>
#include <QTimer>
#include <QUrl>

class QTcpSocket;

// A server on loopback that fails the way real servers do and well-behaved test servers never
// do. Every connection gets the same behaviour; the request itself is read and ignored. It runs
// in the test's own event loop (QTRY_* and QSignalSpy::wait turn it), so a client under test,
// in the same process or started as a program of its own, meets it while the test waits.
// With tls set it speaks HTTPS with the demo shop's server certificate, which the built
// programs trust. Its endless answers are bounded (a few GiB per connection), so nothing
// runs on once a test forgets it.
class HostileServer : public QObject {
    Q_OBJECT

public:
    enum class Behaviour {
        Silent,             // accepts and never answers
        HeadersThenSilence, // a 200 with a large Content-Length, `prefixBytes` of body, then nothing
        Trickle,            // a 200 with a large Content-Length, then one byte a second
        EndlessBody,        // a 200 without a length whose body never ends
        EndlessErrorBody,   // a 503 without a length whose body never ends
        LyingLength,        // a 200 declaring `declaredBytes`, half of them sent, then closed
        Answer,             // `answer` as it stands, then closed (a plain server)
    };

    explicit HostileServer(Behaviour behaviour, bool tls = false, QObject *parent = nullptr);
    ~HostileServer() override;

    // The port (0 when listening failed) and an address on it ("http(s)://127.0.0.1:port/path").
    quint16 port() const;
    QUrl url(const QString &path = QStringLiteral("/")) const;
    QString hostAndPort() const;

    // Listens on the given port instead, for a client whose address is fixed (the build's shop
    // host); false when that port cannot be had.
    bool listenOn(quint16 port);

    void setPrefixBytes(qint64 bytes) { m_prefixBytes = bytes; }
    void setDeclaredBytes(qint64 bytes) { m_declaredBytes = bytes; }
    void setAnswer(const QByteArray &answer) { m_answer = answer; }
    void setBehaviour(Behaviour behaviour) { m_behaviour = behaviour; }

    // Connections accepted so far, and the bytes of body sent on all of them.
    int connections() const { return m_connections; }
    qint64 bodyBytesSent() const { return m_bodyBytesSent; }
    // Connections still open (a client that gave up closed its end).
    int openConnections() const;

    // The path of the demo CA's PEM that the built programs trust (for the test's own clients).
    static QString caFile();

signals:
    void connected();

private:
    struct Peer {
        QPointer<QTcpSocket> socket;
        QByteArray request;
        bool answered = false;
        qint64 bodySent = 0;
    };

    void accepted(QTcpSocket *socket);
    void readRequest(Peer *peer);
    void answer(Peer *peer);
    void feedEndless(Peer *peer);
    void trickle();
    void writeBody(Peer *peer, const QByteArray &bytes);

    Behaviour m_behaviour;
    QTcpServer *m_server = nullptr;
    bool m_tls = false;
    qint64 m_prefixBytes = 64 * 1024;
    qint64 m_declaredBytes = 1024 * 1024;
    QByteArray m_answer;
    QList<Peer *> m_peers;
    QTimer m_trickleTimer;
    int m_connections = 0;
    qint64 m_bodyBytesSent = 0;
};
