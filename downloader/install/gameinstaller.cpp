#include "gameinstaller.h"

#include "gamecommand.h"
#include "installregistry.h"
#include "launchservices.h"
#include "windowspath.h"
#include "wineregistry.h"

#include "library/gameentry.h"
#include "library/gamerecord.h"
#include "library/librarystatus.h"


#include <QCoreApplication>
#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QStandardPaths>
#include <QTemporaryFile>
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

// A local path in "/" form with "." and ".." applied and each component found as Windows
// finds it.
QString localFile(const QString &path)
{
    return WindowsPath::resolveCase(QDir::cleanPath(GameCommand::nativePath(path)));
}

bool isAvailable(const QString &command)
{
    const QFileInfo file(command);
    if (file.isAbsolute())
        return file.isFile() && file.isExecutable();
    return !QStandardPaths::findExecutable(command).isEmpty();
}

} // namespace

GameInstaller::GameInstaller(QWidget *window, QObject *parent)
    : QObject(parent),
      m_window(window),
      m_registry(InstallRegistry::create(m_prefix.directory())),
      m_launchServices(new LaunchServicesRegister(this))
{
    m_launchServices->setCommand(m_commands.lsregister);
    connect(m_launchServices, &LaunchServicesRegister::dumpArrived, this, [this] {
        const QList<QPointer<GameEntry>> rechecks = std::exchange(m_macRechecks, {});
        for (const QPointer<GameEntry> &entry : rechecks) {
            if (entry)
                refreshInstallState(entry);
        }
        const QList<QPointer<GameEntry>> launches = std::exchange(m_macLaunches, {});
        for (const QPointer<GameEntry> &entry : launches) {
            if (entry)
                launchMacGame(entry, true);
        }
    });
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
    // A registry query only reads; ending it ends nothing else.
    for (auto it = m_queries.cbegin(); it != m_queries.cend(); ++it) {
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
    // Paths and names come from the shop's catalogue: shown as they are, never as markup.
    QMessageBox box(QMessageBox::Warning, title,
                    details.isEmpty() ? text : text + QStringLiteral("\n\n") + details,
                    QMessageBox::Ok, m_window);
    box.setTextFormat(Qt::PlainText);
    box.setObjectName(QString::fromLatin1(objectName));
    box.exec();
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
    static QHash<QString, bool> known;
    if (const auto found = known.constFind(loader); found != known.cend())
        return *found;
    // A kernel without 32-bit support refuses the loader itself ("Exec format error"); a
    // loader that starts answers its version without a prefix.
    QProcess probe;
    probe.setStandardInputFile(QProcess::nullDevice());
    probe.setStandardOutputFile(QProcess::nullDevice());
    probe.setStandardErrorFile(QProcess::nullDevice());
    probe.start(loader, {QStringLiteral("--version")});
    bool runs = probe.waitForStarted(10000);
    if (runs) {
        runs = probe.waitForFinished(10000) && probe.exitStatus() == QProcess::NormalExit
               && probe.exitCode() == 0;
        if (probe.state() != QProcess::NotRunning) {
            probe.kill();
            probe.waitForFinished(1000);
        }
    }
    qDebug().noquote() << QStringLiteral("32-bit Windows programs through %1: %2")
                              .arg(loader, runs ? QStringLiteral("yes") : QStringLiteral("no"));
    known.insert(loader, runs);
    return runs;
}

std::optional<GameInstaller::Command> GameInstaller::windowsCommand(const QString &program,
                                                                   const QStringList &arguments,
                                                                   Purpose purpose)
{
    const QString cannot = purpose == Purpose::Installer
                               ? mw(QT_TRANSLATE_NOOP("MainWindow", "Nie można uruchomić instalatora"))
                               : mw(QT_TRANSLATE_NOOP("MainWindow", "Nie można uruchomić gry"));
    const WindowsProgram::Kind kind = WindowsProgram::kindOf(program);
    if (kind == WindowsProgram::Kind::NotWindows || kind == WindowsProgram::Kind::OtherCpu) {
        QString why;
        if (!QFileInfo(program).isFile())
            why = mw(QT_TRANSLATE_NOOP("MainWindow", "Nie ma pliku %1.")).arg(program);
        else if (kind == WindowsProgram::Kind::NotWindows)
            why = mw(QT_TRANSLATE_NOOP("MainWindow", "Plik %1 nie jest programem dla Windows.")).arg(program);
        else
            why = mw(QT_TRANSLATE_NOOP("MainWindow",
                                       "Program %1 jest przeznaczony dla innego procesora niż procesory "
                                       "x86 tego komputera."))
                      .arg(program);
        qDebug().noquote() << QStringLiteral("not started, %1: %2").arg(WindowsProgram::describe(kind), program);
        warn(mw(QT_TRANSLATE_NOOP("MainWindow", "Błąd")), cannot, "notWindowsProgramBox", why);
        return std::nullopt;
    }
#ifdef Q_OS_WIN
    return Command{program, arguments, false};
#else
    if (!isAvailable(m_commands.wine64) && !isAvailable(m_commands.wine)) {
        warn(mw(QT_TRANSLATE_NOOP("MainWindow", "Brak programu Wine")),
             mw(QT_TRANSLATE_NOOP("MainWindow",
                                  "Gry dla Windows działają tu przez program Wine, którego nie "
                                  "znaleziono. Zainstaluj go (na przykład poleceniem \"sudo apt "
                                  "install wine\" albo menedżerem pakietów swojego systemu) i "
                                  "spróbuj ponownie.")),
             "wineMissingBox");
        return std::nullopt;
    }
    QString loader = m_commands.wine64;
    if (kind == WindowsProgram::Kind::X86) {
        loader = m_commands.wine;
        if (!isAvailable(loader) || !canStart32Bit(loader)) {
            warn(mw(QT_TRANSLATE_NOOP("MainWindow", "Błąd")), cannot, "win32UnsupportedBox",
                 mw(QT_TRANSLATE_NOOP("MainWindow",
                                      "To 32-bitowy program dla Windows, a ten komputer nie może "
                                      "uruchamiać 32-bitowych programów dla Windows. Potrzebne są: "
                                      "obsługa programów 32-bitowych w jądrze systemu (bywa wyłączona; "
                                      "włącza ją parametr jądra ia32_emulation=on) i 32-bitowa część "
                                      "programu Wine (w Debianie pakiet wine32:i386).")));
            return std::nullopt;
        }
    } else if (!isAvailable(loader)) {
        loader = m_commands.wine;
    }
    // Wine makes the prefix on first use, but not the folders above it.
    QDir().mkpath(QFileInfo(m_prefix.directory()).absolutePath());
    return Command{loader, QStringList{program} + arguments, true};
#endif
}

void GameInstaller::prepareProcess(QProcess &process, const Command &command,
                                   const QString &workingDirectory, const QString &log) const
{
    process.setProgram(command.program);
    process.setArguments(command.arguments);
    process.setWorkingDirectory(workingDirectory);
    if (command.throughWine)
        process.setProcessEnvironment(m_prefix.environment(QProcessEnvironment::systemEnvironment()));
    // No channel ties the program to the client: it must not be stopped by a pipe that closes
    // when the client ends.
    process.setStandardInputFile(QProcess::nullDevice());
    if (command.throughWine && !log.isEmpty()) {
        process.setStandardOutputFile(log, QIODevice::Append);
        process.setStandardErrorFile(log, QIODevice::Append);
    } else {
        process.setStandardOutputFile(QProcess::nullDevice());
        process.setStandardErrorFile(QProcess::nullDevice());
    }
}

qint64 GameInstaller::beginLog(const QString &log, const QString &what, const QString &program) const
{
    QDir().mkpath(QFileInfo(log).absolutePath());
    QFile file(log);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
        return 0;
    const qint64 start = file.size();
    file.write(QStringLiteral("----- %1 %2: %3\n")
                   .arg(QDateTime::currentDateTime().toString(Qt::ISODate), what, program)
                   .toUtf8());
    return start;
}

bool GameInstaller::logReportsCrash(const QString &log, qint64 from)
{
    QFile file(log);
    if (!file.open(QIODevice::ReadOnly) || !file.seek(from))
        return false;
    // "wine: Unhandled page fault on write access to …", "wine: Unhandled exception 0x… in
    // thread …", "wine: Unhandled stack overflow …" and the like. Only the end of a long log
    // matters: the report comes as the program dies.
    constexpr qint64 tail = 1024 * 1024;
    if (file.size() - from > tail)
        file.seek(file.size() - tail);
    while (!file.atEnd()) {
        if (file.readLine().startsWith("wine: Unhandled "))
            return true;
    }
    return false;
}

// ---- Windows installer

void GameInstaller::startWinInstaller(GameEntry *entry)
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
    // report a missing one as a normal end. The catalogue's path names it as Windows does,
    // without regard to case.
    const QString local = localFile(program);
    if (!isInside(program, GameCommand::nativePath(savePath)) || !QFileInfo(local).isFile()) {
        qDebug().noquote() << QStringLiteral("installer not in the download: ") + program;
        cannotStartInstaller(entry);
        return;
    }
    const QPointer<GameEntry> guard(entry);
    const std::optional<Command> command = windowsCommand(local, start.arguments, Purpose::Installer);
    if (!command || !guard)
        return;

    auto *process = new QProcess(this);
    Installer installer{entry, command->throughWine, QString(), 0};
    if (command->throughWine) {
        installer.log = m_prefix.logPath(entry->gameTitle());
        installer.logStart = beginLog(installer.log, QStringLiteral("installer"), local);
    }
    m_installers.insert(process, installer);
    prepareProcess(*process, *command, localFile(workingDirectory), installer.log);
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
        || (installer.throughWine && logReportsCrash(installer.log, installer.logStart))) {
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
    const QString loader = isAvailable(m_commands.wine64) ? m_commands.wine64 : m_commands.wine;
    prepareProcess(*process,
                   Command{loader,
                           {QStringLiteral("reg"), QStringLiteral("export"), key,
                            WinePrefix::windowsPath(query.output->fileName()), QStringLiteral("/y")},
                           true},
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
    // The catalogue and the registry name the files as Windows does, without regard to case.
    const QString file = localFile(*program);
    const std::optional<QString> workingDirectory = local(game.workingDirectory);
    const QString folder = workingDirectory ? localFile(*workingDirectory) : QString();
    const QPointer<GameEntry> guard(entry);
    const std::optional<Command> command = windowsCommand(file, game.arguments, Purpose::Game);
    if (!command || !guard)
        return QString();
    console(mw(QT_TRANSLATE_NOOP("MainWindow", "Uruchamiam grę - ")) + file);
    // The game is not followed, and it outlives the client.
    QProcess process;
    QString log;
    if (command->throughWine) {
        log = m_prefix.logPath(entry->gameTitle());
        beginLog(log, QStringLiteral("game"), file);
    }
    prepareProcess(process, *command, folder, log);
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
    m_prefix.holdDriveLinks(held);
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
    auto clean = [](QString path) {
        return withoutLineBreaks(std::move(path)).replace(QLatin1Char('\\'), QLatin1Char('/')).trimmed();
    };
    const QString folder = clean(entry->savePath());
    QString file = clean(entry->setupPath());
    if (file.startsWith(QLatin1Char('/')))
        file.remove(0, 1);
    return folder + QLatin1Char('/') + file;
}

QString GameInstaller::macVolumePath(const GameEntry *entry) const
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

GameInstaller::Check GameInstaller::macCheck(GameEntry *entry)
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

QString GameInstaller::launchMacGame(GameEntry *entry, bool start)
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
