// A game of four files from a swarm on loopback: four python-libtorrent seeders, each on its
// own address and capped, plus an nginx web seed in the torrent's url-list behind a cap of the
// same rate, so the sum of the caps sets the best possible time. In one run:
//   1. the client's torrent session (TorrentSession, as the client adds a game) and
//      qbittorrent-nox: time from adding the torrent to having it all, checked to be the
//      seeders' files, and CPU seconds per GiB;
//   2. the client among bad peers: two honest seeders and the web seed, a seeder that stops
//      sending after 100 MiB and keeps its connections, and one that serves corrupt data for
//      one piece in sixteen; its time against the time the useful capacity allows, beside the
//      client without its network services and the bare library (tools/testbed's downloader),
//      in turns over a few rounds, a fresh swarm of the same kind for each run; the client's
//      connections to each peer counted from /proc/net/tcp;
//   3. the library's own limit: no caps anywhere, the client against the bare library,
//      alternating, time and CPU seconds per GiB.
//
//   tools/in-loopback-netns.sh build/bench/swarm/bench_swarm [game MiB (1024)] [work dir]
#include "benchloop.h"
#include "qbittorrentnox.h"
#include "benchfigure.h"
#include "testbed.h"
#include "torrent/torrentsession.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QHttpMultiPart>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QSet>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <cstdio>
#include <memory>

#include <sys/resource.h>
#include <unistd.h>

namespace {

constexpr qint64 mib = 1024 * 1024;
constexpr qint64 cap = 8 * mib;             // every seeder's and the web seed's rate
constexpr qint64 stallAfter = 100 * mib;    // the staller's bytes before it stops sending
constexpr int corruptEvery = 16;            // the corrupt seeder spoils one piece in this many
constexpr int fileCount = 4;
constexpr int openRounds = 3;               // rounds of each downloader without caps
const QString gameName = QStringLiteral("Gra_roju");

using BenchLoop::say;
using BenchLoop::pump;
using BenchLoop::wait;

double processCpuSeconds()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_utime.tv_sec + u.ru_stime.tv_sec + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// User and system time of another process so far, from /proc.
double cpuSecondsOf(qint64 pid)
{
    QFile f(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray stat = f.readAll();
    const QList<QByteArray> fields = stat.mid(stat.lastIndexOf(')') + 2).split(' ');
    // Fields 14 and 15 of the line; the split starts at field 3.
    if (fields.size() < 13)
        return -1;
    return (fields[11].toLongLong() + fields[12].toLongLong()) / double(sysconf(_SC_CLK_TCK));
}

struct Outcome {
    double seconds = -1;
    double cpuSeconds = -1;
    qint64 payloadBytes = 0;  // what arrived, the bytes fetched again included
};

bool runPython(const QStringList &args, QByteArray *out = nullptr)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.start(TestBed::python(), QStringList{TestBed::script()} + args);
    if (!p.waitForFinished(600000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return false;
    if (out)
        *out = p.readAllStandardOutput().trimmed();
    return true;
}

// A libtorrent seeder started through the test bed's script, for the options TestBed lacks.
class Seeder {
public:
    bool start(const QString &address, const QString &torrentFile, const QString &dataDir,
               const QStringList &extra, qint64 limit = cap)
    {
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.start(TestBed::python(),
                      QStringList{TestBed::script(), QStringLiteral("seed"), QStringLiteral("--kind"),
                                  QStringLiteral("lt"), QStringLiteral("--addr"), address,
                                  QStringLiteral("--port"), QString::number(TestBed::freePort(address)),
                                  QStringLiteral("--torrent"), torrentFile, QStringLiteral("--data"), dataDir,
                                  QStringLiteral("--tcp-only"), QStringLiteral("--upload-limit"),
                                  QString::number(limit)}
                              + extra);
        return process.waitForStarted() && process.waitForReadyRead(30000)
                && process.readLine().startsWith("seeding");
    }
    ~Seeder()
    {
        process.terminate();
        if (!process.waitForFinished(10000))
            process.kill();
        process.waitForFinished();
    }
    QProcess process;
};

// nginx serving the seeders' folder, behind the test bed's throttle on its own address.
class WebSeed {
public:
    bool start(const QString &dir, const QString &root, const QString &address)
    {
        const int nginxPort = TestBed::freePort(QStringLiteral("127.0.0.1"));
        const int port = TestBed::freePort(address);
        QDir().mkpath(dir + QStringLiteral("/logs"));
        QDir().mkpath(dir + QStringLiteral("/tmp"));
        const QString user = getuid() == 0 ? QStringLiteral("user root root;\n") : QString();
        QFile conf(dir + QStringLiteral("/nginx.conf"));
        if (!conf.open(QIODevice::WriteOnly))
            return false;
        conf.write((user + QStringLiteral(
                        "worker_processes 1;\ndaemon off;\npid %1/nginx.pid;\nerror_log %1/logs/error.log;\n"
                        "events { worker_connections 64; }\n"
                        "http {\n  log_format sent '$body_bytes_sent';\n  access_log %1/logs/access.log sent;\n"
                        "  client_body_temp_path %1/tmp; proxy_temp_path %1/tmp;\n"
                        "  fastcgi_temp_path %1/tmp; uwsgi_temp_path %1/tmp; scgi_temp_path %1/tmp;\n"
                        "  default_type application/octet-stream;\n  sendfile on;\n"
                        "  server {\n    listen 127.0.0.1:%2;\n    root %3;\n  }\n}\n")
                               .arg(dir).arg(nginxPort).arg(root))
                           .toUtf8());
        conf.close();
        logPath = dir + QStringLiteral("/logs/access.log");
        nginx.setProcessChannelMode(QProcess::ForwardedChannels);
        nginx.start(QStringLiteral("nginx"), {QStringLiteral("-c"), conf.fileName(), QStringLiteral("-p"), dir,
                                              QStringLiteral("-e"), dir + QStringLiteral("/logs/error.log")});
        throttle.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        throttle.start(TestBed::python(),
                       {TestBed::script(), QStringLiteral("throttle"), QStringLiteral("--listen"),
                        QStringLiteral("%1:%2").arg(address).arg(port), QStringLiteral("--to"),
                        QStringLiteral("127.0.0.1:%1").arg(nginxPort), QStringLiteral("--rate"),
                        QString::number(cap)});
        if (!nginx.waitForStarted() || !throttle.waitForStarted() || !throttle.waitForReadyRead(10000))
            return false;
        for (int i = 0; i < 100; ++i) {
            QTcpSocket s;
            s.connectToHost(QStringLiteral("127.0.0.1"), quint16(nginxPort));
            if (s.waitForConnected(100)) {
                url = QStringLiteral("http://%1:%2/").arg(address).arg(port);
                directUrl = QStringLiteral("http://127.0.0.1:%1/").arg(nginxPort);
                return true;
            }
            QThread::msleep(50);
        }
        return false;
    }
    ~WebSeed()
    {
        for (QProcess *p : {&throttle, &nginx}) {
            p->terminate();
            if (!p->waitForFinished(10000))
                p->kill();
            p->waitForFinished();
        }
    }
    // The bytes of the answers so far (nginx writes its log line when an answer is done).
    qint64 bytesSent() const
    {
        QFile log(logPath);
        if (!log.open(QIODevice::ReadOnly))
            return 0;
        qint64 sum = 0;
        for (const QByteArray &line : log.readAll().split('\n'))
            sum += line.trimmed().toLongLong();
        return sum;
    }
    QString url, directUrl, logPath;
    QProcess nginx, throttle;
};

// The TCP connections the client holds to the swarm's peers, counted from outside the library:
// this network namespace's /proc/net/tcp, sampled while the client runs. The client connects
// from 127.0.0.1 and every seeder has an address of its own (its outgoing connections too), so a
// connection between 127.0.0.1 and a peer's address is the client's, but for the tracker's end
// of a seeder's announce (local port trackerPort). Tells whether the client ever holds two
// connections to one peer, or keeps reconnecting.
class PeerConnections {
public:
    PeerConnections(const QStringList &peers, int trackerPort) : peers(peers), trackerPort(trackerPort) {}

    void sample()
    {
        QFile table(QStringLiteral("/proc/net/tcp"));
        if (!table.open(QIODevice::ReadOnly))
            return;
        QHash<QString, int> now;
        const QList<QByteArray> lines = table.readAll().split('\n');
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const QList<QByteArray> f = lines[i].simplified().split(' ');
            if (f.size() < 4 || f[3] != "01")  // established
                continue;
            const auto [localAddress, localPort] = endpoint(f[1]);
            const auto [remoteAddress, remotePort] = endpoint(f[2]);
            if (localAddress != QLatin1String("127.0.0.1") || localPort == trackerPort
                || !peers.contains(remoteAddress))
                continue;
            seen.insert(remoteAddress + QLatin1Char(' ') + QString::number(localPort) + QLatin1Char(' ')
                        + QString::number(remotePort));
            ++now[remoteAddress];
        }
        for (auto it = now.cbegin(); it != now.cend(); ++it)
            mostAtOnce[it.key()] = std::max(mostAtOnce.value(it.key()), it.value());
    }

    // "127.0.0.7 1/1, ...": per peer, the connections opened and the most held at once.
    QString summary() const
    {
        QStringList parts;
        for (const QString &peer : peers) {
            int opened = 0;
            for (const QString &connection : seen)
                opened += connection.startsWith(peer + QLatin1Char(' '));
            parts << QStringLiteral("%1 %2/%3").arg(peer).arg(opened).arg(mostAtOnce.value(peer));
        }
        return parts.join(QStringLiteral(", "));
    }

    int mostAtOnceToOnePeer() const
    {
        int most = 0;
        for (const int n : mostAtOnce)
            most = std::max(most, n);
        return most;
    }

private:
    // "0100007F:1AE1" -> 127.0.0.1, 6881 (the address as the kernel stores it, little-endian here).
    static std::pair<QString, int> endpoint(const QByteArray &field)
    {
        const QList<QByteArray> parts = field.split(':');
        if (parts.size() != 2)
            return {};
        const quint32 v = parts[0].toUInt(nullptr, 16);
        return {QStringLiteral("%1.%2.%3.%4").arg(v & 0xff).arg((v >> 8) & 0xff).arg((v >> 16) & 0xff).arg(v >> 24),
                parts[1].toInt(nullptr, 16)};
    }

    QStringList peers;
    int trackerPort;
    QSet<QString> seen;
    QHash<QString, int> mostAtOnce;
};

Outcome client(const QByteArray &torrent, const QString &save, const QString &accountDir,
               const TorrentSessionOptions &options = {}, PeerConnections *connections = nullptr)
{
    Outcome outcome;
    TorrentSession session(options);
    const double cpu = processCpuSeconds();
    QElapsedTimer t;
    t.start();
    const QByteArray hash = session.addGameTorrent(torrent, save, accountDir, QString()).infoHash;
    while (t.elapsed() < 900000) {
        const auto st = session.status(hash);
        if (st && st->state == TorrentState::Seeding) {
            outcome.seconds = t.nsecsElapsed() / 1e9;
            outcome.cpuSeconds = processCpuSeconds() - cpu;
            outcome.payloadBytes = st->totalPayloadDownload;
            break;
        }
        if (connections)
            connections->sample();
        pump(20);
    }
    return outcome;
}

// The library alone: tools/testbed's downloader, a python-libtorrent session on the library's
// defaults but for TCP only (the seeders take no uTP) and no DHT, local discovery or port mapping.
Outcome bare(const QString &torrentFile, const QString &save)
{
    Outcome outcome;
    rusage before{}, after{};
    getrusage(RUSAGE_CHILDREN, &before);
    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.start(TestBed::python(), {TestBed::script(), QStringLiteral("download"), QStringLiteral("--torrent"),
                                torrentFile, QStringLiteral("--save"), save});
    if (!p.waitForFinished(900000) || p.exitCode() != 0)
        return outcome;
    getrusage(RUSAGE_CHILDREN, &after);
    auto seconds = [](const timeval &t) { return t.tv_sec + t.tv_usec / 1e6; };
    outcome.seconds = p.readAllStandardOutput().trimmed().toDouble();
    // The whole process: its start and the torrent's check included.
    outcome.cpuSeconds = seconds(after.ru_utime) + seconds(after.ru_stime) - seconds(before.ru_utime)
            - seconds(before.ru_stime);
    return outcome;
}

Outcome qbittorrent(const QString &torrentFile, const QByteArray &hashHex, const QString &save,
                    const QString &profile)
{
    Outcome outcome;
    QbittorrentNox qbt;
    if (!qbt.start(profile))
        return outcome;
    const double cpu = cpuSecondsOf(qbt.processId());
    QElapsedTimer t;
    t.start();
    if (!qbt.add(torrentFile, save))
        return outcome;
    while (t.elapsed() < 900000) {
        const QJsonObject info = qbt.info(hashHex);
        if (info.value(QStringLiteral("progress")).toDouble() >= 1.0) {
            outcome.seconds = t.nsecsElapsed() / 1e9;
            outcome.cpuSeconds = cpuSecondsOf(qbt.processId()) - cpu;
            outcome.payloadBytes = qint64(info.value(QStringLiteral("downloaded")).toDouble());
            break;
        }
        pump(50);
    }
    return outcome;
}

double median(QList<double> values)
{
    if (values.isEmpty())
        return -1;
    std::sort(values.begin(), values.end());
    const qsizetype n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

bool sameFiles(const QString &seedDir, const QString &gotDir, const QStringList &files)
{
    for (const QString &f : files) {
        if (fileDigest(seedDir + QLatin1Char('/') + f) != fileDigest(gotDir + QLatin1Char('/') + f))
            return false;
    }
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    qSetMessagePattern(QStringLiteral("%{if-debug}%{endif}"));  // the session's debug lines off
    const qint64 gameMib = argc > 1 ? QByteArray(argv[1]).toLongLong() : 1024;
    QTemporaryDir tmp;
    const QString work = argc > 2 ? QString::fromLocal8Bit(argv[2]) : tmp.path();
    QDir(work).removeRecursively();
    QDir().mkpath(work);
    // nginx's worker reads the seeders' folder.
    QFile::setPermissions(work, QFile::permissions(work) | QFileDevice::ExeOther | QFileDevice::ReadOther);

    TestBed bed;
    if (!bed.startTracker(work + QStringLiteral("/tracker"))) {
        say(QStringLiteral("no tracker"));
        return 1;
    }

    // The game: four files of a quarter each in one folder.
    const QString seedDir = work + QStringLiteral("/seed");
    const qint64 total = gameMib * mib;
    QStringList files;
    for (int i = 0; i < fileCount; ++i) {
        files << gameName + QStringLiteral("/data%1.pak").arg(i + 1);
        writeFile(seedDir + QLatin1Char('/') + files.last(), randomBytes(total / fileCount, 100 + i));
    }
    const QString webSeedAddress = QStringLiteral("127.0.0.6");
    WebSeed webSeed;
    if (!webSeed.start(work + QStringLiteral("/nginx"), seedDir, webSeedAddress)) {
        say(QStringLiteral("no web seed"));
        return 1;
    }
    const QString torrentFile = work + QStringLiteral("/game.torrent");
    QByteArray hashHex;
    if (!runPython({QStringLiteral("make-torrent"), QStringLiteral("--data"), seedDir + QLatin1Char('/') + gameName,
                    QStringLiteral("--tracker"), bed.announceUrl(), QStringLiteral("--out"), torrentFile,
                    QStringLiteral("--web-seed"), webSeed.url},
                   &hashHex)) {
        say(QStringLiteral("no torrent"));
        return 1;
    }
    bed.allow(hashHex);
    QFile tf(torrentFile);
    tf.open(QIODevice::ReadOnly);
    const QByteArray torrent = tf.readAll();
    const qint64 pieceLength = bencodedValue(torrent, "piece length").toLongLong();

    const QStringList honest{QStringLiteral("127.0.0.2"), QStringLiteral("127.0.0.3"),
                             QStringLiteral("127.0.0.4"), QStringLiteral("127.0.0.5")};
    const double capMib = double(cap) / mib;
    const double ideal = double(total) / (cap * (honest.size() + 1));
    QMap<QString, Outcome> outcomes;
    {
        std::vector<std::unique_ptr<Seeder>> seeders;
        for (const QString &address : honest) {
            seeders.push_back(std::make_unique<Seeder>());
            if (!seeders.back()->start(address, torrentFile, seedDir, {}) || !bed.waitForSeeder(hashHex, address)) {
                say(QStringLiteral("no seeder on ") + address);
                return 1;
            }
        }
        QProcess::execute(QStringLiteral("sync"), {});
        say(QStringLiteral("%1 MiB in %2 files (pieces of %3 KiB): %4 libtorrent seeders and an nginx web seed, "
                           "each at %5 MiB/s; at best %6 s")
                .arg(gameMib).arg(fileCount).arg(pieceLength / 1024).arg(honest.size()).arg(capMib)
                .arg(ideal, 0, 'f', 1));
        for (const QString &who : {QStringLiteral("client"), QStringLiteral("qbittorrent-nox")}) {
            const QString save = work + QStringLiteral("/down");
            QDir(save).removeRecursively();
            QDir().mkpath(save);
            const qint64 webBefore = webSeed.bytesSent();
            Outcome o = who == QLatin1String("client")
                    ? client(torrent, save, work + QStringLiteral("/account"))
                    : qbittorrent(torrentFile, hashHex, save, work + QStringLiteral("/qbt"));
            const bool same = o.seconds > 0 && sameFiles(seedDir, save, files);
            if (!same)
                o.seconds = -1;
            outcomes[who] = o;
            say(QStringLiteral("  %1 %2 s, %3 CPU-s (%4 CPU-s per GiB), %5 MiB received, %6 MiB of them "
                               "from the web seed%7")
                    .arg(who, -16).arg(o.seconds, 0, 'f', 1).arg(o.cpuSeconds, 0, 'f', 1)
                    .arg(o.cpuSeconds * 1024 / gameMib, 0, 'f', 2).arg(o.payloadBytes / double(mib), 0, 'f', 0)
                    .arg((webSeed.bytesSent() - webBefore) / double(mib), 0, 'f', 0)
                    .arg(same ? QString() : QStringLiteral("  FAILED (not the seeders' files)")));
            QDir(save).removeRecursively();
            QDir(work + QStringLiteral("/account")).removeRecursively();
            QProcess::execute(QStringLiteral("sync"), {});
            pump(1000);
        }
    }

    // Bad peers. The corrupt seeder's copy: one piece in corruptEvery spoilt, the rest as sent.
    const QString badDir = work + QStringLiteral("/corrupt");
    struct Spoilt {
        int file;
        qint64 at;
    };
    QList<Spoilt> spoilt;
    {
        const qint64 perFile = total / fileCount;
        for (int i = 0; i < fileCount; ++i) {
            QByteArray data = randomBytes(perFile, 100 + i);
            for (qint64 at = 0; at < perFile; at += pieceLength) {
                const qint64 piece = (i * perFile + at) / pieceLength;
                if (piece % corruptEvery == corruptEvery / 2) {
                    data[at + pieceLength / 2] = char(data[at + pieceLength / 2] ^ 0x5a);
                    spoilt.append({i, at + pieceLength / 2});
                }
            }
            writeFile(badDir + QLatin1Char('/') + files[i], data);
        }
    }
    // How many of the spoilt bytes the corrupt seeder's copy still has: a seeder that found out
    // and fetched good pieces would have turned honest, and the run would measure nothing bad.
    auto stillSpoilt = [&] {
        qsizetype n = 0;
        for (const Spoilt &sp : spoilt) {
            QFile bad(badDir + QLatin1Char('/') + files[sp.file]);
            QFile good(seedDir + QLatin1Char('/') + files[sp.file]);
            if (bad.open(QIODevice::ReadOnly) && good.open(QIODevice::ReadOnly) && bad.seek(sp.at)
                && good.seek(sp.at) && bad.read(1) != good.read(1))
                ++n;
        }
        return n;
    };
    // What the useful capacity allows: the honest seeders and the web seed all along, the
    // staller until its 100 MiB are out, and of the corrupt seeder the good pieces it sends
    // before its first bad one (corruptEvery - 1 of them, on average): a peer that was alone in
    // sending a piece that fails its hash is banned, as it should be, so its later good pieces
    // are out of reach for any sound client.
    const double honestRate = cap * 3;
    const double stallSeconds = double(stallAfter) / cap;
    const double fromOthers = total - double(corruptEvery - 1) * pieceLength;
    const double badIdeal = fromOthers <= (honestRate + cap) * stallSeconds
            ? fromOthers / (honestRate + cap)
            : stallSeconds + (fromOthers - (honestRate + cap) * stallSeconds) / honestRate;
    // Rounds of every downloader in turns (a fresh swarm each time), so that none always
    // runs first or last; BENCH_SWARM_BAD_ROUNDS changes their number.
    bool roundsSet = false;
    const int badRounds = std::max(1, qEnvironmentVariableIntValue("BENCH_SWARM_BAD_ROUNDS", &roundsSet));
    const int roundsOfBad = roundsSet ? badRounds : 3;
    say(QStringLiteral("Bad peers: 2 honest seeders and the web seed, a seeder that stops after %1 MiB "
                       "(connections kept), one with %2 corrupt pieces (1 in %3); the useful capacity "
                       "allows %4 s; a fresh swarm for each run, %5 rounds")
            .arg(stallAfter / mib).arg(spoilt.size()).arg(corruptEvery).arg(badIdeal, 0, 'f', 1).arg(roundsOfBad));
    // Besides the client as it runs: the client without its network services (DHT, local
    // discovery, UPnP, NAT-PMP), and the bare library.
    const QString plainClient = QStringLiteral("client, no DHT/LSD/UPnP/NAT-PMP");
    const QStringList badWho{QStringLiteral("client"), plainClient, QStringLiteral("bare libtorrent")};
    const QStringList swarmPeers{webSeedAddress, QStringLiteral("127.0.0.7"), QStringLiteral("127.0.0.8"),
                                 QStringLiteral("127.0.0.9"), QStringLiteral("127.0.0.10")};
    QMap<QString, QList<double>> badSeconds, badCpu, badBeyond;
    int mostConnectionsToOnePeer = 0;
    bool badRan = true;
    for (int round = 0; round < roundsOfBad; ++round) {
        for (int turn = 0; turn < badWho.size(); ++turn) {
            const QString &who = badWho[(turn + round) % badWho.size()];
            std::vector<std::unique_ptr<Seeder>> seeders;
            const QList<std::pair<QString, QStringList>> swarm{
                {swarmPeers[1], {}},
                {swarmPeers[2], {}},
                {swarmPeers[3], {QStringLiteral("--stop-after"), QString::number(stallAfter)}},
                {swarmPeers[4], {QStringLiteral("--seed-mode")}},
            };
            for (const auto &[address, extra] : swarm) {
                seeders.push_back(std::make_unique<Seeder>());
                const QString data = extra.contains(QStringLiteral("--seed-mode")) ? badDir : seedDir;
                if (!seeders.back()->start(address, torrentFile, data, extra) || !bed.waitForSeeder(hashHex, address)) {
                    say(QStringLiteral("no seeder on ") + address);
                    return 1;
                }
            }
            QProcess::execute(QStringLiteral("sync"), {});
            const QString save = work + QStringLiteral("/down");
            QDir(save).removeRecursively();
            QDir().mkpath(save);
            const qint64 webBefore = webSeed.bytesSent();
            TorrentSessionOptions plain;
            plain.networkServices = false;
            PeerConnections connections(swarmPeers, QUrl(bed.announceUrl()).port());
            Outcome o = who == badWho[0] ? client(torrent, save, work + QStringLiteral("/account"), {}, &connections)
                    : who == plainClient ? client(torrent, save, work + QStringLiteral("/account"), plain, &connections)
                                         : bare(torrentFile, save);
            seeders.clear();
            const bool same = o.seconds > 0 && sameFiles(seedDir, save, files);
            const qsizetype spoiltLeft = stillSpoilt();
            const bool ran = same && spoiltLeft == spoilt.size();
            badRan = badRan && ran;
            if (who != badWho.last())
                mostConnectionsToOnePeer = std::max(mostConnectionsToOnePeer, connections.mostAtOnceToOnePeer());
            say(QStringLiteral("  %1 %2 s, %3 CPU-s, the web seed sent %4 MiB%5%6%7")
                    .arg(who, -32).arg(o.seconds, 0, 'f', 1).arg(o.cpuSeconds, 0, 'f', 1)
                    .arg((webSeed.bytesSent() - webBefore) / double(mib), 0, 'f', 0)
                    .arg(o.payloadBytes ? QStringLiteral(", %1 MiB received beyond the game")
                                                  .arg((o.payloadBytes - total) / double(mib), 0, 'f', 1)
                                        : QString())
                    .arg(who != badWho.last() ? QStringLiteral("; connections opened/most at once: ")
                                                    + connections.summary()
                                              : QString())
                    .arg(!same ? QStringLiteral("  FAILED (not the seeders' files)")
                         : spoiltLeft != spoilt.size()
                             ? QStringLiteral("  FAILED (the corrupt seeder's copy lost %1 of its %2 bad pieces)")
                                   .arg(spoilt.size() - spoiltLeft).arg(spoilt.size())
                             : QString()));
            badSeconds[who] << (ran ? o.seconds : -1);
            badCpu[who] << o.cpuSeconds;
            if (o.payloadBytes)
                badBeyond[who] << (o.payloadBytes - total) / double(mib);
            QDir(save).removeRecursively();
            QDir(work + QStringLiteral("/account")).removeRecursively();
        }
    }
    auto badMedian = [&](const QString &who) { return badRan ? median(badSeconds[who]) : -1; };

    // The library's own limit: no caps anywhere (the web seed straight from nginx), the client
    // against the bare downloader, alternating.
    const QString openTorrentFile = work + QStringLiteral("/open.torrent");
    QByteArray openHash;
    if (!runPython({QStringLiteral("make-torrent"), QStringLiteral("--data"), seedDir + QLatin1Char('/') + gameName,
                    QStringLiteral("--tracker"), bed.announceUrl(), QStringLiteral("--out"), openTorrentFile,
                    QStringLiteral("--web-seed"), webSeed.directUrl},
                   &openHash)) {
        say(QStringLiteral("no torrent"));
        return 1;
    }
    bed.allow(openHash);
    QFile otf(openTorrentFile);
    otf.open(QIODevice::ReadOnly);
    const QByteArray openTorrent = otf.readAll();
    // The client as it runs, the same without DHT, local discovery and port mapping (as the
    // bare downloader has them), and the bare downloader, in turns.
    const QStringList openWho{QStringLiteral("client"), QStringLiteral("client, no DHT/LSD/UPnP"),
                              QStringLiteral("bare libtorrent")};
    QMap<QString, QList<double>> openSeconds, openCpu;
    {
        std::vector<std::unique_ptr<Seeder>> seeders;
        for (const QString &address : honest) {
            seeders.push_back(std::make_unique<Seeder>());
            if (!seeders.back()->start(address, openTorrentFile, seedDir, {}, 0)
                || !bed.waitForSeeder(openHash, address)) {
                say(QStringLiteral("no seeder on ") + address);
                return 1;
            }
        }
        say(QStringLiteral("No caps: the same %1 MiB from the 4 seeders and nginx, %2 rounds").arg(gameMib).arg(openRounds));
        for (int round = 0; round < openRounds; ++round) {
            for (int turn = 0; turn < openWho.size(); ++turn) {
                const QString &who = openWho[(turn + round) % openWho.size()];
                const QString save = work + QStringLiteral("/down");
                QDir(save).removeRecursively();
                QDir().mkpath(save);
                QProcess::execute(QStringLiteral("sync"), {});
                TorrentSessionOptions quiet;
                quiet.networkServices = false;
                Outcome o = who == openWho[0] ? client(openTorrent, save, work + QStringLiteral("/account"))
                        : who == openWho[1] ? client(openTorrent, save, work + QStringLiteral("/account"), quiet)
                                            : bare(openTorrentFile, save);
                const bool same = o.seconds > 0 && sameFiles(seedDir, save, files);
                say(QStringLiteral("  %1 %2 s, %3 CPU-s%4")
                        .arg(who, -24).arg(o.seconds, 0, 'f', 2).arg(o.cpuSeconds, 0, 'f', 2)
                        .arg(same ? QString() : QStringLiteral("  FAILED (not the seeders' files)")));
                openSeconds[who] << (same ? o.seconds : -1);
                openCpu[who] << o.cpuSeconds;
                QDir(save).removeRecursively();
                QDir(work + QStringLiteral("/account")).removeRecursively();
            }
        }
    }

    const Outcome &mine = outcomes[QStringLiteral("client")];
    const Outcome &qbt = outcomes[QStringLiteral("qbittorrent-nox")];
    const QString game = QStringLiteral("%1 MiB, 4 capped seeders + web seed").arg(gameMib);
    BenchFigure::shown(game + QStringLiteral(", at best"), BenchFigure::number(ideal, 1, " s"));
    BenchFigure::shown(game + QStringLiteral(", client"),
                       mine.seconds > 0 ? BenchFigure::number(mine.seconds, 1, " s") : QStringLiteral("failed"));
    BenchFigure::shown(game + QStringLiteral(", qbittorrent-nox"),
                       qbt.seconds > 0 ? BenchFigure::number(qbt.seconds, 1, " s") : QStringLiteral("failed"));
    BenchFigure::atMost(game + QStringLiteral(", client / best"), mine.seconds > 0 ? mine.seconds / ideal : -1, 1.1, 2);
    BenchFigure::atMost(game + QStringLiteral(", client / qbittorrent-nox"),
                        mine.seconds > 0 && qbt.seconds > 0 ? mine.seconds / qbt.seconds : -1, 1.0, 2);
    const double mineCpu = mine.seconds > 0 ? mine.cpuSeconds * 1024 / gameMib : -1;
    const double qbtCpu = qbt.seconds > 0 ? qbt.cpuSeconds * 1024 / gameMib : -1;
    BenchFigure::shown(game + QStringLiteral(", qbittorrent-nox CPU-s per GiB"),
                       qbtCpu >= 0 ? BenchFigure::number(qbtCpu, 2, "") : QStringLiteral("failed"));
    BenchFigure::atMost(game + QStringLiteral(", client CPU-s per GiB (goal: qbittorrent-nox's)"),
                        qbtCpu >= 0 ? mineCpu : -1, qbtCpu >= 0 ? qbtCpu : 0, 2);
    BenchFigure::shown(QStringLiteral("bad peers, the useful capacity allows"), BenchFigure::number(badIdeal, 1, " s"));
    BenchFigure::shown(QStringLiteral("bad peers, client (median)"),
                       badRan ? BenchFigure::number(badMedian(badWho[0]), 1, " s") : QStringLiteral("failed"));
    BenchFigure::atMost(QStringLiteral("bad peers, client / what the useful capacity allows"),
                        badRan ? badMedian(badWho[0]) / badIdeal : -1, 1.1, 2);
    BenchFigure::shown(QStringLiteral("bad peers, client received beyond the game (median)"),
                       badRan && !badBeyond[badWho[0]].isEmpty()
                           ? BenchFigure::number(median(badBeyond[badWho[0]]), 1, " MiB") : QStringLiteral("failed"));
    BenchFigure::shown(QStringLiteral("bad peers, client CPU-s (median)"),
                       badRan ? BenchFigure::number(median(badCpu[badWho[0]]), 1, "") : QStringLiteral("failed"));
    for (const QString &who : {plainClient, badWho.last()}) {
        BenchFigure::shown(QStringLiteral("bad peers, %1 / what the useful capacity allows").arg(who),
                           badRan ? BenchFigure::number(badMedian(who) / badIdeal, 2, "") : QStringLiteral("failed"));
    }
    BenchFigure::shown(QStringLiteral("bad peers, the client's connections to one peer at once (most)"),
                       badRan ? QString::number(mostConnectionsToOnePeer) : QStringLiteral("failed"));
    bool openRan = true;
    for (const QString &who : openWho)
        openRan = openRan && !openSeconds[who].contains(-1);
    for (const QString &who : openWho) {
        BenchFigure::shown(QStringLiteral("no caps, %1: time / CPU-s per GiB (medians)").arg(who),
                           openRan ? QStringLiteral("%1 s / %2").arg(median(openSeconds[who]), 0, 'f', 2)
                                             .arg(median(openCpu[who]) * 1024 / gameMib, 0, 'f', 2)
                                   : QStringLiteral("failed"));
    }
    BenchFigure::atMost(QStringLiteral("no caps, client / bare libtorrent"),
                        openRan ? median(openSeconds[openWho[0]]) / median(openSeconds[openWho[2]]) : -1, 1.1, 2);
    return 0;
}
