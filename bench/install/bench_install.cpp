// The install-state pass of the refresh loop: every tenth tick (every 5 s) the entries without
// a torrent in the session that are downloaded have their install state decided again, from
// the Wine prefix's registry files and the installer folders. Measured with 1000 downloaded
// entries (a third installed under Wow6432Node, a third under the 64-bit key, a third not
// installed) and a generated system.reg of about 5 MB in Wine's format:
//  - the tenth tick against an ordinary tick of the same list (GameTransfers::refresh with the
//    install check hooked in as the main window hooks it), as a share of the 5 s period;
//  - the pass alone (refreshInstallState for every entry) with the registry file unchanged;
//  - the first pass after the registry file changed (read and index it again).
// Also the ordinary tick (status of every entry, list order) as a share of its 500 ms period,
// and a prefix with many programs: a system.reg of 35 MB saved again by Wine, read and indexed
// on the GUI thread (as it was) against on a worker (the GUI thread only looks at the file).
//   bench_install [rounds=20] [work dir] [entries=1000]

#include "benchloop.h"
#include "benchfigure.h"

#include "install/gameinstaller.h"
#include "install/wineregistry.h"
#include "library/gameentry.h"
#include "library/gamelist.h"
#include "library/gamerecord.h"
#include "mainwindow/gametransfers.h"
#include "torrent/torrentsession.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <QWidget>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// The third argument replaces this in main before any data is made. The registry keys, the folders
// and the records are all counted with it, so game number g means the same game in each.
int entryCount = 1000;
// A lower bound for systemRegistry: it stops after the turn that reaches 5,242,880 bytes, so the
// file comes out slightly larger.
constexpr qint64 registryTarget = 5 * 1024 * 1024;
// Returned by the account provider and also stored in every record, so the entries belong to the
// account the list asks about.
const QString account = QStringLiteral("gracz@example.com");

using BenchLoop::say;

// Drops debug and info messages so that logging does not mix with the figures; warnings and worse
// still reach stderr.
void quiet(QtMsgType type, const QMessageLogContext &, const QString &text)
{
    if (type != QtDebugMsg && type != QtInfoMsg)
        std::fprintf(stderr, "%s\n", qPrintable(text));
}

// Groups of 8-4-4-4-12 upper-case hex digits in braces. rightJustified only pads and never cuts,
// so the bounds and the 48-bit mask are what keep each group at its width: 0x2a as the first group
// gives 0000002A.
QByteArray guid(QRandomGenerator &random)
{
    return QByteArray("{") + QByteArray::number(random.generate(), 16).rightJustified(8, '0').toUpper()
           + '-' + QByteArray::number(random.bounded(0x10000), 16).rightJustified(4, '0').toUpper()
           + '-' + QByteArray::number(random.bounded(0x10000), 16).rightJustified(4, '0').toUpper()
           + '-' + QByteArray::number(random.bounded(0x10000), 16).rightJustified(4, '0').toUpper()
           + '-' + QByteArray::number(random.generate64() & 0xffffffffffffULL, 16).rightJustified(12, '0').toUpper()
           + '}';
}

QByteArray hexList(QRandomGenerator &random, int bytes)
{
    // Wine breaks hex lists after about 76 columns with a backslash.
    QByteArray out;
    int column = 20;
    for (int i = 0; i < bytes; ++i) {
        out += QByteArray::number(random.bounded(256), 16).rightJustified(2, '0');
        // The last byte gets neither a comma nor a break; a trailing backslash would join the next
        // value to this one.
        if (i + 1 < bytes) {
            out += ',';
            column += 3;
            if (column > 76) {
                out += "\\\n  ";
                column = 2;
            }
        }
    }
    return out;
}

// A system.reg as Wine writes it: COM classes, file types, services and the like, plus the
// install keys of the games.
QByteArray systemRegistry(int games, qint64 target = registryTarget)
{
    // A fixed seed, so that runs with the same number of games measure the same registry.
    QRandomGenerator random(42);
    QByteArray reg = "WINE REGISTRY Version 2\n;; All keys relative to \\\\Machine\n\n#arch=win64\n\n";
    // Writes the key as it is given, so callers pass the backslashes already doubled as the file
    // format wants them. Each call also draws from the shared generator, so adding a section
    // changes all the random data after it.
    auto section = [&](const QByteArray &key) {
        reg += '[' + key + "] 1700000000\n#time=1d9" + QByteArray::number(random.generate64() & 0xffffffffffffULL, 16) + '\n';
    };
    // The remainder by 3 picks the place of the key: 0 under Wow6432Node, 1 under the 64-bit key,
    // 2 none. For 1000 games that is 334, 333 and 333, so 667 install keys.
    for (int g = 0; g < games; ++g) {
        const QByteArray name = "Vendor " + QByteArray::number(g) + "\\\\Game " + QByteArray::number(g);
        if (g % 3 == 0)
            section("Software\\\\Wow6432Node\\\\" + name);
        else if (g % 3 == 1)
            section("Software\\\\" + name);
        else
            continue;
        // The path ends in an escaped backslash followed by the closing quote. The version is one
        // digit after seven zeros, hence the remainder by 10: a dword has eight digits.
        reg += "\"InstallDir\"=\"C:\\\\Games\\\\Game " + QByteArray::number(g) + "\\\\\"\n"
               "\"Version\"=dword:0000000" + QByteArray::number(g % 10) + "\n";
    }
    const char *const dlls[] = {"ole32", "shell32", "mshtml", "quartz", "msxml3", "dxdiagn", "wbemprox"};
    // The size is looked at only between turns. If the games' keys alone reach the target, no
    // filler is written. Seven names against four kinds of section have no common factor, so every
    // pairing turns up within 28 turns.
    for (int i = 0; reg.size() < target; ++i) {
        const QByteArray id = guid(random);
        const QByteArray dll = dlls[i % 7];
        switch (i % 4) {
        case 0:
            section("Software\\\\Classes\\\\CLSID\\\\" + id);
            reg += "@=\"" + dll + " class object " + QByteArray::number(i) + "\"\n";
            section("Software\\\\Classes\\\\CLSID\\\\" + id + "\\\\InprocServer32");
            reg += "@=\"C:\\\\windows\\\\system32\\\\" + dll + ".dll\"\n\"ThreadingModel\"=\"Both\"\n";
            break;
        case 1:
            section("Software\\\\Classes\\\\Interface\\\\" + id);
            reg += "@=\"I" + dll + QByteArray::number(i) + "\"\n";
            section("Software\\\\Classes\\\\Interface\\\\" + id + "\\\\ProxyStubClsid32");
            reg += "@=\"" + guid(random) + "\"\n";
            break;
        case 2:
            section("Software\\\\Microsoft\\\\Windows\\\\CurrentVersion\\\\Uninstall\\\\" + id);
            // The doubled backslashes put the \x escapes themselves into the file, so a reader has
            // to decode them. The size is below 0x1000 and padded to four digits, which with the
            // four fixed zeros makes the eight of a dword.
            reg += "\"DisplayName\"=\"Component " + QByteArray::number(i) + " \\x017c\\x00f3\\x0142w\"\n"
                   "\"UninstallString\"=str(2):\"%SystemRoot%\\\\system32\\\\msiexec.exe /x" + id + "\"\n"
                   "\"EstimatedSize\"=dword:0000" + QByteArray::number(random.bounded(0x1000), 16).rightJustified(4, '0') + "\n";
            break;
        case 3:
            section("System\\\\CurrentControlSet\\\\Services\\\\svc" + QByteArray::number(i));
            // The long hex lists give the reader values that run over several lines, joined by a
            // backslash at the line end.
            reg += "\"ImagePath\"=hex(2):" + hexList(random, 60) + "\n"
                   "\"Start\"=dword:00000003\n\"Type\"=dword:00000010\n"
                   "\"Data\"=hex:" + hexList(random, 40) + "\n";
            break;
        }
        reg += '\n';
    }
    return reg;
}

// Takes a copy, so sorting leaves the caller's samples in the order they were measured. With an
// even count it returns the upper of the two middle values: 1, 2, 3, 4 gives 3. No samples give 0.
double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

double maxOf(const std::vector<double> &values)
{
    // max_element returns the end iterator for an empty list, which must not be dereferenced.
    return values.empty() ? 0 : *std::max_element(values.begin(), values.end());
}

} // namespace

int main(int argc, char *argv[])
{
    // Has to come before QApplication, which picks its platform plugin as it is constructed. With
    // this one no display is needed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qInstallMessageHandler(quiet);
    QApplication app(argc, argv);
    // Text that is not a number converts to 0 and so becomes one round, not the default 20.
    const int rounds = argc > 1 ? qMax(1, QString::fromLocal8Bit(argv[1]).toInt()) : 20;
    // Removed with all its contents when main returns, also on the early returns. A work directory
    // given by the caller is left in place.
    QTemporaryDir temporary;
    // An empty second argument also selects the temporary directory, so the number of entries can
    // be given without naming a directory.
    const QString root = argc > 2 && argv[2][0] ? QString::fromLocal8Bit(argv[2]) : temporary.path();
    if (argc > 3)
        entryCount = qMax(1, QString::fromLocal8Bit(argv[3]).toInt());

    const QString prefix = root + QStringLiteral("/cache/wine");
    QDir().mkpath(prefix + QStringLiteral("/dosdevices"));
    QDir().mkpath(prefix + QStringLiteral("/drive_c"));
    // The target is relative to dosdevices, where the link lies. In a reused work directory the
    // link is already there and the call merely returns false.
    QFile::link(QStringLiteral("../drive_c"), prefix + QStringLiteral("/dosdevices/c:"));
    const QByteArray registry = systemRegistry(entryCount);
    {
        // The block closes the file, and so flushes it, before anything reads the registry.
        QFile file(prefix + QStringLiteral("/system.reg"));
        if (!file.open(QIODevice::WriteOnly) || file.write(registry) != registry.size()) {
            say(QStringLiteral("cannot write ") + file.fileName());
            return 1;
        }
    }
    const QString downloads = root + QStringLiteral("/Gry");
    for (int g = 0; g < entryCount; ++g)
        QDir().mkpath(downloads + QStringLiteral("/Game %1/setup").arg(g));

    // Declared before the objects that are given a pointer to it, so it is destroyed after them.
    QWidget content;
    auto *layout = new QVBoxLayout(&content);
    GameList games(&content, layout, nullptr);
    games.setAccountEmailProvider([] { return account; });
    GameInstaller installer(&content);
    // Connected before the entries are added, so that requests made while they are being listed
    // reach the installer.
    QObject::connect(&games, &GameList::installStateRequested, &installer,
                     &GameInstaller::showInstallState);
    installer.setWinePrefix(prefix);
    TorrentSessionOptions options;
    // Loopback only, and port 0 lets the system choose a free one, so a run cannot clash with
    // another program over a port.
    options.listenInterfaces = QStringLiteral("127.0.0.1:0");
    options.networkServices = false;
    TorrentSession session(options);
    GameTransfers transfers(&session, &games, nullptr, &content);
    // Captured by reference below, so changing it switches the check on or off without registering
    // another callback.
    bool hooked = true;
    transfers.setInstallStateCheck([&](GameEntry *entry) {
        if (hooked)
            installer.refreshInstallState(entry);
    });
    transfers.setInstallPass([&](bool held) { installer.holdFileChecks(held); });

    QElapsedTimer clock;
    clock.start();
    QList<GameEntry *> entries;
    // In one batch, as the main window lists a library.
    games.beginBatch();
    for (int g = 0; g < entryCount; ++g) {
        GameRecord record;
        record.gameTitle = QStringLiteral("Game %1").arg(g);
        record.torrentUrl = QStringLiteral("http://127.0.0.1:1/game%1.torrent").arg(g);
        record.user = account;
        record.savePath = downloads;
        record.isDownloaded = true;
        record.setupPath = QStringLiteral("Game %1\\setup\\setup.exe").arg(g);
        record.gameExe = QStringLiteral("\"bin\\game.exe\" -window -lang pl");
        // The last part is the value's name, the rest its key. The path never mentions
        // Wow6432Node: for game 3 the file has the key under Software\Wow6432Node\Vendor 3, so it
        // is found only by looking in both places.
        record.regPath = QStringLiteral("HKEY_LOCAL_MACHINE\\Software\\Vendor %1\\Game %1\\InstallDir").arg(g);
        entries << games.addGameEntry(record, std::nullopt);
    }
    games.endBatch();
    const double listing = clock.nsecsElapsed() / 1e6;
    // Counted by the button's text, before any timed tick. The 667 keys written for 1000 games are
    // the number to hold the printed count against.
    int installed = 0;
    for (GameEntry *entry : std::as_const(entries))
        installed += entry->actionButtonText() == QLatin1String("uruchom");
    say(QStringLiteral("system.reg: %1 bytes; %2 downloaded entries, %3 installed; listing them: %4 ms")
            .arg(registry.size()).arg(entryCount).arg(installed).arg(listing, 0, 'f', 1));

    // Ticks: time every tick; the tenth ones run the pass.
    std::vector<double> tenth, ordinary, tenthWithout;
    // Any ten ticks in a row contain one whose number divides by ten, so 20 rounds make 200 ticks:
    // 20 tenth ones and 180 ordinary.
    for (int t = 1; t <= rounds * 10; ++t) {
        clock.restart();
        transfers.refresh();
        const double ms = clock.nsecsElapsed() / 1e6;
        (transfers.tickCount() % 10 == 0 ? tenth : ordinary).push_back(ms);
        // Outside the timed part: work the tick has queued is done here and does not pile up into
        // a later sample.
        QCoreApplication::processEvents();
    }
    // The same ticks again with the check doing nothing. The install pass hook stays set in both
    // series, so their difference is the cost of refreshInstallState.
    hooked = false;
    for (int t = 1; t <= rounds * 10; ++t) {
        clock.restart();
        transfers.refresh();
        const double ms = clock.nsecsElapsed() / 1e6;
        // Only tenth ticks are kept, so whatever else a tick does just then is on both sides of
        // the comparison.
        if (transfers.tickCount() % 10 == 0)
            tenthWithout.push_back(ms);
        QCoreApplication::processEvents();
    }
    hooked = true;

    // The pass alone, registry unchanged.
    std::vector<double> pass;
    for (int r = 0; r < rounds; ++r) {
        clock.restart();
        // The same bracket the hook sets in a tick, timed here without the rest of the refresh.
        installer.holdFileChecks(true);
        for (GameEntry *entry : std::as_const(entries))
            installer.refreshInstallState(entry);
        installer.holdFileChecks(false);
        pass.push_back(clock.nsecsElapsed() / 1e6);
    }

    // The first pass after Wine saved the registry again (a new file renamed over the old).
    std::vector<double> changed;
    const QString path = prefix + QStringLiteral("/system.reg");
    for (int r = 0; r < qMin(rounds, 10); ++r) {
        // QFile::copy and QFile::rename refuse an existing target, so a leftover copy goes first,
        // and the old registry before the rename. The contents stay the same; only the file is
        // another one.
        QFile::remove(path + QStringLiteral(".new"));
        QFile::copy(path, path + QStringLiteral(".new"));
        QFile::remove(path);
        QFile::rename(path + QStringLiteral(".new"), path);
        // Started after the swap, so copying the file is not part of the sample.
        clock.restart();
        installer.holdFileChecks(true);
        for (GameEntry *entry : std::as_const(entries))
            installer.refreshInstallState(entry);
        installer.holdFileChecks(false);
        changed.push_back(clock.nsecsElapsed() / 1e6);
    }

    // A system.reg of 35 MB saved again: the GUI thread's part of the first look after it,
    // read at once as before, and with the read on a worker (and how long until its contents
    // answer).
    const QString largePrefix = root + QStringLiteral("/cache/wine-large");
    QDir().mkpath(largePrefix);
    const QString largePath = largePrefix + QStringLiteral("/system.reg");
    qint64 largeSize = 0;
    {
        // Local to the block, so the 35 MB buffer is freed before the timings; only its size is
        // kept for the report.
        const QByteArray large = systemRegistry(entryCount, 35 * 1024 * 1024);
        largeSize = large.size();
        QFile file(largePath);
        if (!file.open(QIODevice::WriteOnly) || file.write(large) != large.size()) {
            say(QStringLiteral("cannot write ") + file.fileName());
            return 1;
        }
    }
    auto saveAgain = [&] {
        QFile::remove(largePath + QStringLiteral(".new"));
        QFile::copy(largePath, largePath + QStringLiteral(".new"));
        QFile::remove(largePath);
        QFile::rename(largePath + QStringLiteral(".new"), largePath);
    };
    // Game 1 has remainder 1, so its key is under the 64-bit Software branch. The answer is not
    // used; the calls are there for the read they cause.
    const QString askedKey = QStringLiteral("HKEY_LOCAL_MACHINE\\Software\\Vendor 1\\Game 1");
    std::vector<double> atOnce, onWorkerGui, onWorkerReady, onWorkerStall, onWorkerBusy;
    {
        // Never told to read in the background, so the time of value() includes reading and
        // indexing the whole file.
        WineRegistry plain(largePrefix);
        for (int r = 0; r < qMin(rounds, 5); ++r) {
            saveAgain();
            clock.restart();
            plain.value(askedKey, QStringLiteral("InstallDir"));
            atOnce.push_back(clock.nsecsElapsed() / 1e6);
        }
    }
    {
        WineRegistry worker(largePrefix);
        bool ready = false;
        worker.readInBackground([&ready] { ready = true; });
        // The first look loads the file. Waiting for it here keeps that load out of the rounds
        // below, which measure a change to a file already known.
        worker.value(askedKey, QStringLiteral("InstallDir"));
        while (worker.isReading())
            BenchLoop::pump(5);
        for (int r = 0; r < qMin(rounds, 5); ++r) {
            saveAgain();
            // Cleared before the lookup that starts the read; left true from the round before, it
            // would end the wait at once.
            ready = false;
            // A new probe each round, started after the file was saved again, so copying 35 MB on
            // this thread does not count as a stall.
            BenchLoop::StallProbe probe(5);
            probe.start();
            QElapsedTimer total;
            total.start();
            clock.restart();
            worker.value(askedKey, QStringLiteral("InstallDir"));
            // Taken as soon as value() returns: this is only the caller's share, while total runs
            // on until the callback reports the new contents.
            onWorkerGui.push_back(clock.nsecsElapsed() / 1e6);
            while (!ready)
                BenchLoop::pump(2);
            onWorkerReady.push_back(total.nsecsElapsed() / 1e6);
            // The stall includes time in which other programs had the processor. The busy time
            // does not, so that is the figure held against a limit below.
            onWorkerStall.push_back(probe.stop());
            onWorkerBusy.push_back(probe.longestBusyMs());
        }
    }

    // In ms: ten ticks of 500 ms.
    const double period = 5000.0;
    say(QStringLiteral("ordinary tick (%1 entries, no torrents): median %2 ms, max %3 ms")
            .arg(entryCount).arg(median(ordinary), 0, 'f', 2).arg(maxOf(ordinary), 0, 'f', 2));
    say(QStringLiteral("tenth tick with the install pass: median %1 ms, max %2 ms; without it: median %3 ms")
            .arg(median(tenth), 0, 'f', 2).arg(maxOf(tenth), 0, 'f', 2).arg(median(tenthWithout), 0, 'f', 2));
    say(QStringLiteral("install pass alone, registry unchanged: median %1 ms, max %2 ms")
            .arg(median(pass), 0, 'f', 2).arg(maxOf(pass), 0, 'f', 2));
    say(QStringLiteral("install pass after the registry file changed (the GUI thread's part; read on a worker): median %1 ms")
            .arg(median(changed), 0, 'f', 2));
    // A difference of two medians, so noise can make it slightly negative when the pass costs next
    // to nothing.
    const double extra = median(tenth) - median(tenthWithout);
    // The share in percent: 25 ms extra gives 100 * 25 / 5000 = 0.5, and the limit of 1 stands for
    // 50 ms.
    BenchFigure::below(QStringLiteral("every-tenth-tick install pass, %1 downloaded entries, 5 MB system.reg "
                                      "(median extra cost of the tick, share of 5 s)").arg(entryCount),
                       100.0 * extra / period, 1, 3, " %");
    // Measured against the tick's own period, so here the limit of 1 percent is 5 ms.
    BenchFigure::below(QStringLiteral("ordinary refresh tick with the list order, %1 entries without torrents "
                                      "(median, share of 500 ms)").arg(entryCount),
                       100.0 * median(ordinary) / 500.0, 1, 3, " %");
    BenchFigure::shown(QStringLiteral("the pass alone, registry unchanged (median)"),
                       BenchFigure::number(median(pass), 2, " ms"));
    BenchFigure::shown(QStringLiteral("the first pass after Wine saved the registry (5 MB read on a worker; GUI thread, median)"),
                       BenchFigure::number(median(changed), 1, " ms"));
    say(QStringLiteral("system.reg of %1 bytes saved again: read and indexed at once %2 ms (median); "
                       "on a worker: GUI thread %3 ms, longest stall %4 ms (%5 ms of processor time), "
                       "contents answer after %6 ms")
            .arg(largeSize).arg(median(atOnce), 0, 'f', 1).arg(median(onWorkerGui), 0, 'f', 2)
            .arg(maxOf(onWorkerStall), 0, 'f', 1).arg(maxOf(onWorkerBusy), 0, 'f', 1)
            .arg(median(onWorkerReady), 0, 'f', 1));
    BenchFigure::shown(QStringLiteral("a 35 MB system.reg saved again, read and indexed on the GUI thread (median)"),
                       BenchFigure::number(median(atOnce), 1, " ms"));
    // Takes the worst round instead of the median, since a single long block is what a user would
    // notice.
    BenchFigure::atMost(QStringLiteral("a 35 MB system.reg saved again and read on a worker: most GUI-thread "
                                       "processor time between two turns of the event loop"),
                        maxOf(onWorkerBusy), 50, 1, " ms");
    BenchFigure::shown(QStringLiteral("a 35 MB system.reg saved again, read on a worker: until its contents answer (median)"),
                       BenchFigure::number(median(onWorkerReady), 1, " ms"));
    return 0;
}
