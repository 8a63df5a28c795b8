// The settings save with a large library, as a share of its 3-second period, and the reading
// of a sign-in reply with as many games.
//   bench_shop [entries=1000,10000] [rounds=30, at most 5 above 1000 entries]
#include "benchfigure.h"
#include "isolatedhome.h"

#include "settings/settingsstore.h"
#include "shop/signinreply.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>

#include <algorithm>
#include <cstdio>
#include <ctime>

namespace {

// The period each save time is divided by; the figure labels name it as 3 s, so they change with
// it.
constexpr double savePeriodMs = 3000.0;

// Everything derives from the index, so two calls with the same count give equal lists. The
// unchanged-library measurement depends on that.
QList<SavedGame> library(int entries)
{
    QList<SavedGame> games;
    for (int i = 0; i < entries; ++i) {
        const QString n = QString::number(i);
        GameRecord r;
        r.gameTitle = "Gra numer " + n + " - Edycja Kolekcjonerska";
        r.coverPath = "http://static.shop.example.com/images/covers/" + n + ".jpg";
        r.gameSite = "http://shop.example.com/gry/gra-numer-" + n;
        r.torrentUrl = "http://shop.example.com/torrents/get.aspx?id=" + n + "&key=abcdef0123456789";
        r.user = i % 3 ? "jan.kowalski@example.com" : "ewa@example.com";
        // Every fourth game has a real folder and the others the marker, in step with isDownloaded
        // below.
        r.savePath = i % 4 ? GameRecord::notDownloadedMarker : "/home/jan/Gry/Gra " + n;
        r.torrentName = "Gra_numer_" + n;
        r.setupPath = "Gra " + n + "/setup.exe";
        r.gameExe = "Gra" + n + ".exe -fullscreen";
        r.regPath = "HKEY_LOCAL_MACHINE\\SOFTWARE\\Corvane\\Gra" + n;
        r.isDownloaded = i % 4 == 0;
        // Entry 0 is always among them, and run() relies on it when it changes
        // changing[0].httpState.
        r.httpDownloadMode = i % 10 == 0;   // one in ten in HTTP mode
        std::optional<HttpDownloadState> state;
        if (r.httpDownloadMode)
            state = HttpDownloadState{3, 9, 123456789, 987654321, 4000000000ULL, 8000000000ULL,
                                      "/home/jan/Gry", false};
        games.append({r, state});
    }
    return games;
}

// Builds the reply text with the given number of game elements, numbered from 0, so its size grows
// with the library.
QString reply(int entries)
{
    QString games;
    for (int i = 0; i < entries; ++i) {
        const QString n = QString::number(i);
        games += "<game><name>Gra " + n + "</name><image>http://static.shop.example.com/c/" + n
            + ".jpg</image><url>http://shop.example.com/g/" + n
            + "</url><torrent>http://shop.example.com/t/" + n
            + ".torrent</torrent><install_path>setup.exe</install_path><game_exe>g.exe</game_exe>"
              "<reg_path>HKLM\\G" + n + "</reg_path></game>\n";
    }
    return "<response><status>1010</status><m/><x/><user><id>42</id></user><games>\n" + games
        + "</games><limits><upload_rate_limit>100</upload_rate_limit><max_uploads>4</max_uploads>"
          "<max_connections>200</max_connections><max_half_open_connections>8"
          "</max_half_open_connections></limits></response>";
}

struct Figures {
    double median = 0, mean = 0, max = 0;
    double cpuMedian = 0;   // CPU time of the process, not wall time
};

// Counts the CPU time of all threads of the process, so work on a writer thread would be included.
// 2 s and 500,000,000 ns give 2500 ms.
double cpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

// Calls f exactly rounds times and sums up the samples. rounds has to be at least 1, because the
// median and maximum are read from the lists directly.
template <typename F>
Figures measure(int rounds, F &&f)
{
    QList<double> ms;
    QList<double> cpu;
    for (int i = 0; i < rounds; ++i) {
        QElapsedTimer t;
        // Read before the wall timer starts and again after it is read, so the CPU clock calls
        // stay out of the wall time.
        const double c0 = cpuMs();
        t.start();
        f();
        ms.append(t.nsecsElapsed() / 1e6);
        cpu.append(cpuMs() - c0);
    }
    // The two lists are sorted separately, so the wall and CPU medians may come from different
    // rounds.
    std::sort(ms.begin(), ms.end());
    std::sort(cpu.begin(), cpu.end());
    Figures out;
    // The middle element, or the upper of the two middle ones: index 2 of 5 samples, index 15 of
    // 30.
    out.cpuMedian = cpu[cpu.size() / 2];
    out.median = ms[ms.size() / 2];
    out.max = ms.last();
    for (double v : ms)
        out.mean += v / ms.size();
    return out;
}

} // namespace

// Measures the direct save with a changed and an unchanged library, the reading back, the sign-in
// reply and last the background save. The order matters: the unchanged case has to match what the
// changed saves stored last.
void run(int entries, int rounds)
{
    SettingsStore store;
    const QList<SavedGame> games = library(entries);
    StoredOptions options;
    options.login = "jan.kowalski@example.com";

    QList<SavedGame> changing = games;
    // Not timed, so the samples cover only saves over an existing file.
    store.save(options, changing);   // the first save creates the file
    // A transfer in HTTP mode moves on between two saves: every save is a full rewrite.
    const Figures save = measure(rounds, [&] {
        changing[0].httpState->bytesReceived += 1000;
        store.save(options, changing);
    });
    // Nothing changed since the last save; the glue builds the list anew from the entries.
    QList<QList<SavedGame>> rebuilt;
    // Built before the measurement, so creating the lists doesn't count as save time.
    for (int i = 0; i < rounds; ++i) {
        rebuilt.append(library(entries));
        // After 30 rounds entry 0 is 30,000 bytes ahead of a fresh library. Copying it makes each
        // list equal to the one saved last; otherwise the first save would see a change.
        rebuilt.last()[0] = changing[0];
    }
    int round = 0;
    // Each round takes a list of its own. measure calls this exactly rounds times, so the index
    // stays in range.
    const Figures unchanged = measure(rounds, [&] { store.save(options, rebuilt[round++]); });
    const qint64 fileSize = QFileInfo(store.fileName()).size();
    // A third of the rounds, but at least one: 30 become 10, and 5 become 1.
    const Figures load = measure(std::max(1, rounds / 3), [&] { (void)store.readLibrary(); });

    std::printf("saveSettings store, %d entries (%d in HTTP mode), %d rounds, file %lld bytes\n",
                entries, entries / 10, rounds, static_cast<long long>(fileSize));
    std::printf("  save: median %.2f ms (CPU %.2f ms), mean %.2f ms, max %.2f ms\n", save.median,
                save.cpuMedian, save.mean, save.max);
    std::printf("  share of the %.0f ms period: median %.2f %%, max %.2f %% (goal: under 2 %%)\n",
                savePeriodMs, 100 * save.median / savePeriodMs, 100 * save.max / savePeriodMs);
    std::printf("  unchanged library (save skipped): median %.2f ms, max %.2f ms, share %.3f %%\n",
                unchanged.median, unchanged.max, 100 * unchanged.median / savePeriodMs);
    std::printf("  read library back: median %.2f ms\n", load.median);

    const QString body = reply(entries);
    const Figures parse = measure(std::max(1, rounds / 3), [&] { (void)SignInReply::read(body); });
    // Read once more outside the timing, because the timed runs throw their results away and the
    // game count is printed below.
    const SignInReply parsed = SignInReply::read(body);

    std::printf("sign-in reply, %d games, %lld bytes\n", entries,
                static_cast<long long>(body.toUtf8().size()));
    std::printf("  read: median %.2f ms (%lld games)\n", parse.median,
                static_cast<long long>(parsed.games.size()));

    const QString n = QString::number(entries);
    // A median save of 30 ms shows as 100 * 30 / 3000 = 1 %.
    BenchFigure::shown(QStringLiteral("settings write itself, %1 entries, library changed (median, share of 3 s)").arg(n),
                       BenchFigure::number(100 * save.median / savePeriodMs, 2, " %"));
    BenchFigure::shown(QStringLiteral("settings save, %1 entries, library unchanged (median)").arg(n),
                       BenchFigure::number(unchanged.median, 2, " ms"));
    BenchFigure::shown(QStringLiteral("sign-in reply read, %1 games (median)").arg(n),
                       BenchFigure::number(parse.median, 2, " ms"));

    // The window's own store: the save is handed to the writer thread.
    SettingsStore window;
    window.setWritesInBackground(true);
    // The first save of this store and its write are finished before timing begins.
    window.save(options, changing);
    SettingsStore::finishWrites();
    const Figures handed = measure(rounds, [&] {
        changing[0].httpState->bytesReceived += 1000;
        window.save(options, changing);
        // The next period starts with the write done (it takes less than the period).
        SettingsStore::finishWrites();
    });
    std::printf("  the window's save (written by the writer thread), including the wait for the"
                " write: median %.2f ms (GUI thread CPU not separable)\n", handed.median);
    // Times only the call to save, the part the calling thread has to wait for; the measurement
    // above also contains the write.
    QList<double> guiMs;
    for (int i = 0; i < rounds; ++i) {
        // Without a change the library would equal the one saved last, and the skipped save would
        // be timed instead.
        changing[0].httpState->bytesReceived += 1000;
        QElapsedTimer t;
        t.start();
        window.save(options, changing);
        guiMs << t.nsecsElapsed() / 1e6;
        // Waits after the sample is taken, so no round starts with the previous write still
        // running.
        SettingsStore::finishWrites();
    }
    std::sort(guiMs.begin(), guiMs.end());
    const double gui = guiMs[guiMs.size() / 2];
    std::printf("  the window's save on the GUI thread, library changed: median %.2f ms\n", gui);
    BenchFigure::below(QStringLiteral("window's settings save, %1 entries, library changed, GUI thread (median, share of 3 s)").arg(n),
                       100 * gui / savePeriodMs, 2.0, 2, " %");
}

// Takes the sizes as a comma-separated list and runs the whole set of measurements for each in
// turn.
int main(int argc, char **argv)
{
    // Stands before the application and every store, and as the first local it is destroyed last.
    IsolatedHome home;
    QCoreApplication app(argc, argv);
    const QString sizes = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("1000,10000");
    const int rounds = argc > 2 ? atoi(argv[2]) : 30;
    // Empty parts are dropped, so a stray comma doesn't start a run with 0 entries. The limit of 5
    // rounds applies above 1000: 1000 entries keep all 30, 10,000 get 5.
    for (const QString &size : sizes.split(QLatin1Char(','), Qt::SkipEmptyParts))
        run(size.toInt(), size.toInt() > 1000 ? std::min(rounds, 5) : rounds);
    return 0;
}
