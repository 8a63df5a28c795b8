#include "buildsettings.h"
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
    QList<QUrl> opened;
public slots:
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
    void mismatchingDownloadShowsTheError();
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
    trustCertificateAuthority(ca + QStringLiteral("/ca.pem"));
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
    qputenv("LAUNCHER_TEST_RECORD", QFile::encodeName(tmp.path() + QStringLiteral("/record%1.txt").arg(dirCount)));
}

void TestLauncherWindow::cleanup()
{
    changeAttributes(QStringLiteral("-i"), appDir);
}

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

    QTest::newRow("retryButton") << "retryButton" << "QPushButton" << QRect(10, 77, 150, 28) << "Ponów próbę";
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
    QWidget *widget = w.findChild<QWidget *>(name);
    QVERIFY(widget);
    QCOMPARE(widget->metaObject()->className(), className);
    QCOMPARE(widget->parentWidget(), w.centralWidget());
    QCOMPARE(widget->geometry(), geometry);
    if (auto *button = qobject_cast<QPushButton *>(widget))
        QCOMPARE(button->text(), text);
}

void TestLauncherWindow::raiseOrderAndWindowKind()
{
    MainWindow w(editionOn(QStringLiteral("pl"), deadHost), appDir);
    QStringList order;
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
    for (const char *family : {"TitilliumText25L", "TitilliumMaps26L", "TitilliumMaps29L"})
        QVERIFY2(QFontDatabase::families().contains(QLatin1String(family)), family);
}

void TestLauncherWindow::failedCheckShowsRetryAndClose()
{
    MainWindow w(editionOn(QStringLiteral("pl"), deadHost), appDir);
    w.show();
    QVERIFY(QTest::qWaitFor([&] { return w.clientUpdate()->state() == State::Failed; }, 30000));
    QCOMPARE(child<QLabel>(w, "label")->text(), QStringLiteral("Wystąpił błąd"));
    QVERIFY(child<QPushButton>(w, "retryButton")->isVisible());
    QVERIFY(child<QPushButton>(w, "closeButton")->isVisible());
    QVERIFY(!child<QPushButton>(w, "closeSmallButton")->isVisible());
    QVERIFY(!child<QProgressBar>(w, "progressBar")->isVisible());
    QVERIFY(child<QPushButton>(w, "moreInfoButton")->isVisible());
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
        tampered.write(newClient + "x");
    }
    const QString host = https.baseUrl().mid(QStringLiteral("https://").size());
    MainWindow w(editionOn(QStringLiteral("pl"), host), appDir);
    w.show();
    QCOMPARE(w.clientUpdate()->updateUrl(), https.baseUrl() + QStringLiteral("/pages/updateVYXD"));
    QVERIFY(QTest::qWaitFor([&] { return w.clientUpdate()->state() == State::Failed; }, 30000));
    QCOMPARE(child<QLabel>(w, "label")->text(), QStringLiteral("Wystąpił błąd"));
    QVERIFY(child<QPushButton>(w, "retryButton")->isVisible());
    QVERIFY(child<QPushButton>(w, "closeButton")->isVisible());
    QFile f(appDir + QStringLiteral("/VyxDownloader"));
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), oldClient);
}

void TestLauncherWindow::retryShowsTheCheckingState()
{
    MainWindow w(editionOn(QStringLiteral("pl"), deadHost), appDir);
    w.show();
    QVERIFY(QTest::qWaitFor([&] { return w.clientUpdate()->state() == State::Failed; }, 30000));
    QSignalSpy states(w.clientUpdate(), &ClientUpdate::stateChanged);
    QTest::mouseClick(child<QPushButton>(w, "retryButton"), Qt::LeftButton);
    QCOMPARE(child<QLabel>(w, "label")->text(), QStringLiteral("Proszę czekać. Trwa sprawdzanie aktualizacji."));
    QVERIFY(child<QProgressBar>(w, "progressBar")->isVisible());
    QVERIFY(!child<QPushButton>(w, "retryButton")->isVisible());
    QVERIFY(!child<QPushButton>(w, "closeButton")->isVisible());
    QVERIFY(QTest::qWaitFor([&] { return w.clientUpdate()->state() == State::Failed; }, 30000));
    QCOMPARE(states.size(), 2);
}

void TestLauncherWindow::noWriteRights_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("text");
    const QString polish = QStringLiteral("Brak praw zapisu. Proszę \nuruchomić Vyx Downloader klikając prawym \n"
                                          "i wybierając z listy 'Uruchom jako administrator'");
    QTest::newRow("pl") << "pl" << polish;
    QTest::newRow("en") << "en" << polish;
    QTest::newRow("cz") << "cz" << QStringLiteral("No write rights. Please \nright click on Vyx Downloader and \n"
                                                  " choose 'Run as administrator'");
}

void TestLauncherWindow::noWriteRights()
{
    QFETCH(QString, code);
    QFETCH(QString, text);
    if (!changeAttributes(QStringLiteral("+i"), appDir))
        QSKIP("chattr is not supported here");

    MainWindow w(editionOn(code, deadHost), appDir);
    w.show();
    QCOMPARE(w.clientUpdate()->state(), State::NoWriteRights);
    QCOMPARE(child<QLabel>(w, "label")->text(), text);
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
    QDesktopServices::setUrlHandler(QStringLiteral("https"), &recorder, "open");
    auto unset = qScopeGuard([] { QDesktopServices::unsetUrlHandler(QStringLiteral("https")); });

    MainWindow w(editionOn(code, deadHost), appDir);
    w.show();
    auto *link = child<QPushButton>(w, "moreInfoButton");
    QCOMPARE(link->isVisible(), visible);
    QVERIFY(QTest::qWaitFor([&] { return w.clientUpdate()->state() == State::Failed; }, 30000));
    QCOMPARE(link->isVisible(), visible);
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
    QTest::newRow("2 of 3") << qint64(2) << qint64(3) << 67 << "Dostępna nowa wersja! Ściągnięto 67%";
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
        page.write(dataSha1(newClient).toLatin1() + "|");
    }
    const QString host = https.baseUrl().mid(QStringLiteral("https://").size());
    MainWindow w(editionOn(QStringLiteral("pl"), host), appDir);
    w.show();
    QVERIFY(QTest::qWaitFor([&] { return w.clientUpdate()->state() == State::Starting; }, 30000));
    QCOMPARE(child<QProgressBar>(w, "progressBar")->value(), 100);
    QCOMPARE(child<QLabel>(w, "label")->text(), QStringLiteral("Uruchamiam Downloader..."));
    QVERIFY(child<QPushButton>(w, "closeSmallButton")->isVisible());
}

void TestLauncherWindow::draggingMovesTheWindow()
{
    MainWindow w(editionOn(QStringLiteral("pl"), deadHost), appDir);
    w.move(100, 100);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    const QPoint start = w.pos();
    // Pressed on the status text: the label passes the press on to the window.
    QWidget *label = child<QLabel>(w, "label");
    const QPointF local(50, 10);
    const QPointF global = label->mapToGlobal(local);
    QMouseEvent press(QEvent::MouseButtonPress, local, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(label, &press);
    const QPointF moved = global + QPointF(40, 25);
    QMouseEvent move(QEvent::MouseMove, label->mapFromGlobal(moved), moved, Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(label, &move);
    QCOMPARE(w.pos(), start + QPoint(40, 25));

    // Moving without the left button held leaves the window where it is.
    const QPointF further = moved + QPointF(30, 30);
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
    QVERIFY(translator.load(QStringLiteral(":/launcher_") + code));
}

void TestLauncherWindow::czechTexts()
{
    QTranslator translator;
    QVERIFY(translator.load(QStringLiteral(":/launcher_cz")));
    QCoreApplication::installTranslator(&translator);
    auto remove = qScopeGuard([&] { QCoreApplication::removeTranslator(&translator); });

    MainWindow w(editionOn(QStringLiteral("cz"), deadHost), appDir);
    w.show();
    QCOMPARE(child<QLabel>(w, "label")->text(), QStringLiteral("Čekejte, prosím. Aktualizace se stahuje."));
    QCOMPARE(child<QPushButton>(w, "retryButton")->text(), QStringLiteral("Opakovat"));
    QCOMPARE(child<QPushButton>(w, "closeButton")->text(), QStringLiteral("Zavřít"));
    QVERIFY(QTest::qWaitFor([&] { return w.clientUpdate()->state() == State::Failed; }, 30000));
    QCOMPARE(child<QLabel>(w, "label")->text(), QStringLiteral("Došlo k chybě"));
    emit w.clientUpdate()->stateChanged(State::Downloading);
    QCOMPARE(child<QLabel>(w, "label")->text(), QStringLiteral("K dispozici je nová verze!"));
    emit w.clientUpdate()->downloadProgress(1, 3);
    QCOMPARE(child<QLabel>(w, "label")->text(), QStringLiteral("K dispozici je nová verze! Staženo 33%"));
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
    QCOMPARE(child<QPushButton>(w, "closeSmallButton")->accessibleName(), QStringLiteral("Close"));
    QCOMPARE(child<QPushButton>(w, "moreInfoButton")->text(), QStringLiteral("more about this update"));
    QVERIFY(QTest::qWaitFor([&] { return w.clientUpdate()->state() == State::Failed; }, 30000));
    QCOMPARE(child<QLabel>(w, "label")->text(), QStringLiteral("An error occurred"));
    emit w.clientUpdate()->stateChanged(State::Downloading);
    emit w.clientUpdate()->downloadProgress(1, 4);
    QCOMPARE(child<QLabel>(w, "label")->text(), QStringLiteral("A new version is available! Downloaded 25%"));
    emit w.clientUpdate()->stateChanged(State::Writing);
    QCOMPARE(child<QLabel>(w, "label")->text(), QStringLiteral("Saving the new version to disk"));
}

QTEST_MAIN(TestLauncherWindow)
#include "tst_launcherwindow.moc"
