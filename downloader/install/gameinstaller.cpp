#include "gameinstaller.h"

#include "gamecommand.h"
#include "installbox.h"
#include "installjournal.h"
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

#include <utility>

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
      m_mac(new MacGames(window, this)),
      m_adoptedCheck(new QTimer(this))
{
    readRegistryInBackground();
    m_adoptedCheck->setInterval(adoptedCheckMs);
    connect(m_adoptedCheck, &QTimer::timeout, this, &GameInstaller::checkAdopted);
    openJournal();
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
    readRegistryInBackground();
    openJournal();
}

QString GameInstaller::journalPath() const
{
    return QFileInfo(m_runner.prefix().directory()).absolutePath() + QStringLiteral("/installers.json");
}

void GameInstaller::openJournal()
{
    m_journal = std::make_unique<InstallJournal>(journalPath());
    // Installers that an earlier run of the client started: those still running are followed
    // until they end; those that ended meanwhile are decided once their entry shows.
    m_adopted.clear();
    for (const InstallJournal::Running &installer : m_journal->running())
        m_adopted.append(Adopted{installer, nullptr});
    if (m_adopted.isEmpty())
        m_adoptedCheck->stop();
    else
        m_adoptedCheck->start();
}

void GameInstaller::checkAdopted()
{
    for (qsizetype i = 0; i < m_adopted.size();) {
        const Adopted adopted = m_adopted.at(i);
        if (!adopted.entry || InstallJournal::isRunning(adopted.record.pid, adopted.record.started)) {
            ++i;
            continue;
        }
        m_adopted.removeAt(i);
        adoptedEnded(adopted);
    }
    if (m_adopted.isEmpty())
        m_adoptedCheck->stop();
}

void GameInstaller::adoptedEnded(const Adopted &adopted)
{
    m_journal->removeRunning(adopted.record.game, adopted.record.pid);
    console(mw(QT_TRANSLATE_NOOP("MainWindow", "Instalator zakończył prace")));
    // Its exit status is not known here (it is no child of this client): a crash reported
    // in its run counts as its own.
    const bool crashed = !ProgramRunner::crashReports(adopted.record.log, adopted.record.logStart).isEmpty();
    decideRun(adopted.entry, crashed, false, adopted.record.log);
}

void GameInstaller::readRegistryInBackground()
{
    // A prefix with many programs has a registry file of tens of megabytes, written again at
    // every change: it is read off the GUI thread, and what waited for it is decided after.
    m_registry->readInBackground([this] {
        const QList<QPointer<GameEntry>> decisions = std::exchange(m_decisionsDue, {});
        const QList<QPointer<GameEntry>> waiting = std::exchange(m_waitingForRegistry, {});
        const QList<QPointer<GameEntry>> launches = std::exchange(m_launchesDue, {});
        for (const QPointer<GameEntry> &entry : decisions) {
            if (entry)
                decideAfterInstall(entry);
        }
        for (const QPointer<GameEntry> &entry : waiting) {
            if (entry && !decisions.contains(entry))
                showInstallState(entry);
        }
        for (const QPointer<GameEntry> &entry : launches) {
            if (entry)
                launchClicked(entry);
        }
    });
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
    for (const Adopted &adopted : m_adopted) {
        if (adopted.record.game == entry->gameTitle())
            return true;
    }
    return m_decisionsDue.contains(entry);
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
    Installer installer{entry, entry->gameTitle(), command->throughWine, QString(), 0, 0};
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
    const auto installer = m_installers.find(process);
    if (installer == m_installers.end())
        return;
    // Known to the client's next run too, while it runs.
    installer->pid = process->processId();
    m_journal->addRunning({installer->game, installer->pid, InstallJournal::startOf(installer->pid),
                           installer->log, installer->logStart});
    if (installer->entry)
        installer->entry->showState(EntryState::Installing);
}

void GameInstaller::installerError(QProcess *process, QProcess::ProcessError error)
{
    // A crash ends in installerFinished().
    if (error != QProcess::FailedToStart || !m_installers.contains(process))
        return;
    // This may be the process's own start(), which goes on using the process once its signal
    // returns: the box (whose event loop would delete a process let go here) waits for the
    // event loop, and the process goes only after it. The entry counts as installing until then.
    QTimer::singleShot(0, process, [this, process] {
        if (!m_installers.contains(process))
            return;
        const QPointer<GameEntry> entry = m_installers.take(process).entry;
        process->deleteLater();
        cannotStartInstaller(entry);
    });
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
    if (installer.pid)
        m_journal->removeRunning(installer.game, installer.pid);
    process->deleteLater();
    console(mw(QT_TRANSLATE_NOOP("MainWindow", "Instalator zakończył prace")));
    if (!installer.entry)
        return;
    // A Windows program that crashes under Wine does not crash the process: Wine reports the
    // exception and the process ends with the exception's code. A report with another end
    // comes from a program the installer started.
    const QList<int> reports = installer.throughWine ? ProgramRunner::crashReports(installer.log, installer.logStart)
                                                     : QList<int>();
    const bool crashed = exitStatus == QProcess::CrashExit || ProgramRunner::endedByCrash(reports, exitCode);
    decideRun(installer.entry, crashed, !crashed && !reports.isEmpty(), installer.log);
}

void GameInstaller::decideRun(GameEntry *entry, bool crashed, bool otherCrashed, const QString &log)
{
    if (crashed)
        qDebug().noquote() << QStringLiteral("installer crashed: ") + entry->gameTitle();
    if (otherCrashed) {
        // Told outside the process's signal, while the registry decides.
        const QString title = entry->gameTitle();
        QTimer::singleShot(0, this, [this, title, log] {
            warn(mw(QT_TRANSLATE_NOOP("MainWindow", "Uwaga")),
                 mw(QT_TRANSLATE_NOOP("MainWindow",
                                      "Podczas instalacji gry %1 uległ awarii inny program (na przykład "
                                      "instalator dodatku). Czy gra jest zainstalowana, rozstrzyga wpis "
                                      "instalatora w rejestrze."))
                     .arg(title),
                 "otherProgramCrashedBox",
                 mw(QT_TRANSLATE_NOOP("MainWindow", "Szczegóły są w dzienniku Wine: %1")).arg(log));
        });
    }
    // Wine's server is asked after a crash too: the verdict holds while the registry value
    // is what the run left.
    if (m_runner.prefix().directory().isEmpty() || log.isEmpty())
        crashed ? crashVerdict(entry, m_registry->value(regKey(entry), regValueName(entry))) : decideAfterInstall(entry);
    else
        askWineServer(entry, crashed);
}

QString GameInstaller::regKey(const GameEntry *entry)
{
    const QString regPath = entry->regPath();
    const qsizetype split = regPath.lastIndexOf(QLatin1Char('\\'));
    return split <= 0 ? QString() : InstallRegistry::withFullRoot(regPath.left(split));
}

QString GameInstaller::regValueName(const GameEntry *entry)
{
    const QString regPath = entry->regPath();
    return regPath.mid(regPath.lastIndexOf(QLatin1Char('\\')) + 1);
}

void GameInstaller::crashVerdict(GameEntry *entry, const std::optional<QString> &value)
{
    m_journal->setVerdict({entry->gameTitle(), entry->regPath(), value, false});
    entry->showState(EntryState::Downloaded);
}

bool GameInstaller::heldByVerdict(const GameEntry *entry, const std::optional<QString> &value)
{
    std::optional<InstallJournal::Verdict> verdict = m_journal->verdict(entry->gameTitle());
    if (!verdict)
        return false;
    bool holds = verdict->regPath == entry->regPath();
    if (holds && !value) {
        // Not there: not written yet by Wine's server, or removed since it was.
        holds = !verdict->saved;
    } else if (holds) {
        holds = verdict->value == value;
        if (holds && !verdict->saved) {
            verdict->saved = true;
            m_journal->setVerdict(*verdict);
        }
    }
    if (!holds)
        m_journal->dropVerdict(entry->gameTitle());
    return holds;
}

// Wine's server keeps the registry in memory and writes its files a few seconds after the
// prefix's last program ended, or every half minute while one runs (a game the installer
// started, another game, another installer). What the installer wrote is asked of the server
// itself, through Wine's "reg export" in the same prefix; the answer holds until the files
// change. A 32-bit installer's HKEY_LOCAL_MACHINE\Software lies under Software\Wow6432Node.
void GameInstaller::askWineServer(GameEntry *entry, bool crashed)
{
    const QString key = regKey(entry);
    if (key.isEmpty()) {
        crashed ? crashVerdict(entry, std::nullopt) : decideAfterInstall(entry);
        return;
    }
    // Wine's "reg" takes the short root names too; the long one is asked all the same.
    queryRegistry(Query{entry, key, regValueName(entry), false, crashed, nullptr});
}

void GameInstaller::queryRegistry(Query query)
{
    query.output = std::make_shared<QTemporaryFile>(QDir::tempPath() + QStringLiteral("/corvane-reg-XXXXXX.reg"));
    if (!query.output->open()) {
        if (query.entry)
            noAnswer(query);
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
        noAnswer(query);
        return;
    }
    QFile file(query.output->fileName());
    const QByteArray exported = file.open(QIODevice::ReadOnly) ? file.read(16 * 1024 * 1024) : QByteArray();
    const std::optional<QString> value = WineRegistry::exportedValue(exported, query.valueName);
    if (value) {
        if (!query.crashed)
            m_registry->confirm(query.keyPath, query.valueName, *value);
    } else if (const QString &key = query.keyPath;
               !query.redirected
               && key.section(QLatin1Char('\\'), 0, 0) == QLatin1String("HKEY_LOCAL_MACHINE")
               && key.section(QLatin1Char('\\'), 1, 1).compare(QLatin1String("Software"), Qt::CaseInsensitive) == 0
               && key.section(QLatin1Char('\\'), 2, 2).compare(QLatin1String("Wow6432Node"), Qt::CaseInsensitive) != 0
               && !key.section(QLatin1Char('\\'), 2).isEmpty()) {
        Query redirected = query;
        redirected.redirected = true;
        queryRegistry(std::move(redirected));
        return;
    }
    if (query.crashed) {
        crashVerdict(query.entry, value);
        return;
    }
    m_journal->dropVerdict(query.entry->gameTitle());
    const bool installed = value.has_value();
    query.entry->showState(installed ? EntryState::Installed : EntryState::Downloaded);
    if (installed)
        emit gameInstalled(query.entry->gameTitle());
}

void GameInstaller::noAnswer(const Query &query)
{
    // No answer from Wine: the registry files decide.
    qDebug() << "registry query through Wine failed; deciding from the registry files";
    if (query.crashed)
        crashVerdict(query.entry, m_registry->value(regKey(query.entry), regValueName(query.entry)));
    else
        decideAfterInstall(query.entry);
}

void GameInstaller::decideAfterInstall(GameEntry *entry)
{
    const Installed check = installCheck(entry).installed;
    if (check == Installed::Unknown) {
        if (!m_decisionsDue.contains(entry))
            m_decisionsDue.append(entry);
        return;
    }
    m_journal->dropVerdict(entry->gameTitle());
    const bool installed = check == Installed::Yes;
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
    if (m_registry->isReading())
        return {Installed::Unknown, QString()};
    // The verdict on an installer's run that crashed stands until the registry changes for
    // another reason.
    if (!path.isEmpty() && platform() == GameRecord::windowsPlatform
        && heldByVerdict(entry, m_registry->value(regKey(entry), regValueName(entry))))
        return {Installed::No, QString()};
    if (path.isEmpty() && platform() == GameRecord::windowsPlatform)
        heldByVerdict(entry, std::nullopt);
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
    if (!value && start && m_registry->isReading()) {
        // The registry file is being read again (Wine saved it): the game starts once its
        // contents answer, not from the older ones.
        if (!m_launchesDue.contains(entry))
            m_launchesDue.append(entry);
        return QString();
    }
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
    if (!entry)
        return;
    // An installer that an earlier run of the client started, known now by its entry.
    for (Adopted &adopted : m_adopted) {
        if (adopted.record.game == entry->gameTitle() && adopted.entry != entry) {
            adopted.entry = entry;
            entry->showState(EntryState::Installing);
            m_adoptedCheck->start();
            checkAdopted();
            return;
        }
    }
    if (isInstalling(entry))
        return;
    const Check check = installCheck(entry);
    if (check.installed == Installed::Unknown) {
        // Decided when the register's dump, or the registry file, is read.
        if (platform() != GameRecord::macPlatform && !m_waitingForRegistry.contains(entry))
            m_waitingForRegistry.append(entry);
        return;
    }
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
