// GameInstaller driven without a main window: the installer's run and the entry's
// transitions, the installation check, the game start and the install-state passes, with
// stand-in scripts for Wine's loaders (a "Windows program" is a Windows program's header
// followed by a shell script that the stand-in runs), and a Wine prefix of drive links and
// registry files.

#include "installbed.h"

#include "install/gameinstaller.h"
#include "install/programrunner.h"
#include "install/wineprefix.h"
#include "install/wineregistry.h"
#include "library/gamelist.h"
#include "library/gamerecord.h"
#include "../common/entryview.h"
#include "library/gameentry.h"
#include "mainwindow/gametransfers.h"
#include "torrent/torrentsession.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QSet>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <QtTest>

#include <memory>

#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString account = QStringLiteral("gracz@example.com");
const QString regPath = QStringLiteral("HKEY_LOCAL_MACHINE\\Software\\Corvane Test\\Gra\\InstallDir");
// What a 32-bit installer in a 64-bit prefix leaves in system.reg for regPath.
const QByteArray installedRegistry = "WINE REGISTRY Version 2\n"
                                     ";; All keys relative to \\\\Machine\n\n#arch=win64\n\n"
                                     "[Software\\\\Wow6432Node\\\\Corvane Test\\\\Gra] 1700000000\n"
                                     "#time=1da0b1c2d3e4f50\n"
                                     "\"InstallDir\"=\"C:\\\\Games\\\\Gra\"\n";

struct Shown {
    QString button;
    bool enabled;
    QString status;
    bool busy;
};

Shown shown(GameEntry *entry)
{
    auto *button = viewOf(entry)->form()->findChild<QPushButton *>(QStringLiteral("pushButton"));
    auto *preloader = viewOf(entry)->form()->findChild<QLabel *>(QStringLiteral("preloader"));
    return {entry->actionButtonText(), button->isEnabled(), entry->statusLine(), !preloader->isHidden()};
}

QString describe(GameEntry *entry)
{
    const Shown s = shown(entry);
    return s.button + (s.enabled ? QString() : QStringLiteral(" (disabled)")) + QStringLiteral(" / ")
           + s.status + (s.busy ? QStringLiteral(" (busy)") : QString());
}

// The list's transfers over a torrent session of their own, whose every tenth refresh looks at
// the install state of the downloaded entries.
struct TickPass {
    static TorrentSessionOptions options()
    {
        TorrentSessionOptions options;
        options.listenInterfaces = QStringLiteral("127.0.0.1:0");
        options.networkServices = false;
        return options;
    }
    TickPass(GameList *games, QWidget *window, GameInstaller *installer)
        : session(options()), transfers(&session, games, nullptr, window)
    {
        transfers.setInstallStateCheck([installer](GameEntry *entry) { installer->refreshInstallState(entry); });
    }
    TorrentSession session;
    GameTransfers transfers;
};

} // namespace

class GameInstallerTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void installerRunsAndDecides_data();
    void installerRunsAndDecides();
    void missingInstallerShowsBox();
    void installerFailingInsideItsStart();
    void setupPathOutsideDownloadIsNotStarted_data();
    void setupPathOutsideDownloadIsNotStarted();
    void setupPathWithLineBreakAndSlash();
    void onlyWindowsProgramsRun_data();
    void onlyWindowsProgramsRun();
    void gameThatIsNoRegularFile_data();
    void gameThatIsNoRegularFile();
    void thirtyTwoBitWhereTheKernelCannot();
    void gameThatCannotStartShowsBox();
    void pathsDifferInCaseFromTheCatalogue();
    void downloadFolderAwayKeepsTheGame();
    void withoutWineBoxAndNothingChanges();
    void severalInstallersEachWithItsEntry();
    void installerOutlivesTheClient();
    void wineLogOfEachGame();
    void wineLogKeepsTheLastRuns();

    void gameStartsThroughWineDetached();
    void gameUnderDownloadOnlyWhileRegistered();
    void gameOutsideEveryDriveShowsBox();
    void notInstalledStartsNothing();

    void installState_data();
    void installState();
    void entriesListedAsDownloaded();
    void largeRegistryFileReadOffTheWindow();
    void tenthTickPass();

private:
    GameEntry *addEntry(const QString &title, const QString &setupPath,
                          const QString &gameExe = QStringLiteral("bin\\game.exe"),
                          const QString &registryPath = regPath, bool downloaded = true);
    // An installer at downloads/<folder>/setup.exe: it logs its call, waits while
    // "<dir>/<folder>.hold" exists, writes the registry value when writes (into the registry
    // of Wine's server, and into "pending.reg" for the registry file the server saves later),
    // and ends with ending: "exit N", "crash" (the loader's process killed) or "unhandled"
    // (a Windows program crashing under Wine: Wine's report, and an ordinary exit).
    QString writeInstaller(const QString &folder, bool writes, const QString &ending,
                           const QString &file = QStringLiteral("setup.exe"), int bits = 64);
    void holdInstaller(const QString &folder) { writeText(dir->filePath(folder + QStringLiteral(".hold")), {}); }
    void releaseInstaller(const QString &folder) { QFile::remove(dir->filePath(folder + QStringLiteral(".hold"))); }
    // The game of the registry value: C:\Games\Gra\bin\game.exe, logging its call.
    void writeInstalledGame();

    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<StandIns> standIns;
    QString prefix;
    QString downloads;
    std::unique_ptr<QWidget> content;
    std::unique_ptr<GameList> games;
    std::unique_ptr<GameInstaller> installer;
    QStringList console;
};

void GameInstallerTest::init()
{
    dir = std::make_unique<QTemporaryDir>();
    QVERIFY(dir->isValid());
    standIns = std::make_unique<StandIns>(dir->filePath(QStringLiteral("bin")));
    prefix = dir->filePath(QStringLiteral("cache/wine"));
    QVERIFY(makePrefix(prefix));
    downloads = dir->filePath(QStringLiteral("Moje Gry"));
    QVERIFY(QDir().mkpath(downloads));

    content = std::make_unique<QWidget>();
    games = std::make_unique<GameList>(content.get(), new QVBoxLayout(content.get()), nullptr);
    games->setAccountEmailProvider([] { return account; });
    installer = std::make_unique<GameInstaller>(content.get());
    // As the main window composes them: the list's downloaded entries get their install state.
    connect(games.get(), &GameList::installStateRequested, installer.get(),
            &GameInstaller::showInstallState);
    installer->setCommands(standIns->commands());
    installer->setWinePrefix(prefix);
    console.clear();
    installer->setConsole([this](const QString &line) { console << line; });
}

void GameInstallerTest::cleanup()
{
    installer.reset();
    games.reset();
    content.reset();
    standIns.reset();
    dir.reset();
}

GameEntry *GameInstallerTest::addEntry(const QString &title, const QString &setupPath,
                                         const QString &gameExe, const QString &registryPath,
                                         bool downloaded)
{
    GameRecord record;
    record.gameTitle = title;
    record.torrentUrl = QStringLiteral("http://127.0.0.1:1/") + title + QStringLiteral(".torrent");
    record.user = account;
    record.savePath = downloaded ? downloads : GameRecord::notDownloadedMarker;
    record.isDownloaded = downloaded;
    record.setupPath = setupPath;
    record.gameExe = gameExe;
    record.regPath = registryPath;
    return games->addGameEntry(record, std::nullopt);
}

QString GameInstallerTest::writeInstaller(const QString &folder, bool writes, const QString &ending,
                                          const QString &file, int bits)
{
    QString body = QStringLiteral("log='%1'\n"
                                  "{ printf 'installer %2 argc=%s' \"$#\"; for a in \"$@\"; do printf ' [%s]' \"$a\"; done\n"
                                  "  printf ' cwd=[%s]\\n' \"$PWD\"; } >> \"$log\"\n"
                                  "while [ -f '%3' ]; do sleep 0.05; done\n")
                       .arg(standIns->logPath(), folder, dir->filePath(folder + QStringLiteral(".hold")));
    if (writes) {
        // As Wine does, the registry reaches system.reg only when the server saves it.
        body += QStringLiteral("mkdir -p \"$WINEPREFIX/drive_c/Games/Gra\"\n"
                               "cat > \"$WINEPREFIX/pending.reg\" <<'REG'\n")
                + QString::fromUtf8(installedRegistry) + QStringLiteral("REG\n")
                + serverRegistryWrite(QStringLiteral("HKEY_LOCAL_MACHINE\\Software\\Wow6432Node\\Corvane Test\\Gra"),
                                      QStringLiteral("InstallDir"), QStringLiteral("C:\\Games\\Gra"));
    }
    body += QStringLiteral("printf 'installer %1 done\\n' >> \"$log\"\n").arg(folder);
    if (ending == QLatin1String("crash"))
        body += QStringLiteral("ulimit -c 0; kill -SEGV $$\n");
    else if (ending == QLatin1String("unhandled") || ending == QLatin1String("helper"))
        body += QStringLiteral("echo 'wine: Unhandled page fault on write access to 0000000000000000 at address "
                               "0000000140001575 (thread 0024), starting debugger...' >&2\nexit %1\n")
                    .arg(ending == QLatin1String("helper") ? 0 : 5);
    else
        body += ending + QLatin1Char('\n');
    const QString path = downloads + QLatin1Char('/') + folder + QLatin1Char('/') + file;
    writeWindowsProgram(path, body, bits);
    return path;
}

void GameInstallerTest::writeInstalledGame()
{
    writeWindowsProgram(prefix + QStringLiteral("/drive_c/Games/Gra/bin/game.exe"),
                QStringLiteral("{ printf 'game argc=%s' \"$#\"; for a in \"$@\"; do printf ' [%s]' \"$a\"; done\n"
                               "  printf ' cwd=[%s]\\n' \"$PWD\"; } >> '%1'\n")
                    .arg(standIns->logPath()));
}

void GameInstallerTest::installerRunsAndDecides_data()
{
    QTest::addColumn<bool>("writes");
    QTest::addColumn<QString>("ending");
    QTest::addColumn<int>("bits");
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("status");
    QTest::addColumn<int>("queries"); // registry queries through Wine after the installer
    QTest::addColumn<QString>("registryPath");

    // The exit code is ignored: the registry as Wine's server holds it decides (the 32-bit
    // view of HKEY_LOCAL_MACHINE\Software after the 64-bit one).
    QTest::newRow("non-zero exit, value written") << true << "exit 3" << 64 << "uruchom" << "zainstalowano" << 2 << regPath;
    QTest::newRow("32-bit installer") << true << "exit 0" << 32 << "uruchom" << "zainstalowano" << 2 << regPath;
    QTest::newRow("normal exit, nothing written") << false << "exit 0" << 64 << "instaluj" << "pobrano" << 2 << regPath;
    // A crash after writing the value: the process killed, or, as a Windows program crashes
    // under Wine, Wine's report and an ordinary exit.
    // Wine's server is still asked: the verdict holds while the value is what the run left.
    QTest::newRow("crash after writing the value") << true << "crash" << 64 << "instaluj" << "pobrano" << 2 << regPath;
    QTest::newRow("unhandled exception after writing the value")
        << true << "unhandled" << 64 << "instaluj" << "pobrano" << 2 << regPath;
    // Wine's report of a crash, and the installer ends as it chooses: a program it started
    // crashed (a redistributable's setup). The user is told; the registry decides.
    QTest::newRow("a program the installer started crashed, value written")
        << true << "helper" << 64 << "uruchom" << "zainstalowano" << 2 << regPath;
    QTest::newRow("a program the installer started crashed, nothing written")
        << false << "helper" << 64 << "instaluj" << "pobrano" << 2 << regPath;
    // The catalogue names the root key as "reg" also takes it; after the server's answer the
    // registry file decides as well.
    QTest::newRow("short root key, 32-bit installer")
        << true << "exit 0" << 32 << "uruchom" << "zainstalowano" << 2
        << "hklm\\Software\\Corvane Test\\Gra\\InstallDir";
}

void GameInstallerTest::installerRunsAndDecides()
{
    QFETCH(bool, writes);
    QFETCH(QString, ending);
    QFETCH(int, bits);
    QFETCH(QString, button);
    QFETCH(QString, status);
    QFETCH(int, queries);
    QFETCH(QString, registryPath);

    const QString setup = writeInstaller(QStringLiteral("Gra"), writes, ending, QStringLiteral("setup.exe"), bits);
    GameEntry *entry = addEntry(QStringLiteral("Gra"), QStringLiteral("Gra\\setup.exe"),
                                QStringLiteral("bin\\game.exe"), registryPath);
    QCOMPARE(describe(entry), QStringLiteral("instaluj / pobrano"));

    BoxWatch boxes;
    QSignalSpy told(installer.get(), &GameInstaller::gameInstalled);
    holdInstaller(QStringLiteral("Gra"));
    installer->installClicked(entry);
    QTRY_COMPARE_WITH_TIMEOUT(describe(entry), QStringLiteral("proszę czekać (disabled) / instalowanie (busy)"), 10000);
    QVERIFY(installer->isInstalling(entry));
    QCOMPARE(console, QStringList{QStringLiteral("Uruchamiam instalator - ") + setup});
    releaseInstaller(QStringLiteral("Gra"));

    QTRY_COMPARE_WITH_TIMEOUT(describe(entry), button + QStringLiteral(" / ") + status, 20000);
    QVERIFY(!installer->isInstalling(entry));
    QCOMPARE(console.value(1), QStringLiteral("Instalator zakończył prace"));
    if (ending == QLatin1String("helper")) {
        QTRY_COMPARE(boxes.count, 1);
        QCOMPARE(boxes.objectName, QStringLiteral("otherProgramCrashedBox"));
        QVERIFY2(boxes.text.contains(QStringLiteral("Gra")), qPrintable(boxes.text));
    } else {
        QCOMPARE(boxes.count, 0);
    }
    // Only an installation that took is announced (a tray message while the window is hidden).
    QCOMPARE(told.count(), status == QLatin1String("zainstalowano") ? 1 : 0);
    if (!told.isEmpty())
        QCOMPARE(told.first().first().toString(), QStringLiteral("Gra"));

    // The installer ran through the loader of its kind in the client's prefix, in its own
    // folder, with one empty argument.
    const QString loader = bits == 32 ? QStringLiteral("wine") : QStringLiteral("wine64");
    const QStringList run = standIns->lines(loader);
    QVERIFY2(!run.isEmpty() && run[0].startsWith(QStringLiteral("%1 [%2] [] cwd=[%3] prefix=[%4] overrides=[mscoree,mshtml=;winemenubuilder.exe=d;winedbg.exe=d]")
                                                  .arg(loader, setup, downloads + QStringLiteral("/Gra"), prefix)),
             qPrintable(standIns->log().join(QLatin1Char('\n'))));
    QCOMPARE(standIns->lines(QStringLiteral("installer")),
             (QStringList{QStringLiteral("installer Gra argc=1 [] cwd=[%1/Gra]").arg(downloads),
                          QStringLiteral("installer Gra done")}));
    // After a normal end Wine's server was asked, through the 64-bit loader: the key as the
    // catalogue names it, then its 32-bit view.
    QStringList asked;
    for (const QString &line : standIns->lines(QStringLiteral("wine64"))) {
        if (line.startsWith(QStringLiteral("wine64 [reg] [export] [")))
            asked << line.section(QLatin1Char(']'), 2, 2).mid(2);
    }
    const QStringList keys{QStringLiteral("HKEY_LOCAL_MACHINE\\Software\\Corvane Test\\Gra"),
                           QStringLiteral("HKEY_LOCAL_MACHINE\\Software\\Wow6432Node\\Corvane Test\\Gra")};
    QCOMPARE(asked, keys.mid(0, queries));
    QVERIFY(standIns->lines(QStringLiteral("wine")).size() == (bits == 32 ? 1 : 0));

    // The registry file is not written yet (the server saves it later, or when the prefix's
    // last program ends): the install-state pass keeps what the server said until it is.
    installer->refreshInstallState(entry);
    QCOMPARE(describe(entry), button + QStringLiteral(" / ") + status);
    if (writes) {
        // Saved: one decision per run, whatever the later passes read (an installer that
        // crashed stays "instaluj" though its value is there), in the client's next run too.
        QVERIFY(QFile::rename(prefix + QStringLiteral("/pending.reg"), prefix + QStringLiteral("/system.reg")));
        installer->refreshInstallState(entry);
        QCOMPARE(describe(entry), button + QStringLiteral(" / ") + status);
        QCOMPARE(told.count(), status == QLatin1String("zainstalowano") ? 1 : 0);
        GameInstaller again(content.get());
        again.setCommands(standIns->commands());
        again.setWinePrefix(prefix);
        again.refreshInstallState(entry);
        QCOMPARE(describe(entry), button + QStringLiteral(" / ") + status);
        // Until the registry changes for another reason (installed again from elsewhere).
        QByteArray other = installedRegistry;
        QVERIFY(writeText(prefix + QStringLiteral("/system.reg"), other.replace("Games\\\\Gra", "Games\\\\Inna")));
        again.refreshInstallState(entry);
        QCOMPARE(describe(entry), QStringLiteral("uruchom / zainstalowano"));
    }

    // What Wine and the installer wrote is kept in the game's log beside the prefix.
    const QString log = WinePrefix(prefix).logPath(QStringLiteral("Gra"));
    QFile file(log);
    QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(log));
    const QByteArray written = file.readAll();
    QVERIFY2(written.contains("installer: " + setup.toUtf8()), written.constData());
    QCOMPARE(written.contains("wine: Unhandled page fault"), ending == QLatin1String("unhandled") || ending == QLatin1String("helper"));
}

void GameInstallerTest::missingInstallerShowsBox()
{
    QVERIFY(QDir().mkpath(downloads + QStringLiteral("/Gra")));
    GameEntry *entry = addEntry(QStringLiteral("Gra"), QStringLiteral("Gra\\setup.exe"));
    BoxWatch boxes;
    installer->installClicked(entry);
    QCOMPARE(boxes.count, 1);
    QCOMPARE(boxes.title, QStringLiteral("Błąd"));
    QCOMPARE(boxes.text, QStringLiteral("Nie można uruchomić instalatora"));
    QCOMPARE(boxes.buttons, QStringList{QStringLiteral("OK")});
    QCOMPARE(describe(entry), QStringLiteral("instaluj / pobrano"));
    QVERIFY(!installer->isInstalling(entry));
    QVERIFY(standIns->log().isEmpty());
}

// The process reports FailedToStart from inside its own start() (here: Wine's output cannot go
// to the game's log, as "wine-logs" is a file), and the press comes from outside any event
// loop: the box must not run while start() still uses the process.
void GameInstallerTest::installerFailingInsideItsStart()
{
    writeInstaller(QStringLiteral("Gra"), true, QStringLiteral("exit 0"));
    QVERIFY(writeText(QFileInfo(prefix).absolutePath() + QStringLiteral("/wine-logs"), "not a folder"));
    GameEntry *entry = addEntry(QStringLiteral("Gra"), QStringLiteral("Gra\\setup.exe"));
    BoxWatch boxes;
    for (int press = 1; press <= 2; ++press) {
        installer->installClicked(entry);
        QTRY_COMPARE_WITH_TIMEOUT(boxes.count, press, 10000);
        QCOMPARE(boxes.objectName, QStringLiteral("installerErrorBox"));
        QCOMPARE(boxes.text, QStringLiteral("Nie można uruchomić instalatora"));
        QCOMPARE(describe(entry), QStringLiteral("instaluj / pobrano"));
        QVERIFY(!installer->isInstalling(entry));
    }
    QTest::qWait(300);
    QCOMPARE(boxes.count, 2);
    QVERIFY(standIns->lines(QStringLiteral("installer")).isEmpty());
}

void GameInstallerTest::setupPathOutsideDownloadIsNotStarted_data()
{
    QTest::addColumn<QString>("setupPath");
    QTest::newRow("..") << "Gra\\..\\..\\outside\\setup.exe";
    QTest::newRow(".. with forward slashes") << "../outside/setup.exe";
    QTest::newRow(".. with a line break") << "..\n\\outside\\setup.exe";
}

void GameInstallerTest::setupPathOutsideDownloadIsNotStarted()
{
    QFETCH(QString, setupPath);
    // The program is there, beside the download folder: only where it lies keeps it from
    // running.
    writeScript(dir->filePath(QStringLiteral("outside/setup.exe")),
                QStringLiteral("echo outside >> '%1'\n").arg(standIns->logPath()));
    QVERIFY(QDir().mkpath(downloads + QStringLiteral("/Gra")));
    GameEntry *entry = addEntry(QStringLiteral("Gra"), QStringLiteral("Gra\\setup.exe"));
    entry->setSetupPath(setupPath);
    BoxWatch boxes;
    installer->installClicked(entry);
    QCOMPARE(boxes.count, 1);
    QCOMPARE(boxes.text, QStringLiteral("Nie można uruchomić instalatora"));
    QCOMPARE(describe(entry), QStringLiteral("instaluj / pobrano"));
    QTest::qWait(300);
    QVERIFY(standIns->log().isEmpty());
}

void GameInstallerTest::setupPathWithLineBreakAndSlash()
{
    const QString setup = writeInstaller(QStringLiteral("Gra"), false, QStringLiteral("exit 0"));
    GameEntry *entry = addEntry(QStringLiteral("Gra"), QStringLiteral("Gra\\setup.exe"));
    entry->setSetupPath(QStringLiteral("Gra/setup.exe\r\n"));
    installer->installClicked(entry);
    QTRY_COMPARE_WITH_TIMEOUT(standIns->lines(QStringLiteral("installer")).size(), 2, 10000);
    // The same program; the working directory is the download folder (taken at the last
    // backslash, before the slash became one).
    QVERIFY2(standIns->lines(QStringLiteral("wine64")).value(0).startsWith(
                 QStringLiteral("wine64 [%1] [] cwd=[%2]").arg(setup, downloads)),
             qPrintable(standIns->log().join(QLatin1Char('\n'))));
    QTRY_COMPARE_WITH_TIMEOUT(describe(entry), QStringLiteral("instaluj / pobrano"), 10000);
}

void GameInstallerTest::onlyWindowsProgramsRun_data()
{
    QTest::addColumn<QByteArray>("contents"); // of the installer, and of the installed game
    QTest::addColumn<QString>("file");        // its name in the catalogue

    const QByteArray script = "#!/bin/sh\necho ran >> \"$CORVANE_LOG\"\n";
    QByteArray arm(0x40, '\0');
    arm[0] = 'M';
    arm[1] = 'Z';
    arm[0x3c] = 0x40;
    arm += QByteArray("PE\0\0\x64\xaa", 6); // ARM64
    QByteArray noPe(0x80, '\0');
    noPe[0] = 'M';
    noPe[1] = 'Z';
    noPe[0x3c] = 0x40; // points at nothing but zeros
    QByteArray farPe(0x40, '\0');
    farPe[0] = 'M';
    farPe[1] = 'Z';
    farPe[0x3c] = char(0xf0);
    farPe[0x3f] = char(0x7f); // beyond the file

    QTest::newRow("a shell script") << script << "setup.sh";
    QTest::newRow("a shell script named .exe") << script << "setup.exe";
    QTest::newRow("a DOS header without a PE header") << noPe << "setup.exe";
    QTest::newRow("a PE header beyond the file") << farPe << "setup.exe";
    QTest::newRow("a Windows program for ARM") << arm << "setup.exe";
    QTest::newRow("an empty file") << QByteArray() << "setup.exe";
}

void GameInstallerTest::onlyWindowsProgramsRun()
{
    QFETCH(QByteArray, contents);
    QFETCH(QString, file);
    qputenv("CORVANE_LOG", standIns->logPath().toUtf8());

    // The installer: a box, nothing started, the entry as it was.
    const QString setup = downloads + QStringLiteral("/Gra/") + file;
    QVERIFY(writeText(setup, contents));
    QVERIFY(QFile::setPermissions(setup, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    GameEntry *entry = addEntry(QStringLiteral("Gra"), QStringLiteral("Gra\\") + file,
                                  QStringLiteral("bin\\") + file);
    BoxWatch boxes;
    installer->installClicked(entry);
    QCOMPARE(boxes.count, 1);
    QCOMPARE(boxes.objectName, QStringLiteral("notWindowsProgramBox"));
    QVERIFY2(boxes.text.startsWith(QStringLiteral("Nie można uruchomić instalatora")), qPrintable(boxes.text));
    QVERIFY2(boxes.text.contains(setup), qPrintable(boxes.text));
    QCOMPARE(describe(entry), QStringLiteral("instaluj / pobrano"));
    QVERIFY(!installer->isInstalling(entry));

    // The installed game of the same kind: a box, nothing started, still installed.
    QVERIFY(writeText(prefix + QStringLiteral("/system.reg"), installedRegistry));
    const QString game = prefix + QStringLiteral("/drive_c/Games/Gra/bin/") + file;
    QVERIFY(writeText(game, contents));
    QVERIFY(QFile::setPermissions(game, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    installer->refreshInstallState(entry);
    QCOMPARE(describe(entry), QStringLiteral("uruchom / zainstalowano"));
    QCOMPARE(installer->launchGame(entry, true), QString());
    QCOMPARE(boxes.count, 2);
    QCOMPARE(boxes.objectName, QStringLiteral("notWindowsProgramBox"));
    QVERIFY2(boxes.text.startsWith(QStringLiteral("Nie można uruchomić gry")), qPrintable(boxes.text));
    QCOMPARE(describe(entry), QStringLiteral("uruchom / zainstalowano"));
    QTest::qWait(300);
    QVERIFY2(standIns->log().isEmpty(), qPrintable(standIns->log().join(QLatin1Char('\n'))));
}

void GameInstallerTest::gameThatIsNoRegularFile_data()
{
    QTest::addColumn<QString>("kind");
    // Each would hold a reader of its header for ever: nobody writes to the FIFO, and a new
    // terminal has nothing to read.
    QTest::newRow("a FIFO") << "fifo";
    QTest::newRow("a terminal") << "/dev/ptmx";
}

// "game_exe" comes from the catalogue: "uruchom" on a game whose program is no regular file
// tells so and reads nothing.
void GameInstallerTest::gameThatIsNoRegularFile()
{
    QFETCH(QString, kind);
    QVERIFY(writeText(prefix + QStringLiteral("/system.reg"), installedRegistry));
    const QString game = prefix + QStringLiteral("/drive_c/Games/Gra/bin/game.exe");
    QVERIFY(QDir().mkpath(QFileInfo(game).absolutePath()));
    if (kind == QLatin1String("fifo")) {
        QCOMPARE(::mkfifo(QFile::encodeName(game).constData(), 0600), 0);
    } else {
        if (!QFileInfo::exists(kind))
            QSKIP(qPrintable(kind + QStringLiteral(" is not on this machine")));
        QVERIFY(QFile::link(kind, game));
    }
    QVERIFY(QDir().mkpath(downloads + QStringLiteral("/Gra")));
    GameEntry *entry = addEntry(QStringLiteral("Gra"), QStringLiteral("Gra\\setup.exe"));
    QCOMPARE(describe(entry), QStringLiteral("uruchom / zainstalowano"));
    BoxWatch boxes;
    installer->launchClicked(entry);
    QCOMPARE(boxes.count, 1);
    QCOMPARE(boxes.objectName, QStringLiteral("notWindowsProgramBox"));
    QVERIFY2(boxes.text.contains(QStringLiteral("nie jest programem dla Windows")), qPrintable(boxes.text));
    QCOMPARE(describe(entry), QStringLiteral("uruchom / zainstalowano"));
    QTest::qWait(300);
    QVERIFY(standIns->log().isEmpty());
}

void GameInstallerTest::thirtyTwoBitWhereTheKernelCannot()
{
    // The 32-bit loader is there, and the kernel refuses to run it.
    InstallCommands commands = standIns->commands();
    commands.wine = dir->filePath(QStringLiteral("wine32-refused"));
    QVERIFY(writeUnstartableProgram(commands.wine));
    installer->setCommands(commands);
    QVERIFY(!GameInstaller::canStart32Bit(commands.wine));
    QVERIFY(GameInstaller::canStart32Bit(standIns->commands().wine));

    writeInstaller(QStringLiteral("Gra"), true, QStringLiteral("exit 0"), QStringLiteral("setup.exe"), 32);
    GameEntry *entry = addEntry(QStringLiteral("Gra"), QStringLiteral("Gra\\setup.exe"));
    BoxWatch boxes;
    installer->installClicked(entry);
    QCOMPARE(boxes.count, 1);
    QCOMPARE(boxes.objectName, QStringLiteral("win32UnsupportedBox"));
    QVERIFY2(boxes.text.contains(QStringLiteral("32-bitow")), qPrintable(boxes.text));
    QVERIFY2(boxes.text.contains(QStringLiteral("ia32_emulation=on")), qPrintable(boxes.text));
    QCOMPARE(describe(entry), QStringLiteral("instaluj / pobrano"));
    QCOMPARE(entry->savePath(), downloads);
    QVERIFY(!installer->isInstalling(entry));

    // A 32-bit game: the same box, nothing started.
    QVERIFY(writeText(prefix + QStringLiteral("/system.reg"), installedRegistry));
    writeWindowsProgram(prefix + QStringLiteral("/drive_c/Games/Gra/bin/game.exe"),
                        QStringLiteral("echo game >> '%1'\n").arg(standIns->logPath()), 32);
    installer->refreshInstallState(entry);
    QCOMPARE(installer->launchGame(entry, true), QString());
    QCOMPARE(boxes.count, 2);
    QCOMPARE(boxes.objectName, QStringLiteral("win32UnsupportedBox"));
    QTest::qWait(300);
    QVERIFY(standIns->log().isEmpty());

    // A 64-bit installer runs all the same.
    QVERIFY(QFile::remove(prefix + QStringLiteral("/system.reg")));
    writeInstaller(QStringLiteral("Druga"), false, QStringLiteral("exit 0"));
    GameEntry *other = addEntry(QStringLiteral("Druga"), QStringLiteral("Druga\\setup.exe"));
    installer->installClicked(other);
    QTRY_COMPARE_WITH_TIMEOUT(standIns->lines(QStringLiteral("installer")).size(), 2, 10000);
    QTRY_COMPARE_WITH_TIMEOUT(describe(other), QStringLiteral("instaluj / pobrano"), 10000);
    QCOMPARE(boxes.count, 2);
}

void GameInstallerTest::gameThatCannotStartShowsBox()
{
    InstallCommands commands = standIns->commands();
    commands.wine64 = dir->filePath(QStringLiteral("wine64-broken"));
    QVERIFY(writeUnstartableProgram(commands.wine64));
    installer->setCommands(commands);
    QVERIFY(writeText(prefix + QStringLiteral("/system.reg"), installedRegistry));
    writeInstalledGame();
    QVERIFY(QDir().mkpath(downloads + QStringLiteral("/Gra")));
    GameEntry *entry = addEntry(QStringLiteral("Gra"), QStringLiteral("Gra\\setup.exe"));
    BoxWatch boxes;
    QCOMPARE(installer->launchGame(entry, true), QString());
    QCOMPARE(boxes.count, 1);
    QCOMPARE(boxes.objectName, QStringLiteral("gameStartErrorBox"));
    QVERIFY2(boxes.text.startsWith(QStringLiteral("Nie można uruchomić gry")), qPrintable(boxes.text));
    QCOMPARE(describe(entry), QStringLiteral("uruchom / zainstalowano"));
}

void GameInstallerTest::pathsDifferInCaseFromTheCatalogue()
{
    // The catalogue names the files as Windows does; the download and the install directory
    // spell them otherwise.
    const QString setup = writeInstaller(QStringLiteral("Gra"), true, QStringLiteral("exit 0"));
    GameEntry *entry = addEntry(QStringLiteral("Gra"), QStringLiteral("GRA\\Setup.EXE"),
                                  QStringLiteral("BIN\\Game.Exe -x"));
    QCOMPARE(describe(entry), QStringLiteral("instaluj / pobrano"));
    // The every-tenth-tick pass finds the installer's folder.
    installer->refreshInstallState(entry);
    QCOMPARE(describe(entry), QStringLiteral("instaluj / pobrano"));
    QCOMPARE(entry->savePath(), downloads);

    BoxWatch boxes;
    installer->installClicked(entry);
    QTRY_COMPARE_WITH_TIMEOUT(describe(entry), QStringLiteral("uruchom / zainstalowano"), 20000);
    QCOMPARE(boxes.count, 0);
    QVERIFY2(standIns->lines(QStringLiteral("wine64")).value(0).startsWith(
                 QStringLiteral("wine64 [%1] [] cwd=[%2/Gra]").arg(setup, downloads)),
             qPrintable(standIns->log().join(QLatin1Char('\n'))));

    // The registry says C:\GAMES\GRA; the game lies in drive_c/Games/Gra/bin/game.exe.
    QByteArray registry = installedRegistry;
    registry.replace("C:\\\\Games\\\\Gra", "C:\\\\GAMES\\\\GRA");
    QVERIFY(writeText(prefix + QStringLiteral("/system.reg"), registry));
    writeInstalledGame();
    const QString game = prefix + QStringLiteral("/drive_c/Games/Gra/bin/game.exe");
    QCOMPARE(installer->launchGame(entry, true), game);
    QTRY_COMPARE_WITH_TIMEOUT(standIns->lines(QStringLiteral("game")).size(), 1, 10000);
    QCOMPARE(standIns->lines(QStringLiteral("game")).value(0),
             QStringLiteral("game argc=1 [-x] cwd=[%1]").arg(prefix + QStringLiteral("/drive_c/Games/Gra/bin")));
    QCOMPARE(boxes.count, 0);
}

void GameInstallerTest::downloadFolderAwayKeepsTheGame()
{
    TickPass pass(games.get(), content.get(), installer.get());
    GameTransfers &transfers = pass.transfers;

    // The download folder is on a drive that is not mounted.
    const QString away = dir->filePath(QStringLiteral("usb/Gry"));
    GameEntry *entry = addEntry(QStringLiteral("Gra"), QStringLiteral("Gra\\setup.exe"),
                                  QStringLiteral("bin\\game.exe"), regPath, false);
    entry->setSavePath(away);
    entry->setDownloaded(true);
    installer->refreshInstallState(entry);
    QCOMPARE(describe(entry), QStringLiteral("sprawdź / brak folderu gry"));
    QCOMPARE(entry->savePath(), away);
    QVERIFY(entry->isDownloaded());
    for (int i = 0; i < 10; ++i)
        transfers.refresh();
    QCOMPARE(describe(entry), QStringLiteral("sprawdź / brak folderu gry"));
    QCOMPARE(entry->savePath(), away);

    // The drive is back: "sprawdź" finds the installer.
    QVERIFY(QDir().mkpath(away + QStringLiteral("/Gra")));
    transfers.actionClicked(entry);
    QCOMPARE(describe(entry), QStringLiteral("instaluj / pobrano"));

    // The folder is there and the game's files are not: not downloaded any more.
    QVERIFY(QDir(away + QStringLiteral("/Gra")).removeRecursively());
    for (int i = 0; i < 10; ++i)
        transfers.refresh();
    QCOMPARE(describe(entry), QStringLiteral("pobierz / nie pobrano"));
    QCOMPARE(entry->savePath(), GameRecord::notDownloadedMarker);
    QVERIFY(!entry->isDownloaded());
}

void GameInstallerTest::withoutWineBoxAndNothingChanges()
{
    InstallCommands commands = standIns->commands();
    commands.wine = QStringLiteral("corvane-no-such-wine");
    commands.wine64 = QStringLiteral("corvane-no-such-wine64");
    installer->setCommands(commands);
    writeInstaller(QStringLiteral("Gra"), true, QStringLiteral("exit 0"));
    GameEntry *entry = addEntry(QStringLiteral("Gra"), QStringLiteral("Gra\\setup.exe"));

    BoxWatch boxes;
    installer->installClicked(entry);
    QCOMPARE(boxes.count, 1);
    QCOMPARE(boxes.objectName, QStringLiteral("wineMissingBox"));
    QVERIFY(boxes.text.contains(QStringLiteral("Wine")));
    QVERIFY(boxes.text.contains(QStringLiteral("apt install wine")));
    QCOMPARE(describe(entry), QStringLiteral("instaluj / pobrano"));
    QVERIFY(!installer->isInstalling(entry));

    // An installed game: "uruchom" shows the same box, and the entry stays installed.
    QVERIFY(writeText(prefix + QStringLiteral("/system.reg"), installedRegistry));
    writeInstalledGame();
    installer->refreshInstallState(entry);
    QCOMPARE(describe(entry), QStringLiteral("uruchom / zainstalowano"));
    installer->launchClicked(entry);
    QCOMPARE(boxes.count, 2);
    QCOMPARE(boxes.objectName, QStringLiteral("wineMissingBox"));
    QCOMPARE(describe(entry), QStringLiteral("uruchom / zainstalowano"));
    QTest::qWait(300);
    QVERIFY(standIns->log().isEmpty());
}

void GameInstallerTest::severalInstallersEachWithItsEntry()
{
    writeInstaller(QStringLiteral("Pierwsza"), false, QStringLiteral("exit 0"));
    writeInstaller(QStringLiteral("Druga"), true, QStringLiteral("exit 0"));
    GameEntry *first = addEntry(QStringLiteral("Pierwsza"), QStringLiteral("Pierwsza\\setup.exe"),
                                  QStringLiteral("game.exe"), QStringLiteral("HKEY_LOCAL_MACHINE\\Software\\Inna\\Dir"));
    GameEntry *second = addEntry(QStringLiteral("Druga"), QStringLiteral("Druga\\setup.exe"));
    holdInstaller(QStringLiteral("Pierwsza"));
    holdInstaller(QStringLiteral("Druga"));
    installer->installClicked(first);
    installer->installClicked(second);
    QTRY_COMPARE_WITH_TIMEOUT(describe(first), QStringLiteral("proszę czekać (disabled) / instalowanie (busy)"), 10000);
    QTRY_COMPARE_WITH_TIMEOUT(describe(second), QStringLiteral("proszę czekać (disabled) / instalowanie (busy)"), 10000);
    // A second press while it runs starts nothing more.
    installer->installClicked(second);

    releaseInstaller(QStringLiteral("Druga"));
    QTRY_COMPARE_WITH_TIMEOUT(describe(second), QStringLiteral("uruchom / zainstalowano"), 20000);
    QCOMPARE(describe(first), QStringLiteral("proszę czekać (disabled) / instalowanie (busy)"));
    releaseInstaller(QStringLiteral("Pierwsza"));
    // The first game's value is not there (its installer wrote nothing), the second's is.
    QTRY_COMPARE_WITH_TIMEOUT(describe(first), QStringLiteral("instaluj / pobrano"), 20000);
    QCOMPARE(standIns->lines(QStringLiteral("installer")).size(), 4);
}

void GameInstallerTest::installerOutlivesTheClient()
{
    writeInstaller(QStringLiteral("Gra"), true, QStringLiteral("exit 0"));
    GameEntry *entry = addEntry(QStringLiteral("Gra"), QStringLiteral("Gra\\setup.exe"));
    holdInstaller(QStringLiteral("Gra"));
    installer->installClicked(entry);
    QTRY_COMPARE_WITH_TIMEOUT(describe(entry), QStringLiteral("proszę czekać (disabled) / instalowanie (busy)"), 10000);

    // The client goes away while the installer runs; the installer goes on to its end.
    installer.reset();
    games.reset();
    content.reset();
    QTest::qWait(200);

    // The client's next run knows it runs: the entry shows it, and a press starts nothing.
    content = std::make_unique<QWidget>();
    games = std::make_unique<GameList>(content.get(), new QVBoxLayout(content.get()), nullptr);
    games->setAccountEmailProvider([] { return account; });
    installer = std::make_unique<GameInstaller>(content.get());
    connect(games.get(), &GameList::installStateRequested, installer.get(), &GameInstaller::showInstallState);
    installer->setCommands(standIns->commands());
    installer->setWinePrefix(prefix);
    installer->setConsole([this](const QString &line) { console << line; });
    QSignalSpy told(installer.get(), &GameInstaller::gameInstalled);
    entry = addEntry(QStringLiteral("Gra"), QStringLiteral("Gra\\setup.exe"));
    QCOMPARE(describe(entry), QStringLiteral("proszę czekać (disabled) / instalowanie (busy)"));
    QVERIFY(installer->isInstalling(entry));
    installer->installClicked(entry);
    installer->refreshInstallState(entry);
    QCOMPARE(describe(entry), QStringLiteral("proszę czekać (disabled) / instalowanie (busy)"));

    releaseInstaller(QStringLiteral("Gra"));
    QTRY_VERIFY_WITH_TIMEOUT(standIns->lines(QStringLiteral("installer")).contains(QStringLiteral("installer Gra done")), 10000);
    // Its end is seen, and decided as any installer's: Wine's server holds the value.
    QTRY_COMPARE_WITH_TIMEOUT(describe(entry), QStringLiteral("uruchom / zainstalowano"), 20000);
    QCOMPARE(told.count(), 1);
    QCOMPARE(standIns->lines(QStringLiteral("installer")).size(), 2);
    QVERIFY(console.contains(QStringLiteral("Instalator zakończył prace")));
}

// Each game has a log of its own, whose name a file system takes (255 bytes, 143 in an
// encrypted home folder) whatever the title's letters.
void GameInstallerTest::wineLogOfEachGame()
{
    const QStringList titles{
        QStringLiteral("Gra"),
        QStringLiteral("Gra: Edycja"),
        QStringLiteral("Gra/ Edycja"),
        QStringLiteral("Gra\\ Edycja"),
        QString(130, QChar(0x0416)),                       // Cyrillic
        QString(84, QChar(0x6f22)),                        // CJK
        QStringLiteral("\U0001F3AE").repeated(100),        // outside the BMP
        QStringLiteral(".."),
        QString(),
    };
    const WinePrefix wine(prefix);
    QSet<QString> paths;
    for (const QString &title : titles) {
        const QString path = wine.logPath(title);
        QCOMPARE(wine.logPath(title), path);
        QVERIFY2(!paths.contains(path), qPrintable(title));
        paths.insert(path);
        const QFileInfo file(path);
        QCOMPARE(file.absolutePath(), QFileInfo(prefix).absolutePath() + QStringLiteral("/wine-logs"));
        QVERIFY2(file.fileName().toUtf8().size() <= 143, qPrintable(file.fileName()));
        QVERIFY2(!file.fileName().contains(QChar(0xfffd)), qPrintable(file.fileName()));
        QVERIFY(file.fileName().endsWith(QStringLiteral(".log")));
        QVERIFY(!file.fileName().startsWith(QLatin1Char('.')));
        const qint64 start = ProgramRunner::beginLog(path, QStringLiteral("game"), QStringLiteral("C:\\game.exe"));
        QCOMPARE(start, 0);
        QVERIFY2(QFileInfo(path).size() > 0, qPrintable(path));
    }
}

// A log that grew too large keeps its last runs when the next one begins.
void GameInstallerTest::wineLogKeepsTheLastRuns()
{
    const QString path = WinePrefix(prefix).logPath(QStringLiteral("Gra"));
    QByteArray text;
    for (int run = 0; text.size() <= ProgramRunner::maxLogSize; ++run)
        text += "----- run " + QByteArray::number(run) + "\n" + QByteArray(100 * 1024, 'w').append('\n');
    const QByteArray last = text.mid(text.lastIndexOf("----- run "));
    QVERIFY(writeText(path, text));
    const qint64 start = ProgramRunner::beginLog(path, QStringLiteral("installer"), QStringLiteral("C:\\setup.exe"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray kept = file.readAll();
    QVERIFY2(kept.size() <= ProgramRunner::keptLogSize + 1024, QByteArray::number(kept.size()).constData());
    QVERIFY(kept.startsWith("----- run "));
    QCOMPARE(kept.mid(start - last.size(), last.size()), last);
    QVERIFY(kept.mid(start).startsWith("----- "));
    QVERIFY(kept.mid(start).contains("installer: C:\\setup.exe"));

    // One run larger than that: its end is kept.
    QVERIFY(writeText(path, "----- run 0\n" + QByteArray(ProgramRunner::maxLogSize, 'w') + "\nthe end\n"));
    ProgramRunner::beginLog(path, QStringLiteral("game"), QStringLiteral("C:\\game.exe"));
    QFile again(path);
    QVERIFY(again.open(QIODevice::ReadOnly));
    const QByteArray end = again.readAll();
    QVERIFY(end.size() <= ProgramRunner::keptLogSize + 1024);
    QVERIFY(end.contains("the end\n----- "));
}

void GameInstallerTest::gameStartsThroughWineDetached()
{
    QVERIFY(writeText(prefix + QStringLiteral("/system.reg"), installedRegistry));
    writeInstalledGame();
    QVERIFY(QDir().mkpath(downloads + QStringLiteral("/Gra")));
    GameEntry *entry = addEntry(QStringLiteral("Gra"), QStringLiteral("Gra\\setup.exe"),
                                  QStringLiteral("\"bin\\game.exe\" -window -lang pl \"%download_dir%\\zapis gry\""));
    QCOMPARE(describe(entry), QStringLiteral("uruchom / zainstalowano"));
    // The check writes nothing to the console.
    QVERIFY(console.isEmpty());

    installer->launchClicked(entry);
    const QString game = prefix + QStringLiteral("/drive_c/Games/Gra/bin/game.exe");
    QCOMPARE(console, (QStringList{QStringLiteral("Uruchamiam grę - ") + game,
                                   QStringLiteral("MAC application was runned from path: ") + game}));
    QTRY_COMPARE_WITH_TIMEOUT(standIns->lines(QStringLiteral("game")).size(), 1, 10000);
    const QString folder = prefix + QStringLiteral("/drive_c/Games/Gra/bin");
    QCOMPARE(standIns->lines(QStringLiteral("game")).value(0),
             QStringLiteral("game argc=4 [-window] [-lang] [pl] [%1\\zapis gry] cwd=[%2]").arg(downloads, folder));
    const QString wine = standIns->lines(QStringLiteral("wine64")).value(0);
    QVERIFY2(wine.startsWith(QStringLiteral("wine64 [%1] [-window] [-lang] [pl] [%2\\zapis gry] cwd=[%3] prefix=[%4] "
                                            "overrides=[mscoree,mshtml=;winemenubuilder.exe=d;winedbg.exe=d]")
                                 .arg(game, downloads, folder, prefix)),
             qPrintable(wine));
    // Started detached: not a child of the client.
    QVERIFY(!wine.endsWith(QStringLiteral("ppid=[%1]").arg(::getpid())));
    QCOMPARE(describe(entry), QStringLiteral("uruchom / zainstalowano"));
}

void GameInstallerTest::gameUnderDownloadOnlyWhileRegistered()
{
    QVERIFY(QDir().mkpath(downloads + QStringLiteral("/Gra")));
    writeWindowsProgram(downloads + QStringLiteral("/Gra/run.exe"),
                QStringLiteral("printf 'game %s cwd=[%s]\\n' \"$*\" \"$PWD\" >> '%1'\n").arg(standIns->logPath()));
    GameEntry *entry = addEntry(QStringLiteral("Gra"), QStringLiteral("Gra\\setup.exe"),
                                  QStringLiteral("\"%clear%%download_dir%\\Gra\\run.exe\" -x"));
    QCOMPARE(installer->launchGame(entry, true), QString());
    QCOMPARE(describe(entry), QStringLiteral("instaluj / pobrano"));

    QVERIFY(writeText(prefix + QStringLiteral("/system.reg"), installedRegistry));
    installer->refreshInstallState(entry);
    QCOMPARE(describe(entry), QStringLiteral("uruchom / zainstalowano"));
    const QString program = downloads + QStringLiteral("/Gra/run.exe");
    QCOMPARE(installer->launchGame(entry, true), program);
    QTRY_COMPARE_WITH_TIMEOUT(standIns->lines(QStringLiteral("game")),
                              QStringList{QStringLiteral("game -x cwd=[%1/Gra]").arg(downloads)}, 10000);
}

void GameInstallerTest::gameOutsideEveryDriveShowsBox()
{
    // A path from the catalogue and the registry, with markup in it: shown as it is.
    QByteArray registry = installedRegistry;
    registry.replace("C:\\\\Games\\\\Gra", "\\\\\\\\server\\\\share\\\\<b>Gra</b>");
    QVERIFY(writeText(prefix + QStringLiteral("/system.reg"), registry));
    QVERIFY(QDir().mkpath(downloads + QStringLiteral("/Gra")));
    GameEntry *entry = addEntry(QStringLiteral("Gra"), QStringLiteral("Gra\\setup.exe"));
    // The registry value alone makes it installed.
    QCOMPARE(describe(entry), QStringLiteral("uruchom / zainstalowano"));
    BoxWatch boxes;
    QCOMPARE(installer->launchGame(entry, true), QString());
    QCOMPARE(boxes.count, 1);
    QCOMPARE(boxes.objectName, QStringLiteral("gameOutsideDrivesBox"));
    QVERIFY2(boxes.text.contains(QStringLiteral("\\server\\share\\<b>Gra</b>\\bin\\game.exe")), qPrintable(boxes.text));
    QCOMPARE(boxes.format, Qt::PlainText);
    QTest::qWait(300);
    QVERIFY(standIns->log().isEmpty());
}

void GameInstallerTest::notInstalledStartsNothing()
{
    QVERIFY(QDir().mkpath(downloads + QStringLiteral("/Gra")));
    writeInstalledGame();
    GameEntry *entry = addEntry(QStringLiteral("Gra"), QStringLiteral("Gra\\setup.exe"));
    QCOMPARE(installer->launchGame(entry, true), QString());
    QVERIFY(console.isEmpty());
    QTest::qWait(300);
    QVERIFY(standIns->log().isEmpty());
}

void GameInstallerTest::installState_data()
{
    QTest::addColumn<bool>("registered");
    QTest::addColumn<QString>("installerFolder"); // made under the download folder, "" for none
    QTest::addColumn<QString>("setupPath");
    QTest::addColumn<QString>("registryPath");
    QTest::addColumn<bool>("httpMode");
    QTest::addColumn<QString>("shown");

    QTest::newRow("value present") << true << "" << "Gra\\setup.exe" << regPath << false
                                   << "uruchom / zainstalowano";
    QTest::newRow("installer folder there") << false << "Gra" << "Gra\\setup.exe" << regPath << false
                                            << "instaluj / pobrano";
    QTest::newRow("neither") << false << "" << "Gra\\setup.exe" << regPath << false
                             << "pobierz / nie pobrano";
    QTest::newRow("installer at the top of the download") << false << "" << "setup.exe" << regPath
                                                          << false << "instaluj / pobrano";
    QTest::newRow("installer folder with forward slashes") << false << "A/B" << "A/B/setup.exe"
                                                           << regPath << false << "instaluj / pobrano";
    QTest::newRow("reg_path without a backslash") << true << "Gra" << "Gra\\setup.exe"
                                                  << "HKEY_LOCAL_MACHINE/Software/Corvane Test/Gra/InstallDir"
                                                  << false << "instaluj / pobrano";
    QTest::newRow("reg_path of a key, not a value") << true << "Gra" << "Gra\\setup.exe"
                                                    << "HKEY_LOCAL_MACHINE\\Software\\Corvane Test\\Gra"
                                                    << false << "instaluj / pobrano";
    QTest::newRow("HTTP mode left alone") << true << "" << "Gra\\setup.exe" << regPath << true
                                          << "pauza / pobieranie 40%";
}

void GameInstallerTest::installState()
{
    QFETCH(bool, registered);
    QFETCH(QString, installerFolder);
    QFETCH(QString, setupPath);
    QFETCH(QString, registryPath);
    QFETCH(bool, httpMode);
    QFETCH(QString, shown);

    GameEntry *entry = addEntry(QStringLiteral("Gra"), setupPath, QStringLiteral("bin\\game.exe"),
                                  registryPath, false);
    entry->setSavePath(downloads);
    entry->setDownloaded(true);
    entry->setHttpDownloadMode(httpMode);
    entry->showState(EntryState::Downloading, 40);
    if (registered)
        QVERIFY(writeText(prefix + QStringLiteral("/system.reg"), installedRegistry));
    if (!installerFolder.isEmpty())
        QVERIFY(QDir().mkpath(downloads + QLatin1Char('/') + installerFolder));

    installer->refreshInstallState(entry);
    QCOMPARE(describe(entry), shown);
    const bool gone = shown.startsWith(QLatin1String("pobierz"));
    QCOMPARE(entry->savePath(), gone ? GameRecord::notDownloadedMarker : downloads);
    QCOMPARE(entry->isDownloaded(), !gone);
    QVERIFY(console.isEmpty());
}

void GameInstallerTest::entriesListedAsDownloaded()
{
    QVERIFY(writeText(prefix + QStringLiteral("/system.reg"), installedRegistry));
    QVERIFY(QDir().mkpath(downloads + QStringLiteral("/Druga")));
    GameEntry *installed = addEntry(QStringLiteral("Gra"), QStringLiteral("Gra\\setup.exe"));
    QCOMPARE(describe(installed), QStringLiteral("uruchom / zainstalowano"));
    GameEntry *downloaded = addEntry(QStringLiteral("Druga"), QStringLiteral("Druga\\setup.exe"),
                                       QStringLiteral("game.exe"), QStringLiteral("HKEY_LOCAL_MACHINE\\Software\\Inna\\Dir"));
    QCOMPARE(describe(downloaded), QStringLiteral("instaluj / pobrano"));
    GameEntry *gone = addEntry(QStringLiteral("Trzecia"), QStringLiteral("Trzecia\\setup.exe"),
                                 QStringLiteral("game.exe"), QStringLiteral("HKEY_LOCAL_MACHINE\\Software\\Inna\\Dir"));
    QCOMPARE(describe(gone), QStringLiteral("pobierz / nie pobrano"));
    QCOMPARE(gone->savePath(), GameRecord::notDownloadedMarker);

    // Listed as downloaded in HTTP mode: decided all the same.
    GameRecord record;
    record.gameTitle = QStringLiteral("Czwarta");
    record.torrentUrl = QStringLiteral("http://127.0.0.1:1/czwarta.torrent");
    record.user = account;
    record.savePath = downloads;
    record.isDownloaded = true;
    record.httpDownloadMode = true;
    record.setupPath = QStringLiteral("Druga\\setup.exe");
    record.regPath = regPath;
    record.gameExe = QStringLiteral("game.exe");
    GameEntry *http = games->addGameEntry(record, HttpDownloadState{});
    QCOMPARE(describe(http), QStringLiteral("uruchom / zainstalowano"));
}

// A large registry file is read on a worker: the entries wait for it, then show what it says.
void GameInstallerTest::largeRegistryFileReadOffTheWindow()
{
    QByteArray registry = installedRegistry;
    for (int n = 0; registry.size() <= WineRegistryFile::backgroundReadSize; ++n)
        registry += "\n[Software\\\\Classes\\\\CLSID\\\\{" + QByteArray::number(n) + "}] 1700000000\n@=\""
                    + QByteArray(120, 'c') + "\"\n";
    QVERIFY(writeText(prefix + QStringLiteral("/system.reg"), registry));
    QVERIFY(QDir().mkpath(downloads + QStringLiteral("/Druga")));
    QVERIFY(QDir().mkpath(downloads + QStringLiteral("/Gra")));
    GameEntry *installed = addEntry(QStringLiteral("Gra"), QStringLiteral("Gra\\setup.exe"));
    GameEntry *downloaded = addEntry(QStringLiteral("Druga"), QStringLiteral("Druga\\setup.exe"),
                                     QStringLiteral("game.exe"), QStringLiteral("HKEY_LOCAL_MACHINE\\Software\\Inna\\Dir"));
    QVERIFY(describe(installed) != QStringLiteral("uruchom / zainstalowano"));
    QTRY_COMPARE_WITH_TIMEOUT(describe(installed), QStringLiteral("uruchom / zainstalowano"), 20000);
    QTRY_COMPARE_WITH_TIMEOUT(describe(downloaded), QStringLiteral("instaluj / pobrano"), 20000);

    // Saved again while Wine's server held a value the older file lacks: "uruchom" starts the
    // game once the new file is read.
    QVERIFY(QFile::remove(prefix + QStringLiteral("/system.reg")));
    QByteArray without = registry;
    QVERIFY(writeText(prefix + QStringLiteral("/system.reg"), without.replace("InstallDir", "Other_Val")));
    installer->refreshInstallState(installed);
    QTRY_COMPARE_WITH_TIMEOUT(describe(installed), QStringLiteral("instaluj / pobrano"), 20000);
    writeInstalledGame();
    QVERIFY(QFile::remove(prefix + QStringLiteral("/system.reg")));
    QVERIFY(writeText(prefix + QStringLiteral("/system.reg"), registry));
    installer->launchClicked(installed);
    QTRY_COMPARE_WITH_TIMEOUT(standIns->lines(QStringLiteral("game")).size(), 1, 20000);
    installer->refreshInstallState(installed);
    QCOMPARE(describe(installed), QStringLiteral("uruchom / zainstalowano"));

    // Uninstalled: the pass leaves the entry as it is until the new file is read.
    QVERIFY(QFile::remove(prefix + QStringLiteral("/system.reg")));
    QVERIFY(writeText(prefix + QStringLiteral("/system.reg"), registry.replace("InstallDir", "Removed__")));
    installer->refreshInstallState(installed);
    QCOMPARE(describe(installed), QStringLiteral("uruchom / zainstalowano"));
    QTRY_COMPARE_WITH_TIMEOUT(describe(installed), QStringLiteral("instaluj / pobrano"), 20000);
}

void GameInstallerTest::tenthTickPass()
{
    TickPass pass(games.get(), content.get(), installer.get());
    GameTransfers &transfers = pass.transfers;

    writeInstaller(QStringLiteral("Gra"), true, QStringLiteral("exit 0"));
    QVERIFY(QDir().mkpath(downloads + QStringLiteral("/Usunieta")));
    GameEntry *running = addEntry(QStringLiteral("Gra"), QStringLiteral("Gra\\setup.exe"));
    GameEntry *deleted = addEntry(QStringLiteral("Usunieta"), QStringLiteral("Usunieta\\setup.exe"),
                                    QStringLiteral("game.exe"), QStringLiteral("HKEY_LOCAL_MACHINE\\Software\\Inna\\Dir"));
    GameEntry *notDownloaded = addEntry(QStringLiteral("Inna"), QStringLiteral("Inna\\setup.exe"),
                                          QStringLiteral("game.exe"), regPath, false);
    QCOMPARE(describe(deleted), QStringLiteral("instaluj / pobrano"));
    QCOMPARE(describe(notDownloaded), QStringLiteral("pobierz / nie pobrano"));

    holdInstaller(QStringLiteral("Gra"));
    installer->installClicked(running);
    QTRY_COMPARE_WITH_TIMEOUT(describe(running), QStringLiteral("proszę czekać (disabled) / instalowanie (busy)"), 10000);
    QVERIFY(QDir(downloads + QStringLiteral("/Usunieta")).removeRecursively());
    for (int i = 0; i < 9; ++i)
        transfers.refresh();
    QCOMPARE(describe(deleted), QStringLiteral("instaluj / pobrano"));
    transfers.refresh();
    // The installer folder went away: not downloaded any more. The running installer's entry
    // keeps its state; an entry that was never downloaded is not looked at.
    QCOMPARE(describe(deleted), QStringLiteral("pobierz / nie pobrano"));
    QCOMPARE(deleted->savePath(), GameRecord::notDownloadedMarker);
    QVERIFY(!deleted->isDownloaded());
    QCOMPARE(describe(running), QStringLiteral("proszę czekać (disabled) / instalowanie (busy)"));
    QCOMPARE(describe(notDownloaded), QStringLiteral("pobierz / nie pobrano"));

    releaseInstaller(QStringLiteral("Gra"));
    QTRY_COMPARE_WITH_TIMEOUT(describe(running), QStringLiteral("uruchom / zainstalowano"), 20000);
    // Wine's server has not saved the registry file yet: the pass keeps what it said.
    for (int i = 0; i < 10; ++i)
        transfers.refresh();
    QCOMPARE(describe(running), QStringLiteral("uruchom / zainstalowano"));
    QVERIFY(QFile::rename(prefix + QStringLiteral("/pending.reg"), prefix + QStringLiteral("/system.reg")));
    for (int i = 0; i < 10; ++i)
        transfers.refresh();
    QCOMPARE(describe(running), QStringLiteral("uruchom / zainstalowano"));
    // Uninstalled behind the client's back: the next pass shows it.
    QVERIFY(QFile::remove(prefix + QStringLiteral("/system.reg")));
    for (int i = 0; i < 10; ++i)
        transfers.refresh();
    QCOMPARE(describe(running), QStringLiteral("instaluj / pobrano"));
}

QTEST_MAIN(GameInstallerTest)
#include "tst_gameinstaller.moc"
