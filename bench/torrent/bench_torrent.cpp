// Time to download one 256 MiB game from one local seeder over loopback: the client's torrent
// session against qbittorrent-nox, aria2c and a bare TCP-only libtorrent downloader, all
// fetching the same torrent from the same seeder with encryption forced. Then the cost of one
// status refresh tick with 10 torrents downloading.
//
//   tools/in-loopback-netns.sh build/bench/torrent/bench_torrent [work dir]
#include "benchloop.h"
#include "qbittorrentnox.h"
#include "benchfigure.h"
#include "testbed.h"
#include "torrent/sessionfigures.h"
#include "torrent/torrentdisplay.h"
#include "torrent/torrentsession.h"

#include <QCoreApplication>
#include <QCryptographicHash>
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
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <cstdio>

namespace {

// The download runs start the seeder on this address and wait for it by the same address, so both
// calls have to use one value.
const QString seederAddress = QStringLiteral("127.0.0.2");

using BenchLoop::say;
using BenchLoop::pump;
using BenchLoop::wait;

// Times a download through TorrentSession in this process. The clock starts once the session
// exists, so building it is not counted but addTorrent is. The result is in seconds, or -1 after
// ten minutes without reaching Seeding. The session is local and is gone before the caller
// compares and deletes the files.
double ours(const QByteArray &torrent, const QString &save)
{
    TorrentSession session;
    QElapsedTimer t;
    t.start();
    const QByteArray hash = session.addTorrent(torrent, save, save + QStringLiteral("/none.fastresume")).infoHash;
    while (t.elapsed() < 600000) {
        const auto st = session.status(hash);
        if (st && st->state == TorrentState::Seeding)
            return t.nsecsElapsed() / 1e9;
        // The session lives on this thread's event loop, so the wait has to pump rather than
        // sleep. The 10 ms step also limits how finely the end of the download is seen.
        pump(10);
    }
    return -1;
}

// The seconds come from what the Python script prints on stdout, not from a clock here. Output
// that is not a number turns into 0, which main counts as a failure because it requires a time
// above 0.
double bare(const QString &torrentFile, const QString &save)
{
    QProcess p;
    // Errors go straight to the console, which leaves stdout holding just the figure parsed below.
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.start(TestBed::python(), {TestBed::script(), QStringLiteral("download"), QStringLiteral("--torrent"),
                                torrentFile, QStringLiteral("--save"), save});
    if (!p.waitForFinished(600000) || p.exitCode() != 0)
        return -1;
    return p.readAllStandardOutput().trimmed().toDouble();
}

// Times the whole life of the aria2c process, launch and exit included, because its exit is the
// sign that the download is complete.
double aria2(const QString &torrentFile, const QString &save)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QElapsedTimer t;
    t.start();
    // A seed time of 0 makes aria2c quit when the download completes; without it the process would
    // go on seeding and the wait would run on. DHT, local discovery and peer exchange are off, so
    // peers are not sought outside the torrent's tracker.
    p.start(QStringLiteral("aria2c"),
            {QStringLiteral("--seed-time=0"), QStringLiteral("--bt-require-crypto=true"),
             QStringLiteral("--bt-min-crypto-level=plain"), QStringLiteral("--enable-dht=false"),
             QStringLiteral("--enable-dht6=false"), QStringLiteral("--bt-enable-lpd=false"),
             QStringLiteral("--enable-peer-exchange=false"), QStringLiteral("--quiet=true"),
             QStringLiteral("--listen-port=%1").arg(TestBed::freePort(QStringLiteral("127.0.0.1"))),
             QStringLiteral("--dir=") + save, torrentFile});
    if (!p.waitForFinished(600000) || p.exitCode() != 0)
        return -1;
    return t.nsecsElapsed() / 1e9;
}

// Starts qbittorrent-nox before the clock, so its startup is not counted, while handing over the
// torrent is. The profile directory is kept apart from the save directory, which main empties
// around each run.
double qbittorrent(const QString &torrentFile, const QByteArray &hashHex, const QString &save,
                   const QString &profile)
{
    QbittorrentNox qbt;
    if (!qbt.start(profile))
        return -1;
    QElapsedTimer t;
    t.start();
    if (!qbt.add(torrentFile, save))
        return -1;
    while (t.elapsed() < 600000) {
        // A reply without a progress value reads as 0, so the loop keeps polling until the torrent
        // is listed and complete.
        if (qbt.info(hashHex).value(QStringLiteral("progress")).toDouble() >= 1.0)
            return t.nsecsElapsed() / 1e9;
        pump(10);
    }
    return -1;
}

bool sameAsSeed(const QString &seedFile, const QString &gotFile)
{
    return fileDigest(seedFile) == fileDigest(gotFile);
}

} // namespace

// Prepares a tracker, a seed file and a seeder, runs the downloaders one after another, then
// measures the refresh tick with a second seeder. The exit code is 1 only when the tracker or the
// first seeder does not come up; a failed download is reported in the output and the program still
// returns 0.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    qSetMessagePattern(QStringLiteral("%{if-debug}%{endif}"));  // the session's debug lines off
    QTemporaryDir tmp;
    const QString work = argc > 1 ? QString::fromLocal8Bit(argv[1]) : tmp.path();
    // A directory given on the command line is emptied here with everything in it, so it must not
    // hold anything worth keeping.
    QDir(work).removeRecursively();
    QDir().mkpath(work);
    TestBed bed;
    if (!bed.startTracker(work + QStringLiteral("/tracker"))) {
        say(QStringLiteral("no tracker"));
        return 1;
    }

    const qint64 size = 256ll * 1024 * 1024;
    const QString name = QStringLiteral("Gra 256 MiB.bin");
    const QString seedDir = work + QStringLiteral("/seed");
    writeFile(seedDir + QLatin1Char('/') + name, randomBytes(size, 256));
    const QString torrentFile = work + QStringLiteral("/game.torrent");
    const QByteArray hashHex = bed.makeTorrent(seedDir + QLatin1Char('/') + name, torrentFile);
    bed.allow(hashHex);
    QFile tf(torrentFile);
    tf.open(QIODevice::ReadOnly);
    const QByteArray torrent = tf.readAll();

    TestBed::SeedOptions seedOptions;
    seedOptions.tcpOnly = true;
    const int seeder = bed.startSeeder(TestBed::Seeder::Libtorrent, seederAddress, torrentFile, seedDir, seedOptions);
    // The runs begin only after the seeder has been seen for this torrent, otherwise the first
    // downloader would also be timed waiting for it.
    if (seeder < 0 || !bed.waitForSeeder(hashHex, seederAddress)) {
        say(QStringLiteral("no seeder"));
        return 1;
    }
    // Writes the new seed file out to disk first, so that flushing it does not slow down the first
    // run.
    QProcess::execute(QStringLiteral("sync"), {});
    say(QStringLiteral("256 MiB from one libtorrent seeder on %1 (TCP only, encryption forced), one run each:")
            .arg(seederAddress));

    struct Run {
        QString who;
        std::function<double(const QString &)> go;
    };
    const QList<Run> runs{
        {QStringLiteral("bare libtorrent, TCP only"), [&](const QString &s) { return bare(torrentFile, s); }},
        {QStringLiteral("client (TorrentSession)"), [&](const QString &s) { return ours(torrent, s); }},
        {QStringLiteral("qbittorrent-nox"),
         [&](const QString &s) { return qbittorrent(torrentFile, hashHex, s, work + QStringLiteral("/qbt")); }},
        {QStringLiteral("aria2c"), [&](const QString &s) { return aria2(torrentFile, s); }},
    };
    // "quick N": only the client and the bare downloader, N times each, the order swapped
    // every round (for tuning).
    const bool quick = argc > 3 && qstrcmp(argv[2], "quick") == 0;
    // A count that is not a number becomes 0, and then no run takes place.
    const int rounds = quick ? QByteArray(argv[3]).toInt() : 1;
    QList<Run> chosen = runs;
    if (quick)
        chosen = runs.mid(0, 2);
    QList<Run> order;
    for (int i = 0; i < rounds; ++i) {
        // The current order is copied before it is reversed. With "quick 2" the sequence is bare,
        // client, client, bare, so neither side always gets the first place in a round.
        order += chosen;
        if (quick)
            std::reverse(chosen.begin(), chosen.end());
    }
    // Holds one time per name, and a later run of the same name replaces the earlier one. That is
    // enough for the ratios, which are computed only in the full mode with one run each.
    QMap<QString, double> seconds;
    for (const Run &run : order) {
        const QString save = work + QStringLiteral("/down");
        // An empty directory for each run keeps a downloader from finding the previous one's
        // finished file and having nothing to fetch.
        QDir(save).removeRecursively();
        QDir().mkpath(save);
        const double s = run.go(save);
        // A time counts only if the file matches the seed. The comparison happens after the clock
        // has stopped, so hashing 256 MiB is not part of the figure.
        const bool ok = s > 0 && sameAsSeed(seedDir + QLatin1Char('/') + name, save + QLatin1Char('/') + name);
        seconds[run.who] = ok ? s : -1;
        say(QStringLiteral("  %1 %2 s%3").arg(run.who, -28).arg(s, 0, 'f', 2).arg(ok ? QString() : QStringLiteral("  FAILED")));
        QDir(save).removeRecursively();
        // Each run starts with the previous one's 256 MiB written out, not still being flushed.
        QProcess::execute(QStringLiteral("sync"), {});
        pump(1000);
    }
    if (quick)
        return 0;
    // The names used here and below must match the ones in the run list letter for letter, since
    // they are the keys of the map.
    const double mine = seconds[QStringLiteral("client (TorrentSession)")];
    // Against a run that failed there is no ratio.
    auto against = [&](const QString &who) {
        const double theirs = seconds.value(who, -1);
        return mine > 0 && theirs > 0 ? mine / theirs : -1.0;
    };
    const double toQbittorrent = against(QStringLiteral("qbittorrent-nox"));
    const double toBare = against(QStringLiteral("bare libtorrent, TCP only"));
    say(QStringLiteral("  client / qbittorrent-nox: %1 (goal <= 1.0)").arg(toQbittorrent, 0, 'f', 2));
    say(QStringLiteral("  client / bare TCP: %1 (goal <= 1.5)").arg(toBare, 0, 'f', 2));

    bed.stopSeeder(seeder);

    // Refresh tick: 10 torrents downloading slowly from one seeder.
    QStringList torrents;
    QList<QByteArray> hashes;
    for (int i = 0; i < 10; ++i) {
        const QString n = QStringLiteral("Gra %1.bin").arg(i);
        writeFile(seedDir + QLatin1Char('/') + n, randomBytes(16ll * 1024 * 1024, 1000 + i));
        const QString tfile = work + QStringLiteral("/tick%1.torrent").arg(i);
        const QByteArray h = bed.makeTorrent(seedDir + QLatin1Char('/') + n, tfile);
        bed.allow(h);
        torrents << tfile;
        hashes << h;
    }
    TestBed::SeedOptions slow;
    slow.uploadLimit = 1024 * 1024;
    // The first torrent goes to the seeder as its main argument and the other nine through the
    // options, so one process serves all ten.
    slow.moreTorrents = torrents.mid(1);
    // Differs from the first seeder's address, which waitForSeeder also takes to tell whom to wait
    // for.
    const QString tickSeeder = QStringLiteral("127.0.0.3");
    bed.startSeeder(TestBed::Seeder::Libtorrent, tickSeeder, torrents.first(), seedDir, slow);
    for (const QByteArray &h : hashes)
        bed.waitForSeeder(h, tickSeeder);
    TorrentSession session;
    QList<QByteArray> keys;
    for (const QString &tfile : torrents) {
        QFile f(tfile);
        f.open(QIODevice::ReadOnly);
        // The hash returned by the session is kept because the tick looks torrents up by it in the
        // map from statuses(). All ten share one save directory, which works because their file
        // names differ.
        keys << session.addTorrent(f.readAll(), work + QStringLiteral("/tick"), QString()).infoHash;
    }
    QElapsedTimer warm;
    warm.start();
    int downloading = 0;
    // Waits up to 30 s for all ten to be receiving data, so the ticks format real speeds and
    // remaining times. The count starts from zero after each pump; if some never get going, the
    // measurement proceeds with those that did.
    while (warm.elapsed() < 30000 && downloading < 10) {
        pump(200);
        downloading = 0;
        for (const TorrentStatus &st : session.statuses())
            downloading += st.state == TorrentState::Downloading && st.downloadRate > 0;
    }
    // The same tick walking 1000 entries, 10 of which have their torrent in the session
    // (entry widgets and sortList are not part of this figure).
    QList<QByteArray> entries = keys;
    // Fills the list with 990 SHA-1 digests of the numbers 10 to 999, which have the form of info
    // hashes but match no torrent, so each costs just a failed lookup.
    for (int i = entries.size(); i < 1000; ++i)
        entries << QCryptographicHash::hash(QByteArray::number(i), QCryptographicHash::Sha1);
    double tickShare = -1;
    // The first pass walks the 10 real keys, the second all 1000 entries. Both print a line, but
    // tickShare is overwritten, so the final figure comes from the 1000-entry pass.
    for (int pass = 0; pass < 2; ++pass) {
    const QList<QByteArray> &walk = pass == 0 ? keys : entries;
    QList<qint64> costs;
    // Collects the formatted texts so that their construction is really used and paid for within
    // the tick.
    QString sink;
    int active = 0;
    for (int tick = 0; tick < 200; ++tick) {
        QElapsedTimer t;
        t.start();
        // The statuses are fetched once per tick and then looked up by hash, so the number of
        // entries adds lookups but no further calls to the session.
        const QHash<QByteArray, TorrentStatus> all = session.statuses();
        active = 0;
        for (const QByteArray &k : walk) {
            const auto it = all.constFind(k);
            if (it == all.cend())
                continue;
            const TorrentDisplayState state = TorrentDisplay::displayState(*it);
            active += state == TorrentDisplayState::Downloading;
            sink += TorrentDisplay::speed(it->downloadRate);
            sink += TorrentDisplay::remainingTime(it->totalWanted, it->totalWantedDone, it->downloadRate);
        }
        const SessionFigures f = session.sessionFigures();
        sink += f.uploadText();
        sink += f.downloadText();
        // Taken in whole microseconds before the text is cleared and the loop is pumped, so
        // neither of those is counted.
        costs << t.nsecsElapsed() / 1000;
        sink.clear();
        // Lets the session go on downloading between ticks. Two passes of 200 ticks last at least
        // 20 s, and the torrents must not finish before that if the count printed at the end is to
        // stay at 10.
        pump(50);
    }
    // Sorting puts the median at index 100 of 200, the upper of the two middle values, and the
    // maximum last.
    std::sort(costs.begin(), costs.end());
    double mean = 0;
    for (qint64 c : costs)
        mean += c;
    mean /= costs.size();
    say(QStringLiteral("Refresh tick, %1 entries, 10 torrents (%2 downloading at the end): mean %3 us, "
                       "median %4 us, max %5 us; mean = %6 % of the 500 ms period")
            .arg(walk.size()).arg(active).arg(mean, 0, 'f', 0).arg(costs.at(costs.size() / 2))
            .arg(costs.last()).arg(mean / 5000.0, 0, 'f', 4));
    // A 500 ms period is 500000 us, so dividing the mean by 5000 gives percent directly: a mean of
    // 250 us is 0.05 %.
    tickShare = mean / 5000.0;
    }

    BenchFigure::shown(QStringLiteral("256 MiB from one seeder, client (TorrentSession)"),
                       mine > 0 ? BenchFigure::number(mine, 2, " s") : QStringLiteral("failed"));
    BenchFigure::atMost(QStringLiteral("client / qbittorrent-nox, same 256 MiB"), toQbittorrent, 1.0, 2);
    BenchFigure::atMost(QStringLiteral("client / bare TCP-only libtorrent, same 256 MiB"), toBare, 1.5, 2);
    BenchFigure::below(QStringLiteral("status of 10 torrents over 1000 entries per tick (mean, share of 500 ms)"),
                       tickShare, 1.0, 4, " %");
    return 0;
}
