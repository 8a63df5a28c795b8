// The launcher against servers that fail the way real ones do (silence, a trickle, an endless
// page or body, a download cut off and kept open, a length that lies) and against a disk too
// small for the new client: every check and download ends, in the failed state, saying why,
// with the old client untouched and nothing started. The small disks are tmpfs file systems
// mounted in the test's own mount namespace (the test runs under "unshare -m").
#include "clientupdate.h"
#include "hostileserver.h"
#include "launcherdirectory.h"
#include "launchertestsupport.h"

#include <QtTest>
#include <QStorageInfo>

#include <algorithm>

#include <sys/mount.h>
#include <unistd.h>

using State = ClientUpdate::State;
using Behaviour = HostileServer::Behaviour;

namespace {

// The rules' window of time without progress, shortened for the test.
constexpr int stallWindowMs = 1500;

QString nsLink(const char *path)
{
    return QFile::symLinkTarget(QString::fromLatin1(path));
}

} // namespace

class TestLauncherHostile : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void hostilePage_data();
    void hostilePage();
    void stalledCheckStartsTheClientOnDisk();
    void hostileDownload_data();
    void hostileDownload();
    void diskTooSmall_data();
    void diskTooSmall();

private:
    void writePage(const QByteArray &body);
    void writeClient(const QByteArray &content);
    QByteArray clientContent() const;
    bool mountTmpfs(const QString &path, qint64 bytes);
    // Runs the update until it fails or starts the client.
    void runUpdate(ClientUpdate &update);
    void expectFailure(ClientUpdate &update, UpdateFailure failure, qint64 detail, bool clientOnDisk = true);

    QTemporaryDir tmp;
    QString trustedCa, serverRoot, appDir, recordPath;
    UpdateServer https;
    QByteArray newClient;
    QString newDigest;
    QStringList mounts;
    const QByteArray oldClient = "#!/bin/sh\necho old client\n";
    const QString page = QStringLiteral("/pages/updateVYXD");
    const QString clientName = QStringLiteral("VyxDownloader");
    int dirCount = 0;
};

void TestLauncherHostile::initTestCase()
{
    QVERIFY(tmp.isValid());
    trustedCa = tmp.path() + QStringLiteral("/trusted-ca");
    serverRoot = tmp.path() + QStringLiteral("/server");
    QVERIFY(makeCertificateAuthority(trustedCa));
    // The update server's own CA and the demo CA of the hostile servers.
    QSslConfiguration config = QSslConfiguration::defaultConfiguration();
    config.setCaCertificates(QSslCertificate::fromPath(trustedCa + QStringLiteral("/ca.pem"))
                             + QSslCertificate::fromPath(HostileServer::caFile()));
    QSslConfiguration::setDefaultConfiguration(config);

    QFile program(QStringLiteral(RECORDING_CLIENT));
    QVERIFY(program.open(QIODevice::ReadOnly));
    newClient = program.readAll();
    newDigest = dataSha1(newClient);
    QVERIFY(QDir().mkpath(serverRoot + QStringLiteral("/pages")));
    QVERIFY(https.start(serverRoot, trustedCa));
}

void TestLauncherHostile::init()
{
    appDir = tmp.path() + QStringLiteral("/app%1").arg(++dirCount);
    QVERIFY(QDir().mkpath(appDir));
    recordPath = tmp.path() + QStringLiteral("/record%1.txt").arg(dirCount);
    qputenv("LAUNCHER_TEST_RECORD", QFile::encodeName(recordPath));
}

void TestLauncherHostile::cleanup()
{
    for (const QString &mount : std::as_const(mounts))
        umount2(QFile::encodeName(mount).constData(), MNT_DETACH);
    mounts.clear();
}

void TestLauncherHostile::writePage(const QByteArray &body)
{
    QFile f(serverRoot + page);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(body);
}

void TestLauncherHostile::writeClient(const QByteArray &content)
{
    QFile f(appDir + QLatin1Char('/') + clientName);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(f.write(content), content.size());
    f.close();
    QVERIFY(f.setPermissions(f.permissions() | QFileDevice::ExeOwner));
}

QByteArray TestLauncherHostile::clientContent() const
{
    QFile f(appDir + QLatin1Char('/') + clientName);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

bool TestLauncherHostile::mountTmpfs(const QString &path, qint64 bytes)
{
    if (geteuid() != 0 || nsLink("/proc/self/ns/mnt") == nsLink("/proc/1/ns/mnt"))
        return false;
    const QByteArray options = "size=" + QByteArray::number(bytes);
    if (mount("tmpfs", QFile::encodeName(path).constData(), "tmpfs", MS_NOSUID | MS_NODEV,
              options.constData()) != 0)
        return false;
    mounts << path;
    return true;
}

void TestLauncherHostile::runUpdate(ClientUpdate &update)
{
    update.start();
    QVERIFY(QTest::qWaitFor([&] {
        return update.state() == State::Starting || update.state() == State::Failed;
    }, 120000));
}

void TestLauncherHostile::expectFailure(ClientUpdate &update, UpdateFailure failure, qint64 detail,
                                        bool clientOnDisk)
{
    QCOMPARE(update.state(), State::Failed);
    QCOMPARE(int(update.failure()), int(failure));
    if (detail)
        QCOMPARE(update.failureDetail(), detail);
    if (clientOnDisk)
        QCOMPARE(clientContent(), oldClient);
    // Nothing of the download is left beside the client.
    QCOMPARE(QDir(appDir).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             clientOnDisk ? QStringList{clientName} : QStringList());
    QTest::qWait(200);
    QVERIFY(readRecord(recordPath).isEmpty());
}

void TestLauncherHostile::hostilePage_data()
{
    QTest::addColumn<Behaviour>("behaviour");
    QTest::addColumn<qint64>("declared");
    QTest::addColumn<int>("failure");
    QTest::addColumn<qint64>("detail");

    QTest::newRow("accepts and never answers") << Behaviour::Silent << qint64(0)
                                               << int(UpdateFailure::Stalled) << qint64(0);
    // 100 bytes of the 2000 it declares (a page of 4 KiB at most is read).
    QTest::newRow("headers, then silence") << Behaviour::HeadersThenSilence << qint64(2000)
                                           << int(UpdateFailure::Stalled) << qint64(0);
    QTest::newRow("a byte a second") << Behaviour::Trickle << qint64(1000)
                                     << int(UpdateFailure::Stalled) << qint64(0);
    QTest::newRow("endless page") << Behaviour::EndlessBody << qint64(0)
                                  << int(UpdateFailure::BadReply) << qint64(0);
    QTest::newRow("endless error page") << Behaviour::EndlessErrorBody << qint64(0)
                                        << int(UpdateFailure::ServerError) << qint64(503);
    QTest::newRow("page cut short") << Behaviour::LyingLength << qint64(2000)
                                    << int(UpdateFailure::BadReply) << qint64(0);
}

void TestLauncherHostile::hostilePage()
{
    QFETCH(Behaviour, behaviour);
    QFETCH(qint64, declared);
    QFETCH(int, failure);
    QFETCH(qint64, detail);

    // No client on disk: a check that cannot finish leaves nothing to start.
    HostileServer server(behaviour, true);
    QVERIFY(server.port());
    server.setPrefixBytes(100);
    if (declared)
        server.setDeclaredBytes(declared);

    ClientUpdate update(appDir, server.url(page).toString(), clientName);
    update.setStallWindow(stallWindowMs);
    runUpdate(update);
    expectFailure(update, UpdateFailure(failure), detail, false);
    // The launcher let go of the server.
    QVERIFY(QTest::qWaitFor([&] { return server.openConnections() == 0; }, 30000));
    QCOMPARE(server.connections(), 1);
}

// A shop that hangs does not keep the user from his games: the client on disk starts once the
// check has stalled, told that it was not checked.
void TestLauncherHostile::stalledCheckStartsTheClientOnDisk()
{
    const QByteArray installed = "#!/bin/sh\nexec '" RECORDING_CLIENT "' \"$@\"\n";
    writeClient(installed);
    HostileServer server(Behaviour::Silent, true);
    QVERIFY(server.port());
    ClientUpdate update(appDir, server.url(page).toString(), clientName);
    update.setStallWindow(stallWindowMs);
    QSignalSpy states(&update, &ClientUpdate::stateChanged);
    runUpdate(update);
    QCOMPARE(update.state(), State::Starting);
    // The reason showed first.
    QVERIFY(std::any_of(states.cbegin(), states.cend(), [](const QList<QVariant> &args) {
        return args.first().value<State>() == State::StartingUnchecked;
    }));
    QCOMPARE(int(update.failure()), int(UpdateFailure::Stalled));
    QVERIFY(QTest::qWaitFor([&] { return readRecord(recordPath).contains(QLatin1String("time ")); }, 30000));
    QVERIFY2(readRecord(recordPath).contains(QLatin1String("\nargs 1\narg --update-not-checked\n")),
             qPrintable(readRecord(recordPath)));
    QCOMPARE(clientContent(), installed);
}

void TestLauncherHostile::hostileDownload_data()
{
    QTest::addColumn<Behaviour>("behaviour");
    QTest::addColumn<bool>("tls");
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<int>("failure");
    QTest::addColumn<qint64>("detail");

    const qint64 largest = 4 << 20;
    const QByteArray huge = "HTTP/1.1 200 OK\r\nContent-Length: 104857600\r\n\r\n0123";
    QTest::newRow("accepts and never answers") << Behaviour::Silent << false << QByteArray()
                                               << int(UpdateFailure::Stalled) << qint64(0);
    QTest::newRow("cut off mid-way, kept open") << Behaviour::HeadersThenSilence << true
                                                << QByteArray() << int(UpdateFailure::Stalled)
                                                << qint64(0);
    QTest::newRow("a byte a second") << Behaviour::Trickle << false << QByteArray()
                                     << int(UpdateFailure::Stalled) << qint64(0);
    QTest::newRow("endless body") << Behaviour::EndlessBody << true << QByteArray()
                                  << int(UpdateFailure::TooLarge) << largest;
    QTest::newRow("endless error body") << Behaviour::EndlessErrorBody << false << QByteArray()
                                        << int(UpdateFailure::ServerError) << qint64(503);
    QTest::newRow("length that lies") << Behaviour::LyingLength << false << QByteArray()
                                      << int(UpdateFailure::Damaged) << qint64(0);
    QTest::newRow("declared larger than any client") << Behaviour::Answer << false << huge
                                                     << int(UpdateFailure::TooLarge) << largest;
}

void TestLauncherHostile::hostileDownload()
{
    QFETCH(Behaviour, behaviour);
    QFETCH(bool, tls);
    QFETCH(QByteArray, answer);
    QFETCH(int, failure);
    QFETCH(qint64, detail);

    writeClient(oldClient);
    HostileServer server(behaviour, tls);
    QVERIFY(server.port());
    server.setAnswer(answer);
    writePage(newDigest.toLatin1() + '|' + server.url(QStringLiteral("/files/new-client")).toEncoded());

    ClientUpdate update(appDir, https.baseUrl() + page, clientName);
    update.setStallWindow(stallWindowMs);
    update.setLargestClient(4 << 20);
    QSignalSpy states(&update, &ClientUpdate::stateChanged);
    runUpdate(update);
    expectFailure(update, UpdateFailure(failure), detail);
    // It got as far as the download, and then let go of the server.
    QVERIFY(std::any_of(states.cbegin(), states.cend(), [](const QList<QVariant> &args) {
        return args.first().value<State>() == State::Downloading;
    }));
    QVERIFY(QTest::qWaitFor([&] { return server.openConnections() == 0; }, 30000));
    QCOMPARE(server.connections(), 1);
}

void TestLauncherHostile::diskTooSmall_data()
{
    QTest::addColumn<Behaviour>("behaviour");
    QTest::addColumn<QByteArray>("answer");

    // 32 MiB declared, on a disk of 24 MiB: refused before the first byte is written.
    QTest::newRow("declared length")
            << Behaviour::Answer
            << QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 33554432\r\n\r\n0123456789");
    // No length: stopped while the disk still has room for the user's other programs.
    QTest::newRow("no length, endless") << Behaviour::EndlessBody << QByteArray();
}

void TestLauncherHostile::diskTooSmall()
{
    QFETCH(Behaviour, behaviour);
    QFETCH(QByteArray, answer);

    const qint64 diskSize = 24 << 20;
    if (!mountTmpfs(appDir, diskSize))
        QSKIP("mounting a small disk needs root and a mount namespace of the test's own (unshare -m)");
    writeClient(oldClient);
    HostileServer server(behaviour);
    QVERIFY(server.port());
    server.setAnswer(answer);
    writePage(newDigest.toLatin1() + '|' + server.url(QStringLiteral("/files/new-client")).toEncoded());

    ClientUpdate update(appDir, https.baseUrl() + page, clientName);
    update.setStallWindow(stallWindowMs);
    update.setLargestClient(64 << 20);
    qint64 leastFree = diskSize;
    // The free space while the download runs, from the test's side.
    QTimer watch;
    connect(&watch, &QTimer::timeout, this, [&] {
        leastFree = qMin(leastFree, QStorageInfo(appDir).bytesAvailable());
    });
    watch.start(1);
    runUpdate(update);
    watch.stop();
    expectFailure(update, UpdateFailure::NoSpace, 0);
    QVERIFY2(leastFree >= 8 << 20, qPrintable(QString::number(leastFree)));
}

QTEST_GUILESS_MAIN(TestLauncherHostile)
#include "tst_launcherhostile.moc"
