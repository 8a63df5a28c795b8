/*
 * Starts the Launcher executable as a separate process and judges it from outside: by its error
 * output, its exit code, the requests the server counted and the record the client leaves.
 * initTestCase skips the whole run unless the build's update address is local and a matching
 * server certificate is at hand; then it publishes the client and the update page once. Each test
 * gets a fresh program directory, a fresh record path and an empty request list, so the counts
 * belong to that test alone. The server and its port are shared, and the last test restarts the
 * server with another certificate.
 */
#include "buildsettings.h"
#include "edition.h"
#include "launcherdirectory.h"
#include "launchertestsupport.h"

#include <QtTest>

// The built Launcher program as a user starts it: copied into a directory with blanks in
// its path, against a local HTTPS update server at the build's update address, signed by
// the CA the build embeds.
class TestLauncherProgram : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void handOver_data();
    void handOver();
    void directoryWithoutWriteRights();
    void clientThatCannotStart();
    // Last: replaces the server with one the launcher must not trust.
    void unknownCertificateIsRefused();

private:
    bool waitForOutput(QProcess &launcher, const QByteArray &line, QByteArray *output);
    void startLauncher(QProcess &launcher);

    QTemporaryDir tmp;
    QString serverRoot, demoCertDir, appDir, workDir, recordPath;
    UpdateServer server;
    // Set once from the build's update host and used again for the restart, since the launcher
    // knows no other address.
    quint16 port = 0;
    QByteArray newClient;
    QString clientName, pagePath;
    int dirCount = 0;
};

void TestLauncherProgram::initTestCase()
{
    const Edition &edition = currentEdition();
    if (!edition.known)
        QSKIP("the build's language code has no update page");
    const QStringList hostPort = edition.updateHost.split(QLatin1Char(':'));
    if (hostPort.size() != 2 || hostPort.first() != QLatin1String("127.0.0.1"))
        QSKIP("the build's update host is not on this machine");
    port = quint16(hostPort.last().toUInt());
    demoCertDir = QFileInfo(QStringLiteral(EXTRA_CA_FILE)).path();
    if (!QFile::exists(demoCertDir + QStringLiteral("/server.pem")))
        QSKIP("the build trusts no local CA with a server certificate");

    clientName = edition.clientFileName;
    pagePath = QLatin1Char('/') + edition.updatePage;
    serverRoot = tmp.path() + QStringLiteral("/server");
    // The update page may lie in subdirectories, so its parent path is created rather than a fixed
    // one.
    QVERIFY(QDir().mkpath(QFileInfo(serverRoot + pagePath).path()));
    QVERIFY(QDir().mkpath(serverRoot + QStringLiteral("/files")));
    QFile program(QStringLiteral(RECORDING_CLIENT));
    QVERIFY(program.open(QIODevice::ReadOnly));
    newClient = program.readAll();
    QFile served(serverRoot + QStringLiteral("/files/") + clientName);
    QVERIFY(served.open(QIODevice::WriteOnly));
    served.write(newClient);
    // Closing flushes the buffered bytes, so the server has the whole file to send.
    served.close();
    // The port is the demo shop's; wait for it if another test holds it.
    QVERIFY(server.start(serverRoot, demoCertDir, port, 120000));
    QFile page(serverRoot + pagePath);
    QVERIFY(page.open(QIODevice::WriteOnly));
    // The page is one line: the client's SHA-1 digest, a bar, and the address to download it from.
    // The address uses the running server's own base address, so the page is written after the
    // start.
    page.write(dataSha1(newClient).toLatin1() + "|" + server.baseUrl().toLatin1() + "/files/" + clientName.toUtf8());
    workDir = tmp.path() + QStringLiteral("/working dir");
    QVERIFY(QDir().mkpath(workDir));
}

void TestLauncherProgram::init()
{
    appDir = tmp.path() + QStringLiteral("/Program Files/Vyx Launcher %1").arg(++dirCount);
    QVERIFY(QDir().mkpath(appDir));
    // QFile::copy also copies the permissions, so the copy can be executed.
    QVERIFY(QFile::copy(QStringLiteral(LAUNCHER_PROGRAM), appDir + QStringLiteral("/Launcher")));
    recordPath = tmp.path() + QStringLiteral("/record %1.txt").arg(dirCount);
    server.clearRequests();
}

void TestLauncherProgram::cleanup()
{
    // Runs after every test, even one that stopped early. An immutable directory left behind could
    // not be deleted with tmp.
    changeAttributes(QStringLiteral("-i"), appDir);
}

void TestLauncherProgram::startLauncher(QProcess &launcher)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The launcher's environment passes on to the client it starts, which is how the client learns
    // where to write its record.
    env.insert(QStringLiteral("LAUNCHER_TEST_RECORD"), recordPath);
    // The offscreen platform lets the window open on a machine without a display.
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    launcher.setProcessEnvironment(env);
    // Differs from the program directory on purpose, so that the record shows which of the two the
    // client was started in.
    launcher.setWorkingDirectory(workDir);
    launcher.start(appDir + QStringLiteral("/Launcher"), QStringList());
    QVERIFY(launcher.waitForStarted(10000));
}

// Reads in slices of at most 100 ms, for 30 seconds at most. The text is collected in *output and
// searched as a whole, so a line that arrives in two pieces is still found. Output is read before
// the process state is looked at, so the last words of a launcher that has ended still count. The
// caller can print *output when the wait fails.
bool TestLauncherProgram::waitForOutput(QProcess &launcher, const QByteArray &line, QByteArray *output)
{
    QDeadlineTimer deadline(30000);
    while (!deadline.hasExpired()) {
        launcher.waitForReadyRead(100);
        *output += launcher.readAllStandardError();
        if (output->contains(line))
            return true;
        if (launcher.state() == QProcess::NotRunning)
            return false;
    }
    return false;
}

void TestLauncherProgram::handOver_data()
{
    QTest::addColumn<bool>("current");
    QTest::newRow("current client is started without a download") << true;
    QTest::newRow("missing client is downloaded, written and started") << false;
}

void TestLauncherProgram::handOver()
{
    QFETCH(bool, current);
    const QString clientPath = appDir + QLatin1Char('/') + clientName;
    if (current) {
        // The same bytes as the served client, so the digest on the page matches and no download
        // is due.
        QVERIFY(QFile::copy(QStringLiteral(RECORDING_CLIENT), clientPath));
    }

    QProcess launcher;
    startLauncher(launcher);
    QVERIFY(launcher.waitForFinished(60000));
    const QByteArray output = launcher.readAllStandardError();
    QCOMPARE(launcher.exitStatus(), QProcess::NormalExit);
    QVERIFY2(launcher.exitCode() == 0, output.constData());
    QVERIFY2(output.contains("Zaladowano plik jezykowy :/launcher_" + appLanguage().toLatin1()), output.constData());

    // The client runs on its own after the launcher has ended, so its record may come later. The
    // test waits for the "time " entry before it reads the rest.
    QVERIFY(QTest::qWaitFor([&] { return readRecord(recordPath).contains(QLatin1String("time ")); }, 30000));
    const QString record = readRecord(recordPath);
    QVERIFY2(record.startsWith(QLatin1String("ran ") + clientPath + QLatin1Char('\n')), qPrintable(record));
    // No arguments: the client was checked, so it is not told otherwise.
    QVERIFY(record.contains(QLatin1String("\nargs 0\n")));
    QVERIFY(record.contains(QLatin1String("\ncwd ") + workDir + QLatin1Char('\n')));

    QFile client(clientPath);
    QVERIFY(client.open(QIODevice::ReadOnly));
    QVERIFY(client.readAll() == newClient);
    QCOMPARE(server.requestCount(pagePath), 1);
    // One request for the missing client, none for the current one.
    QCOMPARE(server.requestCount(QStringLiteral("/files/") + clientName), current ? 0 : 1);
}

void TestLauncherProgram::directoryWithoutWriteRights()
{
    if (!changeAttributes(QStringLiteral("+i"), appDir))
        QSKIP("chattr is not supported here");
    QProcess launcher;
    startLauncher(launcher);
    QByteArray output;
    QVERIFY2(waitForOutput(launcher, "RESTART NEEDED", &output), output.constData());
    // The launcher stays open with only its close button; it asks the server nothing.
    QTest::qWait(300);
    QCOMPARE(launcher.state(), QProcess::Running);
    // The window waits for its user, so the process has to be killed.
    launcher.kill();
    launcher.waitForFinished(10000);
    QVERIFY(server.requests().isEmpty());
    QVERIFY(readRecord(recordPath).isEmpty());
}

// A current client without its execute bit: the launcher does not claim to start it and does
// not end as if it had; its window stays, saying so.
void TestLauncherProgram::clientThatCannotStart()
{
    const QString clientPath = appDir + QLatin1Char('/') + clientName;
    QVERIFY(QFile::copy(QStringLiteral(RECORDING_CLIENT), clientPath));
    // Reading still works, so the digest matches and no download follows; only the start can fail.
    QVERIFY(QFile::setPermissions(clientPath, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    QProcess launcher;
    startLauncher(launcher);
    QByteArray output;
    QVERIFY2(waitForOutput(launcher, "MainWindow::failedLauncherCheck()", &output), output.constData());
    QVERIFY2(output.contains("Could not start"), output.constData());
    QTest::qWait(300);
    QCOMPARE(launcher.state(), QProcess::Running);
    launcher.kill();
    launcher.waitForFinished(10000);
    QVERIFY(readRecord(recordPath).isEmpty());
    QCOMPARE(server.requestCount(QStringLiteral("/files/") + clientName), 0);
}

void TestLauncherProgram::unknownCertificateIsRefused()
{
    const QString strangerCa = tmp.path() + QStringLiteral("/stranger-ca");
    QVERIFY(makeCertificateAuthority(strangerCa));
    // The old server has to release the port first, as the new one must listen at the same
    // address.
    server.stop();
    QVERIFY(server.start(serverRoot, strangerCa, port, 30000));

    QProcess launcher;
    startLauncher(launcher);
    QByteArray output;
    QVERIFY2(waitForOutput(launcher, "MainWindow::failedLauncherCheck()", &output), output.constData());
    QCOMPARE(launcher.state(), QProcess::Running);
    launcher.kill();
    launcher.waitForFinished(10000);
    // A refused certificate ends the connection during the TLS handshake, before any HTTP request
    // is sent, so the server has counted none.
    QVERIFY(server.requests().isEmpty());
    QVERIFY(readRecord(recordPath).isEmpty());
    QVERIFY(!QFileInfo::exists(appDir + QLatin1Char('/') + clientName));
}

// The test itself needs no GUI application object, as the window lives in the other process.
QTEST_GUILESS_MAIN(TestLauncherProgram)
#include "tst_launcherprogram.moc"
