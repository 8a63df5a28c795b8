/*
 * Mounts a game's disk image, shows its volume in the Finder, and finds and starts installed
 * bundles. Installing is a chain of background tools, where the end of one callback starts the
 * next step or shows a box. Lookups go to the register, which may answer from an old dump or not
 * at all; the entries concerned wait in two lists, which are emptied into signals when the next
 * dump arrives.
 */
#include "macgames.h"

#include "gamecommand.h"
#include "installbox.h"
#include "launchservices.h"

#include <QDebug>
#include <QProcess>
#include <QTimer>
#include <QWidget>

#include <utility>

namespace {

const char *const cannotMountText =
    "Nie można zamontować obrazu instalatora gry. Spróbuj zrobić to ręcznie odnajdując ściagniętą "
    "grę w swoim katalogu pobierania.";
const char *const cannotOpenFinderText =
    "Nie można otworzyć okna Fintera z zamontowanym obrazem gry. Spróbuj zrobić to ręcznie "
    "odnajdując ściagniętą grę w swoim katalogu pobierania.";

// The texts stay the main window's.
constexpr auto mw = &InstallBox::text;

} // namespace

MacGames::MacGames(QWidget *window, QObject *parent)
    : QObject(parent), m_window(window), m_launchServices(new LaunchServicesRegister(this))
{
    m_launchServices->setCommand(m_commands.lsregister);
    connect(m_launchServices, &LaunchServicesRegister::dumpArrived, this, [this] {
        // The list is taken out before the signals go, because a slot may ask about its entry
        // again and append to it. That new request then waits for the next dump instead of
        // changing the list being walked. Entries destroyed meanwhile have become null and are
        // skipped.
        const QList<QPointer<QObject>> rechecks = std::exchange(m_rechecks, {});
        for (const QPointer<QObject> &entry : rechecks) {
            if (entry)
                emit recheckDue(entry);
        }
        const QList<QPointer<QObject>> launches = std::exchange(m_launches, {});
        for (const QPointer<QObject> &entry : launches) {
            if (entry)
                emit launchDue(entry);
        }
    });
}

void MacGames::setCommands(const InstallCommands &commands)
{
    m_commands = commands;
    m_launchServices->setCommand(m_commands.lsregister);
}

void MacGames::console(const QString &line) const
{
    if (m_console)
        m_console(line);
}

void MacGames::warn(const QString &title, const QString &text, const char *objectName) const
{
    InstallBox::warn(m_window, title, text, objectName);
}

QString MacGames::imagePath(const QString &savePath, const QString &setupPath)
{
    // Both parts are cleaned the same way and joined by one slash: "/home/u/games" and
    // "\Game\setup.dmg" give "/home/u/games/Game/setup.dmg". Only one leading slash is taken from
    // the setup path.
    auto clean = [](QString path) {
        return GameCommand::withoutLineBreaks(std::move(path))
            .replace(QLatin1Char('\\'), QLatin1Char('/'))
            .trimmed();
    };
    const QString folder = clean(savePath);
    QString file = clean(setupPath);
    if (file.startsWith(QLatin1Char('/')))
        file.remove(0, 1);
    return folder + QLatin1Char('/') + file;
}

QString MacGames::volumePath(const QString &regPath)
{
    // "abc/Volumes/Game" gives "/Volumes/Game"; a path of three characters or fewer gives an empty
    // string.
    const QString volume = regPath.mid(3).trimmed();
    qDebug() << "volume path" << regPath;
    qDebug() << "volume path 2" << volume;
    return volume;
}

void MacGames::setToolTimeouts(int mountMs, int toolMs)
{
    // Read when a tool is started, so one that already runs keeps its old bound.
    m_mountWaitMs = mountMs;
    m_toolWaitMs = toolMs;
}

void MacGames::runTool(const QString &program, const QStringList &arguments, int timeoutMs,
                       std::function<void(bool)> done)
{
    // The timer is a child of the process, so deleting the process also ends a timeout still
    // pending.
    auto *process = new QProcess(this);
    auto *timeout = new QTimer(process);
    timeout->setSingleShot(true);
    // Reported once: a tool that cannot start reports an error and no end.
    auto report = [process, done = std::move(done)](bool succeeded) {
        if (process->property("reported").toBool())
            return;
        process->setProperty("reported", true);
        process->deleteLater();
        done(succeeded);
    };
    connect(process, &QProcess::finished, this,
            [report](int code, QProcess::ExitStatus status) {
                report(status == QProcess::NormalExit && code == 0);
            });
    connect(process, &QProcess::errorOccurred, this, [report](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            report(false);
    });
    // A killed tool ends with a crash, which reports the failure.
    connect(timeout, &QTimer::timeout, process, [process] { process->kill(); });
    process->setStandardInputFile(QProcess::nullDevice());
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setStandardErrorFile(QProcess::nullDevice());
    // Started before the tool, so the bound covers the start as well as the run.
    timeout->start(timeoutMs);
    process->start(program, arguments);
}

void MacGames::openInstaller(const QString &image, const QString &volume)
{
    console(QStringLiteral("MAC run installer, mount path: ") + image);
    qDebug() << m_commands.hdiutil << "attach" << image;
    // Both steps run after this method has returned, so the callback holds its own copy of volume.
    // The Finder is asked only after a successful mount, and a failure at either step shows a box
    // and ends the chain.
    runTool(m_commands.hdiutil, {QStringLiteral("attach"), image}, m_mountWaitMs,
            [this, volume](bool mounted) {
                if (!mounted) {
                    warn(mw(QT_TRANSLATE_NOOP("MainWindow", "Błąd")),
                         QString::fromUtf8(cannotMountText), "mountErrorBox");
                    return;
                }
                qDebug() << "mounted";
                console(QStringLiteral("MAC run installer, open in finder: ") + volume);
                runTool(m_commands.open, {volume}, m_toolWaitMs, [this](bool opened) {
                    if (opened)
                        qDebug() << "opened in finder";
                    else
                        warn(mw(QT_TRANSLATE_NOOP("MainWindow", "Błąd")),
                             QString::fromUtf8(cannotOpenFinderText), "finderErrorBox");
                });
            });
}

std::optional<QString> MacGames::installedBundle(const QString &bundle, QObject *entry)
{
    const QString name = bundle.trimmed();
    if (name.isEmpty())
        return QString();
    // The order matters: this call may itself start a dump, which the isDumping() check below has
    // to see. An entry is queued once, however often it is asked about before the dump arrives.
    const std::optional<QString> path = m_launchServices->bundlePath(name);
    // Answered from an older dump (or not at all): look again once the new one is in.
    if (m_launchServices->isDumping() && !m_rechecks.contains(entry))
        m_rechecks.append(entry);
    return path;
}

QString MacGames::launchBundle(const QString &bundle, QObject *entry, bool start)
{
    const QString name = bundle.trimmed();
    if (name.isEmpty())
        return QString();
    const std::optional<QString> path = m_launchServices->bundlePath(name);
    // Only a lookup without any answer queues the entry. A path from an older dump is used at
    // once, and a dump started by this lookup does not lead to a second launch.
    if (!path) {
        if (start && !m_launches.contains(entry))
            m_launches.append(entry);
        else if (!start && !m_rechecks.contains(entry))
            m_rechecks.append(entry);
        return QString();
    }
    // An empty path means that the dump lists no such bundle: nothing is started and the caller
    // gets "".
    if (start && !path->isEmpty()) {
        // A bundle is a folder: the system's "open" starts the application in it, detached
        // and tied to the client by no channel.
        QProcess process;
        process.setProgram(m_commands.open);
        process.setArguments({*path});
        process.setStandardInputFile(QProcess::nullDevice());
        process.setStandardOutputFile(QProcess::nullDevice());
        process.setStandardErrorFile(QProcess::nullDevice());
        process.startDetached();
    }
    return *path;
}
