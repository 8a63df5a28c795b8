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
    // An unreadable file gives an empty map, so the comparisons in menuEntryValidates fail on
    // missing values and need no error path of their own.
    QMap<QString, QString> keys;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return keys;
    bool inGroup = false;
    for (const QString &line : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'))) {
        // Each group header decides anew, so keys of a later group, such as a desktop action with
        // its own Exec, do not overwrite those of the main group. The value is all that follows
        // the first equals sign: "Exec=a b=c" gives "Exec" and "a b=c".
        if (line.startsWith(QLatin1Char('[')))
            inGroup = line == QLatin1String("[Desktop Entry]");
        else if (inGroup && line.contains(QLatin1Char('=')))
            keys.insert(line.section(QLatin1Char('='), 0, 0), line.section(QLatin1Char('='), 1));
    }
    return keys;
}

} // namespace

// Qt Test runs the slots in the order they are declared. They share the one tree that initTestCase
// installs and treat it as read-only; from menuEntryRunsTheClientInTheUsersFolder on, its programs
// may be immutable. The starter tests after that each copy the installed starter into a temporary
// tree of their own, so they can replace programs, owners and modes without touching the shared
// install.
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
    void starterTrustsAGroupOnlyWhenItIsTheUsersAlone_data();
    void starterTrustsAGroupOnlyWhenItIsTheUsersAlone();
    void starterAsRootKeepsOutOfAnotherUsersHome_data();
    void starterAsRootKeepsOutOfAnotherUsersHome();
    void starterAndLauncherDownloadAShopBuildOnce();
    void starterFailuresAreShown_data();
    void starterFailuresAreShown();

private:
    QString installed(const QString &relative) const { return root + QStringLiteral("/usr/") + relative; }
    QString programs() const { return installed(QStringLiteral("libexec/") + package); }
    // A copy of the installed starter in a tree of stand-in programs under dir: a launcher
    // that records the folder it runs in, and a client file carrying build version 2.0.
    QString standInTree(const QString &dir) const;

    // Removes the whole install when the test object goes, which works only once cleanupTestCase
    // has taken the immutable flags off again.
    QTemporaryDir tmp;
    QString root;
};

void DesktopInstallTest::initTestCase()
{
    // A missing tool fails the run here and does not skip it, because a failed initTestCase keeps
    // the test functions from running.
    for (const char *tool : {"desktop-file-validate", "appstreamcli", "chattr"})
        QVERIFY2(!QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty(), tool);
    QVERIFY(tmp.isValid());
    root = tmp.filePath(QStringLiteral("root"));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // DESTDIR goes in front of the prefix, so the files land in root/usr while the install still
    // works with /usr as its prefix. The helper installed() relies on that layout.
    env.insert(QStringLiteral("DESTDIR"), root);
    const CommandRun install = runCommand(QStringLiteral(CMAKE_PROGRAM),
                                          {QStringLiteral("--install"), QStringLiteral(BINARY_DIR),
                                           QStringLiteral("--prefix"), QStringLiteral("/usr")},
                                          env);
    QVERIFY2(install.exitCode == 0, qPrintable(install.output));
}

void DesktopInstallTest::cleanupTestCase()
{
    // The results are ignored on purpose: when the menu test was skipped or stopped early, some of
    // these flags were never set. Where they were set, neither root nor the temporary folder's own
    // clean-up could delete the files without this step.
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
    // Checked both ways: the programs must be executable, and the data files must not be.
    QCOMPARE(info.isExecutable(), executable);
}

void DesktopInstallTest::iconInEveryThemeSize()
{
    // ICON_SIZES expands to a list of numbers, which the braces turn into something the loop can
    // walk. A size of 48 leads to hicolor/48x48/apps, since the %1 in the path is filled in twice.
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
    // The validator can print warnings and hints and still exit with 0, so empty output is
    // required as well.
    QVERIFY2(check.exitCode == 0 && check.output.trimmed().isEmpty(), qPrintable(check.output));

    // It starts the starter on the PATH, with the installed icon.
    const QMap<QString, QString> entry = desktopEntry(path);
    QCOMPARE(entry.value(QStringLiteral("Type")), QStringLiteral("Application"));
    // Exec is the bare program name and not a path, so the menu finds the starter through PATH.
    QCOMPARE(entry.value(QStringLiteral("Exec")), package);
    QVERIFY(QFileInfo(installed(QStringLiteral("bin/") + package)).isExecutable());
    QCOMPARE(entry.value(QStringLiteral("Icon")), appId);
    // Desktops use this key to tie an open window to its menu entry. It names the client, because
    // the window belongs to the client and not to the starter that the entry runs.
    QCOMPARE(entry.value(QStringLiteral("StartupWMClass")), clientName);
}

void DesktopInstallTest::appStreamMetadataValidates()
{
    const QString path = installed(QStringLiteral("share/metainfo/%1.metainfo.xml").arg(appId));
    // Without network access the result depends on the file alone, not on whether the addresses in
    // it answer at that moment.
    const CommandRun check = runCommand(QStringLiteral("appstreamcli"),
                                        {QStringLiteral("validate"), QStringLiteral("--no-net"), QStringLiteral("--explain"), path});
    QVERIFY2(check.exitCode == 0, qPrintable(check.output));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray xml = file.readAll();
    QVERIFY(xml.contains("<id>" + appId.toUtf8() + "</id>"));
    // This id must match the installed .desktop file, or software centres cannot connect the
    // metadata with the menu entry.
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
    // The lambda gives empty bytes when the recording program cannot be read. Without this check
    // the shop would offer an empty client, and the failure would only show much later.
    QVERIFY(!newClient.isEmpty());
    {
        // The inner block closes the file, which also flushes it, before the server can be asked
        // for it. The page below is written in a block for the same reason.
        QFile served(serverRoot + QStringLiteral("/files/") + clientName);
        QVERIFY(served.open(QIODevice::WriteOnly));
        served.write(newClient);
    }
    UpdateServer server;
    QVERIFY(server.start(serverRoot, certDir, quint16(hostPort.last().toUInt()), 120000));
    {
        QFile page(serverRoot + pagePath);
        QVERIFY(page.open(QIODevice::WriteOnly));
        // The page is one line, the client's SHA-1, a bar and the download address. The digest is
        // taken from the same bytes that were served into /files, so the launcher can compare it
        // both with its present client and with the download.
        page.write(dataSha1(newClient).toLatin1() + '|' + server.baseUrl().toLatin1() + "/files/"
                   + clientName.toUtf8());
    }

    // The installed programs cannot be written, not even by root.
    const QString installedLauncher = programs() + QStringLiteral("/Launcher");
    const QString installedClient = programs() + QLatin1Char('/') + clientName;
    // Taken before any start, these digests are the reference for two things: the copies in the
    // user's folder and, at the end, the untouched install.
    const QString launcherDigest = fileSha1(installedLauncher);
    const QString clientDigest = fileSha1(installedClient);
    // The folder is in the list too: the flag on a file guards that file, while the flag on the
    // folder stops new files from being made beside it.
    for (const QString &path : {installedLauncher, installedClient, programs()})
        QVERIFY2(changeAttributes(QStringLiteral("+i"), path), qPrintable(path));

    // As the menu starts it: a user with a home and no XDG_DATA_HOME, somewhere else.
    const QString home = tmp.filePath(QStringLiteral("home/gracz"));
    const QString elsewhere = tmp.filePath(QStringLiteral("elsewhere"));
    QVERIFY(QDir().mkpath(home) && QDir().mkpath(elsewhere));
    const QString record = tmp.filePath(QStringLiteral("client-ran.txt"));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home);
    // Without XDG_DATA_HOME the starter must fall back to .local/share under HOME, which is the
    // userFolder computed below. A value inherited from the tester's session would send it
    // elsewhere.
    env.remove(QStringLiteral("XDG_DATA_HOME"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("LAUNCHER_TEST_RECORD"), record);
    const QString starter = installed(QStringLiteral("bin/") + package);
    const QString userFolder = home + QStringLiteral("/.local/share/") + package;

    // First start: the user's folder is seeded, the launcher runs there, finds the client
    // out of date, replaces it there and starts it there.
    CommandRun first = runCommand(starter, {}, env, elsewhere);
    QVERIFY2(first.exitCode == 0, qPrintable(first.output));
    // The client is a process of its own and may still be writing its record when the starter has
    // returned. Waiting for the "time " entry, and not merely for the file, avoids reading half a
    // record.
    QVERIFY(QTest::qWaitFor([&] { return readRecord(record).contains(QLatin1String("time ")); }, 30000));
    QString ran = readRecord(record);
    QVERIFY2(ran.startsWith(QStringLiteral("ran %1/%2\n").arg(userFolder, clientName)), qPrintable(ran));
    QVERIFY2(ran.contains(QStringLiteral("\ncwd %1\n").arg(userFolder)), qPrintable(ran));
    QCOMPARE(fileSha1(userFolder + QStringLiteral("/Launcher")), launcherDigest);
    QCOMPARE(fileSha1(userFolder + QLatin1Char('/') + clientName), dataSha1(newClient));
    // Exactly one download: the seeded client differed from the shop's, and its replacement was
    // not fetched twice.
    QCOMPARE(server.requestCount(QStringLiteral("/files/") + clientName), 1);

    // Second start, after the install brought another launcher: the user's launcher follows
    // the install; the client the launcher keeps is current and is not seeded again.
    {
        QFile stale(userFolder + QStringLiteral("/Launcher"));
        QVERIFY(stale.open(QIODevice::WriteOnly | QIODevice::Truncate));
        stale.write("#!/bin/sh\nexit 3\n");
    }
    // With the old record gone and the request list cleared, the wait and the counts below can be
    // met only by the second start.
    QVERIFY(QFile::remove(record));
    server.clearRequests();
    CommandRun second = runCommand(starter, {}, env, elsewhere);
    QVERIFY2(second.exitCode == 0, qPrintable(second.output));
    QVERIFY(QTest::qWaitFor([&] { return readRecord(record).contains(QLatin1String("time ")); }, 30000));
    ran = readRecord(record);
    QVERIFY2(ran.contains(QStringLiteral("\ncwd %1\n").arg(userFolder)), qPrintable(ran));
    QCOMPARE(fileSha1(userFolder + QStringLiteral("/Launcher")), launcherDigest);
    QCOMPARE(fileSha1(userFolder + QLatin1Char('/') + clientName), dataSha1(newClient));
    // No request at all shows that the starter left the shop's client in place. Had it seeded the
    // installed one again, the launcher would have found it out of date and downloaded once more.
    QCOMPARE(server.requestCount(QStringLiteral("/files/") + clientName), 0);

    // The install itself was never written.
    QCOMPARE(fileSha1(installedLauncher), launcherDigest);
    QCOMPARE(fileSha1(installedClient), clientDigest);
    // Hidden files are listed too, so a temporary file left beside the programs would show. The
    // list is sorted because entryList sorts by name, and where the client comes depends on its
    // name in this build.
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
    // The closing zero byte has to be added by hand, as appending a C string stops before its
    // terminator. It ends the version, so that "2.0" cannot run on into whatever bytes follow.
    return QByteArray(CLIENT_BUILD_MARK " ") + version + QByteArray(1, '\0');
}

} // namespace

// Returns the path of the copied starter, or an empty string when any step failed, which callers
// must check. The tree repeats the bin and libexec layout of the real install, because the tests
// pass the starter no setting that says where its programs are.
QString DesktopInstallTest::standInTree(const QString &dir) const
{
    const QString bin = dir + QStringLiteral("/bin");
    const QString libexec = dir + QStringLiteral("/libexec/") + package;
    if (!QDir().mkpath(bin) || !QDir().mkpath(libexec)
        || !QFile::copy(installed(QStringLiteral("bin/") + package), bin + QLatin1Char('/') + package))
        return {};
    // Counts a short write as a failure and adds the owner's execute bit to the permissions the
    // new file already has.
    const auto write = [](const QString &path, const QByteArray &bytes) {
        QFile file(path);
        return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size()
                && file.setPermissions(file.permissions() | QFileDevice::ExeOwner);
    };
    // The printf writes no newline, so the record can be compared with the folder path as it is.
    // The client's bytes are given with their length, 20, because they hold a zero byte: without
    // the length the array would end after "ELF".
    if (!write(libexec + QStringLiteral("/Launcher"),
               "#!/bin/sh\nprintf '%s' \"$PWD\" > \"$STARTER_TEST_RECORD\"\n")
        || !write(libexec + QLatin1Char('/') + clientName,
                  QByteArray("ELF\0installed client", 20) + buildMark("2.0")))
        return {};
    return bin + QLatin1Char('/') + package;
}

namespace {

// Only the number matters, as changing an owner needs no such account to exist. It serves as a
// group id too.
constexpr uint otherUser = 65534;

bool setOwner(const QString &path, uint uid)
{
    // lchown changes a symbolic link itself and not the file it points to, which the planted
    // launcher link depends on. Giving files away needs root, so callers skip their rows
    // otherwise.
    return ::lchown(QFile::encodeName(path).constData(), uid, uid) == 0;
}

uint ownerOf(const QString &path)
{
    struct stat st {};
    // A path that cannot be examined gives the highest uint, which matches no real user, so the
    // owner comparison fails and a missing file cannot pass.
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_uid : uint(-1);
}

bool othersMayWrite(const QString &path)
{
    // Group write counts as well as write for everybody. QFileInfo looks through a symbolic link,
    // so callers rule out a link first.
    return QFileInfo(path).permissions() & (QFileDevice::WriteGroup | QFileDevice::WriteOther);
}

QByteArray contents(const QString &path)
{
    // A missing file and an empty one both read as empty bytes. Several checks use this: rows
    // without a planted file compare empty with empty, and so do refused rows where no client was
    // there.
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
    // The bytes differ from the installed client but the version is the same, so a starter that
    // compared contents would wrongly replace it. The next value, 10.0, catches a comparison as
    // text, where "10.0" sorts before "2.0".
    const QByteArray newer = buildMark("10.0");
    const QString anotherUser = QStringLiteral("belongs to another user");
    const QString othersWrite = QStringLiteral("others may write");

    QTest::newRow("first start") << 0755 << false << false << 0755 << QByteArray() << false << false << QString() << true;
    QTest::newRow("installed build newer") << 0755 << false << false << 0755 << older << false << false << QString() << true;
    // A client that carries no build mark counts as older than any install and is replaced.
    QTest::newRow("user's client without a version") << 0755 << false << false << 0755 << QByteArray("an old client") << false << false << QString() << true;
    QTest::newRow("same build") << 0755 << false << false << 0755 << same << false << false << QString() << false;
    QTest::newRow("user's build newer (10.0 after 2.0)") << 0755 << false << false << 0755 << newer << false << false << QString() << false;
    // Everybody may write here, but the sticky bit keeps users from renaming or removing each
    // other's entries, so nobody can swap the user's folder. The next row has the same write bits
    // without the sticky bit and is refused.
    QTest::newRow("shared data folder with the sticky bit") << 01777 << false << false << 0755 << newer << false << false << QString() << false;
    QTest::newRow("data folder all may write") << 0777 << false << false << 0755 << newer << false << false << othersWrite << false;
    QTest::newRow("data folder of another user") << 0755 << true << false << 0755 << newer << false << false << anotherUser << false;
    QTest::newRow("user folder of another user") << 0755 << false << true << 0755 << newer << false << false << anotherUser << false;
    // Starts with group write on both the folder and the client. The start is accepted, but the
    // checks after it demand that group write is gone from both.
    QTest::newRow("folder and client the group may write") << 0755 << false << false << 0775 << newer << false << false << QString() << false;
    // The owner counts before the version: although 10.0 is newer than the installed 2.0, a client
    // of another user is replaced.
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
    // Only the rows that give something away need root, so the others still run for an ordinary
    // user.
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
        // Qt writes permissions as hexadecimal digits for owner, user, group and other, so 0x7755
        // means the mode 0755.
        QVERIFY(QFile::setPermissions(client, QFileDevice::Permissions(0x7755)));
        if (clientOfAnother)
            QVERIFY(setOwner(client, otherUser));
    }
    // The link is made inside the user's folder, so such a row must also have a client, whose
    // set-up above created that folder. Both the target and the link are given to the other user.
    if (launcherLinkToAnother) {
        QVERIFY(QFile::copy(installedPrograms + QStringLiteral("/Launcher"), planted));
        QVERIFY(setOwner(planted, otherUser));
        QVERIFY(QFile::link(planted, launcher));
        QVERIFY(setOwner(launcher, otherUser));
    }
    // In the first-start row there is no folder yet, and making it with the right owner and mode
    // is left to the starter.
    if (QFileInfo::exists(folder)) {
        QVERIFY(::chmod(QFile::encodeName(folder).constData(), mode_t(folderMode)) == 0);
        // 020 is the group write bit: 0775 has it, so the client is opened to the group as well,
        // while 0755 leaves it alone.
        if (folderMode & 020)
            QVERIFY(::chmod(QFile::encodeName(client).constData(), 0775) == 0);
    }
    if (folderOfAnother)
        QVERIFY(setOwner(folder, otherUser));
    // The mode is set explicitly because the one mkpath gives depends on the umask, while chmod
    // does not. It comes last, once everything inside the folder is in place.
    QVERIFY(::chmod(QFile::encodeName(data).constData(), mode_t(dataMode)) == 0);
    if (dataOfAnother)
        QVERIFY(setOwner(data, otherUser));
    const QByteArray plantedBytes = contents(planted);

    const QString record = dir.filePath(QStringLiteral("launcher-ran"));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_DATA_HOME"), data);
    env.insert(QStringLiteral("STARTER_TEST_RECORD"), record);
    const CommandRun started = runCommand(starter, {}, env, dir.path());

    // A refusal must come before any change: exit code 1 with the reason, no launcher run, the
    // client's bytes as they were, and no launcher copied in. The checks for a successful start do
    // not apply, hence the return.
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
    // After an accepted start all three must be real files or folders of the current user that
    // nobody else can write, whatever state the row began with. The link check comes first,
    // because the permission check would look at a link's target.
    for (const QString &path : {folder, client, launcher}) {
        QVERIFY2(!QFileInfo(path).isSymLink(), qPrintable(path));
        QCOMPARE(ownerOf(path), uint(::geteuid()));
        QVERIFY2(!othersMayWrite(path), qPrintable(path));
    }
    // The planted file is unchanged, so the starter replaced the link and did not write through
    // it.
    QCOMPARE(contents(planted), plantedBytes);
    // The two programs, and the record of the client the starter put there.
    QStringList inFolder = QDir(folder).entryList(QDir::Files | QDir::Hidden);
    // Removing the record from the list does nothing when it is absent. Two names must remain, so
    // a temporary copy left behind would raise the count and fail.
    inFolder.removeAll(QStringLiteral(".installed-client"));
    QCOMPARE(inFolder.size(), 2);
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
    // Runs in the child before the starter does. The new session makes the child the leader of a
    // process group whose id is its own process id, so a signal to the negative id reaches the
    // starter and its helpers but not this test.
    process.setChildProcessModifier([] { ::setsid(); });
    process.start(starter, {});
    QVERIFY(process.waitForStarted());
    // Lists names of the form ".client.something", the temporary files a copy is written to. They
    // begin with a dot, so the listing has to ask for hidden files.
    const auto halfCopies = [&] {
        return QDir(folder).entryList({QLatin1Char('.') + clientName + QStringLiteral(".*")},
                                      QDir::Files | QDir::Hidden);
    };
    // Waiting for the half copy proves that the start is in the middle of copying. A signal sent
    // earlier would find nothing to clean up, and the test would pass without testing anything.
    QVERIFY(QTest::qWaitFor([&] { return !halfCopies().isEmpty(); }, 30000));
    // The signal goes to the whole start, as a terminal or the session sends it.
    QVERIFY(::kill(-pid_t(process.processId()), SIGTERM) == 0);
    QVERIFY(process.waitForFinished(30000));
    QCOMPARE(halfCopies(), QStringList());
    QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("launcher-ran"))));
    // Qt reports a process killed by a signal as a crash. A normal exit with a code other than 0
    // therefore means the starter caught the signal, cleaned up and ended by itself.
    QVERIFY(process.exitStatus() == QProcess::NormalExit && process.exitCode() != 0);
}

namespace {

QProcessEnvironment starterEnvironment(const QString &data, const QString &record)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_DATA_HOME"), data);
    env.insert(QStringLiteral("STARTER_TEST_RECORD"), record);
    return env;
}

bool writeProgram(const QString &path, const QByteArray &bytes)
{
    // Opening for writing empties an existing file, so a program can be replaced by calling this
    // again with the same path. The mode is set to exactly 0755, not added to what was there.
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size()
        && file.setPermissions(QFileDevice::Permissions(0x7755));
}

// A stand-in client that can run: it records the folder it runs in, and carries a build mark.
QByteArray runnableClient(const char *version)
{
    return QByteArray("#!/bin/sh\nprintf 'client %s' \"$PWD\" > \"$STARTER_TEST_RECORD\"\nexit 0\n# ")
        + CLIENT_BUILD_MARK " " + version + "\n";
}

} // namespace

// "His group" is a group of his alone: a shared team folder whose group may write it (setgid
// as such folders are) lets another member swap the user's folder, and is refused.
void DesktopInstallTest::starterTrustsAGroupOnlyWhenItIsTheUsersAlone_data()
{
    QTest::addColumn<int>("dataMode");
    QTest::addColumn<bool>("teamGroup");
    QTest::addColumn<bool>("refused");
    QTest::newRow("setgid team folder its group may write") << 02775 << true << true;
    QTest::newRow("team folder its group may write") << 0775 << true << true;
    // 03775 is the first row's mode with the sticky bit added. Members may still write, but cannot
    // rename or remove the user's folder, so the start is allowed.
    QTest::newRow("team folder with the sticky bit") << 03775 << true << false;
    // The same 0775 as in the second row, but with the tester's own group: the mode alone does not
    // decide, the group does.
    QTest::newRow("his own group may write") << 0775 << false << false;
}

void DesktopInstallTest::starterTrustsAGroupOnlyWhenItIsTheUsersAlone()
{
    QFETCH(int, dataMode);
    QFETCH(bool, teamGroup);
    QFETCH(bool, refused);
    if (::geteuid() != 0)
        QSKIP("folders of another group can be made by root only");
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString starter = standInTree(dir.path());
    QVERIFY(!starter.isEmpty());
    const QString data = dir.filePath(QStringLiteral("team"));
    QVERIFY(QDir().mkpath(data));
    // The owner stays the current user in every row and only the group changes, so a refusal can
    // come only from what the group may do.
    QVERIFY(::chown(QFile::encodeName(data).constData(), ::geteuid(),
                    teamGroup ? gid_t(otherUser) : ::getegid()) == 0);
    QVERIFY(::chmod(QFile::encodeName(data).constData(), mode_t(dataMode)) == 0);

    const QString record = dir.filePath(QStringLiteral("launcher-ran"));
    const CommandRun started = runCommand(starter, {}, starterEnvironment(data, record), dir.path());
    if (refused) {
        QCOMPARE(started.exitCode, 1);
        QVERIFY2(started.output.contains(QStringLiteral("others may write")), qPrintable(started.output));
        QVERIFY(!QFileInfo::exists(record));
        QVERIFY2(!QFileInfo::exists(data + QLatin1Char('/') + package), "made before the check");
    } else {
        QVERIFY2(started.exitCode == 0, qPrintable(started.output));
        QCOMPARE(contents(record), QFile::encodeName(data + QLatin1Char('/') + package));
    }
}

// Run as root with a user's HOME (sudo -E) or XDG_DATA_HOME, the starter makes nothing and
// runs nothing: what it made would be root's, and the user's own start would refuse it.
void DesktopInstallTest::starterAsRootKeepsOutOfAnotherUsersHome_data()
{
    QTest::addColumn<bool>("homeOfAnother");
    QTest::addColumn<bool>("dataOfAnother");
    QTest::addColumn<QString>("refusal");
    // Here XDG_DATA_HOME is unset and the data folder follows from HOME. In the next row HOME is
    // root's own and only the data folder is the user's, so the starter has to check both places,
    // and each has its own message.
    QTest::newRow("sudo -E: the user's HOME") << true << false << QStringLiteral("as root");
    QTest::newRow("the user's XDG_DATA_HOME carried over") << false << true
                                                           << QStringLiteral("belongs to another user");
    QTest::newRow("root in its own home") << false << false << QString();
}

void DesktopInstallTest::starterAsRootKeepsOutOfAnotherUsersHome()
{
    QFETCH(bool, homeOfAnother);
    QFETCH(bool, dataOfAnother);
    QFETCH(QString, refusal);
    if (::geteuid() != 0)
        QSKIP("the test runs the starter as root");
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString starter = standInTree(dir.path());
    QVERIFY(!starter.isEmpty());
    const QString userHome = dir.filePath(QStringLiteral("home"));
    QVERIFY(QDir().mkpath(userHome));
    const QString userData = userHome + QStringLiteral("/.local/share");
    if (dataOfAnother) {
        QVERIFY(QDir().mkpath(userData));
        // mkpath made both levels as root and setOwner changes one path at a time, so each is
        // handed over by itself. The home above them follows below.
        for (const QString &path : {userData, userHome + QStringLiteral("/.local")})
            QVERIFY(setOwner(path, otherUser));
    }
    if (homeOfAnother || dataOfAnother)
        QVERIFY(setOwner(userHome, otherUser));

    const QString record = dir.filePath(QStringLiteral("launcher-ran"));
    QProcessEnvironment env = starterEnvironment(userData, record);
    env.insert(QStringLiteral("HOME"), userHome);
    // starterEnvironment always sets XDG_DATA_HOME. It is taken out again here so that HOME alone
    // leads to the data folder.
    if (!dataOfAnother)
        env.remove(QStringLiteral("XDG_DATA_HOME"));
    if (dataOfAnother)
        env.insert(QStringLiteral("HOME"), dir.path());   // root's own, as sudo sets it
    const CommandRun started = runCommand(starter, {}, env, dir.path());
    if (refusal.isEmpty()) {
        QVERIFY2(started.exitCode == 0, qPrintable(started.output));
        // The control row: root in a home of its own is served like any user, so the refusals come
        // from the foreign owner and not from being root.
        QCOMPARE(contents(record), QFile::encodeName(userData + QLatin1Char('/') + package));
        return;
    }
    QCOMPARE(started.exitCode, 1);
    QVERIFY2(started.output.contains(refusal), qPrintable(started.output));
    QVERIFY(!QFileInfo::exists(record));
    // Nothing of root's in the user's home.
    const QStringList made = QDir(userHome).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    // In the XDG_DATA_HOME row the test made .local itself, so that one entry is expected. In the
    // HOME row the home began empty and must still be empty.
    QCOMPARE(made, dataOfAnother ? QStringList{QStringLiteral(".local")} : QStringList());
    QVERIFY(!QFileInfo::exists(userData + QLatin1Char('/') + package));
}

// The install holds a newer build than the shop's: the starter puts it in place once, the
// launcher replaces it with the shop's build once, and from then on neither undoes the other,
// not even after the package brings a newer build still.
void DesktopInstallTest::starterAndLauncherDownloadAShopBuildOnce()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString starter = standInTree(dir.path());
    QVERIFY(!starter.isEmpty());
    const QString installed = dir.filePath(QStringLiteral("libexec/") + package);
    const QString shop = dir.filePath(QStringLiteral("shop-client"));
    const QString downloads = dir.filePath(QStringLiteral("downloads"));
    // The shop's build, 1.9, is older than the installed 2.0. A starter that went by version alone
    // would put 2.0 back at every start, and the launcher would download 1.9 again each time.
    QVERIFY(writeProgram(shop, QByteArray("ELF\0shop client", 16) + buildMark("1.9")));
    // The launcher as it behaves: a client that differs from the shop's is replaced by it.
    QVERIFY(writeProgram(installed + QStringLiteral("/Launcher"),
                         "#!/bin/sh\n"
                         "if ! cmp -s \"$STARTER_TEST_SHOP\" ./" + clientName.toUtf8() + "; then\n"
                         "  cp \"$STARTER_TEST_SHOP\" ./client.new && mv -f ./client.new ./"
                         + clientName.toUtf8() + "\n"
                         "  echo download >> \"$STARTER_TEST_DOWNLOADS\"\n"
                         "fi\n"));
    const QString data = dir.filePath(QStringLiteral("data"));
    QVERIFY(QDir().mkpath(data));
    QProcessEnvironment env = starterEnvironment(data, dir.filePath(QStringLiteral("ran")));
    env.insert(QStringLiteral("STARTER_TEST_SHOP"), shop);
    env.insert(QStringLiteral("STARTER_TEST_DOWNLOADS"), downloads);
    const QString usersClient = data + QLatin1Char('/') + package + QLatin1Char('/') + clientName;

    // At the first start the starter seeds 2.0 and the launcher swaps in 1.9, logging one
    // download. The next two starts meet the same install and must leave 1.9 alone. The fourth
    // brings 2.1, newer than the client and than the earlier install, and must still change
    // nothing, as must the fifth.
    for (const char *installedBuild : {"2.0", "2.0", "2.0", "2.1", "2.1"}) {
        QVERIFY(writeProgram(installed + QLatin1Char('/') + clientName,
                             QByteArray("ELF\0installed client", 20) + buildMark(installedBuild)));
        const CommandRun started = runCommand(starter, {}, env, dir.path());
        QVERIFY2(started.exitCode == 0, qPrintable(started.output));
        QCOMPARE(contents(usersClient), contents(shop));
    }
    // The launcher appends a line for each download, so a single line proves that it happened once
    // over all five starts.
    QCOMPARE(contents(downloads), QByteArray("download\n"));
}

// Started from the menu nobody sees the starter's output: a failure is also shown as a
// desktop notification, and a usable copy runs from a read-only home.
void DesktopInstallTest::starterFailuresAreShown_data()
{
    // A shell command in which "$1" stands for the data folder, handed over as an argument further
    // down. An empty one mounts nothing.
    QTest::addColumn<QString>("mount");      // run on the data folder before the start
    QTest::addColumn<bool>("prepared");      // a usable copy is there already
    QTest::addColumn<bool>("clientWithoutExecuteBit");
    QTest::addColumn<QString>("message");    // empty: no failure
    QTest::addColumn<QString>("ran");        // what runs: "launcher", "client" or nothing

    // The new file system hides whatever the data folder held and starts out empty, so a prepared
    // copy would be of no use in this row.
    const QString noexec = QStringLiteral("mount -t tmpfs -o noexec tmpfs \"$1\"");
    // The folder is first bound to itself because only a mount point can be remounted. The second
    // command then makes just that mount read-only and leaves the file system around it writable.
    const QString readOnly = QStringLiteral("mount --bind \"$1\" \"$1\" && mount -o remount,bind,ro \"$1\"");
    QTest::newRow("folder on a noexec file system") << noexec << false << false
                                                    << QStringLiteral("mounted noexec") << QString();
    // A message does not always mean that nothing ran: here the warning is shown, the client
    // starts without the launcher, and the exit code is 0.
    QTest::newRow("read-only home with a usable copy") << readOnly << true << false
                                                       << QStringLiteral("runs without updates")
                                                       << QStringLiteral("client");
    QTest::newRow("read-only home without a copy") << readOnly << false << false
                                                   << QStringLiteral("cannot make") << QString();
    // The copy is there but cannot be run, and a read-only folder does not let the starter repair
    // it, so nothing starts. The row below has the same client in a writable folder, where the
    // execute bit is put back and the launcher runs.
    QTest::newRow("read-only home, client without its execute bit") << readOnly << true << true
                                                                     << QStringLiteral("cannot write")
                                                                     << QString();
    QTest::newRow("client without its execute bit") << QString() << true << true << QString()
                                                    << QStringLiteral("launcher");
}

void DesktopInstallTest::starterFailuresAreShown()
{
    QFETCH(QString, mount);
    QFETCH(bool, prepared);
    QFETCH(bool, clientWithoutExecuteBit);
    QFETCH(QString, message);
    QFETCH(QString, ran);
    if (!mount.isEmpty() && ::geteuid() != 0)
        QSKIP("mounting a file system needs root");
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString starter = standInTree(dir.path());
    QVERIFY(!starter.isEmpty());
    const QString installed = dir.filePath(QStringLiteral("libexec/") + package);
    // Replaces the client from standInTree, which is only bytes with a build mark, by a script,
    // because one row expects the client itself to run.
    QVERIFY(writeProgram(installed + QLatin1Char('/') + clientName, runnableClient("2.0")));
    const QString data = dir.filePath(QStringLiteral("data"));
    QVERIFY(QDir().mkpath(data));
    const QString folder = data + QLatin1Char('/') + package;
    const QString client = folder + QLatin1Char('/') + clientName;
    const QString record = dir.filePath(QStringLiteral("ran"));
    const QProcessEnvironment env = starterEnvironment(data, record);
    // An ordinary start, made before any mount, builds the usable copy the same way a user would
    // get it. Its record is removed so that the checks at the end see only the start under test.
    if (prepared) {
        const CommandRun first = runCommand(starter, {}, env, dir.path());
        QVERIFY2(first.exitCode == 0, qPrintable(first.output));
        QVERIFY(QFile::remove(record));
    }
    if (clientWithoutExecuteBit)
        QVERIFY(::chmod(QFile::encodeName(client).constData(), 0644) == 0);

    // In a mount namespace of its own, on a session bus where the test sees the notifications.
    const QString notifications = dir.filePath(QStringLiteral("notifications"));
    // If the mount fails, the starter is not run at all and the checks below fail, so no row can
    // pass on a normal folder by mistake. With exec the starter takes the shell's place, and its
    // exit code is the one that comes back.
    const QString script = (mount.isEmpty() ? QString() : mount + QStringLiteral(" && "))
        + QStringLiteral("exec \"$2\"");
    // Each program starts the next: a private mount namespace, a session bus, the notification
    // recorder, then the shell. The "sh" after the script becomes $0, the data folder $1 and the
    // starter $2. The mounts disappear with the namespace, so the temporary folder can be removed
    // afterwards.
    const CommandRun started = runCommand(
        QStringLiteral("unshare"),
        {QStringLiteral("-m"), QStringLiteral("--"), QStringLiteral("dbus-run-session"), QStringLiteral("--"),
         QStringLiteral(NOTIFICATION_RECORDER), notifications, QStringLiteral("sh"), QStringLiteral("-c"),
         script, QStringLiteral("sh"), data, starter},
        env, dir.path());

    const QString shown = QString::fromUtf8(contents(notifications));
    if (message.isEmpty()) {
        QVERIFY2(started.exitCode == 0, qPrintable(started.output));
        QCOMPARE(shown, QString());
    } else {
        QVERIFY2(started.output.contains(message), qPrintable(started.output));
        // The recorded notification begins with the application's name and a tab. The message must
        // appear there as well as in the output, since a start from the menu shows only the
        // notification.
        QVERIFY2(shown.startsWith(QStringLiteral(DESKTOP_NAME "\t")) && shown.contains(message),
                 qPrintable(shown));
        QCOMPARE(started.exitCode, ran.isEmpty() ? 1 : 0);
    }
    if (ran == QLatin1String("launcher"))
        QCOMPARE(contents(record), QFile::encodeName(folder));
    else if (ran == QLatin1String("client"))
        QCOMPARE(contents(record), QByteArray("client ") + QFile::encodeName(folder));
    else
        QVERIFY2(!QFileInfo::exists(record), contents(record).constData());
    // That the launcher ran is not enough here: the starter must also have given the client its
    // execute bit back.
    if (clientWithoutExecuteBit && ran == QLatin1String("launcher"))
        QVERIFY(QFileInfo(client).isExecutable());
}

// An application object without a GUI is enough: QImage reads the icons without a display, and the
// client gets the offscreen platform through its environment.
QTEST_GUILESS_MAIN(DesktopInstallTest)
#include "tst_desktopinstall.moc"
