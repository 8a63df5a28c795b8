// Runs the built client as a person would see it: on a virtual X display with a tray host,
// looked at and driven from outside with the X tools. Runs inside dbus-run-session.
#include "app/restart.h"
#include "desktop.h"
#include "edition.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

#include <csignal>

// Runs every test function, and every data row, with a fresh home directory and a fresh X display,
// which init() makes and cleanup() takes down. Tests start clients through startClient(), find
// their windows by pid and title, and judge them by window state, exit code and the settings file.
// The clients of one test share its home, which is what lets them notice each other.
class ClientProgramTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void signedOutWindowAppears();
    void shortcutTogglesConsolePanel();
    void minimiseToTrayAndBack();
    void secondStartIsRefusedAndFirstKeepsRunning();
    void restartedInstanceWaitsForTheOldOne();
    void restartedInstanceGivesUpWhileOldOneRuns();
    void withoutTrayHostTheWindowIsHome();
    // Qt Test does not run this as a test: the _data suffix makes it the source of rows for the
    // function of the same name.
    void endingSignalsSaveAsCloseDoes_data();
    void endingSignalsSaveAsCloseDoes();
    void secondInstallationOfTheSameLibraryIsRefused();

private:
    // The returned process belongs to clients and is deleted in cleanup(), so tests must not
    // delete it. An empty programPath means the built program.
    QProcess *startClient(Desktop &desktop, bool restarted = false, const QString &programPath = {});
    // The client's settings file in the test's home, and a first content for it: an options
    // section with a plain password left by an earlier version, which any save removes.
    QString settingsFile() const;
    bool writeOldSettings() const;
    QByteArray settingsContent() const;
    // True only when the client has ended, not merely when its box has gone.
    bool closeBox(Desktop &desktop, QProcess *client, const QString &title);
    // The exit code, or -1 when the client is still running after the wait, or -2 when it crashed
    // or was killed by a signal.
    int exitCodeOf(QProcess *client);
    QString output(QProcess *client);

    QString program;
    std::unique_ptr<Desktop> desktop;
    std::unique_ptr<QTemporaryDir> home;
    QList<QProcess *> clients;
    // What each client has written so far. Reading a process empties its buffer, so output()
    // gathers the pieces here and can be called repeatedly.
    QHash<QProcess *, QByteArray> outputs;
};

// A failure here stops the whole run before the first test. Checking the tools up front reports a
// missing one by its name, where it would otherwise show up as a window that never appears.
void ClientProgramTest::initTestCase()
{
    program = QStringLiteral(BINARY_DIR "/bin/" CLIENT_FILE_NAME);
    QVERIFY2(QFile::exists(program), qPrintable(program));
    for (const char *tool : {"Xvfb", "trayer", "xdotool", "xwininfo", "xprop", "import"})
        QVERIFY2(!QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty(), tool);
    QVERIFY2(qEnvironmentVariableIsSet("DBUS_SESSION_BUS_ADDRESS"), "run inside dbus-run-session");
}

void ClientProgramTest::init()
{
    home = std::make_unique<QTemporaryDir>();
    QVERIFY(home->isValid());
    QDir(home->path()).mkpath(QStringLiteral("runtime"));
    QDir(home->path()).mkpath(QStringLiteral("work"));
    // A runtime directory has to be accessible to its owner alone (mode 0700), as the XDG base
    // directory specification demands.
    QFile::setPermissions(home->filePath(QStringLiteral("runtime")),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    desktop = std::make_unique<Desktop>();
    // The name of the test function decides whether there is a tray host. Renaming a function to
    // or from the "withoutTray" prefix therefore changes the display it runs on.
    const bool withTray = !QByteArray(QTest::currentTestFunction()).startsWith("withoutTray");
    const QString problem = desktop->start(withTray);
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
}

// Also runs after a failed test, so clients that a failed check left running are ended here. The
// order matters: clients go first, then the display they draw on, then the home they write to.
void ClientProgramTest::cleanup()
{
    for (QProcess *client : std::as_const(clients)) {
        if (client->state() != QProcess::NotRunning) {
            if (QTest::currentTestFailed())
                qWarning().noquote() << "client output:\n" << output(client);
            // This kill gives the client no chance to save. Tests that look at saved settings have
            // to end the client themselves and wait for it.
            client->kill();
            client->waitForFinished(10000);
        }
        delete client;
    }
    clients.clear();
    outputs.clear();
    desktop.reset();
    home.reset();
}

QProcess *ClientProgramTest::startClient(Desktop &desk, bool restarted, const QString &programPath)
{
    auto *client = new QProcess;
    clients << client;
    QProcessEnvironment env = desk.environment();
    // The XDG directories are set one by one as well as HOME, because values inherited from the
    // environment would take precedence and lead the client to the real user's files.
    env.insert(QStringLiteral("HOME"), home->path());
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), home->filePath(QStringLiteral("runtime")));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home->filePath(QStringLiteral(".config")));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), home->filePath(QStringLiteral(".cache")));
    env.insert(QStringLiteral("XDG_DATA_HOME"), home->filePath(QStringLiteral(".local/share")));
    // Removed first in case the test run itself inherited the marker; only a client asked for as
    // restarted may carry it.
    env.remove(QString::fromLatin1(Restart::markerVariable));
    if (restarted)
        env.insert(QString::fromLatin1(Restart::markerVariable), QStringLiteral("1"));
    client->setProcessEnvironment(env);
    client->setWorkingDirectory(home->filePath(QStringLiteral("work")));
    // Puts standard error into the same stream, so that output() gets both with one read.
    client->setProcessChannelMode(QProcess::MergedChannels);
    client->start(programPath.isEmpty() ? program : programPath, {});
    // The result is not looked at here: a program that failed to start is not running, and
    // waitForWindow() then returns an empty id at once when given the process.
    client->waitForStarted(patience);
    return client;
}

// Waits for the client's box with that title and presses Return in it until the client ends. False
// when the client ends without showing the box or outlives the deadline.
bool ClientProgramTest::closeBox(Desktop &desk, QProcess *client, const QString &title)
{
    const QString box = desk.waitForWindow(client->processId(), title, client);
    if (box.isEmpty())
        return false;
    QDeadlineTimer deadline(patience);
    // The key is sent again about once a second, since one press may come before the box accepts
    // input.
    while (client->state() == QProcess::Running && !deadline.hasExpired()) {
        desk.key(box, QStringLiteral("Return"));
        client->waitForFinished(1000);
    }
    return client->state() == QProcess::NotRunning;
}

int ClientProgramTest::exitCodeOf(QProcess *client)
{
    // A process that has already ended is not waited for, because waitForFinished() returns false
    // for it and that would read as -1.
    if (client->state() != QProcess::NotRunning && !client->waitForFinished(patience))
        return -1;
    return client->exitStatus() == QProcess::NormalExit ? client->exitCode() : -2;
}

QString ClientProgramTest::output(QProcess *client)
{
    outputs[client] += client->readAll();
    return QString::fromLocal8Bit(outputs.value(client));
}

void ClientProgramTest::signedOutWindowAppears()
{
    QProcess *client = startClient(*desktop);
    const QString window = desktop->waitForWindow(client->processId(), QStringLiteral("Vyx Downloader"), client);
    QVERIFY2(!window.isEmpty(), qPrintable(output(client)));
    QCOMPARE(desktop->geometry(window).size(), QSize(350, 320));
    // 0 means the hint is set and asks for no decorations; a window without the hint would give
    // -1.
    QCOMPARE(desktop->motifDecorations(window), 0);

    // The tray icon sits in the tray host.
    QVERIFY(!desktop->waitForTrayIcon(client->processId()).isEmpty());

    // Nothing refused the start.
    QVERIFY(desktop->windows(client->processId(), QStringLiteral("Downloader")).isEmpty());
    QCOMPARE(client->state(), QProcess::Running);
}

void ClientProgramTest::shortcutTogglesConsolePanel()
{
    QProcess *client = startClient(*desktop);
    const QString window = desktop->waitForWindow(client->processId(), QStringLiteral("Vyx Downloader"), client);
    QVERIFY2(!window.isEmpty(), qPrintable(output(client)));
    // Lets the window finish drawing, since the next picture is the reference for both comparisons
    // below.
    QTest::qWait(500);

    const QImage before = desktop->grab(window, home->filePath(QStringLiteral("before.png")));
    QVERIFY(!before.isNull());
    desktop->key(window, QStringLiteral("ctrl+alt+shift+t"));
    QImage shown;
    QDeadlineTimer deadline(patience);
    // Pictures are compared pixel for pixel. The first loop ends on any difference from the
    // reference, the second only when the window looks exactly as it did before, so nothing else
    // in it may change meanwhile.
    do {
        QTest::qWait(200);
        shown = desktop->grab(window, home->filePath(QStringLiteral("shown.png")));
    } while (shown == before && !deadline.hasExpired());
    QVERIFY2(shown != before, "the console panel did not appear");

    desktop->key(window, QStringLiteral("ctrl+alt+shift+t"));
    QImage hidden;
    // Gives the second wait its full time again, whatever the first one used up.
    deadline.setRemainingTime(patience);
    do {
        QTest::qWait(200);
        hidden = desktop->grab(window, home->filePath(QStringLiteral("hidden.png")));
    } while (hidden != before && !deadline.hasExpired());
    QVERIFY2(hidden == before, "the console panel did not go away");
}

void ClientProgramTest::minimiseToTrayAndBack()
{
    QProcess *client = startClient(*desktop);
    const QString window = desktop->waitForWindow(client->processId(), QStringLiteral("Vyx Downloader"), client);
    QVERIFY2(!window.isEmpty(), qPrintable(output(client)));
    const QString icon = desktop->waitForTrayIcon(client->processId());
    QVERIFY(!icon.isEmpty());
    const QRect iconFrame = desktop->geometry(icon);

    // The minimise button of the top bar, left of the close button.
    const QRect frame = desktop->geometry(window);
    // The point is relative to the window. At a width of 350 it is (269, 56), 35 pixels left of
    // the point (304, 56) where other tests click the close button.
    desktop->click(window, QPoint(frame.width() - 20 - 12 - 29 - 6 - 14, 20 + 36));
    QDeadlineTimer deadline(patience);
    while (desktop->isMapped(window) && !deadline.hasExpired())
        QTest::qWait(100);
    // Unmapped but still running tells a window sent to the tray from a client that has ended.
    QVERIFY2(!desktop->isMapped(window), "the window did not go to the tray");
    QCOMPARE(client->state(), QProcess::Running);

    // A click on the tray icon brings it back.
    desktop->click(icon, QPoint(iconFrame.width() / 2, iconFrame.height() / 2));
    deadline.setRemainingTime(patience);
    while (!desktop->isMapped(window) && !deadline.hasExpired())
        QTest::qWait(100);
    // Checks the same window id as before, so the client has to show its old window again; a newly
    // created one would not pass.
    QVERIFY2(desktop->isMapped(window), "the tray icon did not bring the window back");
    QCOMPARE(desktop->geometry(window).size(), QSize(350, 320));
}

void ClientProgramTest::secondStartIsRefusedAndFirstKeepsRunning()
{
    QProcess *first = startClient(*desktop);
    const QString window = desktop->waitForWindow(first->processId(), QStringLiteral("Vyx Downloader"), first);
    QVERIFY2(!window.isEmpty(), qPrintable(output(first)));

    QProcess *second = startClient(*desktop);
    // Titles are matched whole, so "Downloader" finds only the refusal box and not a main window,
    // whose title is longer.
    QVERIFY2(closeBox(*desktop, second, QStringLiteral("Downloader")), qPrintable(output(second)));
    // A refused start counts as a normal end, with exit code 0.
    QCOMPARE(exitCodeOf(second), 0);
    QVERIFY(desktop->windows(second->processId(), QStringLiteral("Vyx Downloader")).isEmpty());

    QCOMPARE(first->state(), QProcess::Running);
    QVERIFY(desktop->isMapped(window));
    QCOMPARE(desktop->geometry(window).size(), QSize(350, 320));
}

void ClientProgramTest::restartedInstanceWaitsForTheOldOne()
{
    QProcess *old = startClient(*desktop);
    const QString oldWindow = desktop->waitForWindow(old->processId(), QStringLiteral("Vyx Downloader"), old);
    QVERIFY2(!oldWindow.isEmpty(), qPrintable(output(old)));

    // Shares the home of the old client; the restart marker is the only difference from the
    // refused second start above.
    QProcess *renewed = startClient(*desktop, true);
    // Past its one-second wait it is waiting for the lock, not refusing.
    QTest::qWait(2500);
    QCOMPARE(renewed->state(), QProcess::Running);
    QVERIFY(desktop->windows(renewed->processId(), QStringLiteral("Downloader")).isEmpty());

    // The old one closes through its close button (top right of the top bar).
    const QRect frame = desktop->geometry(oldWindow);
    // At a width of 350 this clicks (304, 56). The old client has to be gone before the next wait,
    // since its end is what lets the renewed one go on.
    desktop->click(oldWindow, QPoint(frame.width() - 20 - 12 - 14, 20 + 36));
    QCOMPARE(exitCodeOf(old), 0);

    const QString window = desktop->waitForWindow(renewed->processId(), QStringLiteral("Vyx Downloader"), renewed);
    QVERIFY2(!window.isEmpty(), qPrintable(output(renewed)));
    QVERIFY(desktop->windows(renewed->processId(), QStringLiteral("Downloader")).isEmpty());
    QCOMPARE(renewed->state(), QProcess::Running);
}

void ClientProgramTest::restartedInstanceGivesUpWhileOldOneRuns()
{
    QProcess *old = startClient(*desktop);
    const QString oldWindow = desktop->waitForWindow(old->processId(), QStringLiteral("Vyx Downloader"), old);
    QVERIFY2(!oldWindow.isEmpty(), qPrintable(output(old)));

    // The wait is bounded: in the end it refuses like any second start.
    QProcess *renewed = startClient(*desktop, true);
    // closeBox() waits up to patience for the box, so the client's own wait for the old one has to
    // end within those 60 seconds.
    QVERIFY2(closeBox(*desktop, renewed, QStringLiteral("Downloader")), qPrintable(output(renewed)));
    QCOMPARE(exitCodeOf(renewed), 0);
    QCOMPARE(old->state(), QProcess::Running);
    QVERIFY(desktop->isMapped(oldWindow));
}

// Has to agree with the XDG_CONFIG_HOME that startClient() sets; otherwise the tests would write
// and read a file the client never touches.
QString ClientProgramTest::settingsFile() const
{
    return home->filePath(QStringLiteral(".config/Corvane/") + currentEdition().settingsApplicationName
                          + QStringLiteral(".conf"));
}

// Call this before startClient(), so that the client finds the file when it starts.
bool ClientProgramTest::writeOldSettings() const
{
    if (!QDir().mkpath(QFileInfo(settingsFile()).path()))
        return false;
    QFile file(settingsFile());
    // The file is closed, and so flushed, when it goes out of scope on return, ahead of the
    // client's start.
    return file.open(QIODevice::WriteOnly)
        && file.write("[General]\nautoLog=false\nlogin=jan@example.com\npass=stare\n\n"
                      "[Torrents]\nsize=0\n") > 0;
}

// A missing or unreadable file gives empty content, which also lacks "pass=". That is why the
// tests look for the kept login as well when they check that the password is gone.
QByteArray ClientProgramTest::settingsContent() const
{
    QFile file(settingsFile());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Debian's GNOME shows no tray: the client runs all the same, its window its home, and its
// close button ends it after its saves.
void ClientProgramTest::withoutTrayHostTheWindowIsHome()
{
    QVERIFY(writeOldSettings());
    QProcess *client = startClient(*desktop);
    const QString window = desktop->waitForWindow(client->processId(), QStringLiteral("Vyx Downloader"), client);
    QVERIFY2(!window.isEmpty(), qPrintable(output(client)));
    QVERIFY(desktop->windows(client->processId(), QStringLiteral("Systray")).isEmpty());
    QCOMPARE(client->state(), QProcess::Running);
    // The password is still there while the client runs, so its absence later shows that the save
    // happened on the way out.
    QVERIFY(settingsContent().contains("pass=stare"));

    const QRect frame = desktop->geometry(window);
    desktop->click(window, QPoint(frame.width() - 20 - 12 - 14, 20 + 36));
    QCOMPARE(exitCodeOf(client), 0);
    const QByteArray saved = settingsContent();
    QVERIFY2(!saved.contains("pass=") && saved.contains("login=jan@example.com"), saved.constData());
}

// A logout, a closed terminal, Ctrl+C, a stop of the user's service or the display going away
// end the client as its close does: the settings are saved on the way out.
void ClientProgramTest::endingSignalsSaveAsCloseDoes_data()
{
    // 0 is free to mean this because it is not a real signal: kill() with 0 sends nothing.
    QTest::addColumn<int>("signalNumber");   // 0: the display goes away
    QTest::addColumn<int>("exitCode");
    QTest::newRow("SIGTERM") << int(SIGTERM) << 0;
    QTest::newRow("SIGHUP") << int(SIGHUP) << 0;
    QTest::newRow("SIGINT") << int(SIGINT) << 0;
    // The toolkit ends a client whose display is gone with exit code 1.
    QTest::newRow("display gone") << 0 << 1;
}

void ClientProgramTest::endingSignalsSaveAsCloseDoes()
{
    QFETCH(int, signalNumber);
    QFETCH(int, exitCode);
    QVERIFY(writeOldSettings());
    QProcess *client = startClient(*desktop);
    const QString window = desktop->waitForWindow(client->processId(), QStringLiteral("Vyx Downloader"), client);
    QVERIFY2(!window.isEmpty(), qPrintable(output(client)));
    QVERIFY(settingsContent().contains("pass=stare"));

    // The process id is valid only while the client runs, hence the window check before this.
    if (signalNumber)
        QVERIFY(::kill(pid_t(client->processId()), signalNumber) == 0);
    else
        desktop->stop();
    // A client that a signal killed outright would give -2 here, so 0 shows that it caught the
    // signal and ended by itself.
    QCOMPARE(exitCodeOf(client), exitCode);
    const QByteArray saved = settingsContent();
    QVERIFY2(!saved.contains("pass=") && saved.contains("login=jan@example.com"),
             qPrintable(QString::fromUtf8(saved) + output(client)));
}

// Two installations of the same edition (the package and a build) keep one library: while
// one runs, the other refuses to start.
void ClientProgramTest::secondInstallationOfTheSameLibraryIsRefused()
{
    // The copy lies inside the test's home and is removed along with it.
    const QString otherDir = home->filePath(QStringLiteral("other-install"));
    QVERIFY(QDir().mkpath(otherDir));
    const QString other = otherDir + QLatin1Char('/') + QFileInfo(program).fileName();
    QVERIFY(QFile::copy(program, other));
    // The copy has to be executable like the original, or the second client could not start.
    QVERIFY(QFile::setPermissions(other, QFile::permissions(program)));

    QProcess *first = startClient(*desktop);
    const QString window = desktop->waitForWindow(first->processId(), QStringLiteral("Vyx Downloader"), first);
    QVERIFY2(!window.isEmpty(), qPrintable(output(first)));

    // Same home and environment as the first; only the path of the program differs, so the refusal
    // cannot depend on both being the same file.
    QProcess *second = startClient(*desktop, false, other);
    QVERIFY2(closeBox(*desktop, second, QStringLiteral("Downloader")), qPrintable(output(second)));
    QCOMPARE(exitCodeOf(second), 0);
    QVERIFY(desktop->windows(second->processId(), QStringLiteral("Vyx Downloader")).isEmpty());
    QCOMPARE(first->state(), QProcess::Running);
    QVERIFY(desktop->isMapped(window));
}

// Uses a QCoreApplication, so the test program needs no display of its own; the displays exist
// only between init() and cleanup().
QTEST_GUILESS_MAIN(ClientProgramTest)
#include "tst_clientprogram.moc"
