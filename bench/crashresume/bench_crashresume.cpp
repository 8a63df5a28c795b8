// The built client killed with SIGKILL at half of a large game's download, then started again and
// signed in: the time from the sign-in until the game downloads again, and the bytes it fetches a
// second time, with the periodic resume data and without it (as before it was written: no resume
// file survives a kill). The client runs on Xvfb with a tray host, against the demo shop, an
// opentracker and a rate-limited libtorrent seeder on loopback. The game file is dropped from the
// page cache after the kill, so that a check reads it from the disk.
//   bench_crashresume [game MiB (1024)] [seeder MiB/s (16)] [period s (10)]
#include "benchfigure.h"
#include "crashrun.h"
#include "isolatedhome.h"
#include "settings/settingsstore.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>

namespace {

struct Outcome {
    double secondsToDownloading = -1;
    double secondsToComplete = -1;
    qint64 onDiskAtKill = 0;
    qint64 recorded = 0;  // bytes the surviving resume file counts as done
    qint64 downloadedAfter = -1;
    bool checked = false;
    bool whole = false;
};

bool fail(const QString &what)
{
    std::fprintf(stderr, "bench_crashresume: %s\n", qPrintable(what));
    return false;
}

bool crashAndRestart(CrashRun &run, int periodSeconds, Outcome *out)
{
    run.forgetClient(periodSeconds);
    QString error = run.startAndSignIn();
    if (!error.isEmpty())
        return fail(error);
    if (!QTest::qWaitFor([&] {
            for (const SavedGame &saved : SettingsStore().readLibrary()) {
                if (saved.record.gameTitle == run.game().title)
                    return true;
            }
            return false;
        }, 60000))
        return fail(QStringLiteral("the library was not saved"));
    run.kill();
    error = run.markGameAsDownloading();
    if (!error.isEmpty())
        return fail(error);

    error = run.startAndSignIn();
    if (!error.isEmpty())
        return fail(error);
    if (!QTest::qWaitFor([&] { return run.bytesOnDisk() >= run.gameSize() / 2; }, 1800000))
        return fail(QStringLiteral("half never arrived"));
    run.kill();
    out->onDiskAtKill = run.bytesOnDisk();
    // A check reads what is on the disk, not what a moment ago was written to memory.
    if (!run.dropGameFromCache())
        return fail(QStringLiteral("the game file stays in the page cache"));
    const QString resume = run.resumeFile();
    if (periodSeconds == 0 && !resume.isEmpty()) {
        // Before the periodic write only a close left a resume file: after a kill there is none.
        QFile::remove(resume);
    } else if (!resume.isEmpty()) {
        QFile file(resume);
        if (file.open(QIODevice::ReadOnly))
            out->recorded = resumeBytesDone(file.readAll(), run.pieceLength(), run.gameSize());
    }

    error = run.startAndSignIn();
    if (!error.isEmpty())
        return fail(error);
    // Downloading again: the first state change to downloading after the sign-in.
    QDeadlineTimer deadline(1800000);
    while (!deadline.hasExpired() && out->secondsToDownloading < 0) {
        for (const QString &state : run.lines(QStringLiteral("Torrent state: "))) {
            if (state.endsWith(QStringLiteral("-> downloading")))
                out->secondsToDownloading = run.signInClock().elapsed() / 1000.0;
        }
        QTest::qWait(20);
    }
    if (out->secondsToDownloading < 0)
        return fail(QStringLiteral("it never downloaded again"));
    if (!run.waitForFinish(1800000))
        return fail(QStringLiteral("it never finished"));
    out->secondsToComplete = run.signInClock().elapsed() / 1000.0;
    out->downloadedAfter = run.downloadedThisRun();
    for (const QString &state : run.lines(QStringLiteral("Torrent state: ")))
        out->checked = out->checked || state.contains(QStringLiteral("checking files"));
    QString difference;
    out->whole = run.sameFilesAsSeeder(&difference);
    run.kill();
    return true;
}

} // namespace

int main(int argc, char *argv[])
{
    IsolatedHome home;
    QCoreApplication app(argc, argv);
    const qint64 MiB = 1024 * 1024;
    CrashRun::Options options;
    options.gameSize = (argc > 1 ? QByteArray(argv[1]).toLongLong() : 1024) * MiB;
    options.seederRate = (argc > 2 ? QByteArray(argv[2]).toLongLong() : 16) * MiB;
    const int period = argc > 3 ? QByteArray(argv[3]).toInt() : 10;
    QTemporaryDir root;
    CrashRun run(options);
    const QString problem = run.setUp(root.path());
    if (!problem.isEmpty()) {
        fail(problem);
        return 1;
    }
    const QString game = QStringLiteral("%1 MiB game, seeder at %2 MiB/s")
                             .arg(options.gameSize / MiB).arg(options.seederRate / MiB);
    int failures = 0;
    for (const int seconds : {period, 0}) {
        const QString how = seconds > 0 ? QStringLiteral("resume data every %1 s").arg(seconds)
                                        : QStringLiteral("no periodic resume data");
        Outcome o;
        if (!crashAndRestart(run, seconds, &o))
            ++failures;
        const qint64 twice = o.downloadedAfter < 0 ? -1 : o.downloadedAfter - (options.gameSize - o.onDiskAtKill);
        std::printf("%s, %s: on disk at the kill %lld, in the resume file %lld, downloaded after the "
                    "restart %lld, checked %s, whole %s, complete %.1f s after the sign-in\n",
                    qPrintable(game), qPrintable(how), o.onDiskAtKill, o.recorded, o.downloadedAfter,
                    o.checked ? "yes" : "no", o.whole ? "yes" : "no", o.secondsToComplete);
        BenchFigure::shown(QStringLiteral("kill -9 at half, %1: sign-in to downloading again").arg(how),
                           o.secondsToDownloading < 0 ? QStringLiteral("failed")
                                                      : BenchFigure::number(o.secondsToDownloading, 1, " s"));
        BenchFigure::shown(QStringLiteral("kill -9 at half, %1: bytes downloaded twice").arg(how),
                           twice < 0 ? QStringLiteral("failed")
                                     : BenchFigure::number(double(qMax<qint64>(twice, 0)) / MiB, 1, " MiB"));
    }
    return failures == 0 ? 0 : 1;
}
