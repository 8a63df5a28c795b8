#pragma once
// A virtual X display for whole-program runs of the client, looked at and driven from outside
// with the X tools (xdotool, xwininfo, xprop, ImageMagick's import).

#include <QDeadlineTimer>
#include <QImage>
#include <QProcess>
#include <QRect>
#include <QRegularExpression>
#include <QTest>

inline constexpr int patience = 60000;  // ms: how long we wait for anything to happen

// One virtual X display, optionally with a tray host.
class Desktop
{
public:
    ~Desktop() { stop(); }

    // Empty when the display (and the tray host) is up, else what went wrong. Display numbers
    // are shared with everything else on the machine (its other network namespaces included):
    // a display that its tray host cannot open right after another one went away is given up
    // for a fresh one, once.
    QString start(bool withTray)
    {
        const QString problem = startOnce(withTray);
        if (problem.isEmpty())
            return problem;
        stop();
        return startOnce(withTray);
    }

private:
    QString startOnce(bool withTray)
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

public:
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
