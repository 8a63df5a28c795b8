// The built client killed with SIGKILL in the middle of a download and started again: the
// download goes on from the resume data written while it ran, without a check of the game.
// Runs in a loopback of its own (the shop's fixed port).
#include "crashrun.h"
#include "isolatedhome.h"
#include "settings/settingsstore.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTest>

class CrashResumeTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void killedAtHalfGoesOnWithoutACheck();

private:
    QTemporaryDir root;
};

void CrashResumeTest::initTestCase()
{
    if (DemoShop::shopPort() == 0)
        QSKIP("the build's shop host is not on loopback");
    for (const char *tool : {"Xvfb", "trayer", "xdotool", "xwininfo", "import"})
        QVERIFY2(!QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty(), tool);
    QVERIFY(root.isValid());
}

void CrashResumeTest::killedAtHalfGoesOnWithoutACheck()
{
    CrashRun::Options options;
    options.resumeDataSeconds = 1;
    CrashRun run(options);
    const QString problem = run.setUp(root.path());
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    const qint64 size = run.gameSize();
    const qint64 piece = run.pieceLength();
    QVERIFY(piece > 0);

    // First start: the library arrives and is saved (every 3 s); the client dies meanwhile.
    QString error = run.startAndSignIn();
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QVERIFY(QTest::qWaitFor([&] {
        for (const SavedGame &saved : SettingsStore().readLibrary()) {
            if (saved.record.gameTitle == run.game().title)
                return true;
        }
        return false;
    }, 60000));
    run.kill();
    error = run.markGameAsDownloading();
    QVERIFY2(error.isEmpty(), qPrintable(error));

    // Second start: the game's download goes on into its folder; killed at about half.
    error = run.startAndSignIn();
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QVERIFY2(QTest::qWaitFor([&] { return run.bytesOnDisk() >= size / 2; }, 300000),
             qPrintable(run.output()));
    run.kill();
    const qint64 onDiskAtKill = run.bytesOnDisk();
    QVERIFY2(onDiskAtKill < size, "the whole game arrived before the kill: seed slower");
    QVERIFY2(run.lines(QStringLiteral("Torrent added: ")).value(0).endsWith(QStringLiteral("not used")),
             qPrintable(run.output()));
    QVERIFY2(!run.lines(QStringLiteral("Resume data written: ")).isEmpty(), qPrintable(run.output()));

    // What the last periodic write recorded: the rest is all the next start may fetch again.
    const QString resumeFile = run.resumeFile();
    QVERIFY2(!resumeFile.isEmpty(), "no resume file after the kill");
    QFile file(resumeFile);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const qint64 recorded = resumeBytesDone(file.readAll(), piece, size);
    file.close();
    qInfo("on disk at the kill: %lld bytes; in the last resume file: %lld bytes", onDiskAtKill, recorded);
    // Written while the game arrived, not only when it started.
    QVERIFY2(recorded >= size / 4, qPrintable(QString::number(recorded)));

    // Third start: the download goes on from the resume file, without checking the game.
    error = run.startAndSignIn();
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QVERIFY2(run.waitForFinish(600000), qPrintable(run.output()));
    const QStringList added = run.lines(QStringLiteral("Torrent added: "));
    QCOMPARE(added.size(), 1);
    QVERIFY2(added.first().contains(QStringLiteral("resume data used: "))
                 && added.first().endsWith(QLatin1Char('/') + QFileInfo(resumeFile).fileName()),
             qPrintable(added.first()));
    const QStringList states = run.lines(QStringLiteral("Torrent state: "));
    QVERIFY2(!states.isEmpty(), qPrintable(run.output()));
    for (const QString &state : states)
        QVERIFY2(!state.contains(QStringLiteral("checking files")), qPrintable(states.join(QLatin1Char('\n'))));

    // Fetched again: at most what arrived after the last write.
    const qint64 downloaded = run.downloadedThisRun();
    qInfo("downloaded after the restart: %lld bytes; again: %lld bytes", downloaded,
          downloaded - (size - onDiskAtKill));
    QVERIFY2(downloaded <= size - recorded,
             qPrintable(QStringLiteral("%1 bytes downloaded, %2 expected at most").arg(downloaded).arg(size - recorded)));
    QString difference;
    QVERIFY2(run.sameFilesAsSeeder(&difference), qPrintable(difference));
}

int main(int argc, char *argv[])
{
    IsolatedHome home;
    QCoreApplication app(argc, argv);
    CrashResumeTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_crashresume.moc"
