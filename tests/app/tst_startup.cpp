/*
 * Exercises the start-up helpers: the disk image check, the wait that keeps events flowing, the
 * instance lock and the restart hand-over. Cases that need a second process run the instanceprobe
 * program, which either holds a lock until its stdin closes or records the arguments and marker it
 * was started with. initTestCase has to run first, since it points this process, and through the
 * inherited environment each probe, at a private runtime directory.
 */
#include "app/instancelock.h"
#include "app/restart.h"
#include "app/startup.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace std::chrono_literals;

class StartupTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void diskImageCheck_data();
    void diskImageCheck();

    void waitKeepsEventsFlowing();

    void secondLockRefused_data();
    void secondLockRefused();
    void lockHeldByAnotherProcess();
    void waitingLockGetsTheReleasedOne();
    void lockOfDeadProcessIsTakenOver();
    void lockAtAFileOfAFolderNotYetMade();

    void newInstanceGetsSameArgumentsAndMarker();
    void markerIsTakenOnce();
    void noArgumentsStartsNothing();

private:
    QProcess *startHolder(const QString &program, const QString &user, int lingerMs = 0);

    QTemporaryDir runtimeDir;
    QString probe;
};

// The environment is set before the first lock is made or the first probe started, so both sides
// of a lock test look in the same place.
void StartupTest::initTestCase()
{
    QVERIFY(runtimeDir.isValid());
    // Keep the locks of this run away from a client that may run for this user.
    qputenv("XDG_RUNTIME_DIR", runtimeDir.path().toLocal8Bit());
    // A runtime directory in the XDG sense is open to its owner alone, mode 0700.
    QFile::setPermissions(runtimeDir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // The probe has to lie beside the test program; checking here gives one clear message instead
    // of a failure in each test that starts it.
    probe = QCoreApplication::applicationDirPath() + QStringLiteral("/instanceprobe");
    QVERIFY2(QFile::exists(probe), qPrintable(probe));
}

// The rows pin down a case-sensitive match at the start of the path, closing slash included:
// "/Volumes/" counts, while "/Volumes", "/volumes/Game" and "/Users/x/Volumes/App" do not.
void StartupTest::diskImageCheck_data()
{
    QTest::addColumn<QString>("directory");
    QTest::addColumn<bool>("fromDiskImage");
    QTest::newRow("inside a mounted image") << "/Volumes/Game/Downloader.app/Contents/MacOS" << true;
    QTest::newRow("image root") << "/Volumes/" << true;
    QTest::newRow("Volumes further on") << "/Users/x/Volumes/App" << false;
    QTest::newRow("lower case") << "/volumes/Game/Downloader.app" << false;
    QTest::newRow("without trailing slash") << "/Volumes" << false;
    QTest::newRow("ordinary install") << "/opt/vyx" << false;
    QTest::newRow("empty") << "" << false;
}

void StartupTest::diskImageCheck()
{
    QFETCH(QString, directory);
    QFETCH(bool, fromDiskImage);
    QCOMPARE(startedFromDiskImage(directory), fromDiskImage);
}

void StartupTest::waitKeepsEventsFlowing()
{
    bool timerFired = false;
    bool posted = false;
    // Due after 200 ms of a wait of 1 s. No event loop runs between the wait and the checks, so
    // both flags can only be set from inside waitSeconds.
    QTimer::singleShot(200, this, [&] { timerFired = true; });
    QMetaObject::invokeMethod(this, [&] { posted = true; }, Qt::QueuedConnection);
    QElapsedTimer clock;
    clock.start();
    waitSeconds(1);
    QVERIFY(clock.elapsed() >= 1000);
    QVERIFY(timerFired);
    QVERIFY(posted);
}

void StartupTest::secondLockRefused_data()
{
    QTest::addColumn<QString>("otherProgram");
    QTest::addColumn<QString>("otherUser");
    QTest::addColumn<bool>("refused");
    QTest::newRow("same installation, same user") << "/opt/vyx/VyxDownloader" << "1000" << true;
    // Cleaned of its "..", this is "/opt/vyx/VyxDownloader" again, so it has to meet the same
    // lock.
    QTest::newRow("same path spelled with ..") << "/opt/vyx/../vyx/VyxDownloader" << "1000" << true;
    QTest::newRow("another installation") << "/home/a/vyx/VyxDownloader" << "1000" << false;
    QTest::newRow("another user") << "/opt/vyx/VyxDownloader" << "1001" << false;
}

void StartupTest::secondLockRefused()
{
    QFETCH(QString, otherProgram);
    QFETCH(QString, otherUser);
    QFETCH(bool, refused);
    InstanceLock first(QStringLiteral("/opt/vyx/VyxDownloader"), QStringLiteral("1000"));
    QVERIFY(first.tryLock());
    // Both locks belong to this one process, so the refusal must work between two objects as well
    // as between two processes.
    InstanceLock second(otherProgram, otherUser);
    QCOMPARE(second.tryLock(), !refused);
    first.unlock();
    // Taking it now shows that the refusal came from the first lock and ended with it.
    if (refused)
        QVERIFY(second.tryLock());
}

// Comes back when a line can be read, the probe has ended or about 30 s have passed, and does not
// say which. The caller finds out by reading the line and comparing it with "locked". The process
// belongs to the test object, so callers do not delete it.
QProcess *StartupTest::startHolder(const QString &program, const QString &user, int lingerMs)
{
    auto *holder = new QProcess(this);
    holder->start(probe, {QStringLiteral("hold"), program, user, QString::number(lingerMs)});
    if (!holder->waitForStarted(30000))
        return holder;
    QElapsedTimer clock;
    clock.start();
    // One wait may end with no full line yet, so the loop asks again, a second at most each time.
    while (!holder->canReadLine() && holder->state() == QProcess::Running && clock.elapsed() < 30000)
        holder->waitForReadyRead(1000);
    return holder;
}

void StartupTest::lockHeldByAnotherProcess()
{
    const QString program = QStringLiteral("/opt/held/VyxDownloader");
    QProcess *holder = startHolder(program, InstanceLock::currentUser());
    QCOMPARE(holder->readLine().trimmed(), QByteArray("locked"));

    InstanceLock mine(program, InstanceLock::currentUser());
    QVERIFY(!mine.tryLock());
    // Waiting cannot help here, as the probe lets go only after its stdin is closed below.
    QVERIFY(!mine.tryLock(300ms));

    // End of input ends the probe's reading loop; it leaves with 0 and its lock goes with it.
    holder->closeWriteChannel();
    QVERIFY(holder->waitForFinished(30000));
    QCOMPARE(holder->exitCode(), 0);
    QVERIFY(mine.tryLock());
}

void StartupTest::waitingLockGetsTheReleasedOne()
{
    const QString program = QStringLiteral("/opt/restart/VyxDownloader");
    // The probe keeps the lock 1500 ms after its stdin closes, so the attempt below starts while
    // it is held, and handOverWait has to be longer than that.
    QProcess *holder = startHolder(program, InstanceLock::currentUser(), 1500);
    QCOMPARE(holder->readLine().trimmed(), QByteArray("locked"));

    // The old instance is closing and lets go while the new one waits.
    holder->closeWriteChannel();
    InstanceLock mine(program, InstanceLock::currentUser());
    QVERIFY(mine.tryLock(Restart::handOverWait));
    QVERIFY(holder->waitForFinished(30000));
}

void StartupTest::lockOfDeadProcessIsTakenOver()
{
    const QString program = QStringLiteral("/opt/crashed/VyxDownloader");
    QProcess *holder = startHolder(program, InstanceLock::currentUser());
    QCOMPARE(holder->readLine().trimmed(), QByteArray("locked"));
    // Killed, the probe runs no destructor, so its lock file stays behind.
    holder->kill();
    QVERIFY(holder->waitForFinished(30000));
    // Without the leftover file, the last check would only show that a free lock can be taken.
    QVERIFY(QFile::exists(InstanceLock::filePathFor(program, InstanceLock::currentUser())));

    InstanceLock mine(program, InstanceLock::currentUser());
    QVERIFY(mine.tryLock());
}

// The settings store's lock lives beside a settings file that a first start has yet to make.
void StartupTest::lockAtAFileOfAFolderNotYetMade()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral(".config/Corvane/Downloader.conf.inuse"));
    InstanceLock first(InstanceLock::AtFile{path});
    QVERIFY(first.tryLock());
    InstanceLock second(InstanceLock::AtFile{path});
    QVERIFY(!second.tryLock());
    QVERIFY(second.heldElsewhere());
    first.unlock();
    QVERIFY(second.tryLock());
}

void StartupTest::newInstanceGetsSameArgumentsAndMarker()
{
    QTemporaryDir dir;
    const QString out = dir.filePath(QStringLiteral("started.txt"));
    // The argument with a blank must arrive as one piece, not split in two.
    const QStringList arguments{probe, QStringLiteral("--with blank"), QStringLiteral("record"), out};
    // Cleared first, so that the last check tells whether startNewInstance left a marker in this
    // process.
    qunsetenv(Restart::markerVariable);
    QVERIFY(Restart::startNewInstance(arguments));
    // The probe commits its file by a rename, so once it exists it is complete and can be read at
    // once.
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(out), 30000);

    QFile file(out);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // The marker carries the process id of the starter. The probe reads it, takes it, then looks
    // again: taken=1 and left=0 mean it was there and is now removed.
    QStringList expected{QStringLiteral("marker=") + QString::number(QCoreApplication::applicationPid()),
                         QStringLiteral("taken=1"), QStringLiteral("left=0")};
    // argv[0] of the new process, then the whole old argument list, the first included.
    expected << QStringLiteral("arg=") + probe;
    // Five lines in all: the probe's path twice, then "--with blank", "record" and the output
    // path.
    for (const QString &argument : arguments)
        expected << QStringLiteral("arg=") + argument;
    QCOMPARE(lines, expected);
    // The starting process itself is not marked.
    QVERIFY(!qEnvironmentVariableIsSet(Restart::markerVariable));
}

void StartupTest::markerIsTakenOnce()
{
    qputenv(Restart::markerVariable, "4242");
    QVERIFY(Restart::takeMarker());
    QVERIFY(!qEnvironmentVariableIsSet(Restart::markerVariable));
    // The first call removed the variable, which also keeps it from being inherited by processes
    // started later.
    QVERIFY(!Restart::takeMarker());
}

void StartupTest::noArgumentsStartsNothing()
{
    // The first entry names the program to start, so an empty list leaves nothing to run.
    QVERIFY(!Restart::startNewInstance({}));
}

QTEST_GUILESS_MAIN(StartupTest)
#include "tst_startup.moc"
