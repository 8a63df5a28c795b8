// The macOS members of GameInstaller, on any system: the disk image mounted and shown with
// stand-ins for "hdiutil" and "open", the installed bundle found in a stand-in register dump,
// one dump serving a whole pass without the GUI thread waiting for it.

#include "installbed.h"

#include "install/gameinstaller.h"
#include "install/launchservices.h"
#include "install/macgames.h"
#include "library/gamelist.h"
#include "library/gamerecord.h"
#include "../common/entryview.h"
#include "library/gameentry.h"

#include <QDir>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <QtTest>

#include <memory>

namespace {

// The list's account provider and the records made by addEntry use the same address, so the
// entries belong to the current account.
const QString account = QStringLiteral("gracz@example.com");

// Holds one case for each rule checked in registerDump_data. Mounted.app is listed on a volume and
// again as "Mounted.app.zip", neither of which may count, and AnOther.app ends with the letters of
// Other.app without being it.
const QByteArray dump = "Checking data integrity......done.\n"
                        "--------------------------------------------------------------------------------\n"
                        "bundle id:                  1234\n"
                        "    path:          /Applications/SuperGame.app\n"
                        "    path:          /Applications/Game.app\n"
                        "    name:          Game\n"
                        "--------------------------------------------------------------------------------\n"
                        "    path:          /Applications/Nested.app/Contents/MacOS/Helper.app/Contents\n"
                        "    path:          /Volumes/Mounted/Mounted.app\n"
                        "    path:          /Users/gracz/.Trash/Trashed.app\n"
                        "    path:          /Developer/Applications/Tools.app\n"
                        "    path:          /Applications/Slash.app/\n"
                        "    path:          /Applications/Mounted.app.zip\n"
                        "    path:          /Applications/AnOther.app\n"
                        "    path:\t/Applications/Tabbed.app\n";

// Caption and status line together, so that a single comparison covers both.
QString describe(GameEntry *entry)
{
    return entry->actionButtonText() + QStringLiteral(" / ") + entry->statusLine();
}

} // namespace

class MacInstallerTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void imageAndVolumePaths_data();
    void imageAndVolumePaths();
    void installerMountsAndOpens_data();
    void installerMountsAndOpens();
    void hangingToolIsStopped();
    void registerDump_data();
    void registerDump();
    void oneDumpServesAPass();
    void unreadableRegisterMeansNotInstalled();
    void launchOpensTheBundle();
    void entriesNamedOnceWhenTheDumpIsIn();

private:
    // The title also names the download folder, the image and the volume, so a caller that wants
    // the entry to stay downloaded first makes the folder of that title under downloads.
    GameEntry *addEntry(const QString &title, const QString &gameExe, bool downloaded = true);

    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<StandIns> standIns;
    QString downloads;
    std::unique_ptr<QWidget> content;
    std::unique_ptr<GameList> games;
    std::unique_ptr<GameInstaller> installer;
    // The messages the installer sent to its console, oldest first; emptied before each test.
    QStringList console;
};

void MacInstallerTest::init()
{
    dir = std::make_unique<QTemporaryDir>();
    QVERIFY(dir->isValid());
    standIns = std::make_unique<StandIns>(dir->filePath(QStringLiteral("bin")));
    QVERIFY(writeText(standIns->folder() + QStringLiteral("/dump.txt"), dump));
    downloads = dir->filePath(QStringLiteral("Gry"));
    content = std::make_unique<QWidget>();
    games = std::make_unique<GameList>(content.get(), new QVBoxLayout(content.get()), nullptr);
    games->setAccountEmailProvider([] { return account; });
    // List and installer are both told the platform, which is what lets the macOS paths run on any
    // system.
    games->setPlatform(GameRecord::macPlatform);
    installer = std::make_unique<GameInstaller>(content.get());
    installer->setPlatform(GameRecord::macPlatform);
    // Without this connection the list's requests would go unanswered and a new entry would never
    // get its install state.
    connect(games.get(), &GameList::installStateRequested, installer.get(),
            &GameInstaller::showInstallState);
    installer->setCommands(standIns->commands());
    console.clear();
    installer->setConsole([this](const QString &line) { console << line; });
}

void MacInstallerTest::cleanup()
{
    installer.reset();
    games.reset();
    content.reset();
    standIns.reset();
    dir.reset();
}

// For the title "Gra" the record points at Gra/Gra.dmg under downloads and at the volume
// /Volumes/Gra. The bundle name is passed separately, since tests need names that are blank or not
// in the dump.
GameEntry *MacInstallerTest::addEntry(const QString &title, const QString &gameExe, bool downloaded)
{
    GameRecord record;
    record.gameTitle = title;
    record.torrentUrl = QStringLiteral("http://127.0.0.1:1/") + title + QStringLiteral(".torrent");
    record.user = account;
    record.savePath = downloads;
    record.torrentName = title;
    record.isDownloaded = downloaded;
    record.setupPath = title + QStringLiteral("/") + title + QStringLiteral(".dmg");
    record.gameExe = gameExe;
    record.regPath = QStringLiteral("MAC/Volumes/") + title;
    return games->addGameEntry(record, std::nullopt);
}

// The image is savePath joined with setupPath, the volume is regPath without its leading "MAC",
// and the folder is the one that holds the image.
void MacInstallerTest::imageAndVolumePaths_data()
{
    QTest::addColumn<QString>("savePath");
    QTest::addColumn<QString>("setupPath");
    QTest::addColumn<QString>("regPath");
    QTest::addColumn<QString>("image");
    QTest::addColumn<QString>("volume");
    QTest::addColumn<QString>("folder");

    QTest::newRow("plain") << "/Users/gracz/Gry" << "Gra/Gra.dmg" << "MAC/Volumes/Gra"
                           << "/Users/gracz/Gry/Gra/Gra.dmg" << "/Volumes/Gra" << "/Users/gracz/Gry/Gra";
    // Blanks and line breaks at the ends go, backslashes become slashes and the leading one in
    // setupPath does not double the separator, while the blank inside "Gra Dwa" stays. "MAC
    // /Volumes/Gra Dwa  " therefore gives "/Volumes/Gra Dwa".
    QTest::newRow("backslashes, blanks, line breaks")
        << " C:\\Users\\gracz\\Gry\r\n" << "\\Gra\\Gra Dwa.dmg\n " << "MAC /Volumes/Gra Dwa  "
        << "C:/Users/gracz/Gry/Gra/Gra Dwa.dmg" << "/Volumes/Gra Dwa" << "C:/Users/gracz/Gry/Gra";
    // With no subfolder in setupPath the installer's folder is savePath itself.
    QTest::newRow("image at the top") << "/Users/gracz/Gry" << "/Gra.dmg" << "MAC/Volumes/Gra"
                                      << "/Users/gracz/Gry/Gra.dmg" << "/Volumes/Gra" << "/Users/gracz/Gry";
}

void MacInstallerTest::imageAndVolumePaths()
{
    QFETCH(QString, savePath);
    QFETCH(QString, setupPath);
    QFETCH(QString, regPath);
    QFETCH(QString, image);
    QFETCH(QString, volume);
    QFETCH(QString, folder);
    // A bare entry outside the list will do: the three results come from its path strings, and the
    // files need not exist.
    GameEntry entry;
    entry.setSavePath(savePath);
    entry.setSetupPath(setupPath);
    entry.setRegPath(regPath);
    QCOMPARE(installer->macImagePath(&entry), image);
    QCOMPARE(installer->macVolumePath(&entry), volume);
    QCOMPARE(installer->installerDir(&entry), folder);
}

// toolsRun counts logged calls, not successes. A failing "hdiutil" is logged but "open" is then
// not tried, giving 1; a missing one logs nothing, giving 0; a failing "open" has still been
// called, giving 2.
void MacInstallerTest::installerMountsAndOpens_data()
{
    QTest::addColumn<QString>("failing");  // the tool that fails
    QTest::addColumn<QString>("how");      // "exit", "missing", "slow"
    QTest::addColumn<QString>("box");      // the warning's object name, "" for none
    QTest::addColumn<int>("toolsRun");

    QTest::newRow("mounted and opened") << "" << "" << "" << 2;
    QTest::newRow("hdiutil fails") << "hdiutil" << "exit" << "mountErrorBox" << 1;
    QTest::newRow("hdiutil missing") << "hdiutil" << "missing" << "mountErrorBox" << 0;
    // A large image is verified before it mounts: hdiutil is waited for, in the background.
    QTest::newRow("hdiutil takes its time") << "hdiutil" << "slow" << "" << 2;
    QTest::newRow("open fails") << "open" << "exit" << "finderErrorBox" << 2;
}

// Sets up the row's fault, clicks install, then checks the calls made, the warning box and the
// console. The tools run in the background, so the click returns before any of these is settled.
void MacInstallerTest::installerMountsAndOpens()
{
    QFETCH(QString, failing);
    QFETCH(QString, how);
    QFETCH(QString, box);
    QFETCH(int, toolsRun);
    if (how == QLatin1String("exit"))
        standIns->setExitCode(failing, 1);
    if (how == QLatin1String("slow"))
        standIns->hold(failing);
    // A path with no program behind it makes the start itself fail, which is a different route
    // from a tool that runs and returns an error; both must end in the same box.
    if (how == QLatin1String("missing")) {
        InstallCommands commands = standIns->commands();
        commands.hdiutil = dir->filePath(QStringLiteral("no-such-hdiutil"));
        installer->setCommands(commands);
    }
    // The entry would turn to "nie pobrano" without this folder.
    QVERIFY(QDir().mkpath(downloads + QStringLiteral("/Gra")));
    GameEntry *entry = addEntry(QStringLiteral("Gra"), QStringLiteral("Gra.app"));
    // Decided once the register's dump is in.
    QTRY_COMPARE_WITH_TIMEOUT(describe(entry), QStringLiteral("instaluj / pobrano"), 10000);

    // Has to be watching before the click, so that no box the click leads to is missed.
    BoxWatch boxes;
    installer->installClicked(entry);
    if (how == QLatin1String("slow")) {
        // The click has returned while hdiutil still works: nothing failed, nothing was killed.
        QTRY_COMPARE_WITH_TIMEOUT(standIns->lines(QStringLiteral("hdiutil")).size(), 1, 10000);
        QCoreApplication::processEvents();
        QCOMPARE(boxes.count, 0);
        // "open" must not run before the mount is done, as the volume would not be there yet.
        QVERIFY(standIns->lines(QStringLiteral("open")).isEmpty());
    }
    // Done for every row, though only the slow one was held.
    standIns->release(QStringLiteral("hdiutil"));
    const QString image = downloads + QStringLiteral("/Gra/Gra.dmg");
    // The calls of a full run in order. Each row expects the first toolsRun of them, so 1 leaves
    // just the "hdiutil" line and 0 an empty list.
    const QStringList tools{QStringLiteral("hdiutil [attach] [%1]").arg(image),
                            QStringLiteral("open [/Volumes/Gra]")};
    auto toolLines = [&] {
        return standIns->lines(QStringLiteral("hdiutil")) + standIns->lines(QStringLiteral("open"));
    };
    QTRY_COMPARE_WITH_TIMEOUT(toolLines().size(), toolsRun, 10000);
    QCOMPARE(toolLines(), tools.mid(0, toolsRun));
    // The tools end in the background: a failure's box follows.
    QTRY_COMPARE_WITH_TIMEOUT(boxes.count, box.isEmpty() ? 0 : 1, 10000);
    if (!box.isEmpty()) {
        QCOMPARE(boxes.objectName, box);
        QCOMPARE(boxes.title, QStringLiteral("Błąd"));
        QVERIFY(boxes.text.contains(QStringLiteral("Spróbuj zrobić to ręcznie")));
    }
    QCOMPARE(console.value(0), QStringLiteral("MAC run installer, mount path: ") + image);
    // The second message goes with the attempt to open the volume, so it is there even when "open"
    // fails and absent only when mounting did.
    if (box != QLatin1String("mountErrorBox"))
        QCOMPARE(console.value(1), QStringLiteral("MAC run installer, open in finder: /Volumes/Gra"));
    // Installing on macOS leaves the entry as it was.
    QCOMPARE(describe(entry), QStringLiteral("instaluj / pobrano"));
}

void MacInstallerTest::hangingToolIsStopped()
{
    // A tool that never ends is killed after its bound (short here), and the box says so.
    MacGames mac(content.get());
    mac.setCommands(standIns->commands());
    mac.setToolTimeouts(300, 300);
    standIns->hold(QStringLiteral("hdiutil"));
    BoxWatch boxes;
    mac.openInstaller(QStringLiteral("/x/Gra.dmg"), QStringLiteral("/Volumes/Gra"));
    QTRY_COMPARE_WITH_TIMEOUT(boxes.count, 1, 10000);
    QCOMPARE(boxes.objectName, QStringLiteral("mountErrorBox"));
    // Checked before the hold is lifted: a killed mount must not lead on to "open".
    QVERIFY(standIns->lines(QStringLiteral("open")).isEmpty());
    standIns->release(QStringLiteral("hdiutil"));
}

// An empty path means not found. A name has to match whole path components from the end, so
// "Other.app" does not find AnOther.app, while "Applications/Game.app" may bring its folder along.
// The path comes back as the dump has it, with the final slash of Slash.app kept.
void MacInstallerTest::registerDump_data()
{
    QTest::addColumn<QString>("bundle");
    QTest::addColumn<QString>("path");

    QTest::newRow("installed application") << "Game.app" << "/Applications/Game.app";
    QTest::newRow("path ending with a slash") << "Slash.app" << "/Applications/Slash.app/";
    QTest::newRow("only inside another bundle") << "Helper.app" << "";
    QTest::newRow("only on a mounted image") << "Mounted.app" << "";
    QTest::newRow("only in the trash") << "Trashed.app" << "";
    QTest::newRow("only under /Developer/") << "Tools.app" << "";
    QTest::newRow("not listed; a longer name ends the same") << "Other.app" << "";
    QTest::newRow("folder and bundle") << "Applications/Game.app" << "/Applications/Game.app";
}

// Runs both steps on text alone: installedPaths picks the usable paths out of the dump, findBundle
// looks the name up among them. No tool is started.
void MacInstallerTest::registerDump()
{
    QFETCH(QString, bundle);
    QFETCH(QString, path);
    QCOMPARE(LaunchServicesRegister::findBundle(LaunchServicesRegister::installedPaths(dump), bundle), path);
}

// Covers three phases: entries waiting for the first dump, a second pass while that dump is fresh,
// and a third after it has aged. The count of "lsregister" calls must go 1, 1, 2, however many
// entries ask.
void MacInstallerTest::oneDumpServesAPass()
{
    QVERIFY(QDir().mkpath(downloads + QStringLiteral("/Game")));
    QVERIFY(QDir().mkpath(downloads + QStringLiteral("/Missing")));
    QVERIFY(QDir().mkpath(downloads + QStringLiteral("/NoName")));
    // Held before the first entry is added, since adding already starts the read.
    standIns->hold(QStringLiteral("lsregister"));
    GameEntry *installed = addEntry(QStringLiteral("Game"), QStringLiteral("Game.app"));
    GameEntry *downloaded = addEntry(QStringLiteral("Missing"), QStringLiteral("Missing.app"));
    // No folder is made for this one: it is neither downloaded nor, as the dump will show,
    // installed.
    GameEntry *gone = addEntry(QStringLiteral("Gone"), QStringLiteral("Gone.app"));
    // Without a bundle name the game is not installed, and the register is not asked.
    GameEntry *noName = addEntry(QStringLiteral("NoName"), QStringLiteral("  "));
    QCOMPARE(describe(noName), QStringLiteral("instaluj / pobrano"));

    // The register is being read: the entries wait for it, the list does not.
    QTRY_COMPARE_WITH_TIMEOUT(standIns->lines(QStringLiteral("lsregister")).size(), 1, 10000);
    // The waiting texts are not fixed here; they must only not claim the game is installed, and
    // must be the same for entries whose answers will differ.
    const QString waiting = describe(installed);
    QVERIFY(!waiting.startsWith(QLatin1String("uruchom")));
    QCOMPARE(describe(gone), waiting);
    // The missing folder alone does not reset the entry. It is first settled whether the game is
    // installed, so the save path stays until the dump is in.
    QCOMPARE(gone->savePath(), downloads);
    standIns->release(QStringLiteral("lsregister"));
    QTRY_COMPARE_WITH_TIMEOUT(describe(installed), QStringLiteral("uruchom / zainstalowano"), 10000);
    // Compared without waiting: once the first entry shows its answer, the others served by the
    // same dump must have theirs too.
    QCOMPARE(describe(downloaded), QStringLiteral("instaluj / pobrano"));
    QCOMPARE(describe(gone), QStringLiteral("pobierz / nie pobrano"));
    QCOMPARE(standIns->lines(QStringLiteral("lsregister")), QStringList{QStringLiteral("lsregister -dump")});

    // Another pass at once: the same dump.
    for (GameEntry *entry : {installed, downloaded, noName})
        installer->refreshInstallState(entry);
    QCOMPARE(standIns->lines(QStringLiteral("lsregister")).size(), 1);

    // A later pass: one new dump for all of it, the old one answering meanwhile.
    QTest::qWait(LaunchServicesRegister::freshForMs + 200);
    QVERIFY(writeText(standIns->folder() + QStringLiteral("/dump.txt"),
                      dump + "    path:          /Applications/Missing.app\n"));
    // With the new read held, the answers below can come only from the old dump, in which
    // Missing.app is not listed.
    standIns->hold(QStringLiteral("lsregister"));
    for (GameEntry *entry : {installed, downloaded, noName})
        installer->refreshInstallState(entry);
    QTRY_COMPARE_WITH_TIMEOUT(standIns->lines(QStringLiteral("lsregister")).size(), 2, 10000);
    QCOMPARE(describe(downloaded), QStringLiteral("instaluj / pobrano"));
    standIns->release(QStringLiteral("lsregister"));
    QTRY_COMPARE_WITH_TIMEOUT(describe(downloaded), QStringLiteral("uruchom / zainstalowano"), 10000);
    QCOMPARE(standIns->lines(QStringLiteral("lsregister")).size(), 2);
    // Working out install states writes nothing to the console; only installing and launching do.
    QVERIFY(console.isEmpty());
}

// Game.app is in dump.txt, but a read that fails counts as a register without it. The entry must
// settle on "instaluj" and not stay waiting for a dump that will not come.
void MacInstallerTest::unreadableRegisterMeansNotInstalled()
{
    standIns->setExitCode(QStringLiteral("lsregister"), 1);
    QVERIFY(QDir().mkpath(downloads + QStringLiteral("/Game")));
    GameEntry *entry = addEntry(QStringLiteral("Game"), QStringLiteral("Game.app"));
    QTRY_COMPARE_WITH_TIMEOUT(describe(entry), QStringLiteral("instaluj / pobrano"), 10000);
}

// Two presses, one before the dump and one with it in, must each start the game exactly as if the
// register had been known all along.
void MacInstallerTest::launchOpensTheBundle()
{
    QVERIFY(QDir().mkpath(downloads + QStringLiteral("/Game")));
    GameEntry *entry = addEntry(QStringLiteral("Game"), QStringLiteral("Game.app"));
    // Pressed before any dump is in: the game starts once it is.
    installer->launchClicked(entry);
    QTRY_COMPARE_WITH_TIMEOUT(standIns->lines(QStringLiteral("open")),
                              QStringList{QStringLiteral("open [/Applications/Game.app]")}, 10000);
    QTRY_COMPARE_WITH_TIMEOUT(describe(entry), QStringLiteral("uruchom / zainstalowano"), 10000);
    // Now the dump is in, so the path is known at the press; a second "open" line shows the
    // earlier launch does not block it.
    installer->launchClicked(entry);
    QTRY_COMPARE_WITH_TIMEOUT(standIns->lines(QStringLiteral("open")).size(), 2, 10000);
    QCOMPARE(console.last(), QStringLiteral("MAC application was runned from path: /Applications/Game.app"));
}

// Drives MacGames without the installer, to see its two signals directly. recheckDue names entries
// whose state can now be told, launchDue those whose game was pressed while the register was
// unread.
void MacInstallerTest::entriesNamedOnceWhenTheDumpIsIn()
{
    MacGames mac(nullptr);
    mac.setCommands(standIns->commands());
    // Both spies are set before the first question, so no signal can slip by uncounted.
    QSignalSpy rechecks(&mac, &MacGames::recheckDue);
    QSignalSpy launches(&mac, &MacGames::launchDue);
    // Plain objects will do for entries here: they only identify who asked and are handed back in
    // the signals.
    QObject entry;
    auto *gone = new QObject;
    standIns->hold(QStringLiteral("lsregister"));
    // Asked again and again before any dump is in: each entry is named once when it comes, a
    // game pressed twice starts once, and an entry gone meanwhile is not named at all.
    for (QObject *asking : {&entry, &entry, gone})
        QCOMPARE(mac.installedBundle(QStringLiteral("Game.app"), asking), std::nullopt);
    QCOMPARE(mac.launchBundle(QStringLiteral("Game.app"), &entry, true), QString());
    QCOMPARE(mac.launchBundle(QStringLiteral("Game.app"), &entry, true), QString());
    QCOMPARE(mac.launchBundle(QStringLiteral("Game.app"), gone, true), QString());
    // Deleted while its question and its launch are still pending; neither signal may hand out the
    // dead pointer later.
    delete gone;
    // Six questions so far, three for the state and three for a launch, yet one read of the
    // register.
    QTRY_COMPARE_WITH_TIMEOUT(standIns->lines(QStringLiteral("lsregister")).size(), 1, 10000);
    standIns->release(QStringLiteral("lsregister"));
    QTRY_COMPARE_WITH_TIMEOUT(launches.size(), 1, 10000);
    QCOMPARE(launches.at(0).at(0).value<QObject *>(), &entry);
    // Not awaited: the rechecks must have been signalled by the time the launch is seen. Of the
    // three questions two were from the same entry and one from the deleted one, which leaves 1.
    QCOMPARE(rechecks.size(), 1);
    QCOMPARE(rechecks.at(0).at(0).value<QObject *>(), &entry);
    // Only the caller starts the game: no "open" before it asks with the dump in.
    QVERIFY(standIns->lines(QStringLiteral("open")).isEmpty());
    // The same call that returned an empty string before the dump now returns the bundle's path
    // and runs "open".
    QCOMPARE(mac.launchBundle(QStringLiteral("Game.app"), &entry, true), QStringLiteral("/Applications/Game.app"));
    QTRY_COMPARE_WITH_TIMEOUT(standIns->lines(QStringLiteral("open")),
                              QStringList{QStringLiteral("open [/Applications/Game.app]")}, 10000);
}

// The fixture builds widgets, so the test needs the full QApplication that this macro sets up when
// Qt Widgets is linked.
QTEST_MAIN(MacInstallerTest)
#include "tst_macinstaller.moc"
