#pragma once

#include "installcommands.h"
#include "windowsprogram.h"
#include "wineprefix.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QProcess>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class GameEntry;
class InstallRegistry;
class LaunchServicesRegister;
class QTemporaryFile;
class QWidget;

// Installing and starting the games of the list: runs an entry's installer and follows it,
// decides from the registry whether a game is installed, starts the installed game, and shows
// the entry's install state. On Windows and Linux the games are Windows programs (on Linux a
// ".exe" runs through Wine, in the client's own prefix); on macOS the installer is a disk
// image and the game an application bundle. The main window's slots are one-line calls into
// it; tests drive it without a main window.
//
// Everything runs on the GUI thread. The texts are the main window's (translation context
// "MainWindow").
class GameInstaller : public QObject {
    Q_OBJECT

public:
    // window parents the message boxes. Installer processes are children of this object.
    explicit GameInstaller(QWidget *window, QObject *parent = nullptr);
    // A running installer is let go, not killed: it outlives the client.
    ~GameInstaller() override;

    // The platform the client runs on and whose installers it runs: 1 in a macOS build, 0
    // (Windows games) everywhere else.
    static constexpr int clientPlatform()
    {
#ifdef Q_OS_MACOS
        return 1;
#else
        return 0;
#endif
    }

    // The platform whose games the list installs (the list's platform); clientPlatform() until
    // set.
    void setPlatform(int platform) { m_platform = platform; }
    // Where console lines go.
    void setConsole(std::function<void(const QString &)> console) { m_console = std::move(console); }
    void setCommands(const InstallCommands &commands);
    const InstallCommands &commands() const { return m_commands; }
    // The Wine prefix (and with it the registry files read on Linux); WinePrefix's default
    // until set.
    void setWinePrefix(const QString &directory);
    QString winePrefix() const { return m_prefix.directory(); }
    // Connects an installer process's finished, error and started signals; by default to
    // installerFinished(), installerError() and installerStarted() here.
    void setProcessWatcher(std::function<void(QProcess *)> watcher) { m_watch = std::move(watcher); }

    // "instaluj": the platform's installer, then the debug line.
    void installClicked(GameEntry *entry);
    // "uruchom": starts the installed game, then the console and debug line with its path.
    void launchClicked(GameEntry *entry);

    // Starts the entry's Windows installer. The entry changes only through the three process
    // slots below, or when the installer cannot be started at all.
    void startWinInstaller(GameEntry *entry);
    void installerStarted(QProcess *process);
    void installerError(QProcess *process, QProcess::ProcessError error);
    void installerFinished(QProcess *process, int exitCode, QProcess::ExitStatus exitStatus);

    // The installed game's program, "" when the game is not installed; start also starts it.
    QString launchGame(GameEntry *entry, bool start);
    QString launchWinGame(GameEntry *entry, bool start);
    // The local folder that holds the entry's installer (on macOS its disk image).
    QString installerDir(const GameEntry *entry) const;
    // The entry's button and status from the installation check and the installer folder; an
    // entry in HTTP mode, or whose installer runs, is left alone.
    void refreshInstallState(GameEntry *entry);
    // Around a pass over many entries: the registry files and the prefix's drive links are
    // looked at once for the whole pass instead of once per entry.
    void holdFileChecks(bool held);
    // The same for an entry just listed as downloaded, in HTTP mode too.
    void showInstallState(GameEntry *entry);
    // True from the start of the entry's installer until its install state is decided.
    bool isInstalling(const GameEntry *entry) const;

    // macOS: mounts the disk image and shows it in the Finder; the entry stays as it is.
    void startMacInstaller(GameEntry *entry);
    QString launchMacGame(GameEntry *entry, bool start);
    QString macImagePath(const GameEntry *entry) const;
    QString macVolumePath(const GameEntry *entry) const;

    // How long the check after an installer waits for Wine's answer on the registry.
    static constexpr int registryQueryWaitMs = 20000;
    // Whether this machine starts the 32-bit loader at all (some 64-bit kernels run 64-bit
    // programs only); asked once per run and loader.
    static bool canStart32Bit(const QString &loader);
    // hdiutil and open: the time to start, and then to finish.
    static constexpr int macToolWaitMs = 2000;

signals:
    // The installation check after an installer's run found the game installed.
    void gameInstalled(const QString &gameTitle);

private:
    enum class Installed { Yes, No, Unknown };
    struct Check {
        Installed installed;
        QString path;
    };
    struct Installer {
        QPointer<GameEntry> entry;
        bool throughWine = false;
        QString log;           // Wine's output of this run
        qint64 logStart = 0;   // where this run's output begins in it
    };
    struct Command {
        QString program;
        QStringList arguments;
        bool throughWine = false;
    };
    enum class Purpose { Installer, Game };
    // A registry query through Wine after an installer ended.
    struct Query {
        QPointer<GameEntry> entry;
        QString keyPath;      // as the catalogue names it
        QString valueName;
        bool redirected;      // this query asks Software\Wow6432Node
        std::shared_ptr<QTemporaryFile> output;
    };

    int platform() const;
    void console(const QString &line) const;
    Check installCheck(GameEntry *entry);
    Check macCheck(GameEntry *entry);
    // How a local program is started: a Windows program through the Wine loader that fits
    // it, except on Windows. Nothing, after telling the user, for a file that is not a
    // Windows program of this processor, a 32-bit program where this machine cannot run one,
    // or no Wine.
    std::optional<Command> windowsCommand(const QString &program, const QStringList &arguments, Purpose purpose);
    // Wine's output goes to log (appended) when given, else nowhere.
    void prepareProcess(QProcess &process, const Command &command, const QString &workingDirectory,
                        const QString &log = QString()) const;
    // Opens the log of a run and writes a line that says what starts; its size before.
    qint64 beginLog(const QString &log, const QString &what, const QString &program) const;
    // Wine reports an exception the program did not handle (a crash of the Windows program;
    // its process still ends normally) in the output.
    static bool logReportsCrash(const QString &log, qint64 from);
    void cannotStartInstaller(GameEntry *entry);
    void askWineServer(GameEntry *entry);
    void queryRegistry(Query query);
    void queryAnswered(QProcess *process, bool ran);
    void decideAfterInstall(GameEntry *entry);
    bool runMacTool(const QString &program, const QStringList &arguments);
    void warn(const QString &title, const QString &text, const char *objectName,
              const QString &details = QString());

    int m_platform = clientPlatform();
    QPointer<QWidget> m_window;
    std::function<void(const QString &)> m_console;
    std::function<void(QProcess *)> m_watch;
    InstallCommands m_commands;
    WinePrefix m_prefix;
    std::unique_ptr<InstallRegistry> m_registry;
    LaunchServicesRegister *m_launchServices = nullptr;

    QHash<QProcess *, Installer> m_installers;         // installers running
    QHash<QProcess *, Query> m_queries;                 // Wine's registry asked after an installer
    QList<QPointer<GameEntry>> m_macRechecks;         // checked against an old register dump
    QList<QPointer<GameEntry>> m_macLaunches;         // to start once a dump is in
};
