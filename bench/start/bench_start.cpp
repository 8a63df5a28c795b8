// The start of the built client with a saved library: the time from starting the process to the
// signed-in list of all games, in order and answering input, and the client's peak memory by
// then. The client runs on Xvfb with a tray host, with a real keyring in a D-Bus session of its
// own (this program starts itself again inside one), against the demo shop on loopback.
//   bench_start [games=1000] [rounds=5]
// A first start with no saved library signs in with the remembered password (as an earlier
// version left it) and lists the shop's games; closing it writes the saved library and the
// keyring as the client does. Then, alternating, starts with the library and everything in the
// page cache (warm) and starts whose mapped files (program, libraries, plugins, fonts) and
// settings were dropped from the page cache first (cold; pages that other programs map stay).
// The shop lists the games in random order, so the list has to be sorted.
// A probe loaded into the client (startprobe.cpp, LD_PRELOAD) sees the stages from inside the
// client's event loop. BENCH_START_PERF=<file>: one more warm start under `perf record -g`, with
// the heaviest shared objects and symbols printed. BENCH_START_BASELINE=<another client program>:
// that program starts warm as well in every round, for a comparison within the same run.

#include "benchfigure.h"
#include "benchloop.h"
#include "benchshop.h"
#include "demoshop.h"
#include "desktop.h"

#include "settings/passwordstore.h"
#include "settings/settingsstore.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QJsonArray>
#include <QMap>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSettings>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

qint64 monotonicNs()
{
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return qint64(t.tv_sec) * 1000000000 + t.tv_nsec;
}

// "asleep" and "awake" are the client's debug lines around its one-second wait at start.
const QStringList stageNames = {QStringLiteral("app"), QStringLiteral("asleep"), QStringLiteral("awake"),
                                QStringLiteral("window"), QStringLiteral("signin"),
                                QStringLiteral("signedin"), QStringLiteral("listed"), QStringLiteral("ready")};

struct Start {
    QMap<QString, double> ms;   // stage -> ms after the process was started
    QMap<QString, qint64> ns;   // stage -> CLOCK_MONOTONIC
    qint64 startedNs = 0;
    long peakKb = -1;           // VmHWM at ready
    long rssKb = -1;
    double stallMs = -1;        // longest gap between probe ticks, window shown to ready
    QStringList mapped;         // files the client mapped
    bool ended = false;         // the client ended by itself after the close
    QString problem;
};

double median(std::vector<double> values)
{
    if (values.empty())
        return -1;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

class StartBench {
public:
    StartBench(int games, const QString &root) : m_games(games), m_root(root) {}

    QString setUp()
    {
        QString error;
        if (!m_shop.setUp(m_root + QStringLiteral("/shop"), &error))
            return error;
        // The games in random order, as bench_signin's second catalogue.
        BenchShop::writeGamesInRandomOrder(m_shop, m_games);
        if (!m_shop.start(&error))
            return error;
        QDir().mkpath(work());
        return m_desktop.start(true);
    }

    // No saved library; the password in the clear under "pass", as an earlier version kept it:
    // the client signs in with it and moves it to the keyring at its next save.
    void forgetClient()
    {
        QFile::remove(SettingsStore().fileName());
        QDir(work()).removeRecursively();
        QDir().mkpath(work());
        StoredOptions options;
        options.login = DemoShop::email;
        SettingsStore().save(options, {});
        QSettings settings(SettingsStore::organisationName, SettingsStore::applicationName());
        settings.setValue(QStringLiteral("pass"), DemoShop::password);
    }

    QString checkSaved() const
    {
        const qsizetype saved = SettingsStore().readLibrary().size();
        if (saved != m_games)
            return QStringLiteral("the saved library holds %1 games, not %2").arg(saved).arg(m_games);
        if (PasswordStore().read() != DemoShop::password)
            return QStringLiteral("the keyring does not hold the password");
        if (!SettingsStore().legacyPassword().isEmpty())
            return QStringLiteral("the password is still in the clear");
        return QString();
    }

    // Starts the client and waits until it is ready, then until it has ended (closeMs after
    // ready). With perfData, under perf record.
    Start run(int closeMs, const QString &perfData = QString(),
              const QString &clientProgram = QStringLiteral(CLIENT_PROGRAM))
    {
        Start start;
        const QString probe = m_root + QStringLiteral("/probe-%1.txt").arg(++m_runs);
        QProcessEnvironment env = m_desktop.environment();
        env.insert(QStringLiteral("BENCH_START_PROBE"), probe);
        env.insert(QStringLiteral("BENCH_START_GAMES"), QString::number(m_games));
        env.insert(QStringLiteral("BENCH_START_FIRST_TITLE"), QStringLiteral("Gra losowa 00000"));
        env.insert(QStringLiteral("BENCH_START_CLOSE_MS"), QString::number(closeMs));
        // The debug lines carry the time since boot: CLOCK_MONOTONIC, as the probe's stages.
        env.insert(QStringLiteral("QT_MESSAGE_PATTERN"), QStringLiteral("%{time boot} %{message}"));
        QProcess client;
        client.setWorkingDirectory(work());
        client.setStandardOutputFile(m_root + QStringLiteral("/client-%1.log").arg(m_runs));
        client.setStandardErrorFile(m_root + QStringLiteral("/client-%1.log").arg(m_runs), QIODevice::Append);
        QStringList arguments;
        QString program = clientProgram;
        // The probe goes into the client only, not into perf.
        if (!perfData.isEmpty()) {
            arguments = {QStringLiteral("record"), QStringLiteral("-F"), QStringLiteral("4000"), QStringLiteral("-g"),
                         QStringLiteral("-k"), QStringLiteral("CLOCK_MONOTONIC"), QStringLiteral("-o"), perfData, QStringLiteral("--"), QStringLiteral("env"),
                         QStringLiteral("LD_PRELOAD=" START_PROBE), program};
            program = QStringLiteral("perf");
        } else {
            env.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(START_PROBE));
        }
        client.setProcessEnvironment(env);
        const qint64 started = monotonicNs();
        start.startedNs = started;
        client.start(program, arguments);
        if (!client.waitForStarted(patience)) {
            start.problem = QStringLiteral("the client did not start");
            return start;
        }
        QDeadlineTimer deadline(180000);
        while (!deadline.hasExpired() && client.state() == QProcess::Running && !readProbe(probe, started, &start))
            client.waitForFinished(20);
        if (!start.ms.contains(QStringLiteral("ready"))) {
            readProbe(probe, started, &start);
            start.problem = QStringLiteral("not ready (stages seen: %1; log in %2/client-%3.log)")
                                .arg(QStringList(start.ms.keys()).join(QStringLiteral(", ")), m_root)
                                .arg(m_runs);
        }
        start.ended = client.waitForFinished(60000);
        if (!start.ended) {
            client.kill();
            client.waitForFinished(patience);
        }
        readWait(m_root + QStringLiteral("/client-%1.log").arg(m_runs), started, &start);
        return start;
    }

    // Drops the files from the page cache; returns the bytes of them still cached after and
    // before, as "after/before".
    std::pair<qint64, qint64> evict(QStringList files) const
    {
        files << QStringLiteral(CLIENT_PROGRAM) << SettingsStore().fileName();
        files.removeDuplicates();
        qint64 before = 0;
        qint64 after = 0;
        for (const QString &file : std::as_const(files)) {
            const int fd = ::open(QFile::encodeName(file).constData(), O_RDONLY | O_CLOEXEC);
            if (fd < 0)
                continue;
            before += cachedBytes(fd);
            ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
            after += cachedBytes(fd);
            ::close(fd);
        }
        return {after, before};
    }

    void stop() { m_shop.stop(); m_desktop.stop(); }

private:
    QString work() const { return m_root + QStringLiteral("/work"); }

    static qint64 cachedBytes(int fd)
    {
        struct stat st {};
        if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size == 0)
            return 0;
        void *map = ::mmap(nullptr, size_t(st.st_size), PROT_READ, MAP_SHARED, fd, 0);
        if (map == MAP_FAILED)
            return 0;
        const long page = ::sysconf(_SC_PAGESIZE);
        std::vector<unsigned char> resident(size_t((st.st_size + page - 1) / page));
        qint64 bytes = 0;
        if (::mincore(map, size_t(st.st_size), resident.data()) == 0) {
            for (unsigned char r : resident)
                bytes += (r & 1) ? page : 0;
        }
        ::munmap(map, size_t(st.st_size));
        return bytes;
    }

    // The client's debug lines before and after its one-second wait.
    static void readWait(const QString &log, qint64 started, Start *start)
    {
        QFile file(log);
        if (!file.open(QIODevice::ReadOnly))
            return;
        static const QRegularExpression line(QStringLiteral("^\\s*(\\d+\\.\\d+) \"?(Before|After) sleep"));
        while (!file.atEnd()) {
            const QRegularExpressionMatch m = line.match(QString::fromLocal8Bit(file.readLine()));
            if (!m.hasMatch())
                continue;
            const qint64 ns = qint64(m.captured(1).toDouble() * 1e9);
            const QString stage = m.captured(2) == QLatin1String("Before") ? QStringLiteral("asleep") : QStringLiteral("awake");
            start->ns.insert(stage, ns);
            start->ms.insert(stage, (ns - started) / 1e6);
            if (stage == QLatin1String("awake"))
                return;
        }
    }

    // True once the probe has written its ready line.
    static bool readProbe(const QString &probe, qint64 started, Start *start)
    {
        QFile file(probe);
        if (!file.open(QIODevice::ReadOnly))
            return false;
        bool ready = false;
        start->mapped.clear();
        for (const QByteArray &line : file.readAll().split('\n')) {
            const QList<QByteArray> fields = line.split(' ');
            if (fields.size() < 2)
                continue;
            if (fields[0] == "maps") {
                start->mapped << QString::fromLocal8Bit(line.mid(5));
                continue;
            }
            start->ms.insert(QString::fromLatin1(fields[0]), (fields[1].toLongLong() - started) / 1e6);
            start->ns.insert(QString::fromLatin1(fields[0]), fields[1].toLongLong());
            if (fields[0] == "ready" && fields.size() >= 5) {
                start->peakKb = fields[2].toLong();
                start->rssKb = fields[3].toLong();
                start->stallMs = fields[4].toDouble();
                ready = true;
            }
        }
        return ready;
    }

    int m_games;
    QString m_root;
    int m_runs = 0;
    DemoShop m_shop;
    Desktop m_desktop;
};

void sayStart(const QString &name, const Start &start)
{
    QStringList stages;
    for (const QString &stage : stageNames) {
        if (start.ms.contains(stage))
            stages << QStringLiteral("%1 %2").arg(stage).arg(start.ms.value(stage), 0, 'f', 0);
    }
    BenchLoop::say(QStringLiteral("  %1: %2 ms; peak %3 MB, at ready %4 MB; longest stall %5 ms%6")
                       .arg(name, stages.join(QStringLiteral(", ")))
                       .arg(start.peakKb / 1024.0, 0, 'f', 1)
                       .arg(start.rssKb / 1024.0, 0, 'f', 1)
                       .arg(start.stallMs, 0, 'f', 0)
                       .arg(start.problem.isEmpty() ? QString() : QStringLiteral(" - ") + start.problem));
}

// Medians of the starts of one kind, as figures.
void figures(const QString &kind, int games, const QList<Start> &starts)
{
    auto medianOf = [&starts](auto value) {
        std::vector<double> values;
        for (const Start &start : starts) {
            if (start.problem.isEmpty())
                values.push_back(value(start));
        }
        return values.size() == size_t(starts.size()) ? median(values) : -1;
    };
    const QString name = QStringLiteral("%1 games, %2: ").arg(games).arg(kind);
    auto stage = [&](const char *stageName) {
        return medianOf([stageName](const Start &s) { return s.ms.value(QString::fromLatin1(stageName)); });
    };
    auto shownMs = [](double ms) {
        return ms < 0 ? QStringLiteral("failed") : BenchFigure::number(ms, 0, " ms");
    };
    BenchFigure::shown(name + QStringLiteral("process start to signed-in ordered list answering (median)"),
                       shownMs(stage("ready")));
    BenchFigure::shown(name + QStringLiteral("application, one-second wait done, window shown, sign-in sent, signed in, all listed (medians)"),
                       QStringLiteral("%1, %2, %3, %4, %5, %6 ms")
                           .arg(stage("app"), 0, 'f', 0).arg(stage("awake"), 0, 'f', 0)
                           .arg(stage("window"), 0, 'f', 0).arg(stage("signin"), 0, 'f', 0)
                           .arg(stage("signedin"), 0, 'f', 0).arg(stage("listed"), 0, 'f', 0));
    const double peak = medianOf([](const Start &s) { return double(s.peakKb); });
    BenchFigure::shown(name + QStringLiteral("peak memory by then (VmHWM, median)"),
                       peak < 0 ? QStringLiteral("failed") : BenchFigure::number(peak / 1024, 1, " MB"));
    BenchFigure::shown(name + QStringLiteral("longest event-loop stall, window shown to ready (median)"),
                       shownMs(medianOf([](const Start &s) { return s.stallMs; })));
}

// The client's main thread between the stages: its CPU time and where it went (the samples of
// perf record, on the same clock as the probe).
void phaseProfile(const QString &perfData, const Start &start)
{
    QProcess script;
    script.start(QStringLiteral("perf"), {QStringLiteral("script"), QStringLiteral("-i"), perfData, QStringLiteral("-G"),
                                          QStringLiteral("-F"), QStringLiteral("pid,tid,time,ip,sym,dso")});
    script.waitForFinished(300000);
    const QList<QByteArray> lines = script.readAllStandardOutput().split('\n');
    QList<qint64> bounds{start.startedNs};
    QStringList names;
    QString previous = QStringLiteral("process start");
    for (const QString &stage : stageNames) {
        if (!start.ns.contains(stage))
            continue;
        bounds << start.ns.value(stage);
        names << previous + QStringLiteral(" -> ") + stage;
        previous = stage;
    }
    QList<QMap<QString, int>> bySymbol(names.size());
    QList<QMap<QString, int>> byLibrary(names.size());
    QList<int> samples(names.size(), 0);
    int otherThreads = 0;
    static const QRegularExpression sample(QStringLiteral("^\\s*(\\d+)/(\\d+)\\s+(\\d+)\\.(\\d+):\\s+\\S+\\s+(.*)$"));
    for (const QByteArray &line : lines) {
        const QRegularExpressionMatch m = sample.match(QString::fromLocal8Bit(line));
        if (!m.hasMatch())
            continue;
        const qint64 at = m.captured(3).toLongLong() * 1000000000 + m.captured(4).leftJustified(9, QLatin1Char('0')).toLongLong();
        if (m.captured(1) != m.captured(2)) {
            ++otherThreads;
            continue;
        }
        for (qsizetype i = 0; i + 1 < bounds.size(); ++i) {
            if (at >= bounds[i] && at < bounds[i + 1]) {
                ++samples[i];
                // "symbol (/path/to/library)" -> "symbol (library)"
                QString what = m.captured(5).simplified();
                const qsizetype slash = what.lastIndexOf(QLatin1Char('/'));
                const qsizetype open = what.lastIndexOf(QStringLiteral(" ("));
                if (slash > open && open >= 0)
                    what = what.left(open + 2) + what.mid(slash + 1);
                ++bySymbol[i][what];
                ++byLibrary[i][what.mid(what.lastIndexOf(QStringLiteral(" (")) + 2).chopped(1)];
                break;
            }
        }
    }
    BenchLoop::say(QStringLiteral("  main thread CPU between the stages (perf, 4000 samples/s); other threads %1 ms in all:")
                       .arg(otherThreads / 4.0, 0, 'f', 0));
    auto heaviest = [](const QMap<QString, int> &counts, int count) {
        QList<std::pair<int, QString>> top;
        for (auto it = counts.cbegin(); it != counts.cend(); ++it)
            top.append({it.value(), it.key()});
        std::sort(top.begin(), top.end(), [](const auto &a, const auto &b) { return a.first > b.first; });
        QStringList shown;
        for (qsizetype k = 0; k < std::min<qsizetype>(count, top.size()); ++k)
            shown << QStringLiteral("%1 %2 ms").arg(top[k].second).arg(top[k].first / 4.0, 0, 'f', 0);
        return shown.join(QStringLiteral("; "));
    };
    for (qsizetype i = 0; i < names.size(); ++i) {
        BenchLoop::say(QStringLiteral("    %1 (%2 ms wall): %3 ms CPU\n      by library: %4\n      by symbol: %5")
                           .arg(names[i])
                           .arg((bounds[i + 1] - bounds[i]) / 1e6, 0, 'f', 0)
                           .arg(samples[i] / 4.0, 0, 'f', 0)
                           .arg(heaviest(byLibrary[i], 6), heaviest(bySymbol[i], 6)));
    }
}

} // namespace

int main(int argc, char *argv[])
{
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    // A D-Bus session with an unlocked keyring and a throw-away HOME of its own, for the client
    // and for us: this program again, inside it.
    if (qEnvironmentVariableIsEmpty("BENCH_START_INSIDE")) {
        qputenv("BENCH_START_INSIDE", "1");
        std::vector<char *> args{const_cast<char *>("sh"),
                                 const_cast<char *>(SOURCE_DIR "/tests/settings/run-with-keyring.sh")};
        const QByteArray self = QFile::encodeName(QFileInfo(QString::fromLocal8Bit(argv[0])).absoluteFilePath());
        args.push_back(const_cast<char *>(self.constData()));
        for (int i = 1; i < argc; ++i)
            args.push_back(argv[i]);
        args.push_back(nullptr);
        ::execvp("sh", args.data());
        std::perror("bench_start: sh");
        return 1;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    const int games = args.size() > 1 ? args[1].toInt() : 1000;
    const int rounds = args.size() > 2 ? args[2].toInt() : 5;

    QTemporaryDir root;
    StartBench bench(games, root.path());
    if (const QString problem = bench.setUp(); !problem.isEmpty()) {
        std::fprintf(stderr, "bench_start: %s\n", qPrintable(problem));
        return 1;
    }

    BenchLoop::say(QStringLiteral("First start, no saved library, %1 games from the shop:").arg(games));
    bench.forgetClient();
    // Closed after the first periodic save (3 s after the sign-in), which also fills the keyring.
    const Start first = bench.run(4000);
    sayStart(QStringLiteral("first"), first);
    if (!first.problem.isEmpty())
        return 1;
    if (const QString problem = bench.checkSaved(); !problem.isEmpty()) {
        std::fprintf(stderr, "bench_start: after the first start %s\n", qPrintable(problem));
        return 1;
    }

    BenchLoop::say(QStringLiteral("Starts with the saved library of %1 games, warm and cold in turn:").arg(games));
    QList<Start> warm;
    QList<Start> cold;
    QList<Start> baseline;
    const QString baselineProgram = qEnvironmentVariable("BENCH_START_BASELINE");
    QStringList mapped = first.mapped;
    for (int r = 0; r < rounds; ++r) {
        if (!baselineProgram.isEmpty()) {
            baseline << bench.run(500, QString(), baselineProgram);
            sayStart(QStringLiteral("baseline warm %1").arg(r + 1), baseline.last());
        }
        warm << bench.run(500);
        sayStart(QStringLiteral("warm %1").arg(r + 1), warm.last());
        if (!warm.last().mapped.isEmpty())
            mapped = warm.last().mapped;
        const auto [left, before] = bench.evict(mapped);
        cold << bench.run(500);
        sayStart(QStringLiteral("cold %1 (%2 of %3 MB of its files dropped from the page cache)")
                     .arg(r + 1)
                     .arg((before - left) / 1048576.0, 0, 'f', 1)
                     .arg(before / 1048576.0, 0, 'f', 1),
                 cold.last());
    }
    if (const QString problem = bench.checkSaved(); !problem.isEmpty())
        BenchLoop::say(QStringLiteral("  after the starts %1").arg(problem));
    figures(QStringLiteral("warm"), games, warm);
    figures(QStringLiteral("cold"), games, cold);
    if (!baseline.isEmpty())
        figures(QStringLiteral("baseline program, warm"), games, baseline);
    BenchFigure::shown(QStringLiteral("%1 games, first start (no saved library): process start to ordered list").arg(games),
                       first.problem.isEmpty() ? BenchFigure::number(first.ms.value(QStringLiteral("ready")), 0, " ms")
                                               : QStringLiteral("failed"));

    const QString perfData = qEnvironmentVariable("BENCH_START_PERF");
    if (!perfData.isEmpty()) {
        const Start profiled = bench.run(500, perfData);
        sayStart(QStringLiteral("warm, under perf"), profiled);
        phaseProfile(perfData, profiled);
        for (const QStringList &sort : {QStringList{QStringLiteral("--sort"), QStringLiteral("dso")},
                                        QStringList{QStringLiteral("--sort"), QStringLiteral("dso,symbol")}}) {
            QProcess report;
            report.start(QStringLiteral("perf"), QStringList{QStringLiteral("report"), QStringLiteral("-i"), perfData,
                                                            QStringLiteral("--stdio"), QStringLiteral("--no-children"),
                                                            QStringLiteral("-g"), QStringLiteral("none")}
                                                     + sort);
            report.waitForFinished(120000);
            const QStringList lines = QString::fromLocal8Bit(report.readAllStandardOutput()).split(QLatin1Char('\n'));
            int shown = 0;
            for (const QString &line : lines) {
                if (line.startsWith(QLatin1Char('#')) || line.trimmed().isEmpty())
                    continue;
                BenchLoop::say(QStringLiteral("  perf ") + line);
                if (++shown == 25)
                    break;
            }
        }
    }
    bench.stop();
    return 0;
}
