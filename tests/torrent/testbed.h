#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QProcess>
#include <QString>

#include <memory>

// A tracker and seeders on loopback, started through tools/testbed/testbed.py with Debian's
// own python (it carries the libtorrent module). Everything it starts ends with it.
class TestBed {
public:
    enum class Seeder { Libtorrent, Aria2, Transmission };
    struct SeedOptions {
        bool encrypted = true;
        qint64 uploadLimit = 0;  // bytes/s, 0: none
        bool tcpOnly = false;
        QStringList moreTorrents;  // libtorrent seeds these too, from the same dataDir
    };

    TestBed();
    ~TestBed();

    // Runs opentracker on 127.0.0.1 at a free port.
    bool startTracker(const QString &dir);
    QString announceUrl() const;
    // Lets the tracker accept the torrent (whitelist + reload).
    bool allow(const QByteArray &infoHashHex);

    // Writes a torrent of dataPath (a file or a folder), v1 only or hybrid v1+v2, and returns
    // its v1 info-hash in hex.
    QByteArray makeTorrent(const QString &dataPath, const QString &torrentFile, bool hybrid = false);

    // Places content (the torrent's files back to back) where libtorrent puts the torrent's
    // files under dataDir.
    bool layout(const QString &torrentFile, const QString &dataDir, const QString &contentFile);

    // Starts a seeder of the torrent on its own loopback address; dataDir holds the
    // torrent's file or top folder. Returns an id for stopSeeder, or -1.
    int startSeeder(Seeder kind, const QString &address, const QString &torrentFile,
                    const QString &dataDir, const SeedOptions &options);
    int startSeeder(Seeder kind, const QString &address, const QString &torrentFile,
                    const QString &dataDir)
    {
        return startSeeder(kind, address, torrentFile, dataDir, SeedOptions());
    }
    void stopSeeder(int id);
    // Waits until the tracker lists a peer of the torrent at the address.
    bool waitForSeeder(const QByteArray &infoHashHex, const QString &address, int timeoutSeconds = 60);

    static QString python();
    static QString script();
    static int freePort(const QString &address);
    static QString kindName(Seeder kind);

private:
    bool run(const QStringList &args, QByteArray *out = nullptr, int timeoutMs = 60000);
    std::unique_ptr<QProcess> tracker;
    QString trackerDir;
    int trackerPort = 0;
    QMap<int, QProcess *> seeders;
    int nextId = 0;
};

// Random bytes, the same for the same seed.
QByteArray randomBytes(qint64 size, quint32 seed);
bool writeFile(const QString &path, const QByteArray &data);
QByteArray fileDigest(const QString &path);
// Reads the value of a bencoded byte string or integer under key (its last occurrence) of a
// bencoded document: enough for "piece length" of a torrent and the top-level "pieces" of
// resume data (which comes after the "info" dictionary with its own "pieces").
QByteArray bencodedValue(const QByteArray &document, const QByteArray &key);
// The bytes of the pieces that resume data counts as done, from its top-level "pieces" (one
// byte per piece, bit 0 set when the piece is there) and the torrent's piece length and size.
qint64 resumeBytesDone(const QByteArray &resumeData, qint64 pieceLength, qint64 totalSize);
