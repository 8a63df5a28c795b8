// The install path of the client with real Wine, through its main window: games listed by the
// demo shop and already downloaded (the saved library holds their download folders, with a
// Windows installer of tools/winegames in each) are installed with "instaluj", which runs the
// installer under Wine in the client's own prefix ("./cache/wine" under the working directory),
// and started with "uruchom". The installers copy a tiny game under C:\Games and write its
// install directory under HKEY_LOCAL_MACHINE; the game writes its working directory and its
// arguments to last-run.txt beside itself. Wine gets a virtual X display (Xvfb), as on a
// desktop: a program that crashes there must not leave Wine's crash dialog waiting for a click.
// One working directory, and so one prefix, serves the whole run: the first install makes the
// prefix (tens of seconds). The 32-bit game runs only where the kernel runs 32-bit programs;
// elsewhere its cases report a skip. The shop takes the build's fixed shop port, so the program runs in a
// network namespace of its own (tests/signin/own-loopback.sh). HOME is throw-away.

#include "../settings/isolatedhome.h"
#include "../settings/messagelog.h"
#include "demoshop.h"

#include "app/mapplication.h"
#include "library/gamelist.h"
#include "library/gamerecord.h"
#include "../common/entryview.h"
#include "library/gameentry.h"
#include "mainwindow/mainwindow.h"
#include "install/gameinstaller.h"
#include "install/installcommands.h"
#include "install/wineprefix.h"
#include "settings/settingsstore.h"
#include "shop/shopaddress.h"
#include "tlstrust.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>

namespace {

constexpr int patience = 300000;  // ms: a first install makes the prefix, which takes a while

// One game of the tests: its catalogue values, the Windows programs of its download folder and
// what its installer does.
struct Game {
    QString id;
    QString title;
    QString folder;      // the download's top folder, and the game's folder under C:\Games
    QString setup;       // the installer, a program of tools/winegames
    QString program;     // the game's program below its install directory ('/' separated)
    QString gameProgram; // the game, a program of tools/winegames
    QString gameExe;     // the catalogue's "game_exe"
    QString key;         // the registry key under HKEY_LOCAL_MACHINE
    QString setupPath = {}; // the catalogue's "install_path" when it differs from folder\setup.exe
};

const QList<Game> &games()
{
    static const QList<Game> all = {
        {"kurier32", "Kurier (32 bity)", "Kurier Testowy", "setup32", "bin/gra testowa.exe", "game32",
         "\"bin\\gra testowa.exe\" -window \"-imie Ala Ma Kota\" -lang pl",
         "Software\\Corvane Test\\Kurier"},
        {"lodz64", "Łódź (64 bity)", "Żółta Łódź", "setup64", "bin/łódź.exe", "game64",
         "bin\\łódź.exe -fullscreen %download_dir%", "Software\\Corvane Test\\Lodz"},
        // A real NSIS installer; the catalogue names its files in another case than the
        // download and the install folder have them.
        {"nsis", "NSIS (64 bity)", "NSIS Gra", "nsis-setup64", "bin/gra.exe", "game64",
         "BIN\\GRA.EXE -nsis", "Software\\Corvane Test\\NSIS Gra", "nsis gra\\SETUP.EXE"},
        {"fails", "Instalator z błędem", "Z bledem", "setup-fails", "bin/gra.exe", "game64",
         "bin\\gra.exe", "Software\\Corvane Test\\Fails"},
        {"nothing", "Instalator przerwany", "Przerwana", "setup-nothing", "bin/gra.exe", "game64",
         "bin\\gra.exe", "Software\\Corvane Test\\Nothing"},
        {"crashes", "Instalator, który pada", "Pada", "setup-crashes", "bin/gra.exe", "game64",
         "bin\\gra.exe", "Software\\Corvane Test\\Crashes"},
        {"crashesLate", "Instalator, który pada po instalacji", "Pada Pozniej", "setup-crashes-late",
         "bin/gra.exe", "game64", "bin\\gra.exe", "Software\\Corvane Test\\CrashesLate"},
        // a program the installer starts crashes (helper.exe, a copy of setup-crashes), and
        // the installer installs all the same
        {"helper", "Instalator z pomocnikiem, który pada", "Pomocnik", "setup-helper", "bin/gra.exe",
         "game64", "bin\\gra.exe", "Software\\Corvane Test\\Helper"},
        // installed while another program of the prefix runs
        {"alongside", "Obok innej gry", "Obok", "setup64", "bin/gra.exe", "game64", "bin\\gra.exe",
         "Software\\Corvane Test\\Obok"},
        // the download folder is there, its installer is not
        {"missing", "Bez instalatora", "Brak", QString(), "bin/gra.exe", "game32", "bin\\gra.exe",
         "Software\\Corvane Test\\Missing"},
    };
    return all;
}

const Game &game(const QString &id)
{
    for (const Game &g : games()) {
        if (g.id == id)
            return g;
    }
    qFatal("no game %s", qPrintable(id));
}

QString setupPath(const Game &g)
{
    return g.setupPath.isEmpty() ? g.folder + QStringLiteral("\\setup.exe") : g.setupPath;
}

// Why the 32-bit game cannot run here, or nothing when it can.
QString without32Bit()
{
    if (GameInstaller::canStart32Bit(InstallCommands::defaultWine32()))
        return QString();
    return QStringLiteral("this machine cannot start Wine's 32-bit loader %1 (a kernel without 32-bit "
                          "support, or no wine32): the 32-bit game's cases need it")
        .arg(InstallCommands::defaultWine32());
}

QString regPath(const Game &g)
{
    return QStringLiteral("HKEY_LOCAL_MACHINE\\") + g.key + QStringLiteral("\\InstallPath");
}

QString programFile(const QString &name)
{
    return QStringLiteral(WINEGAMES_DIR "/") + name + QStringLiteral(".exe");
}

bool copyFile(const QString &from, const QString &to)
{
    QDir().mkpath(QFileInfo(to).absolutePath());
    QFile::remove(to);
    return QFile::copy(from, to);
}

bool writeText(const QString &path, const QByteArray &text = {})
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(text) == text.size();
}

QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Every distinct look of an entry, "button|enabled|status|preloader", in order, and every modal
// box (closed with its first button as soon as it shows).
class Watcher : public QObject
{
public:
    explicit Watcher(GameEntry *entry) : m_entry(entry)
    {
        connect(&m_timer, &QTimer::timeout, this, &Watcher::look);
        m_timer.start(20);
        m_clock.start();
    }

    QStringList looks;
    QStringList boxes;  // "title|text"
    // ms since the watch began: when the console said the installer ended, and each look.
    qint64 installerEnded = -1;
    QList<qint64> lookTimes;
    std::function<QString()> console;

    // The look that followed the installer's ("proszę czekać"); the last one when it never
    // showed. A later look may come from the every-tenth-tick pass, not from the installer's end.
    QString settled() const
    {
        for (qsizetype i = looks.size() - 2; i >= 0; --i) {
            if (looks.at(i).startsWith(QStringLiteral("proszę czekać")))
                return looks.at(i + 1);
        }
        return looks.isEmpty() ? QString() : looks.last();
    }

private:
    void look()
    {
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
            boxes << box->windowTitle() + QLatin1Char('|') + box->text();
            if (!box->buttons().isEmpty())
                box->buttons().first()->click();
            else
                box->reject();
        }
        if (m_entry.isNull())
            return;
        auto *button = viewOf(m_entry)->form()->findChild<QPushButton *>(QStringLiteral("pushButton"));
        auto *status = viewOf(m_entry)->form()->findChild<QLabel *>(QStringLiteral("statusText"));
        auto *preloader = viewOf(m_entry)->form()->findChild<QWidget *>(QStringLiteral("preloader"));
        const QString now = button->text() + (button->isEnabled() ? "|enabled|" : "|disabled|")
                            + status->text()
                            + (preloader && preloader->isVisibleTo(viewOf(m_entry)) ? "|busy" : "|still");
        if (looks.isEmpty() || looks.last() != now) {
            looks << now;
            lookTimes << m_clock.elapsed();
        }
        if (installerEnded < 0 && console && console().contains(QStringLiteral("Instalator zakończył prace")))
            installerEnded = m_clock.elapsed();
    }

    QPointer<GameEntry> m_entry;
    QTimer m_timer;
    QElapsedTimer m_clock;
};

} // namespace

class WineInstallTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void installAndLaunch_data();
    void installAndLaunch();
    void installerOutcome_data();
    void installerOutcome();
    void installWhileAnotherProgramRuns();

private:
    void signIn();
    GameEntry *entry(const QString &title) const;
    static QString status(GameEntry *e)
    {
        return viewOf(e)->form()->findChild<QLabel *>(QStringLiteral("statusText"))->text();
    }
    static void press(GameEntry *e) { viewOf(e)->form()->findChild<QPushButton *>(QStringLiteral("pushButton"))->click(); }
    QString console() const
    {
        return window->findChild<QPlainTextEdit *>(QStringLiteral("console"))->toPlainText();
    }
    QString downloadDir(const Game &g) const { return work.filePath(QStringLiteral("downloads/") + g.id); }
    QString prefix() const { return work.filePath(QStringLiteral("cache/wine")); }
    // Presses "instaluj" on the game's entry and waits until the installer's run is over.
    Watcher *install(GameEntry *e);

    QTemporaryDir work;
    DemoShop shop;
    QProcess xvfb;
    QString previousDir;
    MainWindow *window = nullptr;
    std::unique_ptr<Watcher> watcher;
};

void WineInstallTest::initTestCase()
{
    if (DemoShop::shopPort() == 0)
        QSKIP("the build's shop host is not on loopback");
    for (const QString &tool : {InstallCommands::defaultWine64(), QStringLiteral("wineserver"), QStringLiteral("Xvfb")}) {
        if (QStandardPaths::findExecutable(tool).isEmpty())
            QSKIP(qPrintable(QStringLiteral("%1 is not installed (tools/install-deps.sh)").arg(tool)));
    }
    if (!QFileInfo::exists(programFile(QStringLiteral("nsis-setup64"))))
        QSKIP("the NSIS installer is not built (makensis from Debian's nsis)");
    MessageLog::install(qEnvironmentVariableIsSet("WINE_TEST_VERBOSE"));
    QVERIFY(work.isValid());

    // A display for Wine alone: the client's widgets stay on the offscreen platform.
    xvfb.setProgram(QStringLiteral("Xvfb"));
    xvfb.setArguments({"-displayfd", "1", "-screen", "0", "1024x768x24", "-nolisten", "tcp"});
    xvfb.start();
    QVERIFY(xvfb.waitForStarted(60000));
    QDeadlineTimer deadline(60000);
    while (!xvfb.canReadLine() && !deadline.hasExpired() && xvfb.state() == QProcess::Running)
        xvfb.waitForReadyRead(500);
    const QByteArray display = xvfb.readLine().trimmed();
    QVERIFY2(!display.isEmpty(), "Xvfb gave no display");
    qputenv("DISPLAY", ":" + display);
    qunsetenv("WAYLAND_DISPLAY");
    qunsetenv("WINEPREFIX");

    // The download folders, as a finished download leaves them.
    for (const Game &g : games()) {
        const QString top = downloadDir(g) + QLatin1Char('/') + g.folder;
        QVERIFY(QDir().mkpath(top));
        if (!g.setup.isEmpty())
            QVERIFY2(copyFile(programFile(g.setup), top + QStringLiteral("/setup.exe")), qPrintable(g.setup));
        QVERIFY(copyFile(programFile(g.gameProgram), top + QLatin1Char('/') + g.program));
        if (g.setup == QLatin1String("setup-helper"))
            QVERIFY(copyFile(programFile(QStringLiteral("setup-crashes")), top + QStringLiteral("/helper.exe")));
        QFile ini(top + QStringLiteral("/setup.ini"));
        QVERIFY(ini.open(QIODevice::WriteOnly));
        ini.write(QStringLiteral("Folder=%1\nKey=%2\nValue=InstallPath\nCopy=bin\n")
                      .arg(g.folder, g.key)
                      .toUtf8());
    }

    QString error;
    QVERIFY2(shop.setUp(work.filePath(QStringLiteral("shop")), &error), qPrintable(error));
    QJsonArray catalogue;
    QStringList ids;
    int page = 301;
    for (const Game &g : games()) {
        catalogue.append(QJsonObject{
            {"id", g.id},
            {"game_id", page},
            {"name", g.title},
            {"image", "/images/covers/kurier.png"},
            {"url", QStringLiteral("/games/%1").arg(page)},
            {"torrent", QStringLiteral("/torrents/%1.torrent").arg(g.id)},
            {"install_path", setupPath(g)},
            {"game_exe", g.gameExe},
            {"reg_path", regPath(g)},
            {"description", g.title}});
        ids << g.id;
        ++page;
    }
    shop.writeCatalogue(catalogue);
    shop.writeAccounts(QJsonArray{
        DemoShop::account(DemoShop::email, DemoShop::password, 1001, ids, DemoShop::demoLimits())});
    QVERIFY2(shop.start(&error), qPrintable(error));

    // The client's prefix lives under its working directory: one for the whole run.
    previousDir = QDir::currentPath();
    QVERIFY(QDir::setCurrent(work.path()));
}

void WineInstallTest::init()
{
    // Every game of the tests downloaded, as the saved library of an earlier run has it.
    const QString base = ShopAddress::shopBaseUrl();
    QList<SavedGame> library;
    for (const Game &g : games()) {
        GameRecord record;
        record.gameTitle = g.title;
        record.torrentUrl = base + QStringLiteral("/torrents/%1.torrent").arg(g.id);
        record.user = DemoShop::email;
        record.savePath = downloadDir(g);
        record.torrentName = g.folder;
        record.setupPath = setupPath(g);
        record.gameExe = g.gameExe;
        record.regPath = regPath(g);
        record.isDownloaded = true;
        library << SavedGame{record, std::nullopt};
    }
    StoredOptions options;
    options.rememberPass = false;
    QVERIFY(SettingsStore().save(options, library));
}

void WineInstallTest::cleanup()
{
    watcher.reset();
    delete window;
    window = nullptr;
}

void WineInstallTest::cleanupTestCase()
{
    // The prefix's server, and with it anything still running in the prefix.
    if (QDir(prefix()).exists()) {
        QProcess server;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("WINEPREFIX"), prefix());
        server.setProcessEnvironment(env);
        server.start(QStringLiteral("wineserver"), {QStringLiteral("-k")});
        server.waitForFinished(30000);
    }
    if (xvfb.state() != QProcess::NotRunning) {
        xvfb.terminate();
        xvfb.waitForFinished(10000);
    }
    shop.stop();
    if (!previousDir.isEmpty())
        QDir::setCurrent(previousDir);
    MessageLog::uninstall();
}

void WineInstallTest::signIn()
{
    window = new MainWindow;
    window->show();
    window->findChild<QLineEdit *>(QStringLiteral("mLogin"))->setText(DemoShop::email);
    window->findChild<QLineEdit *>(QStringLiteral("mPass"))->setText(DemoShop::password);
    window->findChild<QPushButton *>(QStringLiteral("logBtn"))->click();
    QTRY_COMPARE_WITH_TIMEOUT(window->gameList()->entriesByCreation().size(), games().size(), 30000);
}

GameEntry *WineInstallTest::entry(const QString &title) const
{
    const QList<GameEntry *> entries = window->gameList()->entriesByCreation();
    for (GameEntry *e : entries) {
        if (e->gameTitle() == title)
            return e;
    }
    return nullptr;
}

Watcher *WineInstallTest::install(GameEntry *e)
{
    watcher = std::make_unique<Watcher>(e);
    watcher->console = [this] { return console(); };
    const bool freshPrefix = !QFileInfo::exists(prefix());
    QElapsedTimer clock;
    clock.start();
    press(e);
    // Over once the entry has left the installer's look ("proszę czekać", disabled) again.
    const bool over = QTest::qWaitFor(
        [&] {
            return !watcher->looks.isEmpty() && !watcher->looks.last().startsWith(QStringLiteral("proszę czekać"))
                   && (watcher->looks.size() > 1 || !watcher->boxes.isEmpty());
        },
        patience);
    if (!over)
        qWarning() << "the installer's run is not over; looks:" << watcher->looks;
    else
        qInfo("\"instaluj\" to \"%s\": %.1f s%s; from the installer's end to the decision: %lld ms",
              qPrintable(watcher->looks.last().section('|', 0, 0)), clock.elapsed() / 1000.0,
              freshPrefix ? " (the prefix made on the way)" : "",
              watcher->installerEnded < 0 ? -1LL : watcher->lookTimes.last() - watcher->installerEnded);
    return watcher.get();
}

// ---------------------------------------------------------------------------------------------

void WineInstallTest::installAndLaunch_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("registryKey");  // the section of system.reg the installer wrote
    QTest::addColumn<QStringList>("arguments");
    // A 32-bit installer writes HKEY_LOCAL_MACHINE\Software under Wow6432Node: the client looks
    // there as a 32-bit program would. The quoted program path has a blank, one argument too.
    QTest::newRow("32-bit installer, quoted program and argument")
        << "kurier32" << "[Software\\\\Wow6432Node\\\\Corvane Test\\\\Kurier]"
        << QStringList{"-window", "-imie Ala Ma Kota", "-lang", "pl"};
    // The install directory has Polish letters (escaped in system.reg); %download_dir% becomes
    // the download folder.
    QTest::newRow("64-bit installer, non-ASCII folder, download folder as argument")
        << "lodz64" << "[Software\\\\Corvane Test\\\\Lodz]" << QStringList{"-fullscreen", "@download"};
    // A real NSIS installer, silent by its script; "install_path" and "game_exe" differ in
    // case from the files.
    QTest::newRow("NSIS installer, paths in another case")
        << "nsis" << "[Software\\\\Corvane Test\\\\NSIS Gra]" << QStringList{"-nsis"};
}

void WineInstallTest::installAndLaunch()
{
    QFETCH(QString, id);
    QFETCH(QString, registryKey);
    QFETCH(QStringList, arguments);
    const Game &g = game(id);
    arguments.replaceInStrings(QStringLiteral("@download"), downloadDir(g));
    if (id == QLatin1String("kurier32") && !without32Bit().isEmpty())
        QSKIP(qPrintable(without32Bit()));

    signIn();
    GameEntry *e = entry(g.title);
    QVERIFY(e);
    // Downloaded, not installed yet.
    QTRY_COMPARE_WITH_TIMEOUT(e->actionButtonText(), QStringLiteral("instaluj"), 30000);
    QCOMPARE(status(e), QStringLiteral("pobrano"));

    const Watcher *seen = install(e);
    QVERIFY2(seen->boxes.isEmpty(), qPrintable(seen->boxes.join('\n')));
    // The installer's look while it ran, then installed.
    QVERIFY2(seen->looks.contains(QStringLiteral("proszę czekać|disabled|instalowanie|busy")),
             qPrintable(seen->looks.join('\n')));
    QCOMPARE(seen->settled(), QStringLiteral("uruchom|enabled|zainstalowano|still"));
    QVERIFY(console().contains(QStringLiteral("Uruchamiam instalator - ")));

    // What the installer did, in the client's own prefix.
    const QString installDir = prefix() + QStringLiteral("/drive_c/Games/") + g.folder;
    QVERIFY2(QFileInfo::exists(installDir + QLatin1Char('/') + g.program), qPrintable(installDir));
    // Wine's server writes its registry file when the prefix's last program has ended.
    QTRY_VERIFY2_WITH_TIMEOUT(readAll(prefix() + QStringLiteral("/system.reg")).contains(registryKey.toUtf8()),
                              qPrintable(registryKey), 60000);

    // "uruchom" starts the game with the arguments of "game_exe", in its own folder.
    const QString runFile = QFileInfo(installDir + QLatin1Char('/') + g.program).absolutePath()
                            + QStringLiteral("/last-run.txt");
    QVERIFY(!QFileInfo::exists(runFile));
    press(e);
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(runFile) && !readAll(runFile).isEmpty(), 120000);
    QTest::qWait(500);  // the game writes its file in one go and ends
    QStringList lines = QString::fromUtf8(readAll(runFile)).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QVERIFY(!lines.isEmpty());
    QString cwd = lines.takeFirst();
    QVERIFY2(cwd.startsWith(QStringLiteral("cwd=")), qPrintable(cwd));
    cwd = cwd.mid(4);
    if (cwd.endsWith(QLatin1Char('\\')))
        cwd.chop(1);
    const QString programDir = QStringLiteral("C:\\Games\\") + g.folder + QLatin1Char('\\')
                               + QFileInfo(g.program).path().replace(QLatin1Char('/'), QLatin1Char('\\'));
    QVERIFY2(cwd.compare(programDir, Qt::CaseInsensitive) == 0, qPrintable(cwd + " vs " + programDir));
    QStringList received;
    for (const QString &line : std::as_const(lines)) {
        QVERIFY2(line.startsWith(QStringLiteral("arg=")), qPrintable(line));
        received << line.mid(4);
    }
    QCOMPARE(received, arguments);
    QVERIFY(console().contains(QStringLiteral("Uruchamiam grę - ")));
    QCOMPARE(e->actionButtonText(), QStringLiteral("uruchom"));
    QCOMPARE(status(e), QStringLiteral("zainstalowano"));
}

void WineInstallTest::installerOutcome_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("statusText");
    QTest::addColumn<QString>("box");  // "title|text" of the box, empty when none may show

    // The exit code is ignored: the registry value decides.
    QTest::newRow("exits with 3 after writing the value") << "fails" << "uruchom" << "zainstalowano" << "";
    QTest::newRow("ends without writing anything") << "nothing" << "instaluj" << "pobrano" << "";
    // Under Wine a crash ends the installer's process with an exit code: the registry decides,
    // and no crash dialog of Wine may hold it.
    QTest::newRow("crashes before writing anything") << "crashes" << "instaluj" << "pobrano" << "";
    // Wine reports the crash and the process ends with 5: still a crash.
    QTest::newRow("crashes after writing the value") << "crashesLate" << "instaluj" << "pobrano" << "";
    // The user is told of the crash; the registry decides.
    QTest::newRow("a program the installer started crashes")
        << "helper" << "uruchom" << "zainstalowano"
        << "Uwaga|Podczas instalacji gry Instalator z pomocnikiem, który pada uległ awarii inny program "
           "(na przykład instalator dodatku). Czy gra jest zainstalowana, rozstrzyga wpis instalatora w "
           "rejestrze.\n\nSzczegóły są w dzienniku Wine: @log";
    QTest::newRow("installer missing from the download")
        << "missing" << "instaluj" << "pobrano" << "Błąd|Nie można uruchomić instalatora";
}

void WineInstallTest::installerOutcome()
{
    QFETCH(QString, id);
    QFETCH(QString, button);
    QFETCH(QString, statusText);
    QFETCH(QString, box);
    const Game &g = game(id);
    box.replace(QStringLiteral("@log"), WinePrefix(prefix()).logPath(g.title));

    signIn();
    GameEntry *e = entry(g.title);
    QVERIFY(e);
    QTRY_COMPARE_WITH_TIMEOUT(e->actionButtonText(), QStringLiteral("instaluj"), 30000);
    QCOMPARE(status(e), QStringLiteral("pobrano"));
    // A crashed installer ends at once: the client keeps Wine's crash dialog away (on a
    // display it would hold the installer until someone closes it).
    const Watcher *seen = install(e);
    // The box of a crash beside the installer comes as the registry is asked.
    if (!box.isEmpty())
        QTRY_COMPARE_WITH_TIMEOUT(seen->boxes.size(), 1, 30000);
    QCOMPARE(seen->boxes, box.isEmpty() ? QStringList() : QStringList{box});
    if (box.isEmpty()) {
        QVERIFY2(seen->looks.contains(QStringLiteral("proszę czekać|disabled|instalowanie|busy")),
                 qPrintable(seen->looks.join('\n')));
    }
    QCOMPARE(seen->settled(), button + QStringLiteral("|enabled|") + statusText + QStringLiteral("|still"));
    QCOMPARE(e->actionButtonText(), button);
    QCOMPARE(status(e), statusText);
    QVERIFY(e->isDownloaded());
    QCOMPARE(e->savePath(), downloadDir(g));
    if (id.startsWith(QLatin1String("crashes")) || id == QLatin1String("helper")) {
        // Wine's report of the crash is in the game's log beside the prefix.
        const QByteArray log = readAll(WinePrefix(prefix()).logPath(g.title));
        QVERIFY2(log.contains("wine: Unhandled page fault"), log.right(2000).constData());
    }
    if (id == QLatin1String("crashesLate")) {
        // Once Wine's server has saved what the crashed installer wrote, the every-tenth-tick
        // pass (5 s) still keeps the run's verdict.
        QTRY_VERIFY_WITH_TIMEOUT(readAll(prefix() + QStringLiteral("/system.reg")).contains("CrashesLate"), 120000);
        QTest::qWait(6000);
        QCOMPARE(e->actionButtonText(), QStringLiteral("instaluj"));
        QCOMPARE(status(e), QStringLiteral("pobrano"));
    }
}

void WineInstallTest::installWhileAnotherProgramRuns()
{
    // A game of the prefix keeps running (the user plays while another game installs); Wine's
    // server stays up all the while and saves its registry file only later.
    const Game &g = game(QStringLiteral("alongside"));
    const QString other = downloadDir(game(QStringLiteral("lodz64"))) + QStringLiteral("/Żółta Łódź/bin/łódź.exe");
    const QString stop = QFileInfo(other).absolutePath() + QStringLiteral("/stop.txt");
    QFile::remove(stop);
    QProcess running;
    QProcessEnvironment env = WinePrefix(prefix()).environment(QProcessEnvironment::systemEnvironment());
    running.setProcessEnvironment(env);
    running.setStandardOutputFile(QProcess::nullDevice());
    running.setStandardErrorFile(QProcess::nullDevice());
    running.start(InstallCommands::defaultWine64(), {other, QStringLiteral("-stay")});
    QVERIFY(running.waitForStarted(30000));
    const QString runFile = QFileInfo(other).absolutePath() + QStringLiteral("/last-run.txt");
    QTRY_VERIFY_WITH_TIMEOUT(readAll(runFile).contains("-stay"), patience);
    auto stopIt = qScopeGuard([&] {
        writeText(stop);
        if (!running.waitForFinished(30000))
            running.kill();
    });

    signIn();
    GameEntry *e = entry(g.title);
    QVERIFY(e);
    QTRY_COMPARE_WITH_TIMEOUT(e->actionButtonText(), QStringLiteral("instaluj"), 30000);
    const Watcher *seen = install(e);
    QVERIFY2(seen->boxes.isEmpty(), qPrintable(seen->boxes.join('\n')));
    QCOMPARE(seen->settled(), QStringLiteral("uruchom|enabled|zainstalowano|still"));
    QVERIFY(running.state() == QProcess::Running);
    // The every-tenth-tick pass (5 s) keeps it installed while the file is not written yet.
    QTest::qWait(6000);
    QCOMPARE(e->actionButtonText(), QStringLiteral("uruchom"));
    QCOMPARE(status(e), QStringLiteral("zainstalowano"));
}

int main(int argc, char *argv[])
{
    IsolatedHome home;
    // No keyring: the password store fails at once and remembers nothing.
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/corvane-bus");
    MApplication application(argc, argv);
    installTrustedCertificates();
    WineInstallTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_wineinstall.moc"
