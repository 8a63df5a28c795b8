/*
 * Drives ClientUpdate from start() to its end state and judges it by three traces: the client file
 * on disk, the record the started program writes, and the server's request log. initTestCase()
 * makes the certificates, the served files and four servers once, all serving the same folder;
 * init() then gives each test row its own application folder and record file and takes the update
 * page away. A test usually writes a client and a page, starts the update, waits in the event loop
 * and checks the traces.
 */
#include "buildsettings.h"
#include "clientupdate.h"
#include "launcherdirectory.h"
#include "launchertestsupport.h"
#include "tlstrust.h"

#include <QScopeGuard>
#include <QtTest>

using State = ClientUpdate::State;

// The launcher's update flow against a real local HTTPS update server, with a recording
// program standing in for the client.
class TestClientUpdate : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void outcome_data();
    void outcome();
    void retryAfterFailureSendsAFreshRequest();
    void plainHttpPageIsRefused();
    void wronglyCertifiedPageIsRefused();
    void unknownCertificateAuthorityIsRefused();
    void checkWaitsForTheTrustedCertificates();
    void noWriteRights_data();
    void noWriteRights();
    void cacheIsRemovedBeforeTheCheck();
    void undeletableCacheFileDoesNotStopStartUp();
    void applicationPathWithBlanks();
    void shortWriteKeepsTheOldClient();
    void largeDownload_data();
    void largeDownload();
    void clientThatCannotStart();

private:
    void writePage(const QByteArray &body);
    void writeClient(const QByteArray &content);
    QByteArray clientContent() const;
    bool waitForState(ClientUpdate &update, State state);
    bool waitForRecord();
    // An installed client that is not the shop's: a script that runs the recording program.
    QByteArray oldRecordingClient() const;
    void expectUncheckedStart(ClientUpdate &update);
    int downloadRequests();

    // Declared before the servers, so it is destroyed after them: they have stopped by the time
    // their folder is deleted.
    QTemporaryDir tmp;
    QString trustedCa, strangerCa, serverRoot;
    // Only https passes each check. The certificate of stranger comes from a CA that is not
    // trusted, plain has no TLS, and misnamed has a trusted certificate for another address.
    UpdateServer https, stranger, plain, misnamed;
    QByteArray newClient;      // what the server offers: the recording program
    QString newDigest;
    QByteArray largeClient;    // the recording program padded to several read buffers
    QString largeDigest;
    QString appDir, recordPath;
    // Serves both as the path below serverRoot and as the path in the address, so the file written
    // is the one asked for.
    const QString page = QStringLiteral("/pages/updateVYXD");
    const QString clientName = QStringLiteral("VyxDownloader");
    int dirCount = 0;
};

void TestClientUpdate::initTestCase()
{
    QVERIFY(tmp.isValid());
    trustedCa = tmp.path() + QStringLiteral("/trusted-ca");
    strangerCa = tmp.path() + QStringLiteral("/stranger-ca");
    serverRoot = tmp.path() + QStringLiteral("/server");
    QVERIFY(makeCertificateAuthority(trustedCa));
    QVERIFY(makeCertificateAuthority(strangerCa));
    // Must come before the first update, since connections take the default configuration as it is
    // when they are set up.
    trustCertificateAuthority(trustedCa + QStringLiteral("/ca.pem"));

    QFile program(QStringLiteral(RECORDING_CLIENT));
    QVERIFY(program.open(QIODevice::ReadOnly));
    newClient = program.readAll();
    newDigest = dataSha1(newClient);
    QVERIFY(QDir().mkpath(serverRoot + QStringLiteral("/pages")));
    QVERIFY(QDir().mkpath(serverRoot + QStringLiteral("/files")));
    // Larger than the launcher reads ahead, so it arrives, is hashed and is written in many
    // pieces; the tampered copy differs in its last byte only.
    largeClient = newClient;
    // Makes 6,303,801 bytes, a size that is no round multiple of a buffer, so the last piece is a
    // partial one.
    largeClient.resize(6 * 1024 * 1024 + 12345);
    // Fills 5 MiB from offset 1 MiB with bytes that are the same in every run. The recording
    // program must be smaller than 1 MiB: its own bytes then stay untouched and the padded file
    // still runs.
    QRandomGenerator(5).fillRange(reinterpret_cast<quint32 *>(largeClient.data() + 1024 * 1024),
                                  5 * 1024 * 1024 / 4);
    // Taken only after the filling, because it has to match the exact bytes that are served.
    largeDigest = dataSha1(largeClient);
    QByteArray largeTampered = largeClient;
    // Flipping one bit always gives a different byte, whatever the last one was, while the length
    // stays the same.
    largeTampered.back() = char(largeTampered.back() ^ 1);
    for (const auto &[name, content] : {std::pair{"new-client", newClient},
                                        std::pair{"other-client", newClient + "tampered"},
                                        std::pair{"large-client", largeClient},
                                        std::pair{"large-tampered", largeTampered}}) {
        // Closed at the end of each round, so the content is flushed before a server offers it.
        QFile f(serverRoot + QStringLiteral("/files/") + QLatin1String(name));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(content);
    }

    QVERIFY(https.start(serverRoot, trustedCa));
    QVERIFY(stranger.start(serverRoot, strangerCa));
    QVERIFY(plain.start(serverRoot, QString()));
    // A certificate of the trusted CA, but for 127.0.0.1, served on 127.0.0.2.
    QVERIFY(misnamed.start(serverRoot, trustedCa, 0, 0, QStringLiteral("127.0.0.2")));
}

void TestClientUpdate::init()
{
    // The number goes up for every data row too, so no row sees the files of an earlier one: app1
    // with record1.txt, then app2 with record2.txt.
    appDir = tmp.path() + QStringLiteral("/app%1").arg(++dirCount);
    QVERIFY(QDir().mkpath(appDir));
    recordPath = tmp.path() + QStringLiteral("/record%1.txt").arg(dirCount);
    // The started client inherits the environment and so finds the record file; this has to be set
    // before the update starts it.
    qputenv("LAUNCHER_TEST_RECORD", QFile::encodeName(recordPath));
    // A test that writes no page then gets a missing page rather than the one of the test before.
    QFile::remove(serverRoot + page);
    // The server lives through all tests, so counts such as "page asked for once" hold only from
    // an emptied log.
    https.clearRequests();
}

void TestClientUpdate::cleanup()
{
    // Runs after failed and skipped tests as well. With an attribute left on, the temporary folder
    // could not be deleted; where none was set or chattr is unsupported, the result does not
    // matter.
    changeAttributes(QStringLiteral("-ia"), appDir);
}

void TestClientUpdate::writePage(const QByteArray &body)
{
    QFile f(serverRoot + page);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(body);
}

void TestClientUpdate::writeClient(const QByteArray &content)
{
    QFile f(appDir + QLatin1Char('/') + clientName);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(content);
    f.close();
    // Without this bit the client could not be started, which is the case clientThatCannotStart()
    // sets up on purpose.
    QVERIFY(f.setPermissions(f.permissions() | QFileDevice::ExeOwner));
}

QByteArray TestClientUpdate::clientContent() const
{
    QFile f(appDir + QLatin1Char('/') + clientName);
    // The marker keeps a missing file apart from an empty one and shows up readably when a
    // comparison fails.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

bool TestClientUpdate::waitForState(ClientUpdate &update, State state)
{
    // Runs the event loop while it polls, which the network replies need to arrive. A state that
    // is passed through quickly can be missed, so wait for one the update stays in.
    return QTest::qWaitFor([&] { return update.state() == state; }, 30000);
}

bool TestClientUpdate::waitForRecord()
{
    // The time is the last line of the record, so once it is there the lines before it can be
    // checked too.
    return QTest::qWaitFor([&] { return readRecord(recordPath).contains(QLatin1String("time ")); }, 30000);
}

QByteArray TestClientUpdate::oldRecordingClient() const
{
    // exec puts the recording program in the shell's place, so the record names that program's
    // path and not the one in appDir; "$@" hands the arguments on unchanged. The script's bytes
    // differ from newClient, so its digest never matches the page.
    return "#!/bin/sh\nexec '" RECORDING_CLIENT "' \"$@\"\n";
}

void TestClientUpdate::expectUncheckedStart(ClientUpdate &update)
{
    // Waiting for either end state lets a failure show at once in the comparison below, instead of
    // after 30 seconds.
    QVERIFY(QTest::qWaitFor([&] { return update.state() == State::Starting || update.state() == State::Failed; },
                            30000));
    QCOMPARE(update.state(), State::Starting);
    QVERIFY(waitForRecord());
    // The line ends on both sides make this match a whole argument, not a part of a longer one.
    QVERIFY2(readRecord(recordPath).contains(QLatin1String("\narg --update-not-checked\n")),
             qPrintable(readRecord(recordPath)));
}

int TestClientUpdate::downloadRequests()
{
    int n = 0;
    for (const QString &path : https.requests())
        n += path.contains(QLatin1String("/files/")) ? 1 : 0;
    return n;
}

void TestClientUpdate::outcome_data()
{
    QTest::addColumn<QString>("installed");   // "none", "current" or "old" (it records its start too)
    QTest::addColumn<QString>("reply");       // {digest}, {DIGEST}, {base} are filled in
    // True also when the old client is started unchecked; "old" in clientAfter tells that case
    // from a finished check.
    QTest::addColumn<bool>("started");
    QTest::addColumn<QString>("clientAfter"); // "new", "old" or "none"
    // Counts requests, not successes: a file the server does not have still counts as 1.
    QTest::addColumn<int>("downloads");

    const QString good = QStringLiteral("{digest}|{base}/files/new-client");
    QTest::newRow("current client starts without a download") << "current" << good << true << "new" << 0;
    QTest::newRow("missing client is downloaded and started") << "none" << good << true << "new" << 1;
    QTest::newRow("old client is replaced and started") << "old" << good << true << "new" << 1;
    // The address is needed only for a download, so an empty one does no harm when the digest
    // already matches.
    QTest::newRow("empty address with the current client") << "current" << "{digest}|" << true << "new" << 0;
    // This reply is well formed and shows that the client on disk is out of date. So when the
    // download then fails, the old client is kept but not started, unlike after a check that could
    // not finish.
    QTest::newRow("mismatching download keeps the old client")
            << "old" << "{digest}|{base}/files/other-client" << false << "old" << 1;
    QTest::newRow("cut-short download keeps the old client")
            << "old" << "{digest}|{base}/cut/files/new-client" << false << "old" << 1;
    QTest::newRow("missing download keeps the old client")
            << "old" << "{digest}|{base}/files/no-such-client" << false << "old" << 1;
    QTest::newRow("missing download, no client") << "none" << "{digest}|{base}/files/no-such-client" << false << "none" << 1;
    // Hexadecimal digests compare without regard to case.
    QTest::newRow("upper-case digest") << "old" << "{DIGEST}|{base}/files/new-client" << true << "new" << 1;
    // Zero downloads show that the comparison with the client on disk ignores case; the row before
    // shows it for the downloaded file.
    QTest::newRow("upper-case digest, current client") << "current" << "{DIGEST}|{base}/files/new-client" << true << "new" << 0;
    // Servers end their text with a line end: it is no part of the address.
    QTest::newRow("reply ending with a line end") << "old" << "{digest}|{base}/files/new-client\r\n" << true << "new" << 1;
    // A check that cannot finish starts the client on disk, told so; without one, nothing starts.
    QTest::newRow("three fields") << "old" << good + "|x" << true << "old" << 0;
    QTest::newRow("empty reply") << "old" << "" << true << "old" << 0;
    // One digit short of a SHA-1 in hexadecimal, so the reply counts as unusable and not as a
    // digest that differs.
    QTest::newRow("39-character digest") << "old" << "{digest39}|{base}/files/new-client" << true << "old" << 0;
    QTest::newRow("no update page") << "old" << "<no page>" << true << "old" << 0;
    QTest::newRow("no update page, no client") << "none" << "<no page>" << false << "none" << 0;
    QTest::newRow("empty reply, no client") << "none" << "" << false << "none" << 0;
    // The digest part is valid, so the check finishes and the old client is not started; the
    // address is turned down before any request, hence 0.
    QTest::newRow("address of another scheme") << "old" << "{digest}|file:///etc/hostname" << false << "old" << 0;
}

void TestClientUpdate::outcome()
{
    QFETCH(QString, installed);
    QFETCH(QString, reply);
    QFETCH(bool, started);
    QFETCH(QString, clientAfter);
    QFETCH(int, downloads);

    const QByteArray oldClient = oldRecordingClient();
    // For "none" nothing is written and the folder stays empty.
    if (installed == QLatin1String("current"))
        writeClient(newClient);
    else if (installed == QLatin1String("old"))
        writeClient(oldClient);

    if (reply != QLatin1String("<no page>")) {
        reply.replace(QLatin1String("{digest39}"), newDigest.left(39));
        reply.replace(QLatin1String("{digest}"), newDigest);
        reply.replace(QLatin1String("{DIGEST}"), newDigest.toUpper());
        reply.replace(QLatin1String("{base}"), https.baseUrl());
        writePage(reply.toUtf8());
    }

    ClientUpdate update(appDir, https.baseUrl() + page, clientName);
    // Connected before start(), so that no emission is missed.
    QSignalSpy startedSpy(&update, &ClientUpdate::downloaderStarted);
    update.start();
    // start() returns with the check under way; the reply can only come once the event loop runs
    // below.
    QCOMPARE(update.state(), State::Checking);
    QVERIFY(QTest::qWaitFor([&] {
        return update.state() == State::Starting || update.state() == State::Failed;
    }, 30000));

    QCOMPARE(update.state(), started ? State::Starting : State::Failed);
    QCOMPARE(startedSpy.size(), started ? 1 : 0);
    if (started && clientAfter == QLatin1String("old")) {
        // The check did not finish: the client on disk runs, and is told so.
        QVERIFY(waitForRecord());
        const QString record = readRecord(recordPath);
        // "args 1" directly before the flag shows that it is the only argument.
        QVERIFY2(record.contains(QLatin1String("\nargs 1\narg --update-not-checked\n")), qPrintable(record));
    } else if (started) {
        QVERIFY(waitForRecord());
        const QString record = readRecord(recordPath);
        // A client that passed the check runs from the application folder itself, so here the
        // recorded path must be the installed one.
        QVERIFY2(record.startsWith(QLatin1String("ran ") + appDir + QLatin1Char('/') + clientName + QLatin1Char('\n')),
                 qPrintable(record));
        // No argument at all: the flag must not be passed on after a check that finished.
        QVERIFY(record.contains(QLatin1String("\nargs 0\n")));
        // The client has to inherit the launcher's working directory, not be moved to its own
        // folder.
        QVERIFY(record.contains(QLatin1String("\ncwd ") + QDir::currentPath() + QLatin1Char('\n')));
    } else {
        // A client started by mistake is a separate process and needs a moment to write its
        // record; checked at once, the record would be empty either way.
        QTest::qWait(200);
        QVERIFY(readRecord(recordPath).isEmpty());
    }

    if (clientAfter == QLatin1String("new"))
        QVERIFY(clientContent() == newClient);
    else if (clientAfter == QLatin1String("old"))
        QVERIFY(clientContent() == oldClient);
    else
        QVERIFY(!QFileInfo::exists(appDir + QLatin1Char('/') + clientName));
    // Exactly one request, for missing and unusable pages too: the update does not ask again by
    // itself.
    QCOMPARE(https.requestCount(page), 1);
    QCOMPARE(downloadRequests(), downloads);
    // Nothing but the client is left behind: no write test, no temporary file.
    QStringList expected;
    if (clientAfter != QLatin1String("none"))
        expected << clientName;
    QCOMPARE(QDir(appDir).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), expected);
}

void TestClientUpdate::retryAfterFailureSendsAFreshRequest()
{
    // No client on disk: the failed check stays failed.
    writePage(QByteArray());
    ClientUpdate update(appDir, https.baseUrl() + page, clientName);
    update.start();
    QVERIFY(waitForState(update, State::Failed));
    QCOMPARE(https.requestCount(page), 1);

    writeClient(newClient);
    // The client on disk now matches, so the digest alone is enough for the retry to succeed.
    writePage(newDigest.toLatin1() + '|');
    // Created after the first failure, so its first entry belongs to the retry.
    QSignalSpy states(&update, &ClientUpdate::stateChanged);
    update.startUpdateCheck();
    QCOMPARE(update.state(), State::Checking);
    QVERIFY(waitForState(update, State::Starting));
    // The log was not cleared in between: 1 from the first check and 1 from the retry, so the
    // second answer did not come from a cache.
    QCOMPARE(https.requestCount(page), 2);
    QCOMPARE(states.first().first().value<State>(), State::Checking);
    QVERIFY(waitForRecord());
}

// The page is never read, so the check cannot finish: the client on disk starts, told so.
void TestClientUpdate::plainHttpPageIsRefused()
{
    // The client is current and the page is valid, so an accepted page would start it without the
    // flag. The flag in the record therefore shows that the page was refused.
    writeClient(newClient);
    writePage(newDigest.toLatin1() + '|');
    ClientUpdate update(appDir, plain.baseUrl() + page, clientName);
    update.start();
    expectUncheckedStart(update);
    // init() clears only the log of https, so this also holds for the tests before this one.
    QVERIFY(plain.requests().isEmpty());
}

// The page is never read, so the check cannot finish: the client on disk starts, told so.
void TestClientUpdate::wronglyCertifiedPageIsRefused()
{
    writeClient(newClient);
    writePage(newDigest.toLatin1() + '|');
    // The CA is trusted here; only the address in the certificate does not fit the one connected
    // to.
    ClientUpdate update(appDir, misnamed.baseUrl() + page, clientName);
    update.start();
    expectUncheckedStart(update);
    // The connection is given up during the TLS handshake, before a request could be sent and
    // logged.
    QVERIFY(misnamed.requests().isEmpty());
}

// The page is never read, so the check cannot finish: the client on disk starts, told so.
void TestClientUpdate::unknownCertificateAuthorityIsRefused()
{
    writeClient(newClient);
    writePage(newDigest.toLatin1() + '|');
    // The reverse case: the address fits the certificate, but its CA is not among the trusted
    // ones.
    ClientUpdate update(appDir, stranger.baseUrl() + page, clientName);
    update.start();
    expectUncheckedStart(update);
    QVERIFY(stranger.requests().isEmpty());
}

// The launcher reads the build's trusted certificates on a thread while it builds its window.
// The update check must wait for them: a request sent before would trust the system's roots
// only and fail against a server of the build's CA.
void TestClientUpdate::checkWaitsForTheTrustedCertificates()
{
    const QString buildCa = QFileInfo(QStringLiteral(EXTRA_CA_FILE)).path();
    // sizeof counts the terminating null, so 1 stands for an empty text. The key is needed because
    // the test has to run a server with that certificate.
    if (sizeof(EXTRA_CA_PEM) <= 1 || !QFile::exists(buildCa + QStringLiteral("/server.key")))
        QSKIP("this build trusts no extra CA with a server certificate beside it");
    UpdateServer buildServer;
    QVERIFY(buildServer.start(serverRoot, buildCa));
    // Differs from the offered program, so the page and the download both have to get through with
    // the build's CA.
    writeClient(QByteArray("old client"));
    writePage(newDigest.toLatin1() + '|' + buildServer.baseUrl().toLatin1() + "/files/new-client");

    // Set up before the defaults are changed, because a failing check returns early; without it
    // the later tests would no longer trust the https server.
    const auto restoreTrust = qScopeGuard([this] { trustCertificateAuthority(trustedCa + QStringLiteral("/ca.pem")); });
    QSslConfiguration systemOnly = QSslConfiguration::defaultConfiguration();
    // Takes the tests' CA out, so the trust starts from the system's roots alone.
    systemOnly.setCaCertificates(QSslConfiguration::systemCaCertificates());
    QSslConfiguration::setDefaultConfiguration(systemOnly);

    // Declared before the update, so it outlives it. The check starts right after, while the
    // certificates may still be loading.
    TrustedCertificatesInBackground trusted;
    ClientUpdate update(appDir, buildServer.baseUrl() + page, clientName);
    update.start();
    QVERIFY(QTest::qWaitFor([&] { return update.state() == State::Failed || update.state() == State::Starting; },
                            30000));
    QCOMPARE(update.state(), State::Starting);
    QVERIFY(waitForRecord());
    QCOMPARE(clientContent(), newClient);
}

void TestClientUpdate::noWriteRights_data()
{
    QTest::addColumn<QString>("attribute");
    // In an immutable directory no file can be created, so the write test fails at its first step.
    QTest::newRow("directory not writable") << QStringLiteral("+i");
    // In an append-only directory files can be created but not deleted, so the write test fails
    // only when it cleans up.
    QTest::newRow("writeTest.txt cannot be deleted") << QStringLiteral("+a");
}

void TestClientUpdate::noWriteRights()
{
    QFETCH(QString, attribute);
    // Has to be written before the attribute is set, since afterwards the folder takes no new
    // client. The text is never run.
    writeClient("old");
    writePage(newDigest.toLatin1() + QByteArray("|") + https.baseUrl().toLatin1() + "/files/new-client");
    if (!changeAttributes(attribute, appDir))
        QSKIP("chattr is not supported here");

    ClientUpdate update(appDir, https.baseUrl() + page, clientName);
    QSignalSpy states(&update, &ClientUpdate::stateChanged);
    // Announced before start(), which prints the message; the test fails if it does not appear.
    QTest::ignoreMessage(QtDebugMsg, "RESTART NEEDED");
    update.start();
    // Compared without waiting: start() itself finds the missing rights.
    QCOMPARE(update.state(), State::NoWriteRights);
    // Leaves time for a check started by mistake to change the state or reach the server; just the
    // one change may have been signalled.
    QTest::qWait(300);
    QCOMPARE(states.size(), 1);
    QVERIFY(https.requests().isEmpty());
    QCOMPARE(clientContent(), QByteArray("old"));
}

void TestClientUpdate::cacheIsRemovedBeforeTheCheck()
{
    const QString cache = appDir + QStringLiteral("/_tmp");
    // Hidden entries at two levels: a removal that lists only visible files would leave them and
    // so the folder.
    QVERIFY(QDir().mkpath(cache + QStringLiteral("/nested/.hidden-dir")));
    QFile f(cache + QStringLiteral("/nested/.hidden-dir/.hidden-file"));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.close();
    writeClient(newClient);
    writePage(newDigest.toLatin1() + '|');

    ClientUpdate update(appDir, https.baseUrl() + page, clientName);
    QTest::ignoreMessage(QtDebugMsg, "cache dir removed");
    update.start();
    // Checked before the event loop runs again, so the cache is gone by the time start() returns.
    QVERIFY(!QFileInfo::exists(cache));
    QVERIFY(waitForState(update, State::Starting));
}

void TestClientUpdate::undeletableCacheFileDoesNotStopStartUp()
{
    const QString locked = appDir + QStringLiteral("/_tmp/nested/locked");
    QVERIFY(QDir().mkpath(appDir + QStringLiteral("/_tmp/nested")));
    QFile f(locked);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.close();
    // cleanup() clears the attributes of appDir only, so this file needs its own guard, which also
    // runs when the test fails or is skipped.
    auto unlock = qScopeGuard([&] { changeAttributes(QStringLiteral("-i"), locked); });
    if (!changeAttributes(QStringLiteral("+i"), locked))
        QSKIP("chattr is not supported here");
    writeClient("old");
    writePage(newDigest.toLatin1() + QByteArray("|") + https.baseUrl().toLatin1() + "/files/new-client");

    ClientUpdate update(appDir, https.baseUrl() + page, clientName);
    QTest::ignoreMessage(QtDebugMsg, "cache dir remove ERROR");
    update.start();
    QCOMPARE(update.state(), State::Checking);
    QVERIFY(waitForState(update, State::Starting));
    QVERIFY(clientContent() == newClient);
    // Proves that the removal really failed and that the update went on in spite of it.
    QVERIFY(QFileInfo::exists(locked));
}

void TestClientUpdate::applicationPathWithBlanks()
{
    // Single, double and trailing blanks: the path breaks if it is split like a command line,
    // simplified or trimmed on its way to the started program.
    appDir += QStringLiteral("/Program Files/Vyx  Downloader ");
    QVERIFY(QDir().mkpath(appDir));
    writePage(newDigest.toLatin1() + QByteArray("|") + https.baseUrl().toLatin1() + "/files/new-client");

    ClientUpdate update(appDir, https.baseUrl() + page, clientName);
    update.start();
    QVERIFY(waitForState(update, State::Starting));
    QVERIFY(waitForRecord());
    QVERIFY(readRecord(recordPath).startsWith(QLatin1String("ran ") + appDir + QLatin1Char('/') + clientName + QLatin1Char('\n')));
}

void TestClientUpdate::shortWriteKeepsTheOldClient()
{
    writeClient("old");
    writePage(newDigest.toLatin1() + QByteArray("|") + https.baseUrl().toLatin1() + "/files/new-client");
    // Otherwise the download would fit below the limit and the test would prove nothing.
    QVERIFY(newClient.size() > 4096);

    ClientUpdate update(appDir, https.baseUrl() + page, clientName);
    {
        // Holds for every file this process writes, so the client and the page are written before
        // it and the block ends it before the checks.
        FileSizeLimit limit(4096);
        update.start();
        QVERIFY(QTest::qWaitFor([&] {
            return update.state() == State::Starting || update.state() == State::Failed;
        }, 30000));
    }
    QCOMPARE(update.state(), State::Failed);
    QCOMPARE(clientContent(), QByteArray("old"));
    // The file that was cut off at 4096 bytes must be gone as well, hidden or not.
    QCOMPARE(QDir(appDir).entryList(QDir::Files | QDir::Hidden), QStringList{clientName});
    QVERIFY(readRecord(recordPath).isEmpty());
}

void TestClientUpdate::largeDownload_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<bool>("started");
    QTest::newRow("matching program replaces the client byte for byte") << "files/large-client" << true;
    QTest::newRow("last byte changed: refused, old client whole") << "files/large-tampered" << false;
    QTest::newRow("cut short at half: refused, old client whole") << "cut/files/large-client" << false;
}

void TestClientUpdate::largeDownload()
{
    QFETCH(QString, file);
    QFETCH(bool, started);

    // Unlike oldRecordingClient() this script leaves no record, so a record can only come from the
    // downloaded program.
    const QByteArray oldClient = "#!/bin/sh\necho old client\n";
    writeClient(oldClient);
    // Always names the digest of the untouched program, so the changed and the shortened file both
    // fail the comparison.
    writePage(largeDigest.toLatin1() + '|' + https.baseUrl().toLatin1() + '/' + file.toLatin1());

    ClientUpdate update(appDir, https.baseUrl() + page, clientName);
    update.start();
    QVERIFY(QTest::qWaitFor([&] {
        return update.state() == State::Starting || update.state() == State::Failed;
    }, 30000));
    QCOMPARE(update.state(), started ? State::Starting : State::Failed);
    if (started) {
        QVERIFY(clientContent() == largeClient);
        // A download carries no permissions, so the launcher has to set the execute bit itself.
        QVERIFY(QFileInfo(appDir + QLatin1Char('/') + clientName).isExecutable());
        QVERIFY(waitForRecord());
    } else {
        QVERIFY(clientContent() == oldClient);
        QTest::qWait(200);
        QVERIFY(readRecord(recordPath).isEmpty());
    }
    // The program was written beside the client: nothing of it is left but the client.
    QCOMPARE(QDir(appDir).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList{clientName});
}

// A client that cannot be started (here: without its execute bit) is never reported as
// started: the update fails and says why, and a retry once it can run starts it.
void TestClientUpdate::clientThatCannotStart()
{
    writeClient(newClient);
    QFile client(appDir + QLatin1Char('/') + clientName);
    // Sets exactly these rights and drops all execute bits; without any of them even root cannot
    // run the file.
    QVERIFY(client.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    // The digest matches, so starting the client is the only step left that can fail.
    writePage(newDigest.toLatin1() + '|');

    ClientUpdate update(appDir, https.baseUrl() + page, clientName);
    QSignalSpy startedSpy(&update, &ClientUpdate::downloaderStarted);
    QSignalSpy states(&update, &ClientUpdate::stateChanged);
    update.start();
    QVERIFY(waitForState(update, State::Failed));
    QCOMPARE(int(update.failure()), int(UpdateFailure::CannotStart));
    QCOMPARE(startedSpy.size(), 0);
    // The end state alone would not show a Starting that was signalled and then taken back.
    for (const QList<QVariant> &args : std::as_const(states))
        QVERIFY(args.first().value<State>() != State::Starting);
    QTest::qWait(200);
    QVERIFY(readRecord(recordPath).isEmpty());
    QCOMPARE(clientContent(), newClient);

    QVERIFY(client.setPermissions(client.permissions() | QFileDevice::ExeOwner));
    update.startUpdateCheck();
    // The old reason is cleared as soon as the retry begins, before its result is known.
    QCOMPARE(int(update.failure()), int(UpdateFailure::None));
    QVERIFY(waitForState(update, State::Starting));
    // Counts both attempts, so the failed one added nothing.
    QCOMPARE(startedSpy.size(), 1);
    QVERIFY(waitForRecord());
}

// Creates an application without a GUI, so the tests need no display but still have the event loop
// that network and timers depend on. The moc file is included below because the class with
// Q_OBJECT is defined in a source file.
QTEST_GUILESS_MAIN(TestClientUpdate)
#include "tst_clientupdate.moc"
