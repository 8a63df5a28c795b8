#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

// A local update server for the launcher's tests: tests/launcher/update_server.py serving
// the files of a folder over HTTPS (or plain HTTP) on 127.0.0.1, logging every request.
class UpdateServer
{
public:
    UpdateServer() = default;
    ~UpdateServer();
    UpdateServer(const UpdateServer &) = delete;
    UpdateServer &operator=(const UpdateServer &) = delete;

    // certDir holds server.pem and server.key; empty serves plain HTTP. Port 0 takes a
    // free port; a fixed port that is busy is tried again until bindWaitMs have passed.
    bool start(const QString &root, const QString &certDir, quint16 port = 0, int bindWaitMs = 0,
               const QString &host = QStringLiteral("127.0.0.1"));
    void stop();

    quint16 port() const { return listenPort; }
    // "https://<host>:<port>" (or "http://...").
    QString baseUrl() const;
    // The request paths answered so far, oldest first.
    QStringList requests();
    int requestCount(const QString &path) { return requests().count(path); }
    void clearRequests();

private:
    void readLog();

    QProcess process;
    quint16 listenPort = 0;
    bool tls = false;
    QString listenHost;
    QStringList log;
};

// Makes a CA and a server certificate for 127.0.0.1 in dir with the project's script.
bool makeCertificateAuthority(const QString &dir);
// Trusts the system's roots plus the CA in caPem for every later TLS connection.
void trustCertificateAuthority(const QString &caPem);
// The recording client's entry, or an empty string while it has not run.
QString readRecord(const QString &recordPath);

// Sets or clears file attributes with chattr ("+i" immutable, "+a" append-only): the
// way to make a directory or file undeletable even for root. False when unsupported.
bool changeAttributes(const QString &attributes, const QString &path);

// Limits the size of files this process writes (RLIMIT_FSIZE) while it lives, so a
// write past the limit fails short instead of raising SIGXFSZ.
class FileSizeLimit
{
public:
    explicit FileSizeLimit(qint64 maxBytes);
    ~FileSizeLimit();
    FileSizeLimit(const FileSizeLimit &) = delete;
    FileSizeLimit &operator=(const FileSizeLimit &) = delete;

private:
    qint64 previous = -1;
    bool active = false;
};
