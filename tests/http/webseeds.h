#pragma once

#include <QByteArray>
#include <QList>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

// Web seeds on loopback: one nginx (its own config under a temporary prefix) with a seed per
// location, and a seed that breaks off connections (tests/http/cutseed.py).
//
// Seeds of nginx, each a folder under root():
//   good, good2   the folder "good", with Range
//   norange       the folder "good", Range ignored (max_ranges 0: 200 and the whole file)
//   slow          the folder "good", at 256 KiB/s
//   missing       an empty folder: every file is 404
//   damaged       the folder "damaged": whatever a test puts there
// and on 127.0.0.9 the seed "excluded" (the folder "good").
// cut, cutnolength: the folder "good" from cutseed.py; errbody/<status>: an error status
// whose body has the shape of the range asked for (cutseed.py).
class WebSeeds {
public:
    WebSeeds();
    ~WebSeeds();

    bool start();
    QString root() const { return m_dir.path() + QStringLiteral("/www"); }
    // The folder a seed serves ("good" for good, good2, norange, slow, excluded, cut...).
    QString folder(const QString &seed) const;
    // The seed's base URL, with a trailing slash.
    QString url(const QString &seed) const;

    struct Request {
        QString uri;
        int status = 0;
        qint64 bytesSent = 0;
        QString range;
    };
    // The requests a seed has answered so far.
    QList<Request> requests(const QString &seed) const;
    qint64 bytesServed(const QString &seed) const;
    void clearLogs();

private:
    QTemporaryDir m_dir;
    std::unique_ptr<QProcess> m_nginx;
    std::unique_ptr<QProcess> m_cutter;
    int m_port = 0;
    int m_cutPort = 0;
};

// The requests an nginx access log of the format "seeds" (below) records.
QList<WebSeeds::Request> nginxRequests(const QString &logFile);

// One web seed on an address of its own: nginx serving a folder under /seed/ with Range,
// optionally at a limited rate, in a single process (no master, no workers), so that kill()
// ends every transfer it serves at once, as a seed that dies mid-file does.
class WebSeedServer {
public:
    WebSeedServer() = default;
    ~WebSeedServer() { kill(); }
    WebSeedServer(const WebSeedServer &) = delete;
    WebSeedServer &operator=(const WebSeedServer &) = delete;

    // rate: bytes/s per connection, 0 for no limit.
    bool start(const QString &address, const QString &folder, qint64 rate = 0);
    // http://address:port/seed/
    QString url() const;
    QList<WebSeeds::Request> requests() const;
    // True while a file is being sent (a response in progress).
    bool isSending() const;
    void kill();
    bool isRunning() const { return m_nginx && m_nginx->state() == QProcess::Running; }

private:
    QTemporaryDir m_dir;
    std::unique_ptr<QProcess> m_nginx;
    QString m_address;
    int m_port = 0;
};

// Writes data to path, creating the folders.
bool writeFileAt(const QString &path, const QByteArray &data);
QByteArray readFileAt(const QString &path);
QByteArray randomData(qint64 size, quint32 seed);
// What libtorrent's create_torrent makes: v1 only, or its default, a hybrid (v1 + v2) whose
// v1 file list aligns every file to a piece with padding entries; HybridWithLinks keeps
// symbolic links as links.
enum class TorrentKind { V1Only, Hybrid, HybridWithLinks };
// A torrent made by libtorrent of a file or folder, with these web seeds.
QByteArray makeTorrent(const QString &dataPath, const QStringList &webSeeds,
                       int pieceSize = 16384, TorrentKind kind = TorrentKind::V1Only);
