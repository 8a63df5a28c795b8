// Updates a 50 MB and a 200 MB client through the built Launcher from a local HTTPS update
// server and compares the time from the launcher's start to the client's start with curl
// fetching the same file plus sha1sum over it, round by round in the same run. Also runs the
// launcher finding its client current (the same start, check and hand-over without a
// download): its time is the launcher's fixed cost, its peak memory the idle figure that the
// update's peak is held against.
//
// Two launchers, in the same rounds:
//   - this build's, which embeds EXTRA_CA_FILE and therefore reads every system root at start
//     (Qt 6.4 cannot add one CA and keep loading the system roots on demand);
//   - a release-like one, built from the same sources without EXTRA_CA_FILE (the target
//     bench_launcher_update_prepare), which trusts the update server the way a user's machine
//     trusts a public one: through the system store. For that the benchmark runs in a mount
//     namespace of its own, where a copy of /etc/ssl/certs with the update server's CA added
//     (bundle and hashed directory, `openssl rehash`) is mounted over the real one; curl with its
//     default trust reads the same store, so both trust exactly the same certificates. The goals
//     stand on this row: it is what users get.
//   bench_launcher_update [rounds] [size in MB]...     (default: 5 rounds, 50 and 200 MB)
// BENCH_LAUNCHER_BASELINE=<another Launcher>: that program runs in every round as well, right
// after the built one, for a comparison within the same run (its medians come last).
#include "benchfigure.h"
#include "buildsettings.h"
#include "edition.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>

namespace {

double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    const qsizetype n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

[[noreturn]] void fail(const QString &why)
{
    std::fprintf(stderr, "bench_launcher_update: %s\n", qPrintable(why));
    std::exit(1);
}

bool writeFile(const QString &path, const QByteArray &content)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(content) == content.size();
}

const char systemStore[] = "/etc/ssl/certs";

// Puts the CA of caFile into the system's trusted store, for this mount namespace only: a copy
// of the store under work, the CA added to its bundle and to its hashed directory, mounted over
// the store. Empty when done, else why not.
QString trustThroughSystemStore(const QString &caFile, const QString &work)
{
    const QString copy = work + QStringLiteral("/certs");
    // (openssl rehash warns about the bundle beside the certificates, as it does on the real store.)
    auto run = [](const QString &program, const QStringList &args) {
        QProcess p;
        p.start(program, args);
        return p.waitForFinished(60000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    };
    if (!run(QStringLiteral("cp"), {QStringLiteral("-a"), QString::fromLatin1(systemStore), copy}))
        return QStringLiteral("cannot copy the system store");
    QFile ca(caFile);
    if (!ca.open(QIODevice::ReadOnly))
        return QStringLiteral("cannot read ") + caFile;
    const QByteArray pem = ca.readAll();
    QFile bundle(copy + QStringLiteral("/ca-certificates.crt"));
    if (!writeFile(copy + QStringLiteral("/corvane-bench-ca.pem"), pem) || !bundle.open(QIODevice::Append)
        || bundle.write('\n' + pem) != pem.size() + 1)
        return QStringLiteral("cannot add the CA to the copy of the store");
    bundle.close();
    if (!run(QStringLiteral("openssl"), {QStringLiteral("rehash"), copy}))
        return QStringLiteral("openssl rehash failed");
    if (mount(QFile::encodeName(copy).constData(), systemStore, nullptr, MS_BIND, nullptr) != 0)
        return QStringLiteral("cannot mount the copy over %1: %2").arg(QString::fromLatin1(systemStore),
                                                                      QString::fromLocal8Bit(strerror(errno)));
    return QString();
}

} // namespace

int main(int argc, char *argv[])
{
    // A mount namespace of its own (before any thread exists): the trusted store of the
    // release-like rows is changed for this process and its children only.
    const bool ownMounts = unshare(CLONE_NEWNS) == 0
            && mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
    QCoreApplication app(argc, argv);
    const int rounds = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 5;
    QList<int> sizesMb;
    for (int i = 2; i < argc; ++i)
        sizesMb << QString::fromLocal8Bit(argv[i]).toInt();
    if (sizesMb.isEmpty())
        sizesMb = {50, 200};

    const Edition &edition = currentEdition();
    const QStringList hostPort = edition.updateHost.split(QLatin1Char(':'));
    if (!edition.known || hostPort.size() != 2 || hostPort.first() != QLatin1String("127.0.0.1"))
        fail(QStringLiteral("the build's update host is not a local port"));
    const QString certDir = QFileInfo(QStringLiteral(EXTRA_CA_FILE)).path();
    if (!QFile::exists(certDir + QStringLiteral("/server.pem")))
        fail(QStringLiteral("no server certificate beside EXTRA_CA_FILE"));

    QTemporaryDir tmp;
    const QString root = tmp.path() + QStringLiteral("/server");
    QDir().mkpath(root + QStringLiteral("/files"));
    QDir().mkpath(QFileInfo(root + QLatin1Char('/') + edition.updatePage).path());
    const QString pagePath = root + QLatin1Char('/') + edition.updatePage;

    QFile program(QStringLiteral(RECORDING_CLIENT));
    if (!program.open(QIODevice::ReadOnly))
        fail(QStringLiteral("recording client missing"));
    const QByteArray recordingClient = program.readAll();

    QProcess server;
    server.start(QStringLiteral("/usr/bin/python3"),
                 {QStringLiteral(SOURCE_DIR "/tests/launcher/update_server.py"), QStringLiteral("--root"), root,
                  QStringLiteral("--port"), hostPort.last(), QStringLiteral("--cert"), certDir + QStringLiteral("/server.pem"),
                  QStringLiteral("--key"), certDir + QStringLiteral("/server.key")});
    if (!server.waitForStarted() || !server.waitForReadyRead(10000) || !server.readLine().startsWith("PORT"))
        fail(QStringLiteral("update server did not start (is port %1 busy?)").arg(hostPort.last()));
    // Drain the request log so the server never blocks on its output.
    QObject::connect(&server, &QProcess::readyReadStandardOutput, [&] { server.readAllStandardOutput(); });
    // curl trusting what the launcher trusts in this build: the system's roots and the extra CA
    // (with --cacert alone it reads one certificate, where the launcher reads them all).
    const QString bothTrusted = tmp.path() + QStringLiteral("/system-and-extra.pem");
    {
        QFile system(QStringLiteral("/etc/ssl/certs/ca-certificates.crt"));
        QFile extra(QStringLiteral(EXTRA_CA_FILE));
        if (!system.open(QIODevice::ReadOnly) || !extra.open(QIODevice::ReadOnly)
            || !writeFile(bothTrusted, system.readAll() + '\n' + extra.readAll()))
            fail(QStringLiteral("cannot put the system's roots and the extra CA together"));
    }
    const QString base = QStringLiteral("https://") + edition.updateHost;
    const QString fileUrl = base + QStringLiteral("/files/client");
    const QString clientPath = root + QStringLiteral("/files/client");

    // The release-like launcher, trusting the update server through the system store.
    const QString releaseProgram = QStringLiteral(RELEASE_LAUNCHER_PROGRAM);
    QString noRelease;
    if (!QFile::exists(releaseProgram))
        noRelease = QStringLiteral("not built (target bench_launcher_update_prepare)");
    else if (!ownMounts)
        noRelease = QStringLiteral("no mount namespace of its own (run as root, as tools/bench.sh does)");
    else
        noRelease = trustThroughSystemStore(QStringLiteral(EXTRA_CA_FILE), tmp.path());
    if (noRelease.isEmpty()) {
        // curl with its default trust must now reach the server: the store is in place.
        QProcess curl;
        curl.start(QStringLiteral("curl"), {QStringLiteral("-sS"), QStringLiteral("-o"), QStringLiteral("/dev/null"),
                                            base + QLatin1Char('/') + edition.updatePage});
        if (!curl.waitForFinished(30000) || curl.exitCode() != 0)
            noRelease = QStringLiteral("curl does not trust the server through the system store: ")
                    + QString::fromLocal8Bit(curl.readAllStandardError()).trimmed();
    }
    if (!noRelease.isEmpty())
        std::printf("release-like launcher left out: %s\n", qPrintable(noRelease));

    // Runs the launcher in a fresh directory holding `installed` as the client; returns
    // the start-to-client-start time in ms, the peak RSS in MiB and the CPU time (user and
    // system) in ms, which a busy machine does not inflate as it does the elapsed time.
    const QString baseline = qEnvironmentVariable("BENCH_LAUNCHER_BASELINE");
    auto runLauncher = [&](const QString &name, const QByteArray &installed, double *peak,
                           const QString &launcherProgram = QStringLiteral(LAUNCHER_PROGRAM),
                           double *cpuMs = nullptr) -> double {
        const QString appDir = tmp.path() + QLatin1Char('/') + name;
        QDir().mkpath(appDir);
        QFile::copy(launcherProgram, appDir + QStringLiteral("/Launcher"));
        writeFile(appDir + QLatin1Char('/') + edition.clientFileName, installed);
        QFile::setPermissions(appDir + QLatin1Char('/') + edition.clientFileName,
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        const QString record = appDir + QStringLiteral(".record");
        QFile::remove(record);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("LAUNCHER_TEST_RECORD"), record);
        QProcess launcher;
        launcher.setProcessEnvironment(env);
        launcher.setWorkingDirectory(appDir);
        const qint64 startUs = QDateTime::currentMSecsSinceEpoch() * 1000;
        launcher.start(QStringLiteral("/usr/bin/time"), {QStringLiteral("-v"), appDir + QStringLiteral("/Launcher")});
        launcher.waitForFinished(300000);
        const QString timeOutput = QString::fromLocal8Bit(launcher.readAllStandardError());
        QDeadlineTimer deadline(30000);
        QByteArray ran;
        while (!deadline.hasExpired()) {
            QFile f(record);
            if (f.open(QIODevice::ReadOnly) && (ran = f.readAll()).contains("time "))
                break;
            QThread::msleep(5);
        }
        const auto m = QRegularExpression(QStringLiteral("time (\\d+)")).match(QString::fromUtf8(ran));
        if (!m.hasMatch())
            fail(QStringLiteral("the client did not start:\n") + timeOutput);
        const auto rss = QRegularExpression(QStringLiteral("Maximum resident set size \\(kbytes\\): (\\d+)")).match(timeOutput);
        *peak = rss.hasMatch() ? rss.captured(1).toDouble() / 1024 : -1;
        if (cpuMs) {
            double seconds = 0;
            for (const QString &kind : {QStringLiteral("User"), QStringLiteral("System")}) {
                const auto t = QRegularExpression(kind + QStringLiteral(" time \\(seconds\\): ([0-9.]+)")).match(timeOutput);
                seconds += t.hasMatch() ? t.captured(1).toDouble() : 0;
            }
            *cpuMs = seconds * 1e3;
        }
        QDir(appDir).removeRecursively();
        return (m.captured(1).toLongLong() - startUs) / 1e3;
    };

    // One curl + sha1sum of the update; caFile empty: curl's default trust (the system store).
    // Their CPU time (with the shell's) goes to cpuMs.
    auto runCurl = [&](const QString &caFile, const QByteArray &digest, double *cpuMs = nullptr) -> double {
        const QString out = tmp.path() + QStringLiteral("/curl-client");
        QFile::remove(out);
        const QString trust = caFile.isEmpty() ? QString() : QStringLiteral("--cacert '%1' ").arg(caFile);
        rusage before{}, after{};
        getrusage(RUSAGE_CHILDREN, &before);
        QElapsedTimer timer;
        timer.start();
        QProcess sh;
        sh.start(QStringLiteral("sh"), {QStringLiteral("-c"),
                 QStringLiteral("curl -sS %1-o '%2' '%3' && sha1sum '%2'").arg(trust, out, fileUrl)});
        sh.waitForFinished(300000);
        const double ms = timer.nsecsElapsed() / 1e6;
        getrusage(RUSAGE_CHILDREN, &after);
        auto msOf = [](const timeval &t) { return t.tv_sec * 1e3 + t.tv_usec / 1e3; };
        if (cpuMs)
            *cpuMs = msOf(after.ru_utime) + msOf(after.ru_stime) - msOf(before.ru_utime) - msOf(before.ru_stime);
        if (!sh.readAllStandardOutput().startsWith(digest))
            fail(QStringLiteral("curl + sha1sum gave another digest"));
        QFile::remove(out);
        return ms;
    };

    for (const int sizeMb : sizesMb) {
        const qint64 clientSize = qint64(sizeMb) * 1024 * 1024;
        // The new client: the recording program padded with random bytes.
        QByteArray client = recordingClient;
        const qsizetype head = client.size();
        client.resize(clientSize);
        QRandomGenerator rng(7);
        rng.fillRange(reinterpret_cast<quint32 *>(client.data() + ((head + 3) & ~3)),
                      (clientSize - ((head + 3) & ~3)) / 4);
        if (!writeFile(clientPath, client))
            fail(QStringLiteral("cannot write the client"));
        const QByteArray digest = QCryptographicHash::hash(client, QCryptographicHash::Sha1).toHex();
        client.clear();
        // The recording program unpadded: it records its start as the new one does.
        const QByteArray &current = recordingClient;
        const QByteArray currentDigest = QCryptographicHash::hash(current, QCryptographicHash::Sha1).toHex();

        // One launcher's figures over the rounds.
        struct Series {
            QList<double> updateMs, peakMb, idleMs, idlePeakMb, updateCpuMs;
        };
        // Runs the launcher finding its client current (start, check and hand-over alone),
        // then updating an outdated client to the new one.
        auto runBoth = [&](Series &series, const QString &name, const QString &program) {
            double peak = 0;
            writeFile(pagePath, currentDigest + "|" + fileUrl.toUtf8());
            series.idleMs << runLauncher(name + QStringLiteral(" idle"), current, &peak, program);
            series.idlePeakMb << peak;
            writeFile(pagePath, digest + "|" + fileUrl.toUtf8());
            double cpu = 0;
            series.updateMs << runLauncher(name, "old client", &peak, program, &cpu);
            series.peakMb << peak;
            series.updateCpuMs << cpu;
        };
        Series test, release, base;
        QList<double> curlMs, curlBothMs, curlStoreMs, curlCpuMs, curlStoreCpuMs;
        const bool withRelease = noRelease.isEmpty();
        for (int round = 0; round < rounds; ++round) {
            const QString n = QString::number(round);
            writeFile(pagePath, digest + "|" + fileUrl.toUtf8());
            // curl + sha1sum trusting the extra CA alone, then the system's roots and the extra CA.
            double cpu = 0;
            curlMs << runCurl(QStringLiteral(EXTRA_CA_FILE), digest, &cpu);
            curlCpuMs << cpu;
            curlBothMs << runCurl(bothTrusted, digest);
            runBoth(test, QStringLiteral("app ") + n, QStringLiteral(LAUNCHER_PROGRAM));
            if (withRelease) {
                writeFile(pagePath, digest + "|" + fileUrl.toUtf8());
                curlStoreMs << runCurl(QString(), digest, &cpu);
                curlStoreCpuMs << cpu;
                runBoth(release, QStringLiteral("release ") + n, releaseProgram);
            }
            if (!baseline.isEmpty()) {
                runBoth(base, QStringLiteral("baseline ") + n, baseline);
                std::printf("%d MB, round %d: baseline launcher start->client start %.0f ms; client current: %.0f ms\n",
                            sizeMb, round + 1, base.updateMs.last(), base.idleMs.last());
            }
            std::printf("%d MB, round %d: launcher start->client start %.0f ms, curl+sha1sum %.0f ms, "
                        "launcher peak RSS %.1f MiB; client current: %.0f ms, %.1f MiB\n",
                        sizeMb, round + 1, test.updateMs.last(), curlMs.last(), test.peakMb.last(),
                        test.idleMs.last(), test.idlePeakMb.last());
            if (withRelease)
                std::printf("%d MB, round %d: release-like launcher %.0f ms, curl+sha1sum (system store) %.0f ms, "
                            "peak RSS %.1f MiB; client current: %.0f ms, %.1f MiB\n",
                            sizeMb, round + 1, release.updateMs.last(), curlStoreMs.last(), release.peakMb.last(),
                            release.idleMs.last(), release.idlePeakMb.last());
            std::fflush(stdout);
        }

        const QString size = QStringLiteral(", %1 MB client").arg(sizeMb);
        // What the update adds to the peak of the same launcher finding its client current.
        auto addedPeak = [](const Series &series) {
            return *std::max_element(series.peakMb.begin(), series.peakMb.end()) - median(series.idlePeakMb);
        };
        std::printf("\n%d MB client, %d rounds (medians)\n", sizeMb, rounds);
        std::printf("test build:   start->hand-over %.0f ms (client current %.0f ms), curl + sha1sum %.0f ms: "
                    "%.2f; the update adds %.1f MiB to the peak\n", median(test.updateMs), median(test.idleMs),
                    median(curlMs), median(test.updateMs) / median(curlMs), addedPeak(test));
        if (withRelease)
            std::printf("release-like: start->hand-over %.0f ms (client current %.0f ms), curl + sha1sum %.0f ms: "
                        "%.2f (goal <= 1.2); the update adds %.1f MiB to the peak (goal <= 10)\n",
                        median(release.updateMs), median(release.idleMs), median(curlStoreMs),
                        median(release.updateMs) / median(curlStoreMs), addedPeak(release));
        std::printf("\n");

        // The test build's launcher: what this build measures, with the extra CA's cost.
        const QString testRow = QStringLiteral("test build (extra CA): ");
        BenchFigure::shown(testRow + QStringLiteral("start to hand-over") + size + QStringLiteral(" (median)"),
                           BenchFigure::number(median(test.updateMs), 0, " ms"));
        BenchFigure::shown(testRow + QStringLiteral("curl + sha1sum, the extra CA alone") + size + QStringLiteral(" (median)"),
                           BenchFigure::number(median(curlMs), 0, " ms"));
        BenchFigure::shown(testRow + QStringLiteral("start to hand-over / curl + sha1sum") + size,
                           BenchFigure::number(median(test.updateMs) / median(curlMs), 2, ""));
        BenchFigure::shown(testRow + QStringLiteral("start to hand-over / curl + sha1sum trusting the system's roots too") + size,
                           QStringLiteral("%1 (curl %2 ms)").arg(median(test.updateMs) / median(curlBothMs), 0, 'f', 2)
                               .arg(median(curlBothMs), 0, 'f', 0));
        // The update's own part: what the download adds to the launcher's fixed cost.
        BenchFigure::shown(testRow + QStringLiteral("(start to hand-over - client current) / curl + sha1sum") + size,
                           BenchFigure::number((median(test.updateMs) - median(test.idleMs)) / median(curlMs), 2, ""));
        BenchFigure::shown(testRow + QStringLiteral("CPU time, launcher / curl + sha1sum") + size + QStringLiteral(" (medians)"),
                           QStringLiteral("%1 ms / %2 ms").arg(median(test.updateCpuMs), 0, 'f', 0)
                               .arg(median(curlCpuMs), 0, 'f', 0));
        BenchFigure::shown(testRow + QStringLiteral("peak RSS above the idle launcher") + size
                               + QStringLiteral(" (max of rounds)"),
                           BenchFigure::number(addedPeak(test), 1, " MiB"));
        // The release-like launcher, trusting the server through the system store: the goals.
        const QString releaseRow = QStringLiteral("release-like (system store): ");
        if (withRelease) {
            BenchFigure::shown(releaseRow + QStringLiteral("start to hand-over") + size + QStringLiteral(" (median)"),
                               BenchFigure::number(median(release.updateMs), 0, " ms"));
            BenchFigure::shown(releaseRow + QStringLiteral("curl + sha1sum, system store") + size + QStringLiteral(" (median)"),
                               BenchFigure::number(median(curlStoreMs), 0, " ms"));
        }
        BenchFigure::atMost(releaseRow + QStringLiteral("start to hand-over / curl + sha1sum") + size,
                            withRelease ? median(release.updateMs) / median(curlStoreMs) : -1, 1.2, 2);
        if (withRelease)
            BenchFigure::shown(releaseRow + QStringLiteral("CPU time, launcher / curl + sha1sum") + size + QStringLiteral(" (medians)"),
                               QStringLiteral("%1 ms / %2 ms").arg(median(release.updateCpuMs), 0, 'f', 0)
                                   .arg(median(curlStoreCpuMs), 0, 'f', 0));
        BenchFigure::atMost(releaseRow + QStringLiteral("peak RSS above the idle launcher") + size
                                    + QStringLiteral(" (max of rounds)"),
                            withRelease ? addedPeak(release) : -1, 10, 1, " MiB");
        if (!baseline.isEmpty()) {
            BenchFigure::shown(QStringLiteral("baseline launcher: start to hand-over") + size
                                   + QStringLiteral(" (median); client current"),
                               QStringLiteral("%1 ms; %2 ms").arg(median(base.updateMs), 0, 'f', 0).arg(median(base.idleMs), 0, 'f', 0));
            BenchFigure::shown(QStringLiteral("baseline launcher: start to hand-over / curl + sha1sum, the extra CA alone") + size,
                               BenchFigure::number(median(base.updateMs) / median(curlMs), 2, ""));
        }
        if (sizeMb == sizesMb.first()) {
            BenchFigure::shown(testRow + QStringLiteral("start to hand-over, client current (median)"),
                               BenchFigure::number(median(test.idleMs), 0, " ms"));
            BenchFigure::shown(testRow + QStringLiteral("peak RSS, client current (median)"),
                               BenchFigure::number(median(test.idlePeakMb), 1, " MiB"));
            if (withRelease) {
                BenchFigure::shown(releaseRow + QStringLiteral("start to hand-over, client current (median)"),
                                   BenchFigure::number(median(release.idleMs), 0, " ms"));
                BenchFigure::shown(releaseRow + QStringLiteral("peak RSS, client current (median)"),
                                   BenchFigure::number(median(release.idlePeakMb), 1, " MiB"));
            }
        }
    }
    server.kill();
    server.waitForFinished();
    return 0;
}
