// The options through the client's main window, signed in at the demo shop over TLS: the
// stored options reach the dialog and come back on save, the limit reaches the torrent
// session, the bug report buttons stop the report timer, and the settings reset: "Anuluj"
// keeps everything, "OK" clears the settings store and the remembered password in the real
// keyring (run-with-keyring.sh), leaves downloaded games and resume files alone, and restarts
// the client, which then comes up with the default options and no remembered sign-in.
// The shop takes the build's fixed shop port: the program runs through own-loopback.sh.

#include "../reporting/modalanswer.h"
#include "../settings/isolatedhome.h"
#include "../settings/messagelog.h"
#include "../settings/restartedcopy.h"
#include "demoshop.h"

#include "library/gamelist.h"
#include "mainwindow/gametransfers.h"
#include "mainwindow/mainwindow.h"
#include "settings/passwordstore.h"
#include "settings/settingsstore.h"
#include "options/optiondialog.h"
#include "reporting/reportdialog.h"
#include "reporting/reportingservice.h"
#include "shop/accountcache.h"
#include "tlstrust.h"
#include "torrent/torrentsession.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSettings>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace {

// Names the environment variable through which reset() gives the path of its record file to the
// process that the client starts. main() hands the same name to runAsRestartedCopy.
constexpr char restartRecordVariable[] = "TST_OPTIONS_RESTART_RECORD";

// Only the presence of the variable counts, not its value. Without it reset() is skipped, init()
// leaves the password store alone and main() cuts the program off from the session bus.
bool throwawayKeyring()
{
    return qEnvironmentVariableIsSet("CORVANE_THROWAWAY_KEYRING");
}

// A file that cannot be opened gives the same empty array as an empty one, so a match with
// non-empty content also proves that the file exists.
QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The folder is made first, because opening a file for writing creates the file but not the path
// to it. A short write counts as a failure.
bool writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

} // namespace

class OptionsMainWindowTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void storedOptionsRoundTrip();
    void limitReachesSession();
    void bugReportButtonsStopReportTimer();
    void bugReportBeforeSignInLeavesTimerQuiet();
    void reset_data();
    void reset();

private:
    // findChild searches the whole tree below the window and gives null if no object has both the
    // name and the type. The options dialog is a child of the window, so its widgets can be found
    // here too.
    template<typename T>
    T *child(const char *name) const
    {
        return window->findChild<T *>(QLatin1String(name));
    }
    // The same search limited to the dialog, so that a widget of the same name elsewhere in the
    // window cannot be picked up.
    template<typename T>
    T *optionChild(const char *name) const
    {
        return window->optionsDialog()->findChild<T *>(QLatin1String(name));
    }
    void signIn();
    QString console() const { return child<QPlainTextEdit>("console")->toPlainText(); }

    // Declared before the shop and so destroyed after it: the shop's folder lies inside this one.
    QTemporaryDir root;
    DemoShop shop;
    // A fresh folder for each case and data row. It is held by pointer so that cleanup() can
    // remove it and init() can make the next one.
    std::unique_ptr<QTemporaryDir> work;
    QString previousDir;
    // Owned by the test. Each case makes its own window, because what the constructor reads from
    // the store is part of what is tested.
    MainWindow *window = nullptr;
};

// One shop serves every case. If a check fails here, Qt Test runs none of the cases.
void OptionsMainWindowTest::initTestCase()
{
    MessageLog::install(false);
    QVERIFY(DemoShop::shopPort() > 0);
    QString error;
    QVERIFY2(shop.setUp(root.filePath(QStringLiteral("shop")), &error), qPrintable(error));
    QVERIFY2(shop.start(&error), qPrintable(error));
}

// Qt Test calls this before each case and each data row, so that none of them sees options, a
// password or a folder left by the one before.
void OptionsMainWindowTest::init()
{
    shop.restoreDefaults();
    work = std::make_unique<QTemporaryDir>();
    previousDir = QDir::currentPath();
    QVERIFY(QDir::setCurrent(work->path()));
    // limitReachesSession() depends on this: it stores nothing and expects the default limit of
    // 4096.
    QFile::remove(SettingsStore().fileName());
    if (throwawayKeyring())
        PasswordStore().forget();
    // The environment belongs to the whole process, so the path set by one row of reset() would
    // otherwise still be there for the next case.
    qunsetenv(restartRecordVariable);
}

// The order matters: the window goes while its folder still exists, then the process leaves the
// folder, and only then is the folder removed. This also runs after a failed or skipped case,
// where the window may be null, and deleting null does nothing.
void OptionsMainWindowTest::cleanup()
{
    delete window;
    window = nullptr;
    QDir::setCurrent(previousDir);
    work.reset();
}

void OptionsMainWindowTest::cleanupTestCase()
{
    shop.stop();
}

// Signs in as a user would, by typing and clicking, and waits for the console to say so. The whole
// console text is searched, so this fits one sign-in per window: a second would be satisfied by
// the line of the first if that is still there.
void OptionsMainWindowTest::signIn()
{
    child<QLineEdit>("mLogin")->setText(DemoShop::email);
    child<QLineEdit>("mPass")->setText(DemoShop::password);
    QTest::mouseClick(child<QPushButton>("logBtn"), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(console().contains(QStringLiteral("Zalogowano")), 30000);
}

// Follows the options both ways: written to the store by hand, read by a new window, changed in
// the dialog, then read back through a new SettingsStore.
void OptionsMainWindowTest::storedOptionsRoundTrip()
{
    {
        // Written with literal key names instead of through SettingsStore, so the case also fixes
        // the names the client must read. Limit, folder and autoLog differ from the defaults that
        // reset() expects (4096, the home folder, true), so a client that ignored the store would
        // fail.
        QSettings settings(SettingsStore::organisationName, SettingsStore::applicationName());
        settings.setValue(QStringLiteral("downLimit"), 1500);
        settings.setValue(QStringLiteral("defaultDir"), work->path());
        settings.setValue(QStringLiteral("autoLog"), false);
        settings.setValue(QStringLiteral("rememberPass"), true);
        // Puts the values into the file before the window is made and reads them.
        settings.sync();
    }
    window = new MainWindow;
    OptionDialog *options = window->optionsDialog();
    QCOMPARE(options->parent(), window);
    QVERIFY(options->windowFlags() & Qt::FramelessWindowHint);
    QCOMPARE(options->downloadLimit(), 1500);
    QCOMPARE(options->defaultDirectory(), work->path());
    QVERIFY(!options->autoLogin());
    QVERIFY(options->rememberPassword());
    // The option counts in KiB and the session in bytes: 1500 * 1024 = 1536000.
    QCOMPARE(window->gameTransfers()->session()->downloadLimit(), 1500 * 1024);

    // Changed in the dialog and closed with "Zamknij": the store has the new values.
    window->show();
    signIn();
    QVERIFY(child<QPushButton>("optionBtn")->isVisible());
    QTest::mouseClick(child<QPushButton>("optionBtn"), Qt::LeftButton);
    QVERIFY(options->isVisible());
    // A click toggles the box. It was on from the stored rememberPass, so the store must say false
    // after the dialog is closed.
    optionChild<QCheckBox>("checkBox")->click();
    optionChild<QSlider>("horizontalSlider")->setValue(900);
    const QString chosen = work->filePath(QStringLiteral("gry"));
    QDir().mkpath(chosen);
    // A real folder dialog would wait for a user; this function answers at once with the prepared
    // folder.
    options->setDirectoryChooser([&](QWidget *, const QString &, const QString &) { return chosen; });
    QTest::mouseClick(optionChild<QPushButton>("selectDirBtn"), Qt::LeftButton);
    QTest::mouseClick(optionChild<QPushButton>("hideBtn"), Qt::LeftButton);
    QVERIFY(!options->isVisible());
    const StoredOptions stored = SettingsStore().readOptions();
    QCOMPARE(stored.downLimit, 900);
    QCOMPARE(stored.defaultDir, chosen);
    QVERIFY(!stored.rememberPass);
    // Nobody touched this option in the dialog, so saving the others must leave it at the stored
    // false.
    QVERIFY(!stored.autoLog);

    // A default folder removed since: the download folder chooser starts at what is left.
    QVERIFY(QDir(chosen).removeRecursively());
    QString start;
    // Notes the folder the chooser is asked to start at and returns an empty string, as
    // QFileDialog does when the user cancels.
    window->gameTransfers()->setDirectoryChooser([&](QWidget *, const QString &, const QString &s) {
        start = s;
        return QString();
    });
    // Several buttons share this object name and they appear only after the sign-in, so the case
    // waits for more than one and then picks by the caption "pobierz".
    QTRY_VERIFY(window->findChildren<QPushButton *>(QStringLiteral("pushButton")).size() > 1);
    QPushButton *download = nullptr;
    for (QPushButton *b : window->findChildren<QPushButton *>(QStringLiteral("pushButton"))) {
        if (b->text() == QStringLiteral("pobierz"))
            download = b;
    }
    QVERIFY(download);
    QTRY_VERIFY(download->isVisible());
    // click() runs the connected slots before it returns, so the start folder can be compared
    // without waiting. The stored folder work/gry is gone, which leaves its parent, work.
    download->click();
    QCOMPARE(start, work->path());
}

// Shows that the slider acts on the session at once: no dialog is closed and nothing is saved
// between the move and the check.
void OptionsMainWindowTest::limitReachesSession()
{
    window = new MainWindow;
    TorrentSession *session = window->gameTransfers()->session();
    // With the settings file removed by init() the default applies: 4096 * 1024 = 4194304 bytes
    // per second.
    QCOMPARE(session->downloadLimit(), 4096 * 1024);
    // An odd value, so rounding to some slider step would show: 1001 * 1024 = 1025024.
    optionChild<QSlider>("horizontalSlider")->setValue(1001);
    QCOMPARE(session->downloadLimit(), 1001 * 1024);
    optionChild<QSlider>("horizontalSlider")->setValue(0);
    QCOMPARE(session->downloadLimit(), 0);
}

void OptionsMainWindowTest::bugReportButtonsStopReportTimer()
{
    window = new MainWindow;
    window->show();
    signIn();
    auto *timer = window->findChild<QTimer *>(QStringLiteral("reportTimer"));
    QVERIFY(timer->isActive());
    QCOMPARE(timer->interval(), 60000);
    // The service must hold the very timer that belongs to the window; with two timers, stopping
    // one would leave the other sending reports.
    QCOMPARE(window->reporting()->reportTimer(), timer);
    ReportDialog *report = window->optionsDialog()->reportDialog();
    // The first button is reached from the window, the second after the options are shown. The
    // strings are object names and have to match the widgets letter for letter, odd spelling
    // included.
    for (const char *button : {"reportBugButtton", "reportButton"}) {
        QPushButton *b = child<QPushButton>(button);
        QVERIFY(b);
        // Compares the characters; == on two char pointers would compare addresses.
        if (qstrcmp(button, "reportButton") == 0)
            window->optionsDialog()->showOptions();
        QVERIFY(b->isVisible());
        QTest::mouseClick(b, Qt::LeftButton);
        QVERIFY(report->isVisible());
        QVERIFY(!timer->isActive());
        QTest::mouseClick(report->findChild<QPushButton *>(QStringLiteral("closeReportDialogButton")),
                          Qt::LeftButton);
        QVERIFY(!report->isVisible());
        QVERIFY(timer->isActive());
    }

    // A bug report from the window: the shop gets the signed-in account's id and address.
    QTest::mouseClick(child<QPushButton>("reportBugButtton"), Qt::LeftButton);
    report->findChild<QTextEdit *>(QStringLiteral("textBrowser"))->setPlainText(QStringLiteral("test"));
    ModalAnswer answer(QStringLiteral("OK"));
    // The log already holds whatever came before, so its size is kept and only the bytes added
    // after it are searched.
    const qsizetype before = fileBytes(shop.dataDir() + QStringLiteral("/reports.log")).size();
    QTest::mouseClick(report->findChild<QPushButton *>(QStringLiteral("sendReportButton")), Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(answer.seen.size(), 1, 30000);
    const QByteArray line = fileBytes(shop.dataDir() + QStringLiteral("/reports.log")).mid(before);
    QVERIFY2(line.contains("\"user_id\": \"1001\""), line.constData());
    QVERIFY2(line.contains("\"description\": \"test\""), line.constData());
    QVERIFY(timer->isActive());
}

void OptionsMainWindowTest::bugReportBeforeSignInLeavesTimerQuiet()
{
    window = new MainWindow;
    window->show();
    // A refused sign-in is enough to show the bug report button.
    {
        // Lives only in this block, so its count covers just the box about the refused sign-in.
        ModalAnswer refused(QStringLiteral("OK"));
        child<QLineEdit>("mLogin")->setText(DemoShop::email);
        child<QLineEdit>("mPass")->setText(QStringLiteral("nie to hasło"));
        QTest::mouseClick(child<QPushButton>("logBtn"), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(refused.seen.size(), 1, 30000);
    }
    QPushButton *bug = child<QPushButton>("reportBugButtton");
    QTRY_VERIFY(bug->isVisible());
    auto *timer = window->findChild<QTimer *>(QStringLiteral("reportTimer"));
    ReportDialog *report = window->optionsDialog()->reportDialog();
    // Both ways of closing run in the same window, so the second round also shows that the dialog
    // can be opened again after the first.
    for (const bool escape : {false, true}) {
        QTest::mouseClick(bug, Qt::LeftButton);
        QVERIFY(report->isVisible());
        QVERIFY(!timer->isActive());
        if (escape)
            QTest::keyClick(report, Qt::Key_Escape);
        else
            QTest::mouseClick(report->findChild<QPushButton *>(QStringLiteral("closeReportDialogButton")),
                              Qt::LeftButton);
        QVERIFY(!report->isVisible());

        // The timer runs again, at the period of the first report: no tick on every turn of
        // the event loop.
        const qsizetype first = MessageLog::count();
        // A QTimer with an interval of 0 fires on each turn of the event loop and would log many
        // ticks within these 300 ms.
        QTest::qWait(300);
        QCOMPARE(MessageLog::since(first).count(QStringLiteral("void ReportingService::reportTimerTimeout()")), 0);
        QVERIFY2(timer->isActive(), escape ? "Escape" : "Zamknij");
        QCOMPARE(timer->interval(), ReportingService::firstIntervalMs);
    }
}

void OptionsMainWindowTest::reset_data()
{
    QTest::addColumn<QString>("button");
    QTest::newRow("OK") << "OK";
    QTest::newRow("Anuluj") << "Anuluj";
}

// The "OK" and "Anuluj" rows share the preparation up to the confirmation box. After it the
// cancelled row checks that nothing changed and returns, while the confirmed one follows the reset
// through to a new window.
void OptionsMainWindowTest::reset()
{
    if (!throwawayKeyring())
        QSKIP("needs the throw-away keyring of run-with-keyring.sh");
    QFETCH(QString, button);
    const bool confirmed = button == QLatin1String("OK");
    const QString record = work->filePath(QStringLiteral("restarted.txt"));
    // A started process inherits the environment, so the copy finds the path there, and main() can
    // end it before it runs any test.
    qputenv(restartRecordVariable, record.toLocal8Bit());

    // This window is given the function that restarts the program; the other windows in this
    // program are made without it.
    window = new MainWindow(Restart::restartApplication);
    window->show();
    signIn();
    // The library is built after the sign-in, a slice at a time: saved once it is there.
    QTRY_COMPARE_WITH_TIMEOUT(window->gameList()->entriesByCreation().size(), 3, 30000);
    window->optionsDialog()->setDownloadLimit(700);
    window->optionsDialog()->setDefaultDirectory(work->path());
    // Called by name through the meta-object, which works whatever the access level of the slot.
    // Within one thread it has finished when the call returns.
    QMetaObject::invokeMethod(window, "saveSettings");
    // The keyring write of the save is asynchronous.
    QTRY_COMPARE_WITH_TIMEOUT(PasswordStore().read(), DemoShop::password, 15000);
    QCOMPARE(SettingsStore().readOptions().downLimit, 700);
    QCOMPARE(SettingsStore().readLibrary().size(), 3);

    // A downloaded game and a resume file.
    const QString game = work->filePath(QStringLiteral("gry/Saper/data/saper.pak"));
    const QString resume = AccountCache::accountCacheDir(DemoShop::email) + QStringLiteral("/Saper.fastresume");
    QVERIFY(writeFile(game, "gra"));
    QVERIFY(writeFile(resume, "d8:file-format22:libtorrent resume filee"));
    // Taken as raw bytes just before the reset, so that "Anuluj" can be held to an unchanged file
    // and not merely to equal options.
    const QByteArray settingsBefore = fileBytes(SettingsStore().fileName());

    ModalAnswer answer(button);
    const qsizetype first = MessageLog::count();
    window->optionsDialog()->showOptions();
    // The confirmation box is modal, so this call returns only after ModalAnswer has clicked
    // inside the box's own event loop. That is why the answer is checked next without waiting.
    QTest::mouseClick(optionChild<QPushButton>("resetBtn"), Qt::LeftButton);
    QCOMPARE(answer.seen.size(), 1);
    QCOMPARE(answer.seen.first().title, QStringLiteral("Uwaga!"));
    QVERIFY(MessageLog::since(first).contains(confirmed ? QStringLiteral("reset") : QStringLiteral("anuluj")));
    // From the confirmation on, before the keyring has answered and the restart has begun,
    // no save reaches the settings file.
    QCOMPARE(window->isSettingsSaveBlocked(), confirmed);
    QCOMPARE(fileBytes(game), QByteArray("gra"));
    QCOMPARE(fileBytes(resume), QByteArray("d8:file-format22:libtorrent resume filee"));

    if (!confirmed) {
        QCOMPARE(fileBytes(SettingsStore().fileName()), settingsBefore);
        QCOMPARE(PasswordStore().read(), DemoShop::password);
        // Gives a copy started by mistake a second to write its record before the file is looked
        // for.
        QTest::qWait(1000);
        QVERIFY(!QFile::exists(record));
        return;
    }
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(record), 30000);
    QCOMPARE(fileBytes(record).split('\n').first(), QByteArray("marked"));
    // Looks at the keys and not for a missing file, since a cleared store may leave an empty file
    // behind.
    QVERIFY(QSettings(SettingsStore::organisationName, SettingsStore::applicationName()).allKeys().isEmpty());
    QVERIFY(PasswordStore().read().isEmpty());
    // Nothing is written again on the way out.
    const qsizetype beforeClose = MessageLog::count();
    // Deleted here and not in cleanup(), because the messages logged during its destruction are
    // checked next. The pointer is cleared so that cleanup() does not delete it again.
    delete window;
    window = nullptr;
    QVERIFY(MessageLog::since(beforeClose).contains(QStringLiteral("settings save blocked")));
    QVERIFY(QSettings(SettingsStore::organisationName, SettingsStore::applicationName()).allKeys().isEmpty());

    // The restarted client: default options, nothing remembered, no sign-in.
    shop.markLog();
    window = new MainWindow;
    window->show();
    OptionDialog *options = window->optionsDialog();
    QCOMPARE(options->downloadLimit(), 4096);
    QCOMPARE(options->defaultDirectory(), QDir::homePath());
    QVERIFY(options->autoLogin());
    QVERIFY(options->rememberPassword());
    QCOMPARE(child<QLineEdit>("mLogin")->text(), QString());
    QCOMPARE(child<QLineEdit>("mPass")->text(), QString());
    // Automatic sign-in is on by default, so a client that still had a password would send its
    // request within this second.
    QTest::qWait(1000);
    QCOMPARE(shop.loginRequests(), 0);
    QCOMPARE(fileBytes(game), QByteArray("gra"));
    QCOMPARE(fileBytes(resume), QByteArray("d8:file-format22:libtorrent resume filee"));
}

int main(int argc, char *argv[])
{
    // The client restarts this very program. The copy has to leave here, before a QApplication
    // exists, or it would run the whole test again.
    if (const std::optional<int> copy = runAsRestartedCopy(argc, argv, restartRecordVariable))
        return *copy;
    IsolatedHome home;
    // The address names a socket that does not exist, so password calls cannot reach the session
    // bus of whoever runs the tests. It is set before anything could connect.
    if (!throwawayKeyring())
        qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/corvane-bus");
    QApplication application(argc, argv);
    installTrustedCertificates();
    OptionsMainWindowTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_optionsmainwindow.moc"
