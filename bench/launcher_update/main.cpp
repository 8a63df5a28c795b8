// Updates a 50 MB and a 200 MB client through the built Launcher from a local HTTPS update
// server and compares the time from the launcher's start to the client's start with curl
// fetching the same file plus sha1sum over it, round by round in the same run. Also runs the
// launcher finding its client current (the same start, check and hand-over without a
// download): its time is the launcher's fixed cost, its peak memory the idle figure that the
// update's peak is held against.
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
#include <cstdio>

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

} // namespace

int main(int argc, char *argv[])
{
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

    // Runs the launcher in a fresh directory holding `installed` as the client; returns
    // the start-to-client-start time in ms and the peak RSS in MiB.
    const QString baseline = qEnvironmentVariable("BENCH_LAUNCHER_BASELINE");
    auto runLauncher = [&](const QString &name, const QByteArray &installed, double *peak,
                           const QString &launcherProgram = QStringLiteral(LAUNCHER_PROGRAM)) -> double {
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
        QDir(appDir).removeRecursively();
        return (m.captured(1).toLongLong() - startUs) / 1e3;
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

        QList<double> launcherMs, curlMs, peakMb, idleMs, idlePeakMb, baselineMs, baselineIdleMs, curlBothMs;
        for (int round = 0; round < rounds; ++round) {
            // The launcher finding its client current: start, check and hand-over alone.
            double idlePeak = 0;
            writeFile(pagePath, currentDigest + "|" + fileUrl.toUtf8());
            idleMs << runLauncher(QStringLiteral("idle %1").arg(round), current, &idlePeak);
            idlePeakMb << idlePeak;
            writeFile(pagePath, digest + "|" + fileUrl.toUtf8());
            // curl + sha1sum of the same file; then the same trusting the system's roots as well.
            for (const auto &[caFile, times] : {std::pair{QStringLiteral(EXTRA_CA_FILE), &curlMs},
                                                std::pair{bothTrusted, &curlBothMs}}) {
                const QString out = tmp.path() + QStringLiteral("/curl-client");
                QFile::remove(out);
                QElapsedTimer timer;
                timer.start();
                QProcess sh;
                sh.start(QStringLiteral("sh"), {QStringLiteral("-c"),
                         QStringLiteral("curl -sS --cacert '%1' -o '%2' '%3' && sha1sum '%2'")
                                 .arg(caFile, out, fileUrl)});
                sh.waitForFinished(300000);
                *times << timer.nsecsElapsed() / 1e6;
                if (!sh.readAllStandardOutput().startsWith(digest))
                    fail(QStringLiteral("curl + sha1sum gave another digest"));
                QFile::remove(out);
            }
            // The launcher, from an outdated client to the started new one.
            double peak = 0;
            launcherMs << runLauncher(QStringLiteral("app %1").arg(round), "old client", &peak);
            peakMb << peak;
            if (!baseline.isEmpty()) {
                double ignored = 0;
                writeFile(pagePath, currentDigest + "|" + fileUrl.toUtf8());
                baselineIdleMs << runLauncher(QStringLiteral("baseline idle %1").arg(round), current, &ignored, baseline);
                writeFile(pagePath, digest + "|" + fileUrl.toUtf8());
                baselineMs << runLauncher(QStringLiteral("baseline %1").arg(round), "old client", &ignored, baseline);
                std::printf("%d MB, round %d: baseline launcher start->client start %.0f ms; client current: %.0f ms\n",
                            sizeMb, round + 1, baselineMs.last(), baselineIdleMs.last());
            }
            std::printf("%d MB, round %d: launcher start->client start %.0f ms, curl+sha1sum %.0f ms, "
                        "launcher peak RSS %.1f MiB; client current: %.0f ms, %.1f MiB\n",
                        sizeMb, round + 1, launcherMs.last(), curlMs.last(), peakMb.last(),
                        idleMs.last(), idlePeakMb.last());
            std::fflush(stdout);
        }

        const double ratio = median(launcherMs) / median(curlMs);
        const double maxPeak = *std::max_element(peakMb.begin(), peakMb.end());
        const double idlePeak = median(idlePeakMb);
        std::printf("\n%d MB client, %d rounds (medians)\n", sizeMb, rounds);
        std::printf("launcher start->hand-over: %.0f ms (client current: %.0f ms)\ncurl + sha1sum:            %.0f ms\n"
                    "ratio: %.2f (goal <= 1.2)\n", median(launcherMs), median(idleMs), median(curlMs), ratio);
        std::printf("launcher peak RSS: %.1f MiB (max of rounds %.1f), without a download %.1f MiB: "
                    "the update adds %.1f MiB (goal <= 10)\n\n", median(peakMb), maxPeak, idlePeak, maxPeak - idlePeak);

        const QString size = QStringLiteral(", %1 MB client").arg(sizeMb);
        BenchFigure::shown(QStringLiteral("start to hand-over") + size + QStringLiteral(" (median)"),
                           BenchFigure::number(median(launcherMs), 0, " ms"));
        BenchFigure::shown(QStringLiteral("curl + sha1sum") + size + QStringLiteral(" (median)"),
                           BenchFigure::number(median(curlMs), 0, " ms"));
        BenchFigure::atMost(QStringLiteral("start to hand-over / curl + sha1sum") + size, ratio, 1.2, 2);
        BenchFigure::shown(QStringLiteral("start to hand-over / curl + sha1sum trusting the system's roots too") + size,
                           QStringLiteral("%1 (curl %2 ms)").arg(median(launcherMs) / median(curlBothMs), 0, 'f', 2)
                               .arg(median(curlBothMs), 0, 'f', 0));
        // The update's own part: what the download adds to the launcher's fixed cost.
        BenchFigure::shown(QStringLiteral("(start to hand-over - client current) / curl + sha1sum") + size,
                           BenchFigure::number((median(launcherMs) - median(idleMs)) / median(curlMs), 2, ""));
        BenchFigure::atMost(QStringLiteral("peak RSS above the idle launcher") + size
                                    + QStringLiteral(" (max of rounds)"),
                            maxPeak - idlePeak, 10, 1, " MiB");
        if (!baseline.isEmpty()) {
            BenchFigure::shown(QStringLiteral("baseline launcher: start to hand-over") + size
                                   + QStringLiteral(" (median); client current"),
                               QStringLiteral("%1 ms; %2 ms").arg(median(baselineMs), 0, 'f', 0).arg(median(baselineIdleMs), 0, 'f', 0));
            BenchFigure::shown(QStringLiteral("baseline launcher: start to hand-over / curl + sha1sum") + size,
                               BenchFigure::number(median(baselineMs) / median(curlMs), 2, ""));
        }
        if (sizeMb == sizesMb.first()) {
            BenchFigure::shown(QStringLiteral("start to hand-over, client current (median)"),
                               BenchFigure::number(median(idleMs), 0, " ms"));
            BenchFigure::shown(QStringLiteral("peak RSS, client current (median)"),
                               BenchFigure::number(idlePeak, 1, " MiB"));
        }
    }
    server.kill();
    server.waitForFinished();
    return 0;
}
