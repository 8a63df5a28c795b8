/*
 * Finds installed macOS bundles in the text of a dump made by a tool that runs in the background.
 * A lookup starts a new dump when the last list is missing or older than four seconds, but answers
 * at once from the list it has. When the tool ends, fails or is killed for taking too long, the
 * list is replaced, the remembered answers are dropped and a signal tells the listeners. The
 * running process pointer marks a dump as under way and keeps a second one from starting beside
 * it.
 */
#include "launchservices.h"

#include <QProcess>
#include <QTimer>

LaunchServicesRegister::LaunchServicesRegister(QObject *parent)
    : QObject(parent), m_timeout(new QTimer(this))
{
    m_timeout->setSingleShot(true);
    connect(m_timeout, &QTimer::timeout, this, [this] {
        if (m_running)
            m_running->kill();
    });
}

LaunchServicesRegister::~LaunchServicesRegister()
{
    if (m_running) {
        // Cut off first, because waitForFinished() can emit finished, which would run finishDump()
        // and its signal during destruction.
        m_running->disconnect(this);
        m_running->kill();
        m_running->waitForFinished(1000);
    }
}

std::optional<QString> LaunchServicesRegister::bundlePath(const QString &bundle)
{
    // finishDump() sets the list and starts the clock together, so m_age is never read before it
    // runs.
    if (!m_paths || m_age.elapsed() > freshForMs)
        startDump();
    if (!m_paths)
        return std::nullopt;
    const auto known = m_found.constFind(bundle);
    if (known != m_found.cend())
        return *known;
    const QString path = findBundle(*m_paths, bundle);
    // A miss is stored too, as an empty path, so it costs no second search.
    m_found.insert(bundle, path);
    return path;
}

void LaunchServicesRegister::startDump()
{
    if (m_running)
        return;
    ++m_dumps;
    auto *process = new QProcess(this);
    m_running = process;
    process->setStandardInputFile(QProcess::nullDevice());
    process->setStandardErrorFile(QProcess::nullDevice());
    // The wait begins anew here: up to 30 s to start, then another 30 s to finish.
    connect(process, &QProcess::started, this, [this] { m_timeout->start(waitMs); });
    connect(process, &QProcess::finished, this, [this, process](int code, QProcess::ExitStatus status) {
        if (process == m_running)
            finishDump(status == QProcess::NormalExit && code == 0);
    });
    // A process that fails to start emits no finished; other errors are left to that signal.
    connect(process, &QProcess::errorOccurred, this, [this, process](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart && process == m_running)
            finishDump(false);
    });
    m_timeout->start(waitMs);
    process->start(m_command, {QStringLiteral("-dump")}, QIODevice::ReadOnly);
}

void LaunchServicesRegister::finishDump(bool succeeded)
{
    m_timeout->stop();
    QProcess *process = m_running;
    // Cleared before the signal goes out, so listeners see no dump under way.
    m_running.clear();
    // A register that cannot be read lists nothing: every game counts as not installed.
    m_paths = succeeded ? installedPaths(process->readAllStandardOutput()) : QStringList();
    m_found.clear();
    m_age.start();
    // Deleted later because this runs inside one of the process's own signals.
    process->deleteLater();
    emit dumpArrived();
}

QStringList LaunchServicesRegister::installedPaths(const QByteArray &dump)
{
    QStringList paths;
    for (qsizetype begin = 0; begin < dump.size();) {
        qsizetype end = dump.indexOf('\n', begin);
        if (end < 0)
            end = dump.size();
        const QByteArrayView line = QByteArrayView(dump).sliced(begin, end - begin);
        begin = end + 1;
        if (!line.contains(QByteArrayView("path: ")))
            continue;
        const QString path = QString::fromUtf8(line.data(), line.size()).remove(QStringLiteral("path:")).trimmed();
        if (path.startsWith(QLatin1String("/Developer/")) || path.startsWith(QLatin1String("/Volumes/"))
            || path.contains(QLatin1String(".Trash")))
            continue;
        paths.append(path);
    }
    return paths;
}

QString LaunchServicesRegister::findBundle(const QStringList &paths, const QString &bundle)
{
    if (bundle.isEmpty())
        return QString();
    // The bundle's whole name: "Game.app" is not "SuperGame.app".
    const QString tail = QLatin1Char('/') + bundle;
    for (const QString &path : paths) {
        QStringView name(path);
        // "/Applications/Game.app/" matches "Game.app", and is returned with its slash.
        while (name.endsWith(u'/'))
            name.chop(1);
        if (name == bundle || name.endsWith(tail))
            return path;
    }
    return QString();
}
