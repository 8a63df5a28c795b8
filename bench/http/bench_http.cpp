// HTTP mode against nginx over loopback, in one run: the download manager fetching a
// multi-file game, curl and aria2c fetching the same files from the same server, the
// manager's memory at two game sizes, and the piece check against sha1sum.
#include "http/downloadmanager.h"
#include "http/piececheck.h"
#include "http/torrentmetadata.h"
#include "webseeds.h"

#include "../benchfigure.h"
#include "../benchloop.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QLoggingCategory>
#include <QProcess>
#include <QTest>

#include <algorithm>
#include <cstdio>

#include <sys/resource.h>

namespace {

// Takes the list by value, so sorting leaves the caller's rounds in order. {3, 1, 2} gives 2, and
// {4, 1, 2, 3} gives (2 + 3) / 2 = 2.5. The list must hold at least one value.
double median(QList<double> v)
{
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

// Resident memory now, from the kernel's "VmRSS:" line: the six characters of the label are cut
// off and the first field after the blanks is the number. Gives 0 when the file or the line is
// missing.
long currentRssKiB()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : f.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLong();
    }
    return 0;
}

// The highest resident memory since the process started or since the last resetPeak(), read from
// "VmHWM:" in the same way.
long peakRssKiB()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : f.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toLong();
    }
    return 0;
}

// Writing 5 to clear_refs sets the kernel's high-water mark back to the present resident size.
// Without it, a later run would report the peak of an earlier one.
void resetPeak()
{
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    if (f.open(QIODevice::WriteOnly))
        f.write("5");
}

// Makes a game of `mib` MiB: two big files and several small ones.
QString makeGame(const QString &root, const QString &name, int mib)
{
    const QString dir = root + QLatin1Char('/') + name;
    // Widened before the multiplication, since 2048 MiB and more would overflow an int.
    const qint64 total = qint64(mib) * 1048576;
    // At 256 MiB the two big files take 96 MiB each, and the remaining 64 MiB are split into eight
    // files of 8 MiB.
    const qint64 big = total * 3 / 8;
    const qint64 rest = total - 2 * big;
    writeFileAt(dir + QStringLiteral("/data/a.pak"), randomData(big, 1));
    writeFileAt(dir + QStringLiteral("/data/b.pak"), randomData(big, 2));
    for (int i = 0; i < 8; ++i)
        writeFileAt(dir + QStringLiteral("/small/%1.dat").arg(i), randomData(rest / 8, 10 + i));
    return dir;
}

// User and system time of all threads of this process. Child processes such as curl or aria2c are
// not in it.
double cpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec
        + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// A second result of runManager(), overwritten by each call, so it has to be read before the next
// one.
double lastManagerCpu = 0;
// The event loop's longest stall during the last runManager (with a probe), and the most
// processor time the thread spent in it.
double lastStallMs = -1;
// The probe keeps its two maxima separately, so this value can come from another interval than
// lastStallMs. Both change only in runs with a probe.
double lastStallBusyMs = -1;

// Fetches the torrent's files into an emptied target and returns the wall time in seconds, or -1
// if they were not complete within ten minutes. peakGrowthKiB may be null. It turns this thread's
// event loop while it waits.
double runManager(const WebSeeds &seeds, const QByteArray &torrent, const QString &target,
                  long *peakGrowthKiB, bool probeStalls = false)
{
    TorrentMetadata m;
    m.parse(torrent);
    // Each round has to start from an empty folder, or files left by the round before could spare
    // the manager work.
    QDir(target).removeRecursively();
    QDir().mkpath(target);
    DownloadManager manager;
    bool done = false;
    // Only a report of all files done ends the wait. One such as 9 of 10 is printed and the wait
    // goes on until its time limit; a total of 0 does not count as done.
    QObject::connect(&manager, &DownloadManager::downloadListClearedSignal,
                     [&](int d, int t) { done = t > 0 && d == t; if (t > 0 && d != t) std::fprintf(stderr, "incomplete %d/%d\n", d, t); });
    manager.setDownloadLocation(target);
    manager.setDownloadDirectory(m.name());
    manager.setSeeds(m.seedUrls());
    // The baseline is taken once the manager is set up, so the growth covers the transfer and not
    // what the process held before.
    const long before = currentRssKiB();
    resetPeak();
    QElapsedTimer t;
    t.start();
    const double cpuBefore = cpuSeconds();
    BenchLoop::StallProbe probe;
    // Started before addFiles(), so that time spent blocking inside that call counts as a stall
    // too.
    if (probeStalls)
        probe.start();
    manager.addFiles(m.fileList());
    QTest::qWaitFor([&] { return done; }, 600000);
    const double seconds = t.nsecsElapsed() / 1e9;
    if (probeStalls) {
        // stop() makes a last tick, which also updates the processor time, so longestBusyMs() has
        // to be read after it.
        lastStallMs = probe.stop();
        lastStallBusyMs = probe.longestBusyMs();
    }
    lastManagerCpu = cpuSeconds() - cpuBefore;
    if (peakGrowthKiB)
        *peakGrowthKiB = peakRssKiB() - before;
    return done ? seconds : -1;
}

// Wall time of one command, its process start included, or -1 if it does not start, runs over ten
// minutes or exits with an error.
double runTool(const QString &program, const QStringList &args)
{
    QElapsedTimer t;
    t.start();
    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // The tool's own output, such as the sums of sha1sum, must not mix with the figure lines on
    // standard output.
    p.setStandardOutputFile(QProcess::nullDevice());
    p.start(program, args);
    if (!p.waitForFinished(600000) || p.exitCode() != 0)
        return -1;
    return t.nsecsElapsed() / 1e9;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    // The manager's trace lines (one per file and request) are not the benchmark's output.
    QLoggingCategory::setFilterRules(QStringLiteral("default.debug=false"));
    const int mib = argc > 1 ? atoi(argv[1]) : 256;
    // At least one round is needed: the medians and maxima below read from lists with one value
    // per round.
    const int rounds = argc > 2 ? atoi(argv[2]) : 3;
    // "manager": only the manager's transfer (for a profiler). "stall": only the longest
    // event-loop stall while the manager fetches the game.
    const bool managerOnly = argc > 3 && QByteArray(argv[3]) == "manager";
    const bool stallOnly = argc > 3 && QByteArray(argv[3]) == "stall";

    WebSeeds seeds;
    if (!seeds.start()) {
        std::fprintf(stderr, "nginx did not start\n");
        return 1;
    }
    // The game is made inside the folder that nginx serves, so the torrent is built from the very
    // files that are fetched.
    const QString game = makeGame(seeds.folder("good"), QStringLiteral("Gra"), mib);
    if (stallOnly) {
        const QByteArray torrent =
            makeTorrent(game, {seeds.url("good")}, 1048576, TorrentKind::Hybrid);
        QTemporaryDir work;
        QList<double> stalls, busy, times;
        for (int r = 0; r < rounds; ++r) {
            times << runManager(seeds, torrent, work.filePath(QStringLiteral("m")), nullptr, true);
            stalls << lastStallMs;
            busy << lastStallBusyMs;
            std::printf("round %d: %.3f s, longest stall %.1f ms (%.1f ms of it on the processor)\n",
                        r + 1, times.last(), stalls.last(), busy.last());
        }
        const bool ran = std::all_of(times.cbegin(), times.cend(), [](double t) { return t > 0; });
        // The worst round counts here, not the median: stalls of 12, 61 and 14 ms give 61 and miss
        // the goal of 50. If any round failed, -1 is passed instead and the figure reads "failed".
        const double worst = *std::max_element(stalls.cbegin(), stalls.cend());
        BenchFigure::atMost(
            QStringLiteral("longest event-loop stall while fetching %1 MiB from nginx").arg(mib),
            ran ? worst : -1, 50, 1, " ms");
        BenchFigure::shown(QStringLiteral("processor time of the thread in its longest stall"),
                           BenchFigure::number(*std::max_element(busy.cbegin(), busy.cend()), 1,
                                               " ms"));
        BenchFigure::shown(QStringLiteral("%1 MiB fetched by DownloadManager").arg(mib),
                           BenchFigure::number(median(times), 3, " s"));
        return 0;
    }
    // A quarter of the size, but at least 1 MiB: 256 gives 64, while 3 / 4 would round down to 0.
    const QString small = makeGame(seeds.folder("good"), QStringLiteral("Mala"), std::max(1, mib / 4));
    // libtorrent's default torrent: a hybrid whose v1 file list pads every file to a piece.
    const QByteArray torrent = makeTorrent(game, {seeds.url("good")}, 1048576, TorrentKind::Hybrid);
    const QByteArray smallTorrent =
        makeTorrent(small, {seeds.url("good")}, 1048576, TorrentKind::Hybrid);
    TorrentMetadata meta;
    meta.parse(torrent);
    QStringList urls, paths;
    QTemporaryDir work;
    // urls and paths share their index, which the argument lists for curl and aria2c rely on.
    // "Gra/" has to match the folder name given to makeGame() above.
    for (const DownloadFile &f : meta.fileList()) {
        urls << seeds.url("good") + QStringLiteral("Gra/") + f.path;
        paths << f.path;
    }

    QList<double> manager, managerCpu, curl, aria;
    long growthBig = 0, growthSmall = 0;
    for (int r = 0; r < rounds; ++r) {
        // growthBig is overwritten in each round, so the figure shown at the end is that of the
        // last round, not a median.
        manager << runManager(seeds, torrent, work.filePath(QStringLiteral("m")), &growthBig);
        managerCpu << lastManagerCpu;
        if (managerOnly)
            continue;
        QDir(work.filePath(QStringLiteral("c"))).removeRecursively();
        QStringList curlArgs{QStringLiteral("-s"), QStringLiteral("--create-dirs")};
        // curl pairs each -o with a URL in order. One process fetches them all, one after another.
        for (int i = 0; i < urls.size(); ++i)
            curlArgs << QStringLiteral("-o") << work.filePath(QStringLiteral("c/") + paths[i]) << urls[i];
        curl << runTool(QStringLiteral("curl"), curlArgs);
        QDir(work.filePath(QStringLiteral("a"))).removeRecursively();
        QFile list(work.filePath(QStringLiteral("aria.txt")));
        list.open(QIODevice::WriteOnly);
        // In aria2c's input file an indented line holds options for the URL above it, so the two
        // blanks before "out=" are needed.
        for (int i = 0; i < urls.size(); ++i)
            list.write((urls[i] + QStringLiteral("\n  out=") + paths[i] + QLatin1Char('\n')).toUtf8());
        // Closing writes out the buffered list before aria2c opens it.
        list.close();
        // One file at a time over one connection, without reserving disk space first, to keep the
        // comparison with curl even.
        aria << runTool(QStringLiteral("aria2c"),
                        {QStringLiteral("-q"), QStringLiteral("-j1"), QStringLiteral("-x1"),
                         QStringLiteral("--file-allocation=none"), QStringLiteral("-d"),
                         work.filePath(QStringLiteral("a")), QStringLiteral("-i"), list.fileName()});
    }
    if (managerOnly) {
        std::printf("DownloadManager %.3f s, CPU of all its threads %.3f s\n", median(manager),
                    median(managerCpu));
        return 0;
    }
    // Only the memory growth of this run is used. It also overwrites lastManagerCpu, whose values
    // are already kept in managerCpu.
    runManager(seeds, smallTorrent, work.filePath(QStringLiteral("s")), &growthSmall);

    // Piece check vs sha1sum over the same files (the files are in the page cache for both).
    QList<double> check, sha;
    QList<PieceCheck::File> files;
    QStringList sumArgs;
    for (const TorrentMetadata::TorrentFileEntry &e : meta.entries()) {
        // Padding fills the rest of a piece but has no file on disk, so it goes in without a path
        // and sha1sum never sees it. In a 1 MiB game, the 384 KiB of a.pak would need 640 KiB to
        // fill its piece.
        if (e.padding) {
            files.append({QString(), e.length, true});
            continue;
        }
        files.append({game + QLatin1Char('/') + e.path, e.length});
        sumArgs << game + QLatin1Char('/') + e.path;
    }
    bool ok = true;
    for (int r = 0; r < rounds; ++r) {
        QElapsedTimer t;
        t.start();
        // run() stands left of the && so that it is still carried out, and timed, after a round
        // that found a mismatch.
        ok = PieceCheck::run(files, meta.pieceLength(), meta.pieceHashes()).ok && ok;
        check << t.nsecsElapsed() / 1e9;
        sha << runTool(QStringLiteral("sha1sum"), sumArgs);
    }

    const double mbs = double(mib);
    std::printf("game: %d MiB in %lld files, nginx on loopback, %d rounds (medians)\n", mib,
                qint64(urls.size()), rounds);
    std::printf("  DownloadManager %.3f s (%.0f MiB/s), CPU of all its threads %.3f s\n",
                median(manager), mbs / median(manager), median(managerCpu));
    std::printf("  curl            %.3f s (%.0f MiB/s)\n", median(curl), mbs / median(curl));
    std::printf("  aria2c          %.3f s (%.0f MiB/s)\n", median(aria), mbs / median(aria));
    std::printf("  manager peak memory growth: %ld KiB at %d MiB, %ld KiB at %d MiB\n",
                growthBig, mib, growthSmall, std::max(1, mib / 4));
    std::printf("  piece check     %.3f s (%s), sha1sum %.3f s\n", median(check),
                ok ? "all pieces match" : "MISMATCH", median(sha));

    const QString label = QStringLiteral("%1 MiB game, %2 files, from nginx").arg(mib).arg(urls.size());
    // Guards the ratios below: two failed medians of -1 would divide to 1 and pass for a met goal.
    const bool ran = median(manager) > 0 && median(curl) > 0 && median(aria) > 0;
    BenchFigure::shown(label + QStringLiteral(", DownloadManager"),
                       BenchFigure::number(median(manager), 3, " s"));
    BenchFigure::shown(label + QStringLiteral(", curl"), BenchFigure::number(median(curl), 3, " s"));
    BenchFigure::shown(label + QStringLiteral(", aria2c"), BenchFigure::number(median(aria), 3, " s"));
    // Both fetch the same bytes, so the ratio of speeds is the inverse ratio of times: 0.45 s for
    // curl against 0.50 s for the manager gives 0.90, just met.
    BenchFigure::atLeast(QStringLiteral("throughput, DownloadManager / curl"),
                         ran ? median(curl) / median(manager) : -1, 0.9, 2);
    BenchFigure::atLeast(QStringLiteral("throughput, DownloadManager / aria2c"),
                         ran ? median(aria) / median(manager) : -1, 1.0, 2);
    // Flat: the growth of the peak memory over the transfer does not follow the game's size
    // (bounded by the 32 MiB the network thread may read ahead).
    BenchFigure::atMost(QStringLiteral("peak memory growth during the %1 MiB transfer").arg(mib),
                        growthBig / 1024.0, 32, 1, " MiB");
    // Shown without a goal, to compare with the larger game's growth above.
    BenchFigure::shown(QStringLiteral("peak memory growth during the %1 MiB transfer")
                           .arg(std::max(1, mib / 4)),
                       BenchFigure::number(growthSmall / 1024.0, 1, " MiB"));
    BenchFigure::holds(QStringLiteral("piece check finds every piece of the served game"), ok,
                       ok ? QStringLiteral("all match") : QStringLiteral("mismatch"),
                       QStringLiteral("all match"));
    // Again times turned into a speed ratio: 0.40 s for sha1sum against 0.50 s for the check gives
    // 0.80. The time of sha1sum includes starting its process.
    BenchFigure::atLeast(QStringLiteral("piece check speed / sha1sum, same files"),
                         median(check) > 0 ? median(sha) / median(check) : -1, 0.8, 2);
    // A missed goal does not change the exit code; it shows only in the figure lines.
    return 0;
}
