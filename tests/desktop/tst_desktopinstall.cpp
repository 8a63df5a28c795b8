// The Linux desktop install as a user meets it: "cmake --install" into a DESTDIR tree, the
// menu entry and the AppStream metadata checked with desktop-file-validate and appstreamcli,
// and the installed starter run as the menu runs it. The installed programs are made
// immutable (chattr +i, which binds root too): everything the launcher and the client write
// goes to the user's own folder.
#include "buildsettings.h"
#include "edition.h"
#include "launcherdirectory.h"
#include "launchertestsupport.h"

#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QtTest>

namespace {

const QString package = QStringLiteral(DESKTOP_PACKAGE);
const QString appId = QStringLiteral(DESKTOP_ID);
const QString clientName = QStringLiteral(CLIENT_FILE_NAME);

struct Run {
    int exitCode = -1;
    QString output;
};

Run run(const QString &program, const QStringList &arguments,
        const QProcessEnvironment &env = QProcessEnvironment::systemEnvironment(),
        const QString &workingDirectory = QString())
{
    QProcess process;
    process.setProcessEnvironment(env);
    process.setProcessChannelMode(QProcess::MergedChannels);
    if (!workingDirectory.isEmpty())
        process.setWorkingDirectory(workingDirectory);
    process.start(program, arguments);
    if (!process.waitForFinished(120000)) {
        process.kill();
        process.waitForFinished();
        return {-1, QStringLiteral("timed out: ") + QString::fromLocal8Bit(process.readAll())};
    }
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -2,
            QString::fromLocal8Bit(process.readAll())};
}

// The keys of a desktop entry's main group.
QMap<QString, QString> desktopEntry(const QString &path)
{
    QMap<QString, QString> keys;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return keys;
    bool inGroup = false;
    for (const QString &line : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'))) {
        if (line.startsWith(QLatin1Char('[')))
            inGroup = line == QLatin1String("[Desktop Entry]");
        else if (inGroup && line.contains(QLatin1Char('=')))
            keys.insert(line.section(QLatin1Char('='), 0, 0), line.section(QLatin1Char('='), 1));
    }
    return keys;
}

} // namespace

class DesktopInstallTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void installedFiles_data();
    void installedFiles();
    void iconInEveryThemeSize();
    void menuEntryValidates();
    void appStreamMetadataValidates();
    void menuEntryRunsTheClientInTheUsersFolder();

private:
    QString installed(const QString &relative) const { return root + QStringLiteral("/usr/") + relative; }
    QString programs() const { return installed(QStringLiteral("libexec/") + package); }

    QTemporaryDir tmp;
    QString root;
};

void DesktopInstallTest::initTestCase()
{
    for (const char *tool : {"desktop-file-validate", "appstreamcli", "chattr"})
        QVERIFY2(!QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty(), tool);
    QVERIFY(tmp.isValid());
    root = tmp.filePath(QStringLiteral("root"));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DESTDIR"), root);
    const Run install = run(QStringLiteral(CMAKE_PROGRAM),
                            {QStringLiteral("--install"), QStringLiteral(BINARY_DIR),
                             QStringLiteral("--prefix"), QStringLiteral("/usr")},
                            env);
    QVERIFY2(install.exitCode == 0, qPrintable(install.output));
}

void DesktopInstallTest::cleanupTestCase()
{
    changeAttributes(QStringLiteral("-i"), programs() + QStringLiteral("/Launcher"));
    changeAttributes(QStringLiteral("-i"), programs() + QLatin1Char('/') + clientName);
    changeAttributes(QStringLiteral("-i"), programs());
}

void DesktopInstallTest::installedFiles_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("executable");

    QTest::newRow("starter on the PATH") << QStringLiteral("bin/") + package << true;
    QTest::newRow("launcher") << QStringLiteral("libexec/%1/Launcher").arg(package) << true;
    QTest::newRow("client beside it") << QStringLiteral("libexec/%1/%2").arg(package, clientName) << true;
    QTest::newRow("menu entry") << QStringLiteral("share/applications/%1.desktop").arg(appId) << false;
    QTest::newRow("AppStream metadata") << QStringLiteral("share/metainfo/%1.metainfo.xml").arg(appId) << false;
}

void DesktopInstallTest::installedFiles()
{
    QFETCH(QString, path);
    QFETCH(bool, executable);
    const QFileInfo info(installed(path));
    QVERIFY2(info.isFile(), qPrintable(info.filePath()));
    QCOMPARE(info.isExecutable(), executable);
}

void DesktopInstallTest::iconInEveryThemeSize()
{
    for (int size : {ICON_SIZES}) {
        const QString path =
            installed(QStringLiteral("share/icons/hicolor/%1x%1/apps/%2.png").arg(size).arg(appId));
        const QImage icon(path);
        QVERIFY2(!icon.isNull(), qPrintable(path));
        QCOMPARE(icon.size(), QSize(size, size));
        QVERIFY(icon.hasAlphaChannel());
    }
}

void DesktopInstallTest::menuEntryValidates()
{
    const QString path = installed(QStringLiteral("share/applications/%1.desktop").arg(appId));
    const Run check = run(QStringLiteral("desktop-file-validate"), {path});
    QVERIFY2(check.exitCode == 0 && check.output.trimmed().isEmpty(), qPrintable(check.output));

    // It starts the starter on the PATH, with the installed icon.
    const QMap<QString, QString> entry = desktopEntry(path);
    QCOMPARE(entry.value(QStringLiteral("Type")), QStringLiteral("Application"));
    QCOMPARE(entry.value(QStringLiteral("Exec")), package);
    QVERIFY(QFileInfo(installed(QStringLiteral("bin/") + package)).isExecutable());
    QCOMPARE(entry.value(QStringLiteral("Icon")), appId);
    QCOMPARE(entry.value(QStringLiteral("StartupWMClass")), clientName);
}

void DesktopInstallTest::appStreamMetadataValidates()
{
    const QString path = installed(QStringLiteral("share/metainfo/%1.metainfo.xml").arg(appId));
    const Run check = run(QStringLiteral("appstreamcli"),
                          {QStringLiteral("validate"), QStringLiteral("--no-net"), QStringLiteral("--explain"), path});
    QVERIFY2(check.exitCode == 0, qPrintable(check.output));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray xml = file.readAll();
    QVERIFY(xml.contains("<id>" + appId.toUtf8() + "</id>"));
    QVERIFY(xml.contains("<launchable type=\"desktop-id\">" + appId.toUtf8() + ".desktop</launchable>"));
    QVERIFY(xml.contains("<binary>" + package.toUtf8() + "</binary>"));
}

void DesktopInstallTest::menuEntryRunsTheClientInTheUsersFolder()
{
    const Edition &edition = currentEdition();
    const QStringList hostPort = edition.updateHost.split(QLatin1Char(':'));
    if (!edition.known || hostPort.size() != 2 || hostPort.first() != QLatin1String("127.0.0.1"))
        QSKIP("the build's update host is not on this machine");
    const QString certDir = QFileInfo(QStringLiteral(EXTRA_CA_FILE)).path();
    if (!QFile::exists(certDir + QStringLiteral("/server.pem")))
        QSKIP("the build trusts no local CA with a server certificate");

    // The shop names the recording program as the current client.
    const QString serverRoot = tmp.filePath(QStringLiteral("server"));
    const QString pagePath = QLatin1Char('/') + edition.updatePage;
    QVERIFY(QDir().mkpath(QFileInfo(serverRoot + pagePath).path()));
    QVERIFY(QDir().mkpath(serverRoot + QStringLiteral("/files")));
    const QByteArray newClient = [] {
        QFile f(QStringLiteral(RECORDING_CLIENT));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    QVERIFY(!newClient.isEmpty());
    {
        QFile served(serverRoot + QStringLiteral("/files/") + clientName);
        QVERIFY(served.open(QIODevice::WriteOnly));
        served.write(newClient);
    }
    UpdateServer server;
    QVERIFY(server.start(serverRoot, certDir, quint16(hostPort.last().toUInt()), 120000));
    {
        QFile page(serverRoot + pagePath);
        QVERIFY(page.open(QIODevice::WriteOnly));
        page.write(dataSha1(newClient).toLatin1() + '|' + server.baseUrl().toLatin1() + "/files/"
                   + clientName.toUtf8());
    }

    // The installed programs cannot be written, not even by root.
    const QString installedLauncher = programs() + QStringLiteral("/Launcher");
    const QString installedClient = programs() + QLatin1Char('/') + clientName;
    const QString launcherDigest = fileSha1(installedLauncher);
    const QString clientDigest = fileSha1(installedClient);
    for (const QString &path : {installedLauncher, installedClient, programs()})
        QVERIFY2(changeAttributes(QStringLiteral("+i"), path), qPrintable(path));

    // As the menu starts it: a user with a home and no XDG_DATA_HOME, somewhere else.
    const QString home = tmp.filePath(QStringLiteral("home/gracz"));
    const QString elsewhere = tmp.filePath(QStringLiteral("elsewhere"));
    QVERIFY(QDir().mkpath(home) && QDir().mkpath(elsewhere));
    const QString record = tmp.filePath(QStringLiteral("client-ran.txt"));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home);
    env.remove(QStringLiteral("XDG_DATA_HOME"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("LAUNCHER_TEST_RECORD"), record);
    const QString starter = installed(QStringLiteral("bin/") + package);
    const QString userFolder = home + QStringLiteral("/.local/share/") + package;

    // First start: the user's folder is seeded, the launcher runs there, finds the client
    // out of date, replaces it there and starts it there.
    Run first = run(starter, {}, env, elsewhere);
    QVERIFY2(first.exitCode == 0, qPrintable(first.output));
    QVERIFY(QTest::qWaitFor([&] { return readRecord(record).contains(QLatin1String("time ")); }, 30000));
    QString ran = readRecord(record);
    QVERIFY2(ran.startsWith(QStringLiteral("ran %1/%2\n").arg(userFolder, clientName)), qPrintable(ran));
    QVERIFY2(ran.contains(QStringLiteral("\ncwd %1\n").arg(userFolder)), qPrintable(ran));
    QCOMPARE(fileSha1(userFolder + QStringLiteral("/Launcher")), launcherDigest);
    QCOMPARE(fileSha1(userFolder + QLatin1Char('/') + clientName), dataSha1(newClient));
    QCOMPARE(server.requestCount(QStringLiteral("/files/") + clientName), 1);

    // Second start, after the install brought another launcher: the user's launcher follows
    // the install; the client the launcher keeps is current and is not seeded again.
    {
        QFile stale(userFolder + QStringLiteral("/Launcher"));
        QVERIFY(stale.open(QIODevice::WriteOnly | QIODevice::Truncate));
        stale.write("#!/bin/sh\nexit 3\n");
    }
    QVERIFY(QFile::remove(record));
    server.clearRequests();
    Run second = run(starter, {}, env, elsewhere);
    QVERIFY2(second.exitCode == 0, qPrintable(second.output));
    QVERIFY(QTest::qWaitFor([&] { return readRecord(record).contains(QLatin1String("time ")); }, 30000));
    ran = readRecord(record);
    QVERIFY2(ran.contains(QStringLiteral("\ncwd %1\n").arg(userFolder)), qPrintable(ran));
    QCOMPARE(fileSha1(userFolder + QStringLiteral("/Launcher")), launcherDigest);
    QCOMPARE(fileSha1(userFolder + QLatin1Char('/') + clientName), dataSha1(newClient));
    QCOMPARE(server.requestCount(QStringLiteral("/files/") + clientName), 0);

    // The install itself was never written.
    QCOMPARE(fileSha1(installedLauncher), launcherDigest);
    QCOMPARE(fileSha1(installedClient), clientDigest);
    QStringList expected{QStringLiteral("Launcher"), clientName};
    expected.sort();
    QCOMPARE(QDir(programs()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                                        QDir::Name),
             expected);
}

QTEST_GUILESS_MAIN(DesktopInstallTest)
#include "tst_desktopinstall.moc"
