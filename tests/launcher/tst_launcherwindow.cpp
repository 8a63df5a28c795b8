/*
 * Creates MainWindow inside the test process and checks what its widgets show as its ClientUpdate
 * changes state. A test picks the outcome through the edition's update host: a dead local port
 * fails at once, a HostileServer stalls or misbehaves, and the shared https server hands out
 * whatever page the test has written. Each test gets its own program directory and record path,
 * but the files under serverRoot stay from test to test, so a test that uses https writes its page
 * first. Texts are Polish unless the test installs a translator, which it must remove again.
 */
#include "buildsettings.h"
#include "hostileserver.h"
#include "launcherdirectory.h"
#include "launchertestsupport.h"
#include "mainwindow.h"

#include <QtTest>
#include <QDesktopServices>
#include <QFontDatabase>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTranslator>

using State = ClientUpdate::State;

// Records the pages the window asks the desktop to open.
class UrlRecorder : public QObject
{
    Q_OBJECT
public:
    // Keeps every call in order, so a comparison with a list of one address also proves that
    // nothing was opened twice.
    QList<QUrl> opened;
public slots:
    // QDesktopServices finds this slot by its name, given as the string "open" in setUrlHandler; a
    // rename has to be made in both places.
    void open(const QUrl &url) { opened << url; }
};

// The launcher's window: its form and what it shows in each state.
class TestLauncherWindow : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void form_data();
    void form();
    void raiseOrderAndWindowKind();
    void failedCheckShowsRetryAndClose();
    void failureSaysWhatHappened_data();
    void failureSaysWhatHappened();
    void mismatchingDownloadShowsTheError();
    void closeWhileWaiting_data();
    void closeWhileWaiting();
    void clientThatCannotStart();
    void uncheckedStartShowsWhy();
    void retryShowsTheCheckingState();
    void noWriteRights_data();
    void noWriteRights();
    void helpLinkPerEdition_data();
    void helpLinkPerEdition();
    void progress_data();
    void progress();
    void draggingMovesTheWindow();
    void catalogues_data();
    void catalogues();
    void czechTexts();
    void englishTexts();
    // Last: the hand-over ends the application's event loop.
    void startingTheClient();

private:
    Edition editionOn(const QString &code, const QString &host) const;
    // Presses the button inside the application's own event loop, as the program runs;
    // the code the loop ends with (-99: it did not end).
    int exitCodeOfPressing(QPushButton *button);
    // Gives null when no child has this name and type. The callers use the result unchecked, so
    // the names passed here must match the object names of the form.
    template<typename T> T *child(MainWindow &w, const char *name)
    {
        return w.findChild<T *>(QLatin1String(name));
    }

    QTemporaryDir tmp;
    QString ca, serverRoot, appDir;
    UpdateServer https;
    QByteArray newClient;
    int dirCount = 0;
    // Nothing listens here: every check fails at once.
    const QString deadHost = QStringLiteral("127.0.0.1:9");
};

void TestLauncherWindow::initTestCase()
{
    ca = tmp.path() + QStringLiteral("/ca");
    serverRoot = tmp.path() + QStringLiteral("/server");
    QVERIFY(makeCertificateAuthority(ca));
    // The update server's own CA and the demo CA of the hostile servers.
    QSslConfiguration config = QSslConfiguration::defaultConfiguration();
    // This replaces the default list, so connections made later trust these two authorities and no
    // others. It has to happen before a window opens its first connection.
    config.setCaCertificates(QSslCertificate::fromPath(ca + QStringLiteral("/ca.pem"))
                             + QSslCertificate::fromPath(HostileServer::caFile()));
    QSslConfiguration::setDefaultConfiguration(config);
    QVERIFY(QDir().mkpath(serverRoot + QStringLiteral("/pages")));
    QVERIFY(QDir().mkpath(serverRoot + QStringLiteral("/files")));
    QFile program(QStringLiteral(RECORDING_CLIENT));
    QVERIFY(program.open(QIODevice::ReadOnly));
    newClient = program.readAll();
    QVERIFY(https.start(serverRoot, ca));
}

void TestLauncherWindow::init()
{
    appDir = tmp.path() + QStringLiteral("/app%1").arg(++dirCount);
    QVERIFY(QDir().mkpath(appDir));
    // Clients started by the window inherit this variable. The number is the one in the directory
    // name, so the first test uses app1 and record1.txt.
    qputenv("LAUNCHER_TEST_RECORD", QFile::encodeName(tmp.path() + QStringLiteral("/record%1.txt").arg(dirCount)));
}

void TestLauncherWindow::cleanup()
{
    // noWriteRights makes the directory immutable; cleared here, the attribute is gone however
    // that test ended.
    changeAttributes(QStringLiteral("-i"), appDir);
}

// Works on a copy of the edition and changes only the host, so the file names, the update page and
// the help link stay those of the real edition.
Edition TestLauncherWindow::editionOn(const QString &code, const QString &host) const
{
    Edition edition = editionFor(code);
    edition.updateHost = host;
    return edition;
}

void TestLauncherWindow::form_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("className");
    QTest::addColumn<QRect>("geometry");
    QTest::addColumn<QString>("text");

    // The buttons cover rows 77 to 104 and the progress bar rows 80 to 99 of the same area, so
    // they cannot be shown together: the failed state shows the buttons, the checking state the
    // bar.
    QTest::newRow("retryButton") << "retryButton" << "QPushButton" << QRect(10, 77, 150, 28) << "Ponów próbę";
    // The empty text here and for the progress bar is never compared, since only buttons have
    // their text checked.
    QTest::newRow("label") << "label" << "QLabel" << QRect(10, 32, 381, 81) << QString();
    QTest::newRow("progressBar") << "progressBar" << "QProgressBar" << QRect(10, 80, 381, 20) << QString();
    QTest::newRow("closeButton") << "closeButton" << "QPushButton" << QRect(240, 77, 150, 28) << "Zamknij";
    QTest::newRow("closeSmallButton") << "closeSmallButton" << "QPushButton" << QRect(370, 10, 21, 31) << "X";
    QTest::newRow("moreInfoButton") << "moreInfoButton" << "QPushButton" << QRect(10, 107, 381, 30)
                                    << "więcej informacji o aktualizacji";
}

void TestLauncherWindow::form()
{
    QFETCH(QString, name);
    QFETCH(QString, className);
    QFETCH(QRect, geometry);
    QFETCH(QString, text);

    MainWindow w(editionOn(QStringLiteral("pl"), deadHost), appDir);
    // Searched as a plain QWidget, so that a widget of the wrong class is still found and fails
    // the class comparison with a clear message.
    QWidget *widget = w.findChild<QWidget *>(name);
    QVERIFY(widget);
    QCOMPARE(widget->metaObject()->className(), className);
    // The geometry is relative to the parent, so it means something only once the parent is known
    // to be the central widget.
    QCOMPARE(widget->parentWidget(), w.centralWidget());
    QCOMPARE(widget->geometry(), geometry);
    if (auto *button = qobject_cast<QPushButton *>(widget))
        QCOMPARE(button->text(), text);
}

void TestLauncherWindow::raiseOrderAndWindowKind()
{
    MainWindow w(editionOn(QStringLiteral("pl"), deadHost), appDir);
    QStringList order;
    // Qt keeps child widgets in stacking order, lowest first. The label covers rows 32 to 112 and
    // thus overlaps the big buttons; were it above them, it would take their clicks.
    for (QObject *o : w.centralWidget()->children())
        if (o->isWidgetType())
            order << o->objectName();
    // Raised last is on top.
    QCOMPARE(order, (QStringList{"label", "progressBar", "closeButton", "retryButton",
                                 "closeSmallButton", "moreInfoButton"}));
    QCOMPARE(w.objectName(), QStringLiteral("MainWindow"));
    QCOMPARE(w.size(), QSize(400, 142));
    QVERIFY(w.windowFlags() & Qt::FramelessWindowHint);
    QVERIFY(w.testAttribute(Qt::WA_TranslucentBackground));
    QCOMPARE(w.contextMenuPolicy(), Qt::NoContextMenu);
    QCOMPARE(w.windowTitle(), QStringLiteral("LumoDownloader Launcher"));
    QVERIFY(!child<QProgressBar>(w, "progressBar")->isTextVisible());
    // The style sheets name the embedded fonts and the button image.
    QVERIFY(QFile::exists(QStringLiteral(":/Corvane/pl/Corvane/pl/button-orange-28.png")));
    QVERIFY(QFile::exists(QStringLiteral(":/images/ikonka.png")));
    // Qt replaces a missing font family by another without an error, so only this check would
    // notice a font that was not loaded.
    for (const char *family : {"TitilliumText25L", "TitilliumMaps26L", "TitilliumMaps29L"})
        QVERIFY2(QFontDatabase::families().contains(QLatin1String(family)), family);
}

void TestLauncherWindow::failedCheckShowsRetryAndClose()
{
    MainWindow w(editionOn(QStringLiteral("pl"), deadHost), appDir);
    w.show();
    // qWaitFor runs the event loop while it waits. The 30 seconds are an upper bound; the dead
    // port normally refuses the connection at once.
    QVERIFY(QTest::qWaitFor([&] { return w.clientUpdate()->state() == State::Failed; }, 30000));
    QCOMPARE(child<QLabel>(w, "label")->text(),
             QStringLiteral("Wystąpił błąd\nNie można połączyć się z serwerem aktualizacji."));
    QVERIFY(child<QPushButton>(w, "retryButton")->isVisible());
    QVERIFY(child<QPushButton>(w, "closeButton")->isVisible());
    // The large close button is there instead, so the failed state offers just one way to close.
    QVERIFY(!child<QPushButton>(w, "closeSmallButton")->isVisible());
    QVERIFY(!child<QProgressBar>(w, "progressBar")->isVisible());
    QVERIFY(child<QPushButton>(w, "moreInfoButton")->isVisible());
}

void TestLauncherWindow::failureSaysWhatHappened_data()
{
    QTest::addColumn<HostileServer::Behaviour>("behaviour");
    QTest::addColumn<QString>("text");
    // Neither reply comes to an end, so the window can reach the failed state only if the update
    // stops reading by itself.
    QTest::newRow("endless error page") << HostileServer::Behaviour::EndlessErrorBody
                                        << "Wystąpił błąd\nSerwer odpowiedział błędem 503.";
    QTest::newRow("endless page") << HostileServer::Behaviour::EndlessBody
                                  << "Wystąpił błąd\nNieczytelna odpowiedź serwera aktualizacji.";
}

// The failed state names the cause, not only that there was one.
void TestLauncherWindow::failureSaysWhatHappened()
{
    QFETCH(HostileServer::Behaviour, behaviour);
    QFETCH(QString, text);
    // The second argument asks for TLS, which is needed because the window fetches its update page
    // over https.
    HostileServer server(behaviour, true);
    QVERIFY(server.port());
    MainWindow w(editionOn(QStringLiteral("pl"), server.hostAndPort()), appDir);
    w.show();
    QVERIFY(QTest::qWaitFor([&] { return w.clientUpdate()->state() == State::Failed; }, 30000));
    QCOMPARE(child<QLabel>(w, "label")->text(), text);
    QVERIFY(child<QPushButton>(w, "retryButton")->isVisible());
    QVERIFY(child<QPushButton>(w, "closeButton")->isVisible());
}

int TestLauncherWindow::exitCodeOfPressing(QPushButton *button)
{
    QTimer watchdog;
    watchdog.setSingleShot(true);
    // Ends a loop that nothing else would end. The timer is local, so it is gone when this method
    // returns and cannot stop a later loop.
    connect(&watchdog, &QTimer::timeout, qApp, [] { QCoreApplication::exit(-99); });
    watchdog.start(60000);
    // The click must happen while exec() runs, because an exit requested before the loop starts
    // has no effect. A timer of 0 ms fires as soon as the loop turns. With a null button the loop
    // just runs until the launcher ends by itself.
    if (button)
        QTimer::singleShot(0, button, [button] { QTest::mouseClick(button, Qt::LeftButton); });
    return QApplication::exec();
}

void TestLauncherWindow::closeWhileWaiting_data()
{
    QTest::addColumn<bool>("downloading");
    QTest::newRow("checking: the page never comes") << false;
    QTest::newRow("downloading: cut off mid-way, kept open") << true;
}

// The frameless window can be closed while it waits on a server that never answers: its
// small close button shows while it checks and while it downloads, and ends the launcher.
void TestLauncherWindow::closeWhileWaiting()
{
    QFETCH(bool, downloading);
    const QByteArray oldClient = "old client";
    {
        // The block closes the file, and so flushes it, before the window looks at the client.
        QFile f(appDir + QStringLiteral("/VyxDownloader"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(oldClient);
    }
    // For the check the page itself never comes. For the download the https server delivers the
    // page, and the file it names stalls after its headers and part of the body.
    HostileServer stalling(downloading ? HostileServer::Behaviour::HeadersThenSilence
                                       : HostileServer::Behaviour::Silent, true);
    QVERIFY(stalling.port());
    QString host = stalling.hostAndPort();
    if (downloading) {
        QFile page(serverRoot + QStringLiteral("/pages/updateVYXD"));
        QVERIFY(page.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // The digest belongs to newClient and not to the "old client" on disk, so the window has
        // to start a download.
        page.write(dataSha1(newClient).toLatin1() + "|" + stalling.url(QStringLiteral("/files/c")).toEncoded());
        host = https.baseUrl().mid(QStringLiteral("https://").size());
    }
    {
        MainWindow w(editionOn(QStringLiteral("pl"), host), appDir);
        w.show();
        const State waiting = downloading ? State::Downloading : State::Checking;
        // The state can change before the connection reaches the server, so both are awaited; the
        // close then really interrupts an open connection.
        QVERIFY(QTest::qWaitFor([&] { return w.clientUpdate()->state() == waiting && stalling.connections() == 1; },
                                30000));
        // Waits for the first bytes of the body, so that a download is under way when the window
        // closes.
        if (downloading)
            QVERIFY(QTest::qWaitFor([&] { return stalling.bodyBytesSent() > 0; }, 30000));
        auto *close = child<QPushButton>(w, "closeSmallButton");
        QVERIFY(close->isVisible());
        QVERIFY(close->isEnabled());
        QCOMPARE(exitCodeOfPressing(close), 0);
        // Closing is not a failure: the update is still in its waiting state when the loop has
        // ended with 0.
        QCOMPARE(w.clientUpdate()->state(), waiting);
    }
    // Whatever was downloaded went with the window; the old client is whole.
    QCOMPARE(QDir(appDir).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList{QStringLiteral("VyxDownloader")});
    QFile f(appDir + QStringLiteral("/VyxDownloader"));
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), oldClient);
}

// A client that cannot be started is said to be so, never announced as starting, and the
// launcher then ends with a code that is not 0.
void TestLauncherWindow::clientThatCannotStart()
{
    {
        QFile f(appDir + QStringLiteral("/VyxDownloader"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(newClient);
        // The content matches the digest on the page, so the update goes straight to the start,
        // which fails for want of the execute bit.
        QVERIFY(f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner));
        QFile page(serverRoot + QStringLiteral("/pages/updateVYXD"));
        QVERIFY(page.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // Nothing follows the bar, since no download is expected and no address is needed.
        page.write(dataSha1(newClient).toLatin1() + "|");
    }
    const QString host = https.baseUrl().mid(QStringLiteral("https://").size());
    MainWindow w(editionOn(QStringLiteral("pl"), host), appDir);
    QStringList shown;
    // Qt calls slots in the order of their connection, so the label is read after the slots
    // connected while the window was built have run.
    connect(w.clientUpdate(), &ClientUpdate::stateChanged, this,
            [&] { shown << child<QLabel>(w, "label")->text(); });
    w.show();
    QVERIFY(QTest::qWaitFor([&] { return w.clientUpdate()->state() == State::Failed; }, 30000));
    QCOMPARE(child<QLabel>(w, "label")->text(),
             QStringLiteral("Wystąpił błąd\nNie udało się uruchomić Downloadera."));
    // The final text cannot show what stood there before it. The collected texts prove that the
    // start was not announced even for a moment.
    QVERIFY2(!shown.contains(QStringLiteral("Uruchamiam Downloader...")), qPrintable(shown.join(u'|')));
    QCOMPARE(exitCodeOfPressing(child<QPushButton>(w, "closeButton")), 1);
}

// The update server cannot be reached, but a client is on disk: the window says why for a
// moment, then the launcher starts that client and ends.
void TestLauncherWindow::uncheckedStartShowsWhy()
{
    {
        QFile f(appDir + QStringLiteral("/VyxDownloader"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        // A script that hands over to the recording client, with "$@" keeping each argument whole.
        // It leaves a record like the real client, although its own content is different.
        f.write("#!/bin/sh\nexec '" RECORDING_CLIENT "' \"$@\"\n");
        QVERIFY(f.setPermissions(f.permissions() | QFileDevice::ExeOwner));
    }
    MainWindow w(editionOn(QStringLiteral("pl"), deadHost), appDir);
    QStringList shown;
    // Notes at each state change whether the window could be closed, in step with the texts in
    // shown.
    QList<bool> closable;
    connect(w.clientUpdate(), &ClientUpdate::stateChanged, this, [&] {
        shown << child<QLabel>(w, "label")->text();
        closable << child<QPushButton>(w, "closeSmallButton")->isVisible();
    });
    w.show();
    // No button is pressed: the launcher has to end by itself after starting the client, and with
    // 0, although the check failed.
    QCOMPARE(exitCodeOfPressing(nullptr), 0);
    // Exactly two changes: first the warning with its reason, then the start.
    QCOMPARE(shown.size(), 2);
    QCOMPARE(shown.first(), QStringLiteral("Wystąpił błąd\nNie można połączyć się z serwerem aktualizacji.\n"
                                           "Uruchamiam Downloader bez sprawdzenia..."));
    QVERIFY(closable.first());
    QCOMPARE(shown.last(), QStringLiteral("Uruchamiam Downloader..."));
    const QString record = tmp.path() + QStringLiteral("/record%1.txt").arg(dirCount);
    // The client writes its record on its own time, after the launcher's loop has ended, so the
    // test polls for it.
    QVERIFY(QTest::qWaitFor([&] { return readRecord(record).contains(QLatin1String("time ")); }, 30000));
    // The argument tells the client that it was started without a check.
    QVERIFY(readRecord(record).contains(QLatin1String("\narg --update-not-checked\n")));
}

void TestLauncherWindow::mismatchingDownloadShowsTheError()
{
    const QByteArray oldClient = "old client";
    {
        QFile f(appDir + QStringLiteral("/VyxDownloader"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(oldClient);
        QFile page(serverRoot + QStringLiteral("/pages/updateVYXD"));
        QVERIFY(page.open(QIODevice::WriteOnly | QIODevice::Truncate));
        page.write(dataSha1(newClient).toLatin1() + "|" + https.baseUrl().toLatin1() + "/files/tampered");
        QFile tampered(serverRoot + QStringLiteral("/files/tampered"));
        QVERIFY(tampered.open(QIODevice::WriteOnly));
        // One byte more than the announced client, so the transfer succeeds and only the digest
        // can reveal the difference.
        tampered.write(newClient + "x");
    }
    const QString host = https.baseUrl().mid(QStringLiteral("https://").size());
    MainWindow w(editionOn(QStringLiteral("pl"), host), appDir);
    w.show();
    // Shows how the address is put together: https, the host of the edition, then its update page.
    QCOMPARE(w.clientUpdate()->updateUrl(), https.baseUrl() + QStringLiteral("/pages/updateVYXD"));
    QVERIFY(QTest::qWaitFor([&] { return w.clientUpdate()->state() == State::Failed; }, 30000));
    QCOMPARE(child<QLabel>(w, "label")->text(),
             QStringLiteral("Wystąpił błąd\nPobrany plik jest niekompletny lub uszkodzony."));
    QVERIFY(child<QPushButton>(w, "retryButton")->isVisible());
    QVERIFY(child<QPushButton>(w, "closeButton")->isVisible());
    QFile f(appDir + QStringLiteral("/VyxDownloader"));
    QVERIFY(f.open(QIODevice::ReadOnly));
    // The failed download must not have touched the client on disk.
    QCOMPARE(f.readAll(), oldClient);
}

void TestLauncherWindow::retryShowsTheCheckingState()
{
    MainWindow w(editionOn(QStringLiteral("pl"), deadHost), appDir);
    w.show();
    QVERIFY(QTest::qWaitFor([&] { return w.clientUpdate()->state() == State::Failed; }, 30000));
    // Created after the first failure, so it counts only the changes caused by the retry.
    QSignalSpy states(w.clientUpdate(), &ClientUpdate::stateChanged);
    // The click is handled before mouseClick returns, and no event loop runs before the next
    // checks. The new failure therefore cannot arrive until the checking state has been examined.
    QTest::mouseClick(child<QPushButton>(w, "retryButton"), Qt::LeftButton);
    QCOMPARE(child<QLabel>(w, "label")->text(), QStringLiteral("Proszę czekać. Trwa sprawdzanie aktualizacji."));
    QVERIFY(child<QProgressBar>(w, "progressBar")->isVisible());
    QVERIFY(!child<QPushButton>(w, "retryButton")->isVisible());
    QVERIFY(!child<QPushButton>(w, "closeButton")->isVisible());
    QVERIFY(QTest::qWaitFor([&] { return w.clientUpdate()->state() == State::Failed; }, 30000));
    // One change to Checking and one back to Failed.
    QCOMPARE(states.size(), 2);
}

void TestLauncherWindow::noWriteRights_data()
{
    QTest::addColumn<QString>("code");
    // Says whether the test installs the catalogue of this code. Rows with false expect the text
    // that the program shows without a translator.
    QTest::addColumn<bool>("translated");
    // A "%1" in the text stands for the program directory, which is known only when the test runs.
    QTest::addColumn<QString>("text");
#ifdef Q_OS_WIN
    const QString polish = QStringLiteral("Brak praw zapisu. Proszę \nuruchomić Vyx Downloader klikając prawym \n"
                                          "i wybierając z listy 'Uruchom jako administrator'");
    QTest::newRow("pl") << "pl" << false << polish;
    QTest::newRow("en") << "en" << false << polish;
    // English without any catalogue, so on Windows this edition gets a different text from the
    // program itself.
    QTest::newRow("cz") << "cz" << false << QStringLiteral("No write rights. Please \nright click on Vyx Downloader and \n"
                                                           " choose 'Run as administrator'");
#else
    // Linux has no administrator to run as: each edition says what to do there, with the folder.
    QTest::newRow("pl") << "pl" << false
                        << "Brak praw zapisu w %1.\nFolder musi być Twój (chown, chmod u+w).\n"
                           "Uruchom program ponownie, ale nie jako root.";
    QTest::newRow("en") << "en" << true
                        << "No permission to write in %1.\nThe folder must be yours (chown, chmod u+w).\n"
                           "Start the program again, but not as root.";
    QTest::newRow("cz") << "cz" << true
                        << "Chybí oprávnění k zápisu do %1.\nSložka musí být vaše (chown, chmod u+w).\n"
                           "Spusťte program znovu, ale ne jako root.";
    QTest::newRow("ru") << "ru" << true
                        << "Нет прав на запись в %1.\nПапка должна быть вашей (chown, chmod u+w).\n"
                           "Запустите программу снова, но не от root.";
#endif
}

void TestLauncherWindow::noWriteRights()
{
    QFETCH(QString, code);
    QFETCH(bool, translated);
    QFETCH(QString, text);
    if (!changeAttributes(QStringLiteral("+i"), appDir))
        QSKIP("chattr is not supported here");
    QTranslator translator;
    if (translated) {
        // QTranslator also tries the name with ".qm" added, so the suffix is left out here.
        QVERIFY(translator.load(QStringLiteral(":/launcher_") + code));
        QCoreApplication::installTranslator(&translator);
    }
    // Declared after the translator, so it runs while that object still exists, and the next test
    // sees Polish again. Removing a translator that was never installed does nothing.
    auto remove = qScopeGuard([&] { QCoreApplication::removeTranslator(&translator); });

    MainWindow w(editionOn(code, deadHost), appDir);
    w.show();
    // Compared without waiting: the directory is already known to be unwritable when show()
    // returns, and no server is asked.
    QCOMPARE(w.clientUpdate()->state(), State::NoWriteRights);
    // arg() is called only for a text with a place to fill, because Qt prints a warning when there
    // is none.
    QCOMPARE(child<QLabel>(w, "label")->text(), text.contains(QLatin1String("%1")) ? text.arg(appDir) : text);
    // A retry would not help here, so closing is the only choice left besides the help link.
    QVERIFY(child<QPushButton>(w, "closeSmallButton")->isVisible());
    QVERIFY(!child<QProgressBar>(w, "progressBar")->isVisible());
    QVERIFY(!child<QPushButton>(w, "retryButton")->isVisible());
    QVERIFY(!child<QPushButton>(w, "closeButton")->isVisible());
}

void TestLauncherWindow::helpLinkPerEdition_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<bool>("visible");
    QTest::newRow("pl") << "pl" << true;
    QTest::newRow("en") << "en" << true;
    QTest::newRow("ru") << "ru" << true;
    QTest::newRow("cz hides the link") << "cz" << false;
}

void TestLauncherWindow::helpLinkPerEdition()
{
    QFETCH(QString, code);
    QFETCH(bool, visible);

    UrlRecorder recorder;
    // Takes over https addresses, so the click is recorded and no browser opens on the machine
    // that runs the test.
    QDesktopServices::setUrlHandler(QStringLiteral("https"), &recorder, "open");
    // The handler must be unset before recorder is destroyed. The guard is declared after it and
    // therefore runs first.
    auto unset = qScopeGuard([] { QDesktopServices::unsetUrlHandler(QStringLiteral("https")); });

    MainWindow w(editionOn(code, deadHost), appDir);
    w.show();
    auto *link = child<QPushButton>(w, "moreInfoButton");
    QCOMPARE(link->isVisible(), visible);
    QVERIFY(QTest::qWaitFor([&] { return w.clientUpdate()->state() == State::Failed; }, 30000));
    // Checked a second time because the change to the failed state shows and hides buttons and
    // must leave the link as the edition wants it.
    QCOMPARE(link->isVisible(), visible);
    // A hidden link cannot be clicked, so this row ends here.
    if (!visible)
        return;
    QTest::mouseClick(link, Qt::LeftButton);
    // The same help page, on HELP_HOST, for every edition.
    QCOMPARE(recorder.opened, QList<QUrl>{QUrl(QStringLiteral("https://" HELP_HOST "/Pomoc.aspx?p=9"))});
}

void TestLauncherWindow::progress_data()
{
    QTest::addColumn<qint64>("received");
    QTest::addColumn<qint64>("total");
    QTest::addColumn<int>("value");
    QTest::addColumn<QString>("text");
    QTest::newRow("1 of 3") << qint64(1) << qint64(3) << 33 << "Dostępna nowa wersja! Ściągnięto 33%";
    QTest::newRow("1 of 2") << qint64(1) << qint64(2) << 50 << "Dostępna nowa wersja! Ściągnięto 50%";
    // Two thirds are 66.7 percent and must show as 67: the value is rounded, not cut off. One
    // third, 33.3 percent, gives 33.
    QTest::newRow("2 of 3") << qint64(2) << qint64(3) << 67 << "Dostępna nowa wersja! Ściągnięto 67%";
    // A total of -1 means that the server named no length. No percentage can be worked out, so the
    // bar stays at 0 and the text carries no number.
    QTest::newRow("size unknown keeps the start text") << qint64(5) << qint64(-1) << 0 << "Dostępna nowa wersja!";
}

void TestLauncherWindow::progress()
{
    QFETCH(qint64, received);
    QFETCH(qint64, total);
    QFETCH(int, value);
    QFETCH(QString, text);

    MainWindow w(editionOn(QStringLiteral("pl"), deadHost), appDir);
    // The window follows the update's signals: the download has started.
    emit w.clientUpdate()->stateChanged(State::Downloading);
    // No event loop runs between the emitted signals and the checks, so a failure from the dead
    // host cannot overwrite the text.
    emit w.clientUpdate()->downloadProgress(received, total);
    QCOMPARE(child<QProgressBar>(w, "progressBar")->value(), value);
    QCOMPARE(child<QLabel>(w, "label")->text(), text);
}

void TestLauncherWindow::startingTheClient()
{
    {
        QFile f(appDir + QStringLiteral("/VyxDownloader"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(newClient);
        f.setPermissions(f.permissions() | QFileDevice::ExeOwner);
        QFile page(serverRoot + QStringLiteral("/pages/updateVYXD"));
        QVERIFY(page.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // The digest matches the file just written, so the window goes from checking to starting
        // without a download, and the address can stay empty.
        page.write(dataSha1(newClient).toLatin1() + "|");
    }
    const QString host = https.baseUrl().mid(QStringLiteral("https://").size());
    MainWindow w(editionOn(QStringLiteral("pl"), host), appDir);
    w.show();
    QVERIFY(QTest::qWaitFor([&] { return w.clientUpdate()->state() == State::Starting; }, 30000));
    // The bar is full although nothing was downloaded, so the start looks the same with and
    // without an update.
    QCOMPARE(child<QProgressBar>(w, "progressBar")->value(), 100);
    QCOMPARE(child<QLabel>(w, "label")->text(), QStringLiteral("Uruchamiam Downloader..."));
    QVERIFY(child<QPushButton>(w, "closeSmallButton")->isVisible());
}

void TestLauncherWindow::draggingMovesTheWindow()
{
    MainWindow w(editionOn(QStringLiteral("pl"), deadHost), appDir);
    w.move(100, 100);
    w.show();
    // A window manager may adjust the position asked for, so the starting point is read only after
    // the window is on the screen.
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    const QPoint start = w.pos();
    // Pressed on the status text: the label passes the press on to the window.
    QWidget *label = child<QLabel>(w, "label");
    const QPointF local(50, 10);
    // A mouse event carries both positions. The global one matters for dragging, because the local
    // one shifts as the window moves under the pointer.
    const QPointF global = label->mapToGlobal(local);
    QMouseEvent press(QEvent::MouseButtonPress, local, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(label, &press);
    const QPointF moved = global + QPointF(40, 25);
    // A move event names no button of its own; the held left button stands in the separate set of
    // pressed buttons.
    QMouseEvent move(QEvent::MouseMove, label->mapFromGlobal(moved), moved, Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(label, &move);
    // The pointer went 40 to the right and 25 down, and the window must follow by exactly that
    // much.
    QCOMPARE(w.pos(), start + QPoint(40, 25));

    // Moving without the left button held leaves the window where it is.
    const QPointF further = moved + QPointF(30, 30);
    // No release was sent after the press, so the window has to judge by the buttons held in this
    // event and not by remembering the press.
    QMouseEvent hover(QEvent::MouseMove, label->mapFromGlobal(further), further, Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(label, &hover);
    QCOMPARE(w.pos(), start + QPoint(40, 25));
}

void TestLauncherWindow::catalogues_data()
{
    QTest::addColumn<QString>("code");
    for (const char *code : {"pl", "en", "cz", "ru"})
        QTest::newRow(code) << QString::fromLatin1(code);
}

void TestLauncherWindow::catalogues()
{
    QFETCH(QString, code);
    QTranslator translator;
    // load() returns false for a missing or unreadable catalogue, which makes this a check that
    // all four are embedded in the program.
    QVERIFY(translator.load(QStringLiteral(":/launcher_") + code));
}

void TestLauncherWindow::czechTexts()
{
    QTranslator translator;
    QVERIFY(translator.load(QStringLiteral(":/launcher_cz")));
    // Installed before the window is built, so the texts set during construction are translated as
    // well.
    QCoreApplication::installTranslator(&translator);
    auto remove = qScopeGuard([&] { QCoreApplication::removeTranslator(&translator); });

    MainWindow w(editionOn(QStringLiteral("cz"), deadHost), appDir);
    w.show();
    QCOMPARE(child<QLabel>(w, "label")->text(), QStringLiteral("Čekejte, prosím. Aktualizace se stahuje."));
    QCOMPARE(child<QPushButton>(w, "retryButton")->text(), QStringLiteral("Opakovat"));
    QCOMPARE(child<QPushButton>(w, "closeButton")->text(), QStringLiteral("Zavřít"));
    // The real failure has to arrive first. Otherwise it could come later and replace the texts of
    // the states emitted below.
    QVERIFY(QTest::qWaitFor([&] { return w.clientUpdate()->state() == State::Failed; }, 30000));
    QCOMPARE(child<QLabel>(w, "label")->text(),
             QStringLiteral("Došlo k chybě\nNelze se připojit k aktualizačnímu serveru."));
    // Only the signal is emitted; the update itself stays in its failed state, and the window
    // shows what the signal says.
    emit w.clientUpdate()->stateChanged(State::Downloading);
    QCOMPARE(child<QLabel>(w, "label")->text(), QStringLiteral("K dispozici je nová verze!"));
    emit w.clientUpdate()->downloadProgress(1, 3);
    QCOMPARE(child<QLabel>(w, "label")->text(), QStringLiteral("K dispozici je nová verze! Staženo 33%"));
    // A state that passes too quickly to be caught in a real update, reached here without a
    // server.
    emit w.clientUpdate()->stateChanged(State::Writing);
    QCOMPARE(child<QLabel>(w, "label")->text(), QStringLiteral("Ukládání nové verze na disk."));
}

// The English edition's launcher speaks English, its small close button included.
void TestLauncherWindow::englishTexts()
{
    QTranslator translator;
    QVERIFY(translator.load(QStringLiteral(":/launcher_en")));
    QCoreApplication::installTranslator(&translator);
    auto remove = qScopeGuard([&] { QCoreApplication::removeTranslator(&translator); });

    MainWindow w(editionOn(QStringLiteral("en"), deadHost), appDir);
    w.show();
    QCOMPARE(child<QLabel>(w, "label")->text(), QStringLiteral("Please wait. Checking for updates."));
    QCOMPARE(child<QPushButton>(w, "retryButton")->text(), QStringLiteral("Try again"));
    QCOMPARE(child<QPushButton>(w, "closeButton")->text(), QStringLiteral("Close"));
    // The button shows only an "X", so its spoken name for a screen reader is a separate text that
    // needs its own translation.
    QCOMPARE(child<QPushButton>(w, "closeSmallButton")->accessibleName(), QStringLiteral("Close"));
    QCOMPARE(child<QPushButton>(w, "moreInfoButton")->text(), QStringLiteral("more about this update"));
    QVERIFY(QTest::qWaitFor([&] { return w.clientUpdate()->state() == State::Failed; }, 30000));
    QCOMPARE(child<QLabel>(w, "label")->text(),
             QStringLiteral("An error occurred\nCannot connect to the update server."));
    emit w.clientUpdate()->stateChanged(State::Downloading);
    // One of four bytes makes the 25 percent expected in the next line.
    emit w.clientUpdate()->downloadProgress(1, 4);
    QCOMPARE(child<QLabel>(w, "label")->text(), QStringLiteral("A new version is available! Downloaded 25%"));
    emit w.clientUpdate()->stateChanged(State::Writing);
    QCOMPARE(child<QLabel>(w, "label")->text(), QStringLiteral("Saving the new version to disk"));
}

// Creates a full QApplication, which widgets, fonts and style sheets need; the guiless variant
// would not do here.
QTEST_MAIN(TestLauncherWindow)
#include "tst_launcherwindow.moc"
