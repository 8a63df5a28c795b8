#include "gameinstaller.h"

#include "gamecommand.h"
#include "installbox.h"
#include "installregistry.h"
#include "windowspath.h"
#include "wineregistry.h"

#include "library/gameentry.h"
#include "library/gamerecord.h"
#include "library/librarystatus.h"


#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>
#include <QTimer>
#include <QWidget>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace {

// The texts are the main window's.
constexpr auto mw = &InstallBox::text;

using Command = ProgramRunner::Command;
using Purpose = ProgramRunner::Purpose;

// True when path lies inside folder once "." and ".." are applied to both.
bool isInside(const QString &path, const QString &folder)
{
    const QString inner = QDir::cleanPath(QDir::fromNativeSeparators(path));
    QString outer = QDir::cleanPath(QDir::fromNativeSeparators(folder));
    if (!outer.endsWith(QLatin1Char('/')))
        outer += QLatin1Char('/');
    return inner.startsWith(outer);
}

// A local path in "/" form with "." and ".." applied and each component found as Windows
// finds it.
QString localFile(const QString &path)
{
    return WindowsPath::resolveCase(QDir::cleanPath(GameCommand::nativePath(path)));
}

} // namespace

GameInstaller::GameInstaller(QWidget *window, QObject *parent)
    : QObject(parent),
      m_window(window),
      m_runner(window),
      m_registry(InstallRegistry::create(m_runner.prefix().directory())),
      m_mac(new MacGames(window, this))
{
    m_mac->setConsole([this](const QString &line) { console(line); });
    // An entry answered from an older register dump, or without one, is looked at again.
    connect(m_mac, &MacGames::recheckDue, this,
            [this](QObject *entry) { refreshInstallState(qobject_cast<GameEntry *>(entry)); });
    connect(m_mac, &MacGames::launchDue, this, [this](QObject *entry) {
        if (auto *game = qobject_cast<GameEntry *>(entry))
            launchMacGame(game, true);
    });
}

GameInstaller::~GameInstaller()
{
    // The toolkit's process object kills its program when it is destroyed. An installer that
    // still runs keeps running: its process object is let go (it holds no channel to the
    // client, and its program runs in a session of its own) and goes when the program ends.
    for (auto it = m_installers.cbegin(); it != m_installers.cend(); ++it) {
        QProcess *process = it.key();
        if (process->state() == QProcess::NotRunning)
            continue;
        process->disconnect();
        process->setParent(nullptr);
        connect(process, &QProcess::finished, process, &QObject::deleteLater);
    }
    // A registry query only reads; ending it ends nothing else.
    for (auto it = m_queries.cbegin(); it != m_queries.cend(); ++it) {
        it.key()->disconnect();
        it.key()->kill();
        it.key()->waitForFinished(1000);
    }
}

void GameInstaller::setCommands(const InstallCommands &commands)
{
    m_runner.setCommands(commands);
    m_mac->setCommands(commands);
}

void GameInstaller::setWinePrefix(const QString &directory)
{
    m_runner.setPrefix(directory);
    m_registry = InstallRegistry::create(directory);
}

int GameInstaller::platform() const
{
    return m_platform;
}

void GameInstaller::console(const QString &line) const
{
    if (m_console)
        m_console(line);
}

bool GameInstaller::isInstalling(const GameEntry *entry) const
{
    for (const Installer &installer : m_installers) {
        if (installer.entry == entry)
            return true;
    }
    for (const Query &query : m_queries) {
        if (query.entry == entry)
            return true;
    }
    return false;
}

void GameInstaller::warn(const QString &title, const QString &text, const char *objectName,
                         const QString &details)
{
    InstallBox::warn(m_window, title, text, objectName, details);
}

// ---- The buttons

void GameInstaller::installClicked(GameEntry *entry)
{
    if (!entry)
        return;
    if (platform() == GameRecord::windowsPlatform)
        startWinInstaller(entry);
    else if (platform() == GameRecord::macPlatform)
        startMacInstaller(entry);
    qDebug() << "installer was runned";
}

void GameInstaller::launchClicked(GameEntry *entry)
{
    if (!entry)
        return;
    const QString line = QStringLiteral("MAC application was runned from path: ") + launchGame(entry, true);
    qDebug().noquote() << line;
    console(line);
}

// ---- Processes

bool GameInstaller::canStart32Bit(const QString &loader)
{
    return ProgramRunner::canStart32Bit(loader);
}

// ---- Windows installer

void GameInstaller::startWinInstaller(GameEntry *entry)
{
    if (!entry || isInstalling(entry))
        return;
    const QString savePath = entry->savePath();
    const QString setupPath = GameCommand::withoutLineBreaks(entry->setupPath());
    qDebug().noquote() << QStringLiteral("dowloadPath: ") + savePath;
    qDebug().noquote() << QStringLiteral("setupPath: ") + setupPath;

    const GameCommand::Start start = GameCommand::installer(savePath, setupPath);
    const QString program = GameCommand::nativePath(start.program);
    const QString workingDirectory = GameCommand::nativePath(start.workingDirectory);
    console(mw(QT_TRANSLATE_NOOP("MainWindow", "Uruchamiam instalator - ")) + program);

    // Only a program inside the download is started, and only one that is there: Wine would
    // report a missing one as a normal end. The catalogue's path names it as Windows does,
    // without regard to case.
    const QString local = localFile(program);
    if (!isInside(program, GameCommand::nativePath(savePath)) || !QFileInfo(local).isFile()) {
        qDebug().noquote() << QStringLiteral("installer not in the download: ") + program;
        cannotStartInstaller(entry);
        return;
    }
    const QPointer<GameEntry> guard(entry);
    const std::optional<Command> command = m_runner.windowsCommand(local, start.arguments, Purpose::Installer);
    if (!command || !guard)
        return;

    auto *process = new QProcess(this);
    Installer installer{entry, command->throughWine, QString(), 0};
    if (command->throughWine) {
        installer.log = m_runner.prefix().logPath(entry->gameTitle());
        installer.logStart = ProgramRunner::beginLog(installer.log, QStringLiteral("installer"), local);
    }
    m_installers.insert(process, installer);
    m_runner.prepareProcess(*process, *command, localFile(workingDirectory), installer.log);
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
    const QPointer<GameEntry> entry = m_installers.take(process).entry;
    process->deleteLater();
    cannotStartInstaller(entry);
}

void GameInstaller::cannotStartInstaller(GameEntry *entry)
{
    const QPointer<GameEntry> guard(entry);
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
    // A Windows program that crashes under Wine does not crash the process: Wine reports the
    // exception and the process ends with a code of its own.
    if (exitStatus == QProcess::CrashExit
        || (installer.throughWine && ProgramRunner::logReportsCrash(installer.log, installer.logStart))) {
        qDebug().noquote() << QStringLiteral("installer crashed: ") + installer.entry->gameTitle();
        installer.entry->showState(EntryState::Downloaded);
        return;
    }
    if (installer.throughWine)
        askWineServer(installer.entry);
    else
        decideAfterInstall(installer.entry);
}

// Wine's server keeps the registry in memory and writes its files a few seconds after the
// prefix's last program ended, or every half minute while one runs (a game the installer
// started, another game, another installer). What the installer wrote is asked of the server
// itself, through Wine's "reg export" in the same prefix; the answer holds until the files
// change. A 32-bit installer's HKEY_LOCAL_MACHINE\Software lies under Software\Wow6432Node.
void GameInstaller::askWineServer(GameEntry *entry)
{
    const QString regPath = entry->regPath();
    const qsizetype split = regPath.lastIndexOf(QLatin1Char('\\'));
    if (split <= 0) {
        decideAfterInstall(entry);
        return;
    }
    queryRegistry(Query{entry, regPath.left(split), regPath.mid(split + 1), false, nullptr});
}

void GameInstaller::queryRegistry(Query query)
{
    query.output = std::make_shared<QTemporaryFile>(QDir::tempPath() + QStringLiteral("/corvane-reg-XXXXXX.reg"));
    if (!query.output->open()) {
        if (query.entry)
            decideAfterInstall(query.entry);
        return;
    }
    query.output->close();
    QString key = query.keyPath;
    if (query.redirected) {
        const qsizetype root = key.indexOf(QLatin1Char('\\'));
        key.insert(root + QStringLiteral("\\Software").size(), QStringLiteral("\\Wow6432Node"));
    }
    auto *process = new QProcess(this);
    m_runner.prepareProcess(*process,
                            m_runner.wineTool({QStringLiteral("reg"), QStringLiteral("export"), key,
                                               WinePrefix::windowsPath(query.output->fileName()),
                                               QStringLiteral("/y")}),
                            QString());
    // The key reaches Wine as this locale encodes it.
    QProcessEnvironment environment = process->processEnvironment();
    environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    process->setProcessEnvironment(environment);
    m_queries.insert(process, std::move(query));
    connect(process, &QProcess::finished, this, [this, process](int, QProcess::ExitStatus status) {
        queryAnswered(process, status == QProcess::NormalExit);
    });
    connect(process, &QProcess::errorOccurred, this, [this, process](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            queryAnswered(process, false);
    });
    QTimer::singleShot(registryQueryWaitMs, process, [process] { process->kill(); });
    process->start();
}

void GameInstaller::queryAnswered(QProcess *process, bool ran)
{
    if (!m_queries.contains(process))
        return;
    const Query query = m_queries.take(process);
    process->deleteLater();
    if (!query.entry)
        return;
    if (!ran) {
        // No answer from Wine: the registry files decide.
        qDebug() << "registry query through Wine failed; deciding from the registry files";
        decideAfterInstall(query.entry);
        return;
    }
    QFile file(query.output->fileName());
    const QByteArray exported = file.open(QIODevice::ReadOnly) ? file.read(16 * 1024 * 1024) : QByteArray();
    const std::optional<QString> value = WineRegistry::exportedValue(exported, query.valueName);
    if (value) {
        m_registry->confirm(query.keyPath, query.valueName, *value);
    } else if (!query.redirected && query.keyPath.section(QLatin1Char('\\'), 0, 0).compare(
                                        QLatin1String("HKEY_LOCAL_MACHINE"), Qt::CaseInsensitive) == 0
               && query.keyPath.section(QLatin1Char('\\'), 1, 1).compare(QLatin1String("Software"),
                                                                         Qt::CaseInsensitive) == 0
               && query.keyPath.section(QLatin1Char('\\'), 2, 2).compare(QLatin1String("Wow6432Node"),
                                                                         Qt::CaseInsensitive) != 0
               && !query.keyPath.section(QLatin1Char('\\'), 2).isEmpty()) {
        Query redirected = query;
        redirected.redirected = true;
        queryRegistry(std::move(redirected));
        return;
    }
    const bool installed = value.has_value();
    query.entry->showState(installed ? EntryState::Installed : EntryState::Downloaded);
    if (installed)
        emit gameInstalled(query.entry->gameTitle());
}

void GameInstaller::decideAfterInstall(GameEntry *entry)
{
    const bool installed = installCheck(entry).installed == Installed::Yes;
    entry->showState(installed ? EntryState::Installed : EntryState::Downloaded);
    if (installed)
        emit gameInstalled(entry->gameTitle());
}

// ---- Installation check and game start

GameInstaller::Check GameInstaller::installCheck(GameEntry *entry)
{
    if (platform() == GameRecord::macPlatform)
        return macCheck(entry);
    const QString path = launchGame(entry, false);
    return {path.isEmpty() ? Installed::No : Installed::Yes, path};
}

QString GameInstaller::launchGame(GameEntry *entry, bool start)
{
    if (!entry)
        return QString();
    if (platform() == GameRecord::windowsPlatform)
        return launchWinGame(entry, start);
    if (platform() == GameRecord::macPlatform)
        return launchMacGame(entry, start);
    return QString();
}

QString GameInstaller::launchWinGame(GameEntry *entry, bool start)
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
    auto local = [this](const QString &path) { return m_runner.prefix().localPath(path); };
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
    // The catalogue and the registry name the files as Windows does, without regard to case.
    const QString file = localFile(*program);
    const std::optional<QString> workingDirectory = local(game.workingDirectory);
    const QString folder = workingDirectory ? localFile(*workingDirectory) : QString();
    const QPointer<GameEntry> guard(entry);
    const std::optional<Command> command = m_runner.windowsCommand(file, game.arguments, Purpose::Game);
    if (!command || !guard)
        return QString();
    console(mw(QT_TRANSLATE_NOOP("MainWindow", "Uruchamiam grę - ")) + file);
    // The game is not followed, and it outlives the client.
    QProcess process;
    QString log;
    if (command->throughWine) {
        log = m_runner.prefix().logPath(entry->gameTitle());
        ProgramRunner::beginLog(log, QStringLiteral("game"), file);
    }
    m_runner.prepareProcess(process, *command, folder, log);
    if (!process.startDetached()) {
        qDebug().noquote() << QStringLiteral("game did not start: ") + process.errorString();
        warn(mw(QT_TRANSLATE_NOOP("MainWindow", "Błąd")), mw(QT_TRANSLATE_NOOP("MainWindow", "Nie można uruchomić gry")),
             "gameStartErrorBox", process.errorString());
        return QString();
    }
    return file;
}

QString GameInstaller::installerDir(const GameEntry *entry) const
{
    if (!entry)
        return QString();
    if (platform() == GameRecord::macPlatform) {
        const QString image = macImagePath(entry);
        return image.left(image.lastIndexOf(QLatin1Char('/')));
    }
    return localFile(GameCommand::installerDirectory(entry->savePath(), entry->setupPath()));
}

void GameInstaller::holdFileChecks(bool held)
{
    m_registry->holdFileChecks(held);
    m_runner.prefix().holdDriveLinks(held);
}

void GameInstaller::refreshInstallState(GameEntry *entry)
{
    if (!entry || entry->httpDownloadMode())
        return;
    showInstallState(entry);
}

void GameInstaller::showInstallState(GameEntry *entry)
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
    } else if (const QString folder = entry->savePath();
               folder != GameRecord::notDownloadedMarker && !folder.trimmed().isEmpty()
               && !QFileInfo(GameCommand::nativePath(folder)).isDir()) {
        // The download folder itself is away (a drive not mounted, a share not connected):
        // the game keeps its folder until the folder is there and the game's files are not.
        entry->showState(EntryState::FolderMissing);
    } else {
        entry->setSavePath(GameRecord::notDownloadedMarker);
        entry->setDownloaded(false);
        entry->showState(EntryState::NotDownloaded);
    }
}

// ---- macOS

QString GameInstaller::macImagePath(const GameEntry *entry) const
{
    return MacGames::imagePath(entry->savePath(), entry->setupPath());
}

QString GameInstaller::macVolumePath(const GameEntry *entry) const
{
    return MacGames::volumePath(entry->regPath());
}

void GameInstaller::startMacInstaller(GameEntry *entry)
{
    if (!entry)
        return;
    qDebug() << "Title:" << entry->gameTitle();
    qDebug() << "Save Path:" << entry->savePath();
    qDebug() << "TorrentName:" << entry->torrentName();
    qDebug() << "SetupPath:" << entry->setupPath();
    qDebug() << "GamePath:" << entry->gameExe();
    qDebug() << "RegPath:" << entry->regPath();
    m_mac->openInstaller(macImagePath(entry), macVolumePath(entry));
}

GameInstaller::Check GameInstaller::macCheck(GameEntry *entry)
{
    const std::optional<QString> path = m_mac->installedBundle(entry->gameExe(), entry);
    if (!path)
        return {Installed::Unknown, QString()};
    return {path->isEmpty() ? Installed::No : Installed::Yes, *path};
}

QString GameInstaller::launchMacGame(GameEntry *entry, bool start)
{
    return m_mac->launchBundle(entry->gameExe(), entry, start);
}
