// The main window on a desktop without a system tray (run through with-tray.sh --without-tray,
// inside a D-Bus session of its own): it stays in the task bar when minimised, and a game that
// finishes meanwhile is told through the desktop's notification service, whose message brings
// the window back.
#include "../settings/isolatedhome.h"
#include "notificationsink.h"

#include "install/gameinstaller.h"
#include "mainwindow/gametransfers.h"
#include "mainwindow/mainwindow.h"

#include <QAction>
#include <QApplication>
#include <QPushButton>
#include <QSystemTrayIcon>
#include <QTest>

class WindowHomeTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void minimisingKeepsTheWindowInTheTaskBar_data();
    void minimisingKeepsTheWindowInTheTaskBar();
    void finishedGameIsToldByTheDesktop_data();
    void finishedGameIsToldByTheDesktop();
    void nothingIsToldWhileTheWindowIsShown();

private:
    NotificationSink sink;
    MainWindow *window = nullptr;
};

void WindowHomeTest::initTestCase()
{
    QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
    QVERIFY2(!QSystemTrayIcon::isSystemTrayAvailable(), "a tray host runs on the display");
    QVERIFY2(sink.start(), "no session bus: run inside dbus-run-session");
}

void WindowHomeTest::init()
{
    sink.messages.clear();
    window = new MainWindow;
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window));
}

void WindowHomeTest::cleanup()
{
    delete window;
    window = nullptr;
}

void WindowHomeTest::minimisingKeepsTheWindowInTheTaskBar_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("the top bar's button") << "pushButton_3";
    QTest::newRow("the tray menu's entry") << "minimizeAction";
    QTest::newRow("the window manager") << "";
}

void WindowHomeTest::minimisingKeepsTheWindowInTheTaskBar()
{
    QFETCH(QString, how);
    if (how.isEmpty())
        window->showMinimized();
    else if (auto *button = window->findChild<QPushButton *>(how))
        QTest::mouseClick(button, Qt::LeftButton);
    else
        window->findChild<QAction *>(how)->trigger();
    QTRY_VERIFY(window->isMinimized());
    // A hidden window would be out of reach: nothing shows it again without a tray.
    QTest::qWait(300);
    QVERIFY(window->isVisible());
    QVERIFY(window->isMinimized());
}

void WindowHomeTest::finishedGameIsToldByTheDesktop_data()
{
    QTest::addColumn<bool>("installed");
    QTest::newRow("downloaded") << false;
    QTest::newRow("installed") << true;
}

void WindowHomeTest::finishedGameIsToldByTheDesktop()
{
    QFETCH(bool, installed);
    window->showMinimized();
    QTRY_VERIFY(window->isMinimized());
    if (installed)
        emit window->gameInstaller()->gameInstalled(QStringLiteral("Gwiezdny <Kurier>"));
    else
        emit window->gameTransfers()->gameDownloaded(QStringLiteral("Gwiezdny <Kurier>"));
    QTRY_COMPARE_WITH_TIMEOUT(sink.messages.size(), 1, 10000);
    const NotificationSink::Message message = sink.messages.first();
    QCOMPARE(message.title, QStringLiteral("Gwiezdny <Kurier>"));
    QVERIFY2(message.body.contains(installed ? QStringLiteral("Instalacja zakończona")
                                             : QStringLiteral("Pobieranie zakończone")),
             qPrintable(message.body));
    QCOMPARE(message.app, window->windowTitle());
    QVERIFY(message.actions.contains(QStringLiteral("default")));

    // A click on the message brings the window back.
    sink.click(message.id);
    QTRY_VERIFY_WITH_TIMEOUT(!window->isMinimized(), 10000);
    QVERIFY(window->isVisible());
}

void WindowHomeTest::nothingIsToldWhileTheWindowIsShown()
{
    emit window->gameTransfers()->gameDownloaded(QStringLiteral("Gwiezdny Kurier"));
    emit window->gameInstaller()->gameInstalled(QStringLiteral("Gwiezdny Kurier"));
    QTest::qWait(500);
    QCOMPARE(sink.messages.size(), 0);
}

int main(int argc, char *argv[])
{
    // The window reads and writes the settings store: never the real user's.
    IsolatedHome home;
    QApplication application(argc, argv);
    WindowHomeTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_windowhome.moc"
