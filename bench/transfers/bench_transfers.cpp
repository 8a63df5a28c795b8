// The download path through the client's real main window, against the demo shop, an
// opentracker and libtorrent seeders on loopback:
//  1. time to completion of a 256 MiB game: "pobierz" in the main window (torrent fetched from
//     the shop, added, the entry seen "pobrano" on a refresh tick) beside the torrent session
//     wrapper alone (the same torrent added straight to a TorrentSession, polled every 2 ms);
//  2. the refresh tick with 1000 entries (990 of the shop's bulk games, 10 downloading): the
//     main window's tick (status of every entry, settings panel, list order) and the event
//     processing it causes, as a share of the 500 ms period.
// The shop takes the build's fixed shop port: run inside tools/in-loopback-netns.sh.
//   bench_transfers [rounds=3] [work dir] [entries=1000,10000]

#include "benchloop.h"
#include "benchfigure.h"
#include "settings/isolatedhome.h"
#include "transferbed.h"

#include "library/gamelist.h"
#include "library/gameentry.h"
#include "library/listelement.h"
#include "mainwindow/gametransfers.h"
#include "mainwindow/mainwindow.h"
#include "settings/settingsstore.h"
#include "tlstrust.h"
#include "torrent/torrentsession.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <cstdio>

namespace {

using BenchLoop::say;

// Only warnings and worse reach standard error, so debug and info chatter does not mix with the
// figures. It is installed after QApplication is built, so messages from that construction still
// go through Qt's own handler.
void quiet(QtMsgType type, const QMessageLogContext &, const QString &text)
{
    if (type != QtDebugMsg && type != QtInfoMsg)
        std::fprintf(stderr, "%s\n", qPrintable(text));
}

// Keeps the GUI thread's events running for at least ms. The clock is read only between slices, so
// one slow event handler can make it overrun.
void pump(int ms)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(1);
    }
}

// Tests done first, so a condition that already holds returns true without any event being
// processed, even with a timeout of 0. Between tests it runs events for about 2 ms and sleeps 1
// ms, which sets the resolution of the times measured through it. done runs on the GUI thread and
// is called many times, so it has to be cheap.
template <typename Done>
bool waitFor(Done done, int timeoutMs)
{
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 2);
        QThread::msleep(1);
    }
    return true;
}

// The entry's status line, as its widget shows it.
QString status(GameEntry *e)
{
    return e->statusLine();
}

struct Stats {
    double mean = 0, median = 0, p95 = 0, max = 0;
};

// Takes the list by value because it sorts it. An empty list gives all zeros, which callers read
// as "no successful run" by testing median > 0.
Stats stats(QList<double> v)
{
    Stats s;
    if (v.isEmpty())
        return s;
    std::sort(v.begin(), v.end());
    for (double x : v)
        s.mean += x;
    s.mean /= v.size();
    // With an even count this is the upper of the two middle values: of 4 values, the one at index
    // 2.
    s.median = v.at(v.size() / 2);
    // For 200 ticks this is index 190, the 191st smallest; for 3 rounds it is int(2.85) = 2, the
    // same as the maximum.
    s.p95 = v.at(qMin(v.size() - 1, int(v.size() * 0.95)));
    s.max = v.last();
    return s;
}

// Signs in through the real login form and returns the window, which the caller must delete, or
// nullptr after ten minutes without a full list.
MainWindow *signIn(int entries)
{
    auto *window = new MainWindow;
    window->show();
    window->findChild<QLineEdit *>("mLogin")->setText(TransferBed::email);
    window->findChild<QLineEdit *>("mPass")->setText(TransferBed::password);
    window->findChild<QPushButton *>("logBtn")->click();
    // The count alone is not enough: it can be reached while the library is still being built, and
    // that work would then leak into the figures measured next.
    if (!waitFor([&] {
            return window->gameList()->entriesByCreation().size() >= entries
                && !window->isBuildingLibrary();
        }, 600000)) {
        say(QStringLiteral("sign-in failed"));
        delete window;
        return nullptr;
    }
    return window;
}

// Returns the first entry with this exact title, or nullptr. The bench gives each of its own games
// a different title, so the first match is the only one it needs.
GameEntry *entryOf(MainWindow *window, const QString &title)
{
    for (GameEntry *e : window->gameList()->entriesByCreation()) {
        if (e->gameTitle() == title)
            return e;
    }
    return nullptr;
}

// Blocks until the system's pending writes are on disk, so that data written by one pass is not
// flushed during the timed part of the next.
void syncDisks()
{
    QProcess::execute(QStringLiteral("sync"), {});
}

} // namespace

// Returns 2 when set-up, the shop, the big game's seeder or a sign-in fails. A download that times
// out only gets printed, and its time stays out of the medians.
int main(int argc, char *argv[])
{
    IsolatedHome home;
    // The address leads nowhere, so nothing here can reach the desktop's session bus. Both
    // variables have to be set before QApplication is constructed, and a platform already chosen
    // in the environment is kept.
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/corvane-bus");
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    installTrustedCertificates();
    qInstallMessageHandler(quiet);
    const int rounds = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 3;
    QTemporaryDir temp;
    // An empty second argument counts as absent, so the sizes can be given while the work folder
    // stays temporary.
    const QString root = argc > 2 && argv[2][0] ? QString::fromLocal8Bit(argv[2]) : temp.path();
    QList<int> tickSizes;
    for (const QString &size : (argc > 3 ? QString::fromLocal8Bit(argv[3]) : QStringLiteral("1000,10000"))
                                   .split(QLatin1Char(','), Qt::SkipEmptyParts))
        tickSizes << size.toInt();
    QDir().mkpath(root);
    QDir::setCurrent(root);

    TransferBed bed;
    QString error;
    if (!bed.setUp(root + QStringLiteral("/bed"), &error, false)
        || !bed.addGame(QStringLiteral("duza"), QStringLiteral("Duża Gra"),
                        {{QStringLiteral("Duza Gra/dane.bin"), 256ll * 1024 * 1024}}, 77, &error)) {
        say(QStringLiteral("set-up failed: ") + error);
        return 2;
    }
    QStringList tickIds;
    for (int i = 0; i < 10; ++i) {
        const QString id = QStringLiteral("tick%1").arg(i);
        if (!bed.addGame(id, QStringLiteral("Gra Aktywna %1").arg(i),
                         {{QStringLiteral("Gra Aktywna %1/dane.bin").arg(i), 16ll * 1024 * 1024}},
                         100 + i, &error)) {
            say(QStringLiteral("set-up failed: ") + error);
            return 2;
        }
        tickIds << id;
    }
    if (!bed.shop().start(&error)) {
        say(QStringLiteral("shop: ") + error);
        return 2;
    }

    // 1. Time to completion of 256 MiB.
    const TransferBed::Game &big = bed.game(QStringLiteral("duza"));
    // Lists only the big game, which is why signIn(1) below is enough to know that the list is
    // complete.
    bed.writeCatalogue({}, {big.id});
    const int bigSeeder = bed.seed(big.id, QStringLiteral("127.0.0.2"));
    if (bigSeeder < 0) {
        say(QStringLiteral("no seeder"));
        return 2;
    }
    QFile torrentFile(big.torrentFile);
    torrentFile.open(QIODevice::ReadOnly);
    const QByteArray torrent = torrentFile.readAll();
    QList<double> wrapperTimes, windowSeen, windowComplete;
    say(QStringLiteral("256 MiB from one libtorrent seeder on 127.0.0.2 (TCP only, encryption "
                       "forced), %1 rounds, order swapped each round").arg(rounds));
    for (int round = 0; round < rounds; ++round) {
        for (int pass = 0; pass < 2; ++pass) {
            // Round 0 runs the window first, round 1 the wrapper first, and so on, so neither way
            // always profits from what the pass before left warm.
            const bool throughWindow = (pass == 0) == (round % 2 == 0);
            const QString save = root + QStringLiteral("/save-%1-%2").arg(round).arg(pass);
            QDir().mkpath(save);
            syncDisks();
            if (!throughWindow) {
                // Built before the clock starts, so its start-up is not counted, and destroyed at
                // the end of this block, before the save folder is removed.
                TorrentSession session;
                QElapsedTimer t;
                t.start();
                const QByteArray hash = session.addTorrent(torrent, save, QString()).infoHash;
                const bool ok = waitFor([&] {
                    const auto st = session.status(hash);
                    return st && st->state == TorrentState::Seeding;
                }, 300000);
                const double s = t.nsecsElapsed() / 1e9;
                if (ok)
                    wrapperTimes << s;
                say(QStringLiteral("  wrapper alone:             %1 s%2")
                        .arg(s, 0, 'f', 3).arg(ok ? QString() : QStringLiteral(" (timeout)")));
            } else {
                // Drops the settings the previous window stored, so each pass signs in from the
                // same state. It must happen before the window is built.
                QFile::remove(SettingsStore().fileName());
                MainWindow *window = signIn(1);
                if (!window)
                    return 2;
                GameEntry *e = entryOf(window, big.title);
                // Answers the question for a save folder in code, since nobody is there to use a
                // dialog. It has to be in place before the click, and it captures save by value
                // because it outlives this statement.
                window->gameTransfers()->setDirectoryChooser(
                    [save](QWidget *, const QString &, const QString &) { return save; });
                TorrentSession *session = window->gameTransfers()->session();
                double complete = -1;
                QElapsedTimer t;
                t.start();
                window->gameList()->element(e)->form()->findChild<QPushButton *>("pushButton")->click();
                // The condition also records: the first poll that finds the torrent seeding sets
                // complete, and the wait then goes on until the entry shows "pobrano". Both times
                // come from one clock, and the second trails by up to a refresh tick.
                const bool ok = waitFor([&] {
                    if (complete < 0) {
                        const auto st = session->status(e->infoHash());
                        if (st && st->state == TorrentState::Seeding)
                            complete = t.nsecsElapsed() / 1e9;
                    }
                    return status(e) == QLatin1String("pobrano");
                }, 300000);
                const double seen = t.nsecsElapsed() / 1e9;
                if (ok) {
                    windowSeen << seen;
                    // complete is still -1 if no poll caught the seeding state, so windowComplete
                    // can hold fewer values than windowSeen.
                    if (complete > 0)
                        windowComplete << complete;
                }
                say(QStringLiteral("  main window (\"pobierz\"):  %1 s to \"pobrano\" on a tick; "
                                   "torrent complete after %2 s%3")
                        .arg(seen, 0, 'f', 3)
                        .arg(complete, 0, 'f', 3)
                        .arg(ok ? QString() : QStringLiteral(" (timeout)")));
                // The window goes before its save folder does, so its session is not left working
                // on removed files.
                delete window;
            }
            QDir(save).removeRecursively();
        }
    }
    // A ratio of 0 in the line below means that the wrapper had no successful round.
    const Stats w = stats(wrapperTimes), ws = stats(windowSeen), wc = stats(windowComplete);
    say(QStringLiteral("  medians: wrapper %1 s, main window complete %2 s (ratio %3), "
                       "shown \"pobrano\" %4 s (ratio %5)")
            .arg(w.median, 0, 'f', 3).arg(wc.median, 0, 'f', 3)
            .arg(w.median > 0 ? wc.median / w.median : 0, 0, 'f', 2)
            .arg(ws.median, 0, 'f', 3).arg(w.median > 0 ? ws.median / w.median : 0, 0, 'f', 2));
    // Stopped here so that it takes no processor time from the tick measurements.
    bed.stopSeeder(bigSeeder);

    // 2. The refresh tick with 1000 and 10,000 entries, 10 of them downloading.
    QStringList more;
    // Starts at 1 because the first torrent is handed to startSeeder directly; the other nine go
    // along as extra torrents of the same seeder.
    for (int i = 1; i < 10; ++i)
        more << bed.game(tickIds.at(i)).torrentFile;
    TestBed::SeedOptions slow;
    slow.tcpOnly = true;
    // Holds the 16 MiB games back so that they are still downloading while the ticks are timed;
    // the count after the loop shows whether that held.
    slow.uploadLimit = 1024 * 1024;
    slow.moreTorrents = more;
    const QString tickSeeder = QStringLiteral("127.0.0.3");
    const int seeder = bed.swarm().startSeeder(TestBed::Seeder::Libtorrent, tickSeeder,
                                               bed.game(tickIds.first()).torrentFile,
                                               bed.seedDir(), slow);
    for (const QString &id : std::as_const(tickIds))
        bed.swarm().waitForSeeder(bed.game(id).hashHex, tickSeeder);
    BenchFigure::shown(QStringLiteral("256 MiB through the main window, torrent complete (median)"),
                       wc.median > 0 ? BenchFigure::number(wc.median, 2, " s") : QStringLiteral("failed"));
    BenchFigure::shown(QStringLiteral("main window / session wrapper alone, same 256 MiB"),
                       wc.median > 0 && w.median > 0 ? BenchFigure::number(wc.median / w.median, 2, "")
                                                     : QStringLiteral("failed"));
    for (const int entries : std::as_const(tickSizes)) {
        // The ten active games are part of the size: 1000 entries are 990 bulk games and these
        // ten, which matches the count signIn waits for.
        bed.writeCatalogue({}, tickIds, entries - 10);
        QFile::remove(SettingsStore().fileName());
        QElapsedTimer listing;
        listing.start();
        MainWindow *window = signIn(entries);
        if (!window)
            return 2;
        say(QStringLiteral("Refresh tick: signed in with %1 entries after %2 ms")
                .arg(entries).arg(listing.elapsed()));
        // A folder for each size, so the second run does not find the files that the first one
        // downloaded.
        const QString save = root + QStringLiteral("/tick-save-%1").arg(entries);
        QDir().mkpath(save);
        window->gameTransfers()->setDirectoryChooser(
            [save](QWidget *, const QString &, const QString &) { return save; });
        QList<GameEntry *> active;
        for (const QString &id : std::as_const(tickIds)) {
            GameEntry *e = entryOf(window, bed.game(id).title);
            window->gameList()->element(e)->form()->findChild<QPushButton *>("pushButton")->click();
            active << e;
        }
        // Compares only the start of the status line, so text may follow the word. A timeout does
        // not end the run; it only shows in the report.
        const bool downloading = waitFor([&] {
            for (GameEntry *e : std::as_const(active)) {
                if (!status(e).startsWith(QLatin1String("pobieranie")))
                    return false;
            }
            return true;
        }, 60000);
        // Covers of the entries and the first state changes settle first.
        pump(5000);
        // The ticks are driven here, one every 500 ms as the window's timer would.
        window->findChild<QTimer *>("refreshTimer")->stop();
        GameTransfers *transfers = window->gameTransfers();
        QList<double> tickMs, eventsMs, sortMs, statusMs, figuresMs;
        int stillDownloading = 0;
        // Each part restarts the clock, so the figures do not include one another.
        for (int tick = 0; tick < 200; ++tick) {
            QElapsedTimer t;
            t.start();
            transfers->refresh();
            tickMs << t.nsecsElapsed() / 1e6;
            t.restart();
            // Handles what the tick posted, together with whatever else arrived in the meantime,
            // so this figure is an upper bound for the events the tick itself causes.
            QCoreApplication::processEvents();
            eventsMs << t.nsecsElapsed() / 1e6;
            // Parts of the tick on their own, for the notes.
            t.restart();
            window->gameList()->sortList();
            sortMs << t.nsecsElapsed() / 1e6;
            t.restart();
            // The result is kept until the end of the loop body, so freeing it is not part of the
            // time.
            const auto all = transfers->session()->statuses();
            statusMs << t.nsecsElapsed() / 1e6;
            t.restart();
            (void)transfers->session()->sessionFigures();
            figuresMs << t.nsecsElapsed() / 1e6;
            // Gives the downloads and the window time between ticks, outside every timing. It
            // makes the loop last at least 200 × 50 ms = 10 s.
            pump(50);
        }
        for (GameEntry *e : std::as_const(active))
            stillDownloading += status(e).startsWith(QLatin1String("pobieranie"));
        const Stats tk = stats(tickMs), ev = stats(eventsMs);
        // The first number is all or nothing: a single entry that did not start in time makes it
        // 0.
        say(QStringLiteral("  %1 of 10 downloading at the start, %2 at the end of 200 ticks")
                .arg(downloading ? 10 : 0).arg(stillDownloading));
        // Dividing milliseconds by 5 gives percent of 500 ms: a mean of 2.5 ms is 0.5 %.
        say(QStringLiteral("  tick (MainWindow::refresh's work): mean %1 ms, median %2, p95 %3, max %4"
                           " -> mean %5 % of the 500 ms period")
                .arg(tk.mean, 0, 'f', 3).arg(tk.median, 0, 'f', 3).arg(tk.p95, 0, 'f', 3)
                .arg(tk.max, 0, 'f', 3).arg(tk.mean / 5.0, 0, 'f', 3));
        say(QStringLiteral("  events right after the tick (paint, layout): mean %1 ms, median %2, "
                           "p95 %3, max %4")
                .arg(ev.mean, 0, 'f', 3).arg(ev.median, 0, 'f', 3).arg(ev.p95, 0, 'f', 3)
                .arg(ev.max, 0, 'f', 3));
        say(QStringLiteral("  parts, each on its own: list order %1 ms, all torrents' status %2 ms, "
                           "session figures %3 ms (means)")
                .arg(stats(sortMs).mean, 0, 'f', 3).arg(stats(statusMs).mean, 0, 'f', 3)
                .arg(stats(figuresMs).mean, 0, 'f', 3));
        say(QStringLiteral("  tick + events: mean %1 % of the period")
                .arg((tk.mean + ev.mean) / 5.0, 0, 'f', 3));

        // The limit of 1 % equals a mean of 5 ms per tick.
        BenchFigure::below(QStringLiteral("refresh tick, %1 entries, 10 downloading (mean, share of 500 ms)").arg(entries),
                           tk.mean / 5.0, 1.0, 3, " %");
        BenchFigure::below(QStringLiteral("list order alone, %1 entries (mean, share of 500 ms)").arg(entries),
                           stats(sortMs).mean / 5.0, 1.0, 3, " %");
        BenchFigure::shown(QStringLiteral("%1 entries: the tick with the events it causes (mean, share of 500 ms)").arg(entries),
                           BenchFigure::number((tk.mean + ev.mean) / 5.0, 3, " %"));
        // Deleted before the next size rewrites the catalogue and removes the settings file.
        delete window;
    }
    bed.stopSeeder(seeder);
    return 0;
}
