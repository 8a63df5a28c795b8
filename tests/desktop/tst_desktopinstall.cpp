// The Linux desktop install as a user meets it: "cmake --install" into a DESTDIR tree, the
// menu entry and the AppStream metadata checked with desktop-file-validate and appstreamcli,
// and the installed starter run as the menu runs it. The installed programs are made
// immutable (chattr +i, which binds root too): everything the launcher and the client write
// goes to the user's own folder.
#include "buildsettings.h"
#include "commandrun.h"
#include "edition.h"
#include "launcherdirectory.h"
#include "launchertestsupport.h"

#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QtTest>

#include <csignal>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString package = QStringLiteral(DESKTOP_PACKAGE);
const QString appId = QStringLiteral(DESKTOP_ID);
const QString clientName = QStringLiteral(CLIENT_FILE_NAME);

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
    void starterKeepsToTheUsersOwnFiles_data();
    void starterKeepsToTheUsersOwnFiles();
    void interruptedStarterLeavesNoCopy();

private:
    QString installed(const QString &relative) const { return root + QStringLiteral("/usr/") + relative; }
    QString programs() const { return installed(QStringLiteral("libexec/") + package); }
    // A copy of the installed starter in a tree of stand-in programs under dir: a launcher
    // that records the folder it runs in, and a client file carrying build version 2.0.
    QString standInTree(const QString &dir) const;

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
    const CommandRun install = runCommand(QStringLiteral(CMAKE_PROGRAM),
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
    QTest::newRow("manual page of the starter") << QStringLiteral("share/man/man1/%1.1.gz").arg(package) << false;
    QTest::newRow("copyright") << QStringLiteral("share/doc/%1/copyright").arg(package) << false;
    QTest::newRow("changelog") << QStringLiteral("share/doc/%1/changelog.gz").arg(package) << false;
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
    const CommandRun check = runCommand(QStringLiteral("desktop-file-validate"), {path});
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
    const CommandRun check = runCommand(QStringLiteral("appstreamcli"),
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
    CommandRun first = runCommand(starter, {}, env, elsewhere);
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
    CommandRun second = runCommand(starter, {}, env, elsewhere);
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

namespace {

// What a client program carries to say its build version, as the build writes it.
QByteArray buildMark(const char *version)
{
    return QByteArray(CLIENT_BUILD_MARK " ") + version + QByteArray(1, '\0');
}

} // namespace

QString DesktopInstallTest::standInTree(const QString &dir) const
{
    const QString bin = dir + QStringLiteral("/bin");
    const QString libexec = dir + QStringLiteral("/libexec/") + package;
    if (!QDir().mkpath(bin) || !QDir().mkpath(libexec)
        || !QFile::copy(installed(QStringLiteral("bin/") + package), bin + QLatin1Char('/') + package))
        return {};
    const auto write = [](const QString &path, const QByteArray &bytes) {
        QFile file(path);
        return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size()
                && file.setPermissions(file.permissions() | QFileDevice::ExeOwner);
    };
    if (!write(libexec + QStringLiteral("/Launcher"),
               "#!/bin/sh\nprintf '%s' \"$PWD\" > \"$STARTER_TEST_RECORD\"\n")
        || !write(libexec + QLatin1Char('/') + clientName,
                  QByteArray("ELF\0installed client", 20) + buildMark("2.0")))
        return {};
    return bin + QLatin1Char('/') + package;
}

namespace {

constexpr uint otherUser = 65534;

bool setOwner(const QString &path, uint uid)
{
    return ::lchown(QFile::encodeName(path).constData(), uid, uid) == 0;
}

uint ownerOf(const QString &path)
{
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_uid : uint(-1);
}

bool othersMayWrite(const QString &path)
{
    return QFileInfo(path).permissions() & (QFileDevice::WriteGroup | QFileDevice::WriteOther);
}

QByteArray contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

void DesktopInstallTest::starterKeepsToTheUsersOwnFiles_data()
{
    QTest::addColumn<int>("dataMode");
    QTest::addColumn<bool>("dataOfAnother");
    QTest::addColumn<bool>("folderOfAnother");
    QTest::addColumn<int>("folderMode");
    QTest::addColumn<QByteArray>("usersClient");    // empty: none yet
    QTest::addColumn<bool>("clientOfAnother");
    QTest::addColumn<bool>("launcherLinkToAnother");
    QTest::addColumn<QString>("refusal");           // empty: the launcher runs
    QTest::addColumn<bool>("clientFromInstall");

    const QByteArray older = buildMark("1.9");
    const QByteArray same = QByteArray("other bytes", 12) + buildMark("2.0");
    const QByteArray newer = buildMark("10.0");
    const QString anotherUser = QStringLiteral("belongs to another user");
    const QString othersWrite = QStringLiteral("others may write");

    QTest::newRow("first start") << 0755 << false << false << 0755 << QByteArray() << false << false << QString() << true;
    QTest::newRow("installed build newer") << 0755 << false << false << 0755 << older << false << false << QString() << true;
    QTest::newRow("user's client without a version") << 0755 << false << false << 0755 << QByteArray("an old client") << false << false << QString() << true;
    QTest::newRow("same build") << 0755 << false << false << 0755 << same << false << false << QString() << false;
    QTest::newRow("user's build newer (10.0 after 2.0)") << 0755 << false << false << 0755 << newer << false << false << QString() << false;
    QTest::newRow("shared data folder with the sticky bit") << 01777 << false << false << 0755 << newer << false << false << QString() << false;
    QTest::newRow("data folder all may write") << 0777 << false << false << 0755 << newer << false << false << othersWrite << false;
    QTest::newRow("data folder of another user") << 0755 << true << false << 0755 << newer << false << false << anotherUser << false;
    QTest::newRow("user folder of another user") << 0755 << false << true << 0755 << newer << false << false << anotherUser << false;
    QTest::newRow("folder and client the group may write") << 0755 << false << false << 0775 << newer << false << false << QString() << false;
    QTest::newRow("client of another user") << 0755 << false << false << 0755 << newer << true << false << QString() << true;
    QTest::newRow("launcher a link to another's file") << 0755 << false << false << 0755 << newer << false << true << QString() << false;
}

// The starter runs nothing that another user put in place or can change, and replaces the
// user's client when the install holds a newer build.
void DesktopInstallTest::starterKeepsToTheUsersOwnFiles()
{
    QFETCH(int, dataMode);
    QFETCH(bool, dataOfAnother);
    QFETCH(bool, folderOfAnother);
    QFETCH(int, folderMode);
    QFETCH(QByteArray, usersClient);
    QFETCH(bool, clientOfAnother);
    QFETCH(bool, launcherLinkToAnother);
    QFETCH(QString, refusal);
    QFETCH(bool, clientFromInstall);
    if ((dataOfAnother || folderOfAnother || clientOfAnother || launcherLinkToAnother) && ::geteuid() != 0)
        QSKIP("files of another user can be made by root only");

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString starter = standInTree(dir.path());
    QVERIFY(!starter.isEmpty());
    const QString installedPrograms = dir.filePath(QStringLiteral("libexec/") + package);
    const QString data = dir.filePath(QStringLiteral("data"));
    const QString folder = data + QLatin1Char('/') + package;
    const QString client = folder + QLatin1Char('/') + clientName;
    const QString launcher = folder + QStringLiteral("/Launcher");
    const QString planted = dir.filePath(QStringLiteral("planted"));
    QVERIFY(QDir().mkpath(data));
    if (!usersClient.isEmpty()) {
        QVERIFY(QDir().mkpath(folder));
        QFile file(client);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(usersClient);
        file.close();
        QVERIFY(QFile::setPermissions(client, QFileDevice::Permissions(0x7755)));
        if (clientOfAnother)
            QVERIFY(setOwner(client, otherUser));
    }
    if (launcherLinkToAnother) {
        QVERIFY(QFile::copy(installedPrograms + QStringLiteral("/Launcher"), planted));
        QVERIFY(setOwner(planted, otherUser));
        QVERIFY(QFile::link(planted, launcher));
        QVERIFY(setOwner(launcher, otherUser));
    }
    if (QFileInfo::exists(folder)) {
        QVERIFY(::chmod(QFile::encodeName(folder).constData(), mode_t(folderMode)) == 0);
        if (folderMode & 020)
            QVERIFY(::chmod(QFile::encodeName(client).constData(), 0775) == 0);
    }
    if (folderOfAnother)
        QVERIFY(setOwner(folder, otherUser));
    QVERIFY(::chmod(QFile::encodeName(data).constData(), mode_t(dataMode)) == 0);
    if (dataOfAnother)
        QVERIFY(setOwner(data, otherUser));
    const QByteArray plantedBytes = contents(planted);

    const QString record = dir.filePath(QStringLiteral("launcher-ran"));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_DATA_HOME"), data);
    env.insert(QStringLiteral("STARTER_TEST_RECORD"), record);
    const CommandRun started = runCommand(starter, {}, env, dir.path());

    if (!refusal.isEmpty()) {
        QCOMPARE(started.exitCode, 1);
        QVERIFY2(started.output.contains(refusal), qPrintable(started.output));
        QVERIFY2(!QFileInfo::exists(record), "the launcher ran");
        QCOMPARE(contents(client), usersClient);
        QVERIFY(!QFileInfo::exists(launcher));
        return;
    }
    QVERIFY2(started.exitCode == 0, qPrintable(started.output));
    QCOMPARE(contents(record), QFile::encodeName(folder));
    QCOMPARE(contents(client), clientFromInstall ? contents(installedPrograms + QLatin1Char('/') + clientName)
                                                 : usersClient);
    QCOMPARE(contents(launcher), contents(installedPrograms + QStringLiteral("/Launcher")));
    for (const QString &path : {folder, client, launcher}) {
        QVERIFY2(!QFileInfo(path).isSymLink(), qPrintable(path));
        QCOMPARE(ownerOf(path), uint(::geteuid()));
        QVERIFY2(!othersMayWrite(path), qPrintable(path));
    }
    QCOMPARE(contents(planted), plantedBytes);
    QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden).size(), 2);
}

// A start cut off while it copies a program into the user's folder (the session ends, the
// user presses Ctrl+C) leaves no half copy behind.
void DesktopInstallTest::interruptedStarterLeavesNoCopy()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString starter = standInTree(dir.path());
    QVERIFY(!starter.isEmpty());
    // The client's copy waits on a pipe nobody writes to, so the start is caught mid-copy.
    const QString installedClient = dir.filePath(QStringLiteral("libexec/%1/%2").arg(package, clientName));
    QVERIFY(QFile::remove(installedClient));
    QVERIFY(::mkfifo(QFile::encodeName(installedClient).constData(), 0644) == 0);
    const QString folder = dir.filePath(QStringLiteral("data/") + package);

    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_DATA_HOME"), dir.filePath(QStringLiteral("data")));
    env.insert(QStringLiteral("STARTER_TEST_RECORD"), dir.filePath(QStringLiteral("launcher-ran")));
    process.setProcessEnvironment(env);
    process.setChildProcessModifier([] { ::setsid(); });
    process.start(starter, {});
    QVERIFY(process.waitForStarted());
    const auto halfCopies = [&] {
        return QDir(folder).entryList({QLatin1Char('.') + clientName + QStringLiteral(".*")},
                                      QDir::Files | QDir::Hidden);
    };
    QVERIFY(QTest::qWaitFor([&] { return !halfCopies().isEmpty(); }, 30000));
    // The signal goes to the whole start, as a terminal or the session sends it.
    QVERIFY(::kill(-pid_t(process.processId()), SIGTERM) == 0);
    QVERIFY(process.waitForFinished(30000));
    QCOMPARE(halfCopies(), QStringList());
    QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("launcher-ran"))));
    QVERIFY(process.exitStatus() == QProcess::NormalExit && process.exitCode() != 0);
}

QTEST_GUILESS_MAIN(DesktopInstallTest)
#include "tst_desktopinstall.moc"
