#include "gameinstaller.h"

#include "gamecommand.h"
#include "installregistry.h"
#include "launchservices.h"

#include "library/gamelist.h"
#include "library/gamerecord.h"
#include "library/librarystatus.h"
#include "library/listelement.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QMessageBox>
#include <QStandardPaths>
#include <QTimer>
#include <QWidget>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace {

QString mw(const char *text)
{
    return QCoreApplication::translate("MainWindow", text);
}

const char *const cannotMountText =
    "Nie można zamontować obrazu instalatora gry. Spróbuj zrobić to ręcznie odnajdując ściagniętą "
    "grę w swoim katalogu pobierania.";
const char *const cannotOpenFinderText =
    "Nie można otworzyć okna Fintera z zamontowanym obrazem gry. Spróbuj zrobić to ręcznie "
    "odnajdując ściagniętą grę w swoim katalogu pobierania.";

QString withoutLineBreaks(QString text)
{
    text.remove(QLatin1Char('\n'));
    text.remove(QLatin1Char('\r'));
    return text;
}

// True when path lies inside folder once "." and ".." are applied to both.
bool isInside(const QString &path, const QString &folder)
{
    const QString inner = QDir::cleanPath(QDir::fromNativeSeparators(path));
    QString outer = QDir::cleanPath(QDir::fromNativeSeparators(folder));
    if (!outer.endsWith(QLatin1Char('/')))
        outer += QLatin1Char('/');
    return inner.startsWith(outer);
}

bool isAvailable(const QString &command)
{
    const QFileInfo file(command);
    if (file.isAbsolute())
        return file.isFile() && file.isExecutable();
    return !QStandardPaths::findExecutable(command).isEmpty();
}

} // namespace

GameInstaller::GameInstaller(GameList *games, QWidget *window, QObject *parent)
    : QObject(parent),
      m_games(games),
      m_window(window),
      m_registry(InstallRegistry::create(m_prefix.directory())),
      m_launchServices(new LaunchServicesRegister(this))
{
    m_launchServices->setCommand(m_commands.lsregister);
    connect(m_launchServices, &LaunchServicesRegister::dumpArrived, this, [this] {
        const QList<QPointer<ListElement>> rechecks = std::exchange(m_macRechecks, {});
        for (const QPointer<ListElement> &entry : rechecks) {
            if (entry)
                refreshInstallState(entry);
        }
        const QList<QPointer<ListElement>> launches = std::exchange(m_macLaunches, {});
        for (const QPointer<ListElement> &entry : launches) {
            if (entry)
                launchMacGame(entry, true);
        }
    });
    if (m_games)
        connect(m_games, &GameList::installStateRequested, this, &GameInstaller::showInstallState);
}

GameInstaller::~GameInstaller()
{
    // The toolkit's process object kills its program when it is destroyed. An installer that
    // still runs keeps running: its process object is let go (it holds no channel to the
    // client, and its program runs in a session of its own).
    for (auto it = m_installers.cbegin(); it != m_installers.cend(); ++it) {
        QProcess *process = it.key();
        if (process->state() == QProcess::NotRunning)
            continue;
        process->disconnect();
        process->setParent(nullptr);
    }
    // "wineserver -w" only waits; ending it ends nothing else.
    for (auto it = m_settling.cbegin(); it != m_settling.cend(); ++it) {
        it.key()->disconnect();
        it.key()->kill();
        it.key()->waitForFinished(1000);
    }
}

void GameInstaller::setCommands(const InstallCommands &commands)
{
    m_commands = commands;
    m_launchServices->setCommand(m_commands.lsregister);
}

void GameInstaller::setWinePrefix(const QString &directory)
{
    m_prefix = WinePrefix(directory);
    m_registry = InstallRegistry::create(directory);
}

int GameInstaller::platform() const
{
    return m_games ? m_games->platform() : clientPlatform();
}

void GameInstaller::console(const QString &line) const
{
    if (m_console)
        m_console(line);
}

bool GameInstaller::isInstalling(const ListElement *entry) const
{
    for (const Installer &installer : m_installers) {
        if (installer.entry == entry)
            return true;
    }
    for (const QPointer<ListElement> &settling : m_settling) {
        if (settling == entry)
            return true;
    }
    return false;
}

void GameInstaller::warn(const QString &title, const QString &text, const char *objectName)
{
    QMessageBox box(QMessageBox::Warning, title, text, QMessageBox::Ok, m_window);
    box.setObjectName(QString::fromLatin1(objectName));
    box.exec();
}

// ---- The buttons

void GameInstaller::installClicked(ListElement *entry)
{
    if (!entry)
        return;
    if (platform() == GameRecord::windowsPlatform)
        startWinInstaller(entry);
    else if (platform() == GameRecord::macPlatform)
        startMacInstaller(entry);
    qDebug() << "installer was runned";
}

void GameInstaller::launchClicked(ListElement *entry)
{
    if (!entry)
        return;
    const QString line = QStringLiteral("MAC application was runned from path: ") + launchGame(entry, true);
    qDebug().noquote() << line;
    console(line);
}

// ---- Processes

GameInstaller::Command GameInstaller::commandFor(const QString &program, const QStringList &arguments) const
{
#ifndef Q_OS_WIN
    if (program.endsWith(QLatin1String(".exe"), Qt::CaseInsensitive))
        return {m_commands.wine, QStringList{program} + arguments, true};
#endif
    return {program, arguments, false};
}

bool GameInstaller::wineReady(const Command &command)
{
    if (!command.throughWine)
        return true;
    if (!isAvailable(m_commands.wine)) {
        warn(mw(QT_TRANSLATE_NOOP("MainWindow", "Brak programu Wine")),
             mw(QT_TRANSLATE_NOOP("MainWindow",
                                  "Gry dla Windows działają tu przez program Wine, którego nie "
                                  "znaleziono. Zainstaluj go (na przykład poleceniem \"sudo apt "
                                  "install wine\" albo menedżerem pakietów swojego systemu) i "
                                  "spróbuj ponownie.")),
             "wineMissingBox");
        return false;
    }
    // Wine makes the prefix on first use, but not the folders above it.
    QDir().mkpath(QFileInfo(m_prefix.directory()).absolutePath());
    return true;
}

void GameInstaller::prepareProcess(QProcess &process, const Command &command,
                                   const QString &workingDirectory) const
{
    process.setProgram(command.program);
    process.setArguments(command.arguments);
    process.setWorkingDirectory(workingDirectory);
    if (command.throughWine)
        process.setProcessEnvironment(m_prefix.environment(QProcessEnvironment::systemEnvironment()));
    // No channel ties the program to the client: it must not be stopped by a pipe that closes
    // when the client ends.
    process.setStandardInputFile(QProcess::nullDevice());
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
}

// ---- Windows installer

void GameInstaller::startWinInstaller(ListElement *entry)
{
    if (!entry || isInstalling(entry))
        return;
    const QString savePath = entry->savePath();
    const QString setupPath = withoutLineBreaks(entry->setupPath());
    qDebug().noquote() << QStringLiteral("dowloadPath: ") + savePath;
    qDebug().noquote() << QStringLiteral("setupPath: ") + setupPath;

    const GameCommand::Start start = GameCommand::installer(savePath, setupPath);
    const QString program = GameCommand::nativePath(start.program);
    const QString workingDirectory = GameCommand::nativePath(start.workingDirectory);
    console(mw(QT_TRANSLATE_NOOP("MainWindow", "Uruchamiam instalator - ")) + program);

    // Only a program inside the download is started, and only one that is there: Wine would
    // report a missing one as a normal end.
    if (!isInside(program, GameCommand::nativePath(savePath)) || !QFileInfo(program).isFile()) {
        qDebug().noquote() << QStringLiteral("installer not in the download: ") + program;
        cannotStartInstaller(entry);
        return;
    }
    const Command command = commandFor(program, start.arguments);
    if (!wineReady(command))
        return;

    auto *process = new QProcess(this);
    m_installers.insert(process, Installer{entry, command.throughWine});
    prepareProcess(*process, command, workingDirectory);
#ifdef Q_OS_UNIX
    process->setChildProcessModifier([] { ::setsid(); });
#endif
    if (m_watch) {
        m_watch(process);
    } else {
        connect(process, &QProcess::finished, this, [this, process](int code, QProcess::ExitStatus status) {
            installerFinished(process, code, status);
        });
        connect(process, &QProcess::errorOccurred, this,
                [this, process](QProcess::ProcessError error) { installerError(process, error); });
        connect(process, &QProcess::started, this, [this, process] { installerStarted(process); });
    }
    process->start(QIODevice::ReadWrite);
}

void GameInstaller::installerStarted(QProcess *process)
{
    const auto installer = m_installers.constFind(process);
    if (installer != m_installers.cend() && installer->entry)
        installer->entry->showState(EntryState::Installing);
}

void GameInstaller::installerError(QProcess *process, QProcess::ProcessError error)
{
    // A crash ends in installerFinished().
    if (error != QProcess::FailedToStart || !m_installers.contains(process))
        return;
    const QPointer<ListElement> entry = m_installers.take(process).entry;
    process->deleteLater();
    cannotStartInstaller(entry);
}

void GameInstaller::cannotStartInstaller(ListElement *entry)
{
    const QPointer<ListElement> guard(entry);
    warn(mw(QT_TRANSLATE_NOOP("MainWindow", "Błąd")),
         mw(QT_TRANSLATE_NOOP("MainWindow", "Nie można uruchomić instalatora")), "installerErrorBox");
    if (guard)
        guard->showState(EntryState::Downloaded);
}

void GameInstaller::installerFinished(QProcess *process, int exitCode, QProcess::ExitStatus exitStatus)
{
    Q_UNUSED(exitCode);
    if (!m_installers.contains(process))
        return;
    const Installer installer = m_installers.take(process);
    process->deleteLater();
    console(mw(QT_TRANSLATE_NOOP("MainWindow", "Instalator zakończył prace")));
    if (!installer.entry)
        return;
    if (exitStatus == QProcess::CrashExit) {
        installer.entry->showState(EntryState::Downloaded);
        return;
    }
    if (installer.throughWine)
        waitForWineServer(installer.entry);
    else
        decideAfterInstall(installer.entry);
}

// Wine's server writes the registry files a few seconds after the prefix's last program
// ended; "wineserver -w" returns once it has. A program still running in the prefix (a game
// the installer started) would hold it back: the wait is bounded, and the every-tenth-tick
// pass sees a later save.
void GameInstaller::waitForWineServer(ListElement *entry)
{
    auto *waiter = new QProcess(this);
    m_settling.insert(waiter, entry);
    prepareProcess(*waiter, Command{m_commands.wineserver, {QStringLiteral("-w")}, true},
                   QString());
    connect(waiter, &QProcess::finished, this, [this, waiter] { settleInstall(waiter); });
    connect(waiter, &QProcess::errorOccurred, this, [this, waiter](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            settleInstall(waiter);
    });
    QTimer::singleShot(wineServerWaitMs, waiter, [waiter] { waiter->kill(); });
    waiter->start();
}

void GameInstaller::settleInstall(QProcess *waiter)
{
    if (!m_settling.contains(waiter))
        return;
    const QPointer<ListElement> entry = m_settling.take(waiter);
    waiter->deleteLater();
    if (entry)
        decideAfterInstall(entry);
}

void GameInstaller::decideAfterInstall(ListElement *entry)
{
    const bool installed = installCheck(entry).installed == Installed::Yes;
    entry->showState(installed ? EntryState::Installed : EntryState::Downloaded);
    if (installed)
        emit gameInstalled(entry->gameTitle());
}

// ---- Installation check and game start

GameInstaller::Check GameInstaller::installCheck(ListElement *entry)
{
    if (platform() == GameRecord::macPlatform)
        return macCheck(entry);
    const QString path = launchGame(entry, false);
    return {path.isEmpty() ? Installed::No : Installed::Yes, path};
}

QString GameInstaller::launchGame(ListElement *entry, bool start)
{
    if (!entry)
        return QString();
    if (platform() == GameRecord::windowsPlatform)
        return launchWinGame(entry, start);
    if (platform() == GameRecord::macPlatform)
        return launchMacGame(entry, start);
    return QString();
}

QString GameInstaller::launchWinGame(ListElement *entry, bool start)
{
    const QString regPath = entry->regPath();
    const qsizetype split = regPath.lastIndexOf(QLatin1Char('\\'));
    if (split < 0)
        return QString();
    const std::optional<QString> value = m_registry->value(regPath.left(split), regPath.mid(split + 1));
    if (!value)
        return QString();

    const GameCommand::Start game = GameCommand::game(*value, entry->gameExe(), entry->savePath(), start);
#ifdef Q_OS_WIN
    auto local = [](const QString &path) -> std::optional<QString> { return GameCommand::nativePath(path); };
#else
    auto local = [this](const QString &path) { return m_prefix.localPath(path); };
#endif
    const std::optional<QString> program = local(game.program);
    if (!start)
        return program ? *program : game.program;

    if (!program) {
        warn(mw(QT_TRANSLATE_NOOP("MainWindow", "Błąd")),
             mw(QT_TRANSLATE_NOOP("MainWindow",
                                  "Nie można uruchomić gry: jej program (%1) nie leży na żadnym "
                                  "dysku prefiksu Wine."))
                 .arg(game.program),
             "gameOutsideDrivesBox");
        return QString();
    }
    const Command command = commandFor(*program, game.arguments);
    if (!wineReady(command))
        return QString();
    console(mw(QT_TRANSLATE_NOOP("MainWindow", "Uruchamiam grę - ")) + *program);
    // The game is not followed, and it outlives the client.
    QProcess process;
    prepareProcess(process, command, local(game.workingDirectory).value_or(QString()));
    process.startDetached();
    return *program;
}

QString GameInstaller::installerDir(const ListElement *entry) const
{
    if (!entry)
        return QString();
    if (platform() == GameRecord::macPlatform) {
        const QString image = macImagePath(entry);
        return image.left(image.lastIndexOf(QLatin1Char('/')));
    }
    return GameCommand::nativePath(GameCommand::installerDirectory(entry->savePath(), entry->setupPath()));
}

void GameInstaller::holdFileChecks(bool held)
{
    m_registry->holdFileChecks(held);
    m_prefix.holdDriveLinks(held);
}

void GameInstaller::refreshInstallState(ListElement *entry)
{
    if (!entry || entry->httpDownloadMode())
        return;
    showInstallState(entry);
}

void GameInstaller::showInstallState(ListElement *entry)
{
    if (!entry || isInstalling(entry))
        return;
    const Check check = installCheck(entry);
    if (check.installed == Installed::Unknown)
        return; // decided when the register's dump is in
    if (check.installed == Installed::Yes) {
        entry->showState(EntryState::Installed);
    } else if (QFileInfo(installerDir(entry)).isDir()) {
        entry->showState(EntryState::Downloaded);
    } else {
        entry->setSavePath(GameRecord::notDownloadedMarker);
        entry->setDownloaded(false);
        entry->showState(EntryState::NotDownloaded);
    }
}

// ---- macOS

QString GameInstaller::macImagePath(const ListElement *entry) const
{
    auto clean = [](QString path) {
        return withoutLineBreaks(std::move(path)).replace(QLatin1Char('\\'), QLatin1Char('/')).trimmed();
    };
    const QString folder = clean(entry->savePath());
    QString file = clean(entry->setupPath());
    if (file.startsWith(QLatin1Char('/')))
        file.remove(0, 1);
    return folder + QLatin1Char('/') + file;
}

QString GameInstaller::macVolumePath(const ListElement *entry) const
{
    const QString volume = entry->regPath().mid(3).trimmed();
    qDebug() << "volume path" << entry->regPath();
    qDebug() << "volume path 2" << volume;
    return volume;
}

bool GameInstaller::runMacTool(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.setStandardInputFile(QProcess::nullDevice());
    process.start(program, arguments, QIODevice::ReadWrite);
    if (!process.waitForStarted(macToolWaitMs))
        return false;
    if (!process.waitForFinished(macToolWaitMs)) {
        process.kill();
        process.waitForFinished(macToolWaitMs);
        return false;
    }
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

void GameInstaller::startMacInstaller(ListElement *entry)
{
    if (!entry)
        return;
    qDebug() << "Title:" << entry->gameTitle();
    qDebug() << "Save Path:" << entry->savePath();
    qDebug() << "TorrentName:" << entry->torrentName();
    qDebug() << "SetupPath:" << entry->setupPath();
    qDebug() << "GamePath:" << entry->gameExe();
    qDebug() << "RegPath:" << entry->regPath();
    const QString image = macImagePath(entry);
    const QString volume = macVolumePath(entry);

    console(QStringLiteral("MAC run installer, mount path: ") + image);
    qDebug() << m_commands.hdiutil << "attach" << image;
    if (!runMacTool(m_commands.hdiutil, {QStringLiteral("attach"), image})) {
        warn(mw(QT_TRANSLATE_NOOP("MainWindow", "Błąd")), QString::fromUtf8(cannotMountText),
             "mountErrorBox");
        return;
    }
    qDebug() << "mounted";
    console(QStringLiteral("MAC run installer, open in finder: ") + volume);
    if (runMacTool(m_commands.open, {volume}))
        qDebug() << "opened in finder";
    else
        warn(mw(QT_TRANSLATE_NOOP("MainWindow", "Błąd")), QString::fromUtf8(cannotOpenFinderText),
             "finderErrorBox");
}

GameInstaller::Check GameInstaller::macCheck(ListElement *entry)
{
    const QString bundle = entry->gameExe().trimmed();
    if (bundle.isEmpty())
        return {Installed::No, QString()};
    const std::optional<QString> path = m_launchServices->bundlePath(bundle);
    // Answered from an older dump (or not at all): look again once the new one is in.
    if (m_launchServices->isDumping() && !m_macRechecks.contains(entry))
        m_macRechecks.append(entry);
    if (!path)
        return {Installed::Unknown, QString()};
    return {path->isEmpty() ? Installed::No : Installed::Yes, *path};
}

QString GameInstaller::launchMacGame(ListElement *entry, bool start)
{
    const QString bundle = entry->gameExe().trimmed();
    if (bundle.isEmpty())
        return QString();
    const std::optional<QString> path = m_launchServices->bundlePath(bundle);
    if (!path) {
        if (start && !m_macLaunches.contains(entry))
            m_macLaunches.append(entry);
        else if (!start && !m_macRechecks.contains(entry))
            m_macRechecks.append(entry);
        return QString();
    }
    if (start && !path->isEmpty()) {
        // A bundle is a folder: the system's "open" starts the application in it.
        QProcess process;
        prepareProcess(process, Command{m_commands.open, {*path}, false}, QString());
        process.startDetached();
    }
    return *path;
}
