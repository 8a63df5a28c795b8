// Runs the built client as a person would see it: on a virtual X display with a tray host,
// looked at and driven from outside with the X tools. Runs inside dbus-run-session.
#include "app/restart.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

constexpr int patience = 60000;  // ms: how long we wait for anything to happen

// One virtual X display, optionally with a tray host.
class Desktop
{
public:
    ~Desktop() { stop(); }

    // Empty when the display (and the tray host) is up, else what went wrong.
    QString start(bool withTray)
    {
        xvfb.setProgram(QStringLiteral("Xvfb"));
        // -displayfd 1: Xvfb picks a free display and prints its number when ready.
        xvfb.setArguments({QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                           QStringLiteral("0"), QStringLiteral("1024x768x24"), QStringLiteral("-nolisten"),
                           QStringLiteral("tcp")});
        xvfb.start();
        if (!xvfb.waitForStarted(patience))
            return QStringLiteral("Xvfb did not start");
        QDeadlineTimer deadline(patience);
        while (!xvfb.canReadLine() && !deadline.hasExpired() && xvfb.state() == QProcess::Running)
            xvfb.waitForReadyRead(500);
        const QByteArray number = xvfb.readLine().trimmed();
        if (number.isEmpty())
            return QStringLiteral("Xvfb gave no display: ") + QString::fromLocal8Bit(xvfb.readAllStandardError());
        display = QStringLiteral(":") + QString::fromLatin1(number);
        if (!withTray)
            return QString();

        tray.setProcessEnvironment(environment());
        tray.setProgram(QStringLiteral("trayer"));
        tray.setArguments({QStringLiteral("--edge"), QStringLiteral("bottom"), QStringLiteral("--align"),
                           QStringLiteral("right"), QStringLiteral("--widthtype"), QStringLiteral("pixel"),
                           QStringLiteral("--width"), QStringLiteral("200"), QStringLiteral("--height"),
                           QStringLiteral("32")});
        tray.start();
        if (!tray.waitForStarted(patience))
            return QStringLiteral("trayer did not start");
        // The tray is there once trayer's window is.
        while (!deadline.hasExpired() && tray.state() == QProcess::Running) {
            trayWindow = run(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                                         QStringLiteral("--class"), QStringLiteral("trayer")})
                             .split(QLatin1Char('\n'), Qt::SkipEmptyParts).value(0);
            if (!trayWindow.isEmpty())
                return QString();
            QTest::qWait(100);
        }
        return QStringLiteral("trayer shows no window on ") + display + QStringLiteral(": ")
            + QString::fromLocal8Bit(tray.readAllStandardError() + tray.readAllStandardOutput());
    }

    void stop()
    {
        for (QProcess *process : {&tray, &xvfb}) {
            if (process->state() != QProcess::NotRunning) {
                process->terminate();
                if (!process->waitForFinished(10000)) {
                    process->kill();
                    process->waitForFinished(10000);
                }
            }
        }
    }

    QProcessEnvironment environment() const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DISPLAY"), display);
        env.remove(QStringLiteral("QT_QPA_PLATFORM"));
        env.remove(QStringLiteral("WAYLAND_DISPLAY"));
        return env;
    }

    // Output of an X tool run against this display.
    QString run(const QString &program, const QStringList &arguments, int *exitCode = nullptr) const
    {
        QProcess process;
        process.setProcessEnvironment(environment());
        process.start(program, arguments);
        process.waitForFinished(patience);
        if (exitCode)
            *exitCode = process.exitCode();
        return QString::fromLocal8Bit(process.readAllStandardOutput());
    }

    // Mapped windows of that process whose title matches the expression exactly.
    QStringList windows(qint64 pid, const QString &title) const
    {
        return run(QStringLiteral("xdotool"),
                   {QStringLiteral("search"), QStringLiteral("--all"), QStringLiteral("--onlyvisible"),
                    QStringLiteral("--pid"),
                    QString::number(pid), QStringLiteral("--name"), QLatin1Char('^') + title + QLatin1Char('$')})
            .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

    QString waitForWindow(qint64 pid, const QString &title, const QProcess *alive = nullptr) const
    {
        QDeadlineTimer deadline(patience);
        while (!deadline.hasExpired()) {
            const QStringList found = windows(pid, title);
            if (!found.isEmpty())
                return found.first();
            if (alive && alive->state() == QProcess::NotRunning)
                return QString();
            QTest::qWait(100);
        }
        return QString();
    }

    // The window of that process that sits inside the tray host.
    QString waitForTrayIcon(qint64 pid) const
    {
        const QRect tray = geometry(trayWindow);
        QDeadlineTimer deadline(patience);
        while (!deadline.hasExpired()) {
            const QStringList shown = run(QStringLiteral("xdotool"),
                                          {QStringLiteral("search"), QStringLiteral("--all"), QStringLiteral("--onlyvisible"),
                                           QStringLiteral("--pid"), QString::number(pid)})
                                          .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
            for (const QString &window : shown) {
                if (tray.contains(geometry(window).center()))
                    return window;
            }
            QTest::qWait(100);
        }
        return QString();
    }

    QRect geometry(const QString &window) const
    {
        const QString info = run(QStringLiteral("xwininfo"), {QStringLiteral("-id"), window});
        auto value = [&info](const char *label) {
            const QRegularExpression re(QString::fromLatin1(label) + QStringLiteral(":\\s+(-?\\d+)"));
            return re.match(info).captured(1).toInt();
        };
        return QRect(value("Absolute upper-left X"), value("Absolute upper-left Y"), value("Width"),
                     value("Height"));
    }

    bool isMapped(const QString &window) const
    {
        return run(QStringLiteral("xwininfo"), {QStringLiteral("-id"), window})
            .contains(QStringLiteral("Map State: IsViewable"));
    }

    // Decorations asked of a window manager through the Motif hints; -1 when none are set.
    int motifDecorations(const QString &window) const
    {
        const QString hints = run(QStringLiteral("xprop"), {QStringLiteral("-id"), window,
                                                            QStringLiteral("_MOTIF_WM_HINTS")});
        const QRegularExpression re(QStringLiteral("=\\s*(0x[0-9a-f]+),\\s*(0x[0-9a-f]+),\\s*(0x[0-9a-f]+)"));
        const auto match = re.match(hints);
        if (!match.hasMatch())
            return -1;
        const int flags = match.captured(1).toInt(nullptr, 16);
        if (!(flags & 0x2))  // decorations field not in use
            return -1;
        return match.captured(3).toInt(nullptr, 16);
    }

    // Presses a key in that window, as typed on the keyboard.
    void key(const QString &window, const QString &keys) const
    {
        run(QStringLiteral("xdotool"), {QStringLiteral("windowfocus"), window});
        QTest::qWait(200);
        run(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("--clearmodifiers"), keys});
    }

    // A left click at a point of a window.
    void click(const QString &window, const QPoint &at) const
    {
        run(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QStringLiteral("--window"), window,
                                        QString::number(at.x()), QString::number(at.y())});
        QTest::qWait(200);
        run(QStringLiteral("xdotool"), {QStringLiteral("click"), QStringLiteral("1")});
    }

    QImage grab(const QString &window, const QString &file) const
    {
        run(QStringLiteral("import"), {QStringLiteral("-window"), window, file});
        return QImage(file);
    }

    QString display;
    QString trayWindow;

private:
    QProcess xvfb;
    QProcess tray;
};

} // namespace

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
    void withoutTrayHostExitsWithOne();

private:
    QProcess *startClient(Desktop &desktop, bool restarted = false);
    bool closeBox(Desktop &desktop, QProcess *client, const QString &title);
    int exitCodeOf(QProcess *client);
    QString output(QProcess *client);

    QString program;
    std::unique_ptr<Desktop> desktop;
    std::unique_ptr<QTemporaryDir> home;
    QList<QProcess *> clients;
    QHash<QProcess *, QByteArray> outputs;
};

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
    QFile::setPermissions(home->filePath(QStringLiteral("runtime")),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    desktop = std::make_unique<Desktop>();
    const bool withTray = QByteArray(QTest::currentTestFunction()) != "withoutTrayHostExitsWithOne";
    const QString problem = desktop->start(withTray);
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
}

void ClientProgramTest::cleanup()
{
    for (QProcess *client : std::as_const(clients)) {
        if (client->state() != QProcess::NotRunning) {
            if (QTest::currentTestFailed())
                qWarning().noquote() << "client output:\n" << output(client);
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

QProcess *ClientProgramTest::startClient(Desktop &desk, bool restarted)
{
    auto *client = new QProcess;
    clients << client;
    QProcessEnvironment env = desk.environment();
    env.insert(QStringLiteral("HOME"), home->path());
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), home->filePath(QStringLiteral("runtime")));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home->filePath(QStringLiteral(".config")));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), home->filePath(QStringLiteral(".cache")));
    env.insert(QStringLiteral("XDG_DATA_HOME"), home->filePath(QStringLiteral(".local/share")));
    env.remove(QString::fromLatin1(Restart::markerVariable));
    if (restarted)
        env.insert(QString::fromLatin1(Restart::markerVariable), QStringLiteral("1"));
    client->setProcessEnvironment(env);
    client->setWorkingDirectory(home->filePath(QStringLiteral("work")));
    client->setProcessChannelMode(QProcess::MergedChannels);
    client->start(program, {});
    client->waitForStarted(patience);
    return client;
}

bool ClientProgramTest::closeBox(Desktop &desk, QProcess *client, const QString &title)
{
    const QString box = desk.waitForWindow(client->processId(), title, client);
    if (box.isEmpty())
        return false;
    QDeadlineTimer deadline(patience);
    while (client->state() == QProcess::Running && !deadline.hasExpired()) {
        desk.key(box, QStringLiteral("Return"));
        client->waitForFinished(1000);
    }
    return client->state() == QProcess::NotRunning;
}

int ClientProgramTest::exitCodeOf(QProcess *client)
{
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
    QTest::qWait(500);

    const QImage before = desktop->grab(window, home->filePath(QStringLiteral("before.png")));
    QVERIFY(!before.isNull());
    desktop->key(window, QStringLiteral("ctrl+alt+shift+t"));
    QImage shown;
    QDeadlineTimer deadline(patience);
    do {
        QTest::qWait(200);
        shown = desktop->grab(window, home->filePath(QStringLiteral("shown.png")));
    } while (shown == before && !deadline.hasExpired());
    QVERIFY2(shown != before, "the console panel did not appear");

    desktop->key(window, QStringLiteral("ctrl+alt+shift+t"));
    QImage hidden;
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
    desktop->click(window, QPoint(frame.width() - 20 - 12 - 29 - 6 - 14, 20 + 36));
    QDeadlineTimer deadline(patience);
    while (desktop->isMapped(window) && !deadline.hasExpired())
        QTest::qWait(100);
    QVERIFY2(!desktop->isMapped(window), "the window did not go to the tray");
    QCOMPARE(client->state(), QProcess::Running);

    // A click on the tray icon brings it back.
    desktop->click(icon, QPoint(iconFrame.width() / 2, iconFrame.height() / 2));
    deadline.setRemainingTime(patience);
    while (!desktop->isMapped(window) && !deadline.hasExpired())
        QTest::qWait(100);
    QVERIFY2(desktop->isMapped(window), "the tray icon did not bring the window back");
    QCOMPARE(desktop->geometry(window).size(), QSize(350, 320));
}

void ClientProgramTest::secondStartIsRefusedAndFirstKeepsRunning()
{
    QProcess *first = startClient(*desktop);
    const QString window = desktop->waitForWindow(first->processId(), QStringLiteral("Vyx Downloader"), first);
    QVERIFY2(!window.isEmpty(), qPrintable(output(first)));

    QProcess *second = startClient(*desktop);
    QVERIFY2(closeBox(*desktop, second, QStringLiteral("Downloader")), qPrintable(output(second)));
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

    QProcess *renewed = startClient(*desktop, true);
    // Past its one-second wait it is waiting for the lock, not refusing.
    QTest::qWait(2500);
    QCOMPARE(renewed->state(), QProcess::Running);
    QVERIFY(desktop->windows(renewed->processId(), QStringLiteral("Downloader")).isEmpty());

    // The old one closes through its close button (top right of the top bar).
    const QRect frame = desktop->geometry(oldWindow);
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
    QVERIFY2(closeBox(*desktop, renewed, QStringLiteral("Downloader")), qPrintable(output(renewed)));
    QCOMPARE(exitCodeOf(renewed), 0);
    QCOMPARE(old->state(), QProcess::Running);
    QVERIFY(desktop->isMapped(oldWindow));
}

void ClientProgramTest::withoutTrayHostExitsWithOne()
{
    QProcess *client = startClient(*desktop);
    const QString box = desktop->waitForWindow(client->processId(), QStringLiteral("Systray"), client);
    QVERIFY2(!box.isEmpty(), qPrintable(output(client)));
    QVERIFY(desktop->windows(client->processId(), QStringLiteral("Vyx Downloader")).isEmpty());
    QVERIFY(closeBox(*desktop, client, QStringLiteral("Systray")));
    QCOMPARE(exitCodeOf(client), 1);
}

QTEST_GUILESS_MAIN(ClientProgramTest)
#include "tst_clientprogram.moc"
