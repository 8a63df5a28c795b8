// The installer path through the main window: its slots, the entry's button, the console, and
// the every-tenth-tick pass of its refresh timer. Stand-in scripts take the place of "wine" and
// "wine64"; the window's Wine prefix is "./cache/wine" under the working directory.

#include "../settings/isolatedhome.h"
#include "installbed.h"

#include "install/gameinstaller.h"
#include "library/gamelist.h"
#include "library/gamerecord.h"
#include "../common/entryview.h"
#include "library/gameentry.h"
#include "mainwindow/mainwindow.h"

#include <QApplication>
#include <QDir>
#include <QMetaObject>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <memory>

namespace {

// The part before the last backslash is the key and "Path" the value name. The installer script in
// installThenLaunchThroughTheButton writes the same value under Wow6432Node, so that test also
// needs the lookup to find the 32-bit branch; catalogueRefreshLooksAtDownloadedEntries writes it
// at the plain key.
const QString regPath = QStringLiteral("HKEY_LOCAL_MACHINE\\Software\\Corvane Test\\Okno\\Path");

// Returns the console's messages without what stands before the first ">> ". A later ">> " inside
// a message is kept, and a line without the separator gives an empty string.
QStringList consoleTexts(MainWindow &window)
{
    QStringList texts;
    const QStringList lines = window.findChild<QPlainTextEdit *>(QStringLiteral("console"))
                                  ->toPlainText()
                                  .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (const QString &line : lines)
        texts << line.section(QStringLiteral(">> "), 1);
    return texts;
}

// Button caption and status line in one string, such as "instaluj / pobrano", so one comparison
// catches the two drifting apart.
QString describe(GameEntry *entry)
{
    return entry->actionButtonText() + QStringLiteral(" / ") + entry->statusLine();
}

} // namespace

// The tests share one temporary folder, which is also the working directory, and one Wine prefix
// in it, while each test that needs a window makes its own. Qt Test runs the slots in the order
// declared, so a registry file left by one test is there for the next; a test that depends on "not
// installed" must use a key nobody writes or remove system.reg first.
class InstallWindowTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void installerSlotsAreTheWindows();
    void installThenLaunchThroughTheButton();
    void installerFolderDeletedShowsAtNextPass();
    void catalogueRefreshLooksAtDownloadedEntries();
    void closingTheWindowLeavesTheInstallerRunning();

private:
    QTemporaryDir dir;
    QString prefix;
};

// Runs once before the other slots. The folder has to become the working directory before a
// MainWindow is made, since the window's prefix is relative to it.
void InstallWindowTest::initTestCase()
{
    QVERIFY(dir.isValid());
    QVERIFY(QDir::setCurrent(dir.path()));
    prefix = dir.filePath(QStringLiteral("cache/wine"));
    QVERIFY(makePrefix(prefix));
}

// Looks the slots up by signature in the meta-object. The strings must be in Qt's normalized form,
// with no blank after the comma, or indexOfSlot gives -1 even for a slot that exists.
void InstallWindowTest::installerSlotsAreTheWindows()
{
    const QMetaObject &meta = MainWindow::staticMetaObject;
    for (const char *slot : {"winInstallerStated()", "winInstallerError(QProcess::ProcessError)",
                             "winInstallerFinished(int,QProcess::ExitStatus)"}) {
        const int index = meta.indexOfSlot(slot);
        QVERIFY2(index >= 0, slot);
        QCOMPARE(meta.method(index).access(), QMetaMethod::Private);
    }
}

// Follows one entry from downloaded through installing to installed and started, with the same
// button for both clicks. The "hold" file keeps the installer running until the test has seen the
// state in between.
void InstallWindowTest::installThenLaunchThroughTheButton()
{
    MainWindow window;
    GameInstaller *installer = window.gameInstaller();
    QVERIFY(installer);
    QCOMPARE(installer->winePrefix(), prefix);
    StandIns standIns(dir.filePath(QStringLiteral("bin")));
    // Must come before the first click, or the real wine commands would be run.
    installer->setCommands(standIns.commands());

    const QString downloads = dir.filePath(QStringLiteral("Gry"));
    writeWindowsProgram(downloads + QStringLiteral("/Okno/setup.exe"),
                        QStringLiteral("while [ -f '%1' ]; do sleep 0.05; done\n"
                                       "cat > \"$WINEPREFIX/pending.reg\" <<'REG'\n"
                                       "WINE REGISTRY Version 2\n\n"
                                       "[Software\\\\Wow6432Node\\\\Corvane Test\\\\Okno] 1700000000\n"
                                       "\"Path\"=\"C:\\\\Okno\\\\\"\n"
                                       "REG\n")
                                .arg(dir.filePath(QStringLiteral("hold")))
                            + serverRegistryWrite(QStringLiteral("HKEY_LOCAL_MACHINE\\Software\\Wow6432Node\\Corvane Test\\Okno"),
                                                  QStringLiteral("Path"), QStringLiteral("C:\\Okno\\"))
                            + QStringLiteral("exit 0\n"));
    // The game logs its arguments joined by "$*", so -a and "b c" arrive in the log as "game -a b
    // c". The program is on disk before the installer runs, yet the entry below starts as not
    // installed: the registry value decides, not the file.
    writeWindowsProgram(prefix + QStringLiteral("/drive_c/Okno/okno.exe"),
                QStringLiteral("printf 'game %s\\n' \"$*\" >> '%1'\n").arg(standIns.logPath()));
    // Has to exist before the click, or the script would run straight through and the waiting
    // state could be missed.
    QVERIFY(writeText(dir.filePath(QStringLiteral("hold")), {}));

    GameRecord record;
    record.gameTitle = QStringLiteral("Okno");
    record.torrentUrl = QStringLiteral("http://127.0.0.1:1/okno.torrent");
    record.user = window.accountEmail();
    record.savePath = downloads;
    record.torrentName = QStringLiteral("Okno");
    record.isDownloaded = true;
    // Relative to savePath and written with a backslash; the console line expected below has it as
    // "/Okno/setup.exe" under the downloads folder.
    record.setupPath = QStringLiteral("Okno\\setup.exe");
    record.gameExe = QStringLiteral("okno.exe -a \"b c\"");
    record.regPath = regPath;
    GameEntry *entry = window.gameList()->addGameEntry(record, std::nullopt);
    QCOMPARE(describe(entry), QStringLiteral("instaluj / pobrano"));

    auto *button = viewOf(entry)->form()->findChild<QPushButton *>(QStringLiteral("pushButton"));
    button->click();
    QTRY_COMPARE_WITH_TIMEOUT(describe(entry), QStringLiteral("proszę czekać / instalowanie"), 10000);
    // While the installer runs the button takes no second click.
    QVERIFY(!button->isEnabled());
    QFile::remove(dir.filePath(QStringLiteral("hold")));
    QTRY_COMPARE_WITH_TIMEOUT(describe(entry), QStringLiteral("uruchom / zainstalowano"), 20000);
    QVERIFY(button->isEnabled());

    button->click();
    QTRY_COMPARE_WITH_TIMEOUT(standIns.lines(QStringLiteral("game")), QStringList{QStringLiteral("game -a b c")}, 10000);
    const QString game = prefix + QStringLiteral("/drive_c/Okno/okno.exe");
    const QStringList expected{QStringLiteral("Przycisk nacisniety - instaluj"),
                               QStringLiteral("Uruchamiam instalator - ") + downloads + QStringLiteral("/Okno/setup.exe"),
                               QStringLiteral("Instalator zakończył prace"),
                               QStringLiteral("Przycisk nacisniety - uruchom"),
                               QStringLiteral("Uruchamiam grę - ") + game,
                               QStringLiteral("MAC application was runned from path: ") + game};
    // Only the expected messages are kept, so other console output does no harm, but a missing,
    // repeated or misplaced one of these still fails the comparison.
    QStringList seen;
    for (const QString &line : consoleTexts(window)) {
        if (expected.contains(line))
            seen << line;
    }
    QCOMPARE(seen, expected);
}

// Nothing is called after the folder is deleted: the change has to come from the window's own
// timer. The key under "Nikt" is in no registry written here, so the entry cannot count as
// installed instead.
void InstallWindowTest::installerFolderDeletedShowsAtNextPass()
{
    MainWindow window;
    const QString downloads = dir.filePath(QStringLiteral("Usuniete"));
    // Only the folder is made, no setup.exe: the folder's presence is enough for "pobrano".
    QVERIFY(QDir().mkpath(downloads + QStringLiteral("/Gra")));
    GameRecord record;
    record.gameTitle = QStringLiteral("Usunięta");
    record.torrentUrl = QStringLiteral("http://127.0.0.1:1/usunieta.torrent");
    record.user = window.accountEmail();
    record.savePath = downloads;
    record.isDownloaded = true;
    record.setupPath = QStringLiteral("Gra\\setup.exe");
    record.gameExe = QStringLiteral("gra.exe");
    record.regPath = QStringLiteral("HKEY_LOCAL_MACHINE\\Software\\Nikt\\Path");
    GameEntry *entry = window.gameList()->addGameEntry(record, std::nullopt);
    QCOMPARE(describe(entry), QStringLiteral("instaluj / pobrano"));
    QVERIFY(QDir(downloads + QStringLiteral("/Gra")).removeRecursively());
    // The refresh timer's tenth tick comes within 5 s.
    QTRY_COMPARE_WITH_TIMEOUT(describe(entry), QStringLiteral("pobierz / nie pobrano"), 15000);
    // The entry itself is reset, not just its texts: the marker replaces the save path.
    QCOMPARE(entry->savePath(), GameRecord::notDownloadedMarker);
    QVERIFY(!entry->isDownloaded());
}

void InstallWindowTest::catalogueRefreshLooksAtDownloadedEntries()
{
    MainWindow window;
    // With the timer stopped, only the updateList call below can change the entry.
    window.findChild<QTimer *>(QStringLiteral("refreshTimer"))->stop();
    // An earlier test may have left this same key registered. The result is not checked because
    // the file need not exist.
    QFile::remove(prefix + QStringLiteral("/system.reg"));
    const QString downloads = dir.filePath(QStringLiteral("Odswiezane"));
    QVERIFY(QDir().mkpath(downloads + QStringLiteral("/Gra")));
    GameRecord record;
    record.gameTitle = QStringLiteral("Odświeżana");
    record.torrentUrl = QStringLiteral("http://127.0.0.1:1/odswiezana.torrent");
    record.user = window.accountEmail();
    record.savePath = downloads;
    record.isDownloaded = true;
    record.setupPath = QStringLiteral("Gra\\setup.exe");
    record.gameExe = QStringLiteral("gra.exe");
    record.regPath = regPath;
    GameEntry *entry = window.gameList()->addGameEntry(record, std::nullopt);
    QCOMPARE(describe(entry), QStringLiteral("instaluj / pobrano"));

    // Installed meanwhile: the refresh shows it at once, whatever the shop answers.
    QVERIFY(writeText(prefix + QStringLiteral("/system.reg"),
                      "WINE REGISTRY Version 2\n\n[Software\\\\Corvane Test\\\\Okno] 1\n"
                      "\"Path\"=\"C:\\\\Okno\"\n"));
    // Called by name through the meta-object, and directly as the window lives in this thread, so
    // the entry can be compared on the next line without waiting. No gra.exe is ever written: the
    // registry value alone makes it installed.
    QVERIFY(QMetaObject::invokeMethod(&window, "updateList"));
    QCOMPARE(describe(entry), QStringLiteral("uruchom / zainstalowano"));
    QVERIFY(QFile::remove(prefix + QStringLiteral("/system.reg")));
}

// The script logs "finished" only after "hold-quit" is removed, which happens when the window has
// been destroyed. Had the installer been ended with the window, that line would never come.
void InstallWindowTest::closingTheWindowLeavesTheInstallerRunning()
{
    StandIns standIns(dir.filePath(QStringLiteral("bin-quit")));
    const QString downloads = dir.filePath(QStringLiteral("Zamykane"));
    const QString hold = dir.filePath(QStringLiteral("hold-quit"));
    writeWindowsProgram(downloads + QStringLiteral("/Gra/setup.exe"),
                QStringLiteral("while [ -f '%1' ]; do sleep 0.05; done\necho finished >> '%2'\n")
                    .arg(hold, standIns.logPath()));
    QVERIFY(writeText(hold, {}));
    {
        auto window = std::make_unique<MainWindow>();
        window->gameInstaller()->setCommands(standIns.commands());
        GameRecord record;
        record.gameTitle = QStringLiteral("Zamykana");
        record.torrentUrl = QStringLiteral("http://127.0.0.1:1/zamykana.torrent");
        record.user = window->accountEmail();
        record.savePath = downloads;
        record.isDownloaded = true;
        record.setupPath = QStringLiteral("Gra\\setup.exe");
        record.gameExe = QStringLiteral("gra.exe");
        record.regPath = QStringLiteral("HKEY_LOCAL_MACHINE\\Software\\Nikt\\Path");
        GameEntry *entry = window->gameList()->addGameEntry(record, std::nullopt);
        viewOf(entry)->form()->findChild<QPushButton *>(QStringLiteral("pushButton"))->click();
        QTRY_COMPARE_WITH_TIMEOUT(describe(entry), QStringLiteral("proszę czekać / instalowanie"), 10000);
        window->close();
    }
    // The window is gone; the installer goes on to its end.
    QTest::qWait(200);
    // An empty log here proves the script had not simply ended before the window went, so the line
    // awaited below is written afterwards.
    QVERIFY(standIns.lines(QStringLiteral("finished")).isEmpty());
    QFile::remove(hold);
    QTRY_COMPARE_WITH_TIMEOUT(standIns.lines(QStringLiteral("finished")).size(), 1, 10000);
}

// Written out instead of QTEST_MAIN so that the isolated home is in place before QApplication;
// declared first, it is also destroyed last.
int main(int argc, char *argv[])
{
    // The window reads and writes the settings store: never the real user's.
    IsolatedHome home;
    QApplication application(argc, argv);
    InstallWindowTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_installwindow.moc"
