/*
 * Takes one client process at a time from launch to its library view and keeps what it prints. The
 * launch step finds the window, the sign-in step types into it, and the last step polls its width,
 * so they must run in that order. An empty string means success; a failure text carries the output
 * so far where there is any use for it. Collected output outlives the process and is cleared by
 * the next start.
 */
#include "clientrun.h"

#include <QElapsedTimer>

ClientRun::ClientRun(const Desktop &desktop, QString workFolder, QString screenshotFolder)
    : m_desktop(desktop), m_work(std::move(workFolder)), m_screenshots(std::move(screenshotFolder))
{
}

QString ClientRun::startAndSignIn(const QProcessEnvironment &extra, const QString &email,
                                  const QString &password)
{
    const QString problem = start(extra);
    if (!problem.isEmpty())
        return problem;
    typeSignIn(email, password);
    return waitForLibrary();
}

QString ClientRun::start(const QProcessEnvironment &extra)
{
    // Must come before the clear: killing drains the old client's last output into m_output, which
    // would otherwise show up in the new run.
    kill();
    m_output.clear();
    m_window.clear();
    m_client = std::make_unique<QProcess>();
    QProcessEnvironment env = m_desktop.environment();
    env.insert(extra);
    m_client->setProcessEnvironment(env);
    m_client->setWorkingDirectory(m_work);
    m_client->setProcessChannelMode(QProcess::MergedChannels);
    m_client->start(QStringLiteral(BINARY_DIR "/bin/" CLIENT_FILE_NAME), {});
    if (!m_client->waitForStarted(patience))
        return QStringLiteral("the client did not start");
    const QString window =
        m_desktop.waitForWindow(m_client->processId(), QStringLiteral("Vyx Downloader"), m_client.get());
    if (window.isEmpty())
        return QStringLiteral("no window: ") + output();
    m_window = window;
    return QString();
}

void ClientRun::typeSignIn(const QString &email, const QString &password)
{
    const QString &window = m_window;
    QTest::qWait(1000);
    // As a person does it: the e-mail field, the password field, Enter.
    m_desktop.click(window, QPoint(165, 156));
    // Selects whatever the field already holds, so that the typed text replaces it.
    m_desktop.run(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("ctrl+a")});
    m_desktop.run(QStringLiteral("xdotool"), {QStringLiteral("type"), QStringLiteral("--delay"),
                                              QStringLiteral("20"), email});
    m_desktop.run(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("Tab")});
    m_desktop.run(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("ctrl+a")});
    m_desktop.run(QStringLiteral("xdotool"), {QStringLiteral("type"), QStringLiteral("--delay"),
                                              QStringLiteral("20"), password});
    // Started before the key is sent, so the time xdotool takes counts too.
    signInClock.start();
    m_desktop.run(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("Return")});
}

QString ClientRun::waitForLibrary()
{
    const QString &window = m_window;
    // Signed in once the shop has answered with the library: the window grows past the form.
    QDeadlineTimer deadline(patience);
    while (!deadline.hasExpired() && m_client->state() == QProcess::Running) {
        // A width of 350 still counts as the form, 351 as the library.
        if (m_desktop.geometry(window).width() > 350)
            return QString();
        // Runs the event loop, which lets QProcess notice that the client has exited.
        QTest::qWait(100);
    }
    m_desktop.grab(QStringLiteral("root"), m_screenshots + QStringLiteral("/signin-failed.png"));
    return QStringLiteral("not signed in (screen in signin-failed.png): ") + output();
}

QString ClientRun::output()
{
    if (m_client)
        m_output += m_client->readAll();
    // Decodes the whole buffer each time, so a multi-byte character split between two reads still
    // comes out right.
    return QString::fromLocal8Bit(m_output);
}

QStringList ClientRun::lines(const QString &prefix)
{
    QStringList found;
    const QStringList all = output().split(QLatin1Char('\n'));
    for (const QString &line : all) {
        if (line.startsWith(prefix))
            found << line.mid(prefix.size()).trimmed();
    }
    return found;
}

void ClientRun::kill()
{
    if (!m_client)
        return;
    // Called for its side effect, moving pending output into m_output; the call after the wait
    // collects what came later.
    output();
    if (m_client->state() != QProcess::NotRunning) {
        m_client->kill();
        m_client->waitForFinished(patience);
    }
    output();
}
