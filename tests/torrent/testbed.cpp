/*
 * Runs one Python script with different subcommands: the tracker and the seeders stay alive as
 * child processes, while short jobs such as make-torrent, layout and wait-seeders go through run()
 * and block until the script exits. startTracker() comes first, because it sets the port that
 * announceUrl() puts into torrents and the directory whose whitelist allow() extends. A torrent is
 * then made, its hash allowed, a seeder started and waitForSeeder() used to learn that the tracker
 * lists it. Seeders are owned as raw pointers in a map keyed by id. The free functions at the end
 * produce repeatable data and pull single values out of bencoded bytes without a full parser.
 */
#include "testbed.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

#include <csignal>

TestBed::TestBed() = default;

// Seeders end before the tracker does. They are stopped one after another, and one that ignores
// terminate() costs up to 10 s and then up to 3 s more after kill(). Waiting again after kill()
// lets the process go before its QProcess is deleted.
TestBed::~TestBed()
{
    for (QProcess *p : std::as_const(seeders)) {
        p->terminate();
        if (!p->waitForFinished(10000)) {
            p->kill();
            p->waitForFinished(3000);
        }
        delete p;
    }
    // Null when startTracker() was never called. The unique_ptr deletes the object itself.
    if (tracker) {
        tracker->terminate();
        if (!tracker->waitForFinished(3000)) {
            tracker->kill();
            tracker->waitForFinished(3000);
        }
    }
}

QString TestBed::python()
{
    return QStringLiteral("/usr/bin/python3");
}

QString TestBed::script()
{
    return QStringLiteral(SOURCE_DIR "/tools/testbed/testbed.py");
}

// Listening on port 0 makes the system pick an unused port. The temporary server closes on return,
// which frees the port for the process that is to use it. Gives -1 when the address cannot be
// bound.
int TestBed::freePort(const QString &address)
{
    QTcpServer server;
    if (!server.listen(QHostAddress(address), 0))
        return -1;
    return server.serverPort();
}

QString TestBed::kindName(Seeder kind)
{
    switch (kind) {
    case Seeder::Libtorrent: return QStringLiteral("lt");
    case Seeder::Aria2: return QStringLiteral("aria2");
    case Seeder::Transmission: return QStringLiteral("transmission");
    }
    return {};
}

// Standard output is captured for out, while standard error goes straight to the test's own
// output. A timeout, or a script that cannot be started, returns false and leaves out untouched; a
// script that ran but failed still fills it.
bool TestBed::run(const QStringList &args, QByteArray *out, int timeoutMs)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.start(python(), QStringList{script()} + args);
    if (!p.waitForFinished(timeoutMs)) {
        p.kill();
        p.waitForFinished();
        return false;
    }
    if (out)
        *out = p.readAllStandardOutput().trimmed();
    // The exit code only means something after a normal exit, so a crash is ruled out as well.
    return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

bool TestBed::startTracker(const QString &dir)
{
    trackerDir = dir;
    QDir().mkpath(dir);
    // The tracker drops root and must still read its whitelist.
    QFile::setPermissions(dir, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                                   | QFileDevice::ReadOther | QFileDevice::ExeOther
                                   | QFileDevice::ReadGroup | QFileDevice::ExeGroup);
    trackerPort = freePort(QStringLiteral("127.0.0.1"));
    tracker = std::make_unique<QProcess>();
    tracker->setProcessChannelMode(QProcess::ForwardedChannels);
    tracker->start(python(), {script(), QStringLiteral("tracker"), QStringLiteral("--dir"), dir,
                              QStringLiteral("--port"), QString::number(trackerPort)});
    // This only tells that Python runs. The loop below waits until the port really accepts a
    // connection: 100 tries with a 50 ms pause, so about 5 s when connections are refused at once
    // and up to 15 s when each try uses its full 100 ms.
    if (!tracker->waitForStarted())
        return false;
    for (int i = 0; i < 100; ++i) {
        QTcpSocket probe;
        probe.connectToHost(QHostAddress::LocalHost, quint16(trackerPort));
        if (probe.waitForConnected(100))
            return true;
        QThread::msleep(50);
    }
    return false;
}

QString TestBed::announceUrl() const
{
    return QStringLiteral("http://127.0.0.1:%1/announce").arg(trackerPort);
}

bool TestBed::allow(const QByteArray &infoHashHex)
{
    QFile list(trackerDir + QStringLiteral("/whitelist.txt"));
    if (!list.open(QIODevice::Append))
        return false;
    list.write(infoHashHex.toLower() + '\n');
    // Closing flushes the new entry to disk; it has to be there before the signal below makes the
    // tracker read the list again.
    list.close();
    list.setPermissions(list.permissions() | QFileDevice::ReadOther);
    ::kill(pid_t(tracker->processId()), SIGHUP);
    // The signal returns at once and nothing reports the end of the reload, so the tracker gets a
    // moment before callers announce the torrent.
    QThread::msleep(200);
    return true;
}

// The announce address is written into the torrent, so the tracker's port must already be known.
// The hash is what the script prints; an empty result means the script failed.
QByteArray TestBed::makeTorrent(const QString &dataPath, const QString &torrentFile, bool hybrid)
{
    QByteArray hash;
    QStringList args{QStringLiteral("make-torrent"), QStringLiteral("--data"), dataPath,
                     QStringLiteral("--tracker"), announceUrl(), QStringLiteral("--out"), torrentFile};
    if (hybrid)
        args << QStringLiteral("--hybrid");
    if (!run(args, &hash))
        return {};
    return hash;
}

bool TestBed::layout(const QString &torrentFile, const QString &dataDir, const QString &contentFile)
{
    return run({QStringLiteral("layout"), QStringLiteral("--torrent"), torrentFile,
                QStringLiteral("--data"), dataDir, QStringLiteral("--content"), contentFile});
}

int TestBed::startSeeder(Seeder kind, const QString &address, const QString &torrentFile,
                         const QString &dataDir, const SeedOptions &options)
{
    auto *p = new QProcess;
    p->setProcessChannelMode(QProcess::ForwardedChannels);
    QStringList args{script(), QStringLiteral("seed"), QStringLiteral("--kind"), kindName(kind),
                     QStringLiteral("--addr"), address,
                     QStringLiteral("--port"), QString::number(freePort(address)),
                     QStringLiteral("--torrent"), torrentFile, QStringLiteral("--data"), dataDir,
                     QStringLiteral("--encryption"),
                     options.encrypted ? QStringLiteral("forced") : QStringLiteral("plain"),
                     QStringLiteral("--upload-limit"), QString::number(options.uploadLimit),
                     QStringLiteral("--work"),
                     QFileInfo(torrentFile).absolutePath() + QStringLiteral("/seeder-") + address
                         + QLatin1Char('-') + kindName(kind)};
    if (options.tcpOnly)
        args << QStringLiteral("--tcp-only");
    for (const QString &t : options.moreTorrents)
        args << QStringLiteral("--torrent") << t;
    p->start(python(), args);
    if (!p->waitForStarted()) {
        delete p;
        return -1;
    }
    // Ids count up from 0 and are not reused, so -1 stays free to mean failure.
    seeders.insert(nextId, p);
    return nextId++;
}

void TestBed::stopSeeder(int id)
{
    // take() also removes the entry, so the destructor will not delete the process a second time.
    // An unknown id gives null, which makes a repeated stop harmless.
    QProcess *p = seeders.take(id);
    if (!p)
        return;
    p->terminate();
    if (!p->waitForFinished(10000)) {
        p->kill();
        p->waitForFinished(3000);
    }
    delete p;
}

// The process may run 10 s longer than the script's own limit, so that the script gives up first
// and can say why: 60 s for the script means 70000 ms here.
bool TestBed::waitForSeeder(const QByteArray &infoHashHex, const QString &address, int timeoutSeconds)
{
    return run({QStringLiteral("wait-seeders"), QStringLiteral("--tracker"), announceUrl(),
                QStringLiteral("--hash"), QString::fromLatin1(infoHashHex),
                QStringLiteral("--addr"), address,
                QStringLiteral("--timeout"), QString::number(timeoutSeconds)},
               nullptr, (timeoutSeconds + 10) * 1000);
}

// Whole 32-bit words are filled first and the last 0 to 3 bytes one by one. With size 10, two
// words cover bytes 0 to 7 and the loop adds bytes 8 and 9.
QByteArray randomBytes(qint64 size, quint32 seed)
{
    QByteArray data(size, Qt::Uninitialized);
    QRandomGenerator gen(seed);
    gen.fillRange(reinterpret_cast<quint32 *>(data.data()), size / 4);
    for (qint64 i = size / 4 * 4; i < size; ++i)
        data[i] = char(gen.generate());
    return data;
}

// Creates the parent folders, replaces what the file held and counts a short write as failure.
bool writeFile(const QString &path, const QByteArray &data)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(data) == data.size();
}

// An unreadable file gives an empty result, while an empty file still gives 64 hex digits, so
// callers can tell the two apart.
QByteArray fileDigest(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QCryptographicHash h(QCryptographicHash::Sha256);
    h.addData(&f);
    return h.result().toHex();
}

// Searches for the key as it is stored, with its length in front: "pieces" becomes "6:pieces". A
// value such as "i16384e" gives "16384", and "3:abc" gives "abc". A missing key or an unfinished
// value gives an empty result.
QByteArray bencodedValue(const QByteArray &document, const QByteArray &key)
{
    const QByteArray marker = QByteArray::number(key.size()) + ':' + key;
    qsizetype at = document.lastIndexOf(marker);
    if (at < 0)
        return {};
    at += marker.size();
    if (at < document.size() && document.at(at) == 'i') {
        const qsizetype end = document.indexOf('e', at);
        return end < 0 ? QByteArray() : document.mid(at + 1, end - at - 1);
    }
    const qsizetype colon = document.indexOf(':', at);
    if (colon < 0)
        return {};
    const qsizetype length = document.mid(at, colon - at).toLongLong();
    return document.mid(colon + 1, length);
}

qint64 resumeBytesDone(const QByteArray &resumeData, qint64 pieceLength, qint64 totalSize)
{
    if (pieceLength <= 0)
        return 0;
    // Rounds up, since the last piece may be short. 40000 bytes in pieces of 16384 make 3 pieces,
    // and the last one counts 40000 - 2 * 16384 = 7232 bytes.
    const qint64 count = (totalSize + pieceLength - 1) / pieceLength;
    const QByteArray pieces = bencodedValue(resumeData, "pieces");
    // Without pieces of its own the last "pieces" is the info dictionary's hashes.
    if (pieces.size() != count)
        return 0;
    qint64 done = 0;
    for (qint64 i = 0; i < count; ++i) {
        if (pieces.at(i) & 1)
            done += i == count - 1 ? totalSize - i * pieceLength : pieceLength;
    }
    return done;
}
