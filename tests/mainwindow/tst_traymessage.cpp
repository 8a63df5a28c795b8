// The tray message of a finished game on a real tray: the main window on an X display with a
// tray host (run through with-tray.sh). A game finished while the window is hidden shows the
// tray's message; a click on it brings the window back.
#include "../settings/isolatedhome.h"

#include "install/gameinstaller.h"
#include "mainwindow/gametransfers.h"
#include "mainwindow/mainwindow.h"

#include <QAction>
#include <QApplication>
#include <QSystemTrayIcon>
#include <QTest>

namespace {

// The tray's message window, while one is shown.
QWidget *shownMessage()
{
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (widget->isVisible() && widget->inherits("QBalloonTip"))
            return widget;
    }
    return nullptr;
}

} // namespace

class TrayMessageTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void finishedWhileHiddenIsToldAndTheMessageBringsTheWindowBack_data();
    void finishedWhileHiddenIsToldAndTheMessageBringsTheWindowBack();
    void nothingIsToldWhileTheWindowIsShown();

private:
    MainWindow *window = nullptr;
};

void TrayMessageTest::initTestCase()
{
    QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
    QVERIFY2(QSystemTrayIcon::isSystemTrayAvailable(), "no tray host on the display");
}

void TrayMessageTest::init()
{
    window = new MainWindow;
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window));
}

void TrayMessageTest::cleanup()
{
    delete window;
    window = nullptr;
    QTRY_VERIFY(!shownMessage());
}

void TrayMessageTest::finishedWhileHiddenIsToldAndTheMessageBringsTheWindowBack_data()
{
    QTest::addColumn<bool>("installed");
    QTest::newRow("downloaded") << false;
    QTest::newRow("installed") << true;
}

void TrayMessageTest::finishedWhileHiddenIsToldAndTheMessageBringsTheWindowBack()
{
    QFETCH(bool, installed);
    window->findChild<QAction *>(QStringLiteral("minimizeAction"))->trigger();
    QTRY_VERIFY(!window->isVisible());

    if (installed)
        emit window->gameInstaller()->gameInstalled(QStringLiteral("Gwiezdny Kurier"));
    else
        emit window->gameTransfers()->gameDownloaded(QStringLiteral("Gwiezdny Kurier"));
    QTRY_VERIFY_WITH_TIMEOUT(shownMessage(), 10000);
    QWidget *message = shownMessage();
    QVERIFY(QTest::qWaitForWindowExposed(message));

    QTest::mouseClick(message, Qt::LeftButton, {}, message->rect().center());
    QTRY_VERIFY_WITH_TIMEOUT(window->isVisible(), 10000);
    QVERIFY(!window->isMinimized());
    QVERIFY(QTest::qWaitForWindowExposed(window));
    QTRY_VERIFY(!shownMessage());
}

void TrayMessageTest::nothingIsToldWhileTheWindowIsShown()
{
    emit window->gameTransfers()->gameDownloaded(QStringLiteral("Gwiezdny Kurier"));
    emit window->gameInstaller()->gameInstalled(QStringLiteral("Gwiezdny Kurier"));
    QTest::qWait(500);
    QVERIFY(!shownMessage());
}

int main(int argc, char *argv[])
{
    // The window reads and writes the settings store: never the real user's.
    IsolatedHome home;
    QApplication application(argc, argv);
    TrayMessageTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_traymessage.moc"
