#pragma once

#include "installcommands.h"
#include "installjournal.h"
#include "macgames.h"
#include "programrunner.h"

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
class QTemporaryFile;
class QTimer;
class QWidget;

// Installing and starting the games of the list: runs an entry's installer and follows it,
// decides from the registry whether a game is installed, starts the installed game, and shows
// the entry's install state. On Windows and Linux the games are Windows programs (on Linux a
// ".exe" runs through Wine, in the client's own prefix); on macOS the installer is a disk
// image and the game an application bundle. The main window's slots are one-line calls into
// it; tests drive it without a main window. How a Windows program runs (Wine, its log) is
// ProgramRunner's; the macOS side (disk images, bundles) is MacGames'.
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
    const InstallCommands &commands() const { return m_runner.commands(); }
    // The Wine prefix (and with it the registry files read on Linux); WinePrefix's default
    // until set.
    void setWinePrefix(const QString &directory);
    QString winePrefix() const { return m_runner.prefix().directory(); }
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

    // How often an installer that an earlier run of the client started is looked at.
    static constexpr int adoptedCheckMs = 1000;
    // How long the check after an installer waits for Wine's answer on the registry.
    static constexpr int registryQueryWaitMs = 20000;
    // Whether this machine starts the 32-bit loader at all (some 64-bit kernels run 64-bit
    // programs only); asked once per run and loader.
    static bool canStart32Bit(const QString &loader);
    // hdiutil and open: the time to start, and then to finish.
    static constexpr int macToolWaitMs = MacGames::toolWaitMs;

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
        QString game;          // its title
        bool throughWine = false;
        QString log;           // Wine's output of this run
        qint64 logStart = 0;   // where this run's output begins in it
        qint64 pid = 0;        // once started
    };
    // An installer that an earlier run of the client started, and its entry once shown.
    struct Adopted {
        InstallJournal::Running record;
        QPointer<GameEntry> entry;
    };
    // A registry query through Wine after an installer ended.
    struct Query {
        QPointer<GameEntry> entry;
        QString keyPath;      // the catalogue's, with its root key named in full
        QString valueName;
        bool redirected;      // this query asks Software\Wow6432Node
        bool crashed;         // the installer crashed: what it left makes the verdict
        std::shared_ptr<QTemporaryFile> output;
    };

    int platform() const;
    void console(const QString &line) const;
    Check installCheck(GameEntry *entry);
    Check macCheck(GameEntry *entry);
    void cannotStartInstaller(GameEntry *entry);
    void askWineServer(GameEntry *entry, bool crashed);
    void queryRegistry(Query query);
    void queryAnswered(QProcess *process, bool ran);
    void noAnswer(const Query &query);
    void decideAfterInstall(GameEntry *entry);
    // After an installer's run: crashed when the installer itself did; otherCrashed when a
    // program it started did (the user is told, and the registry decides).
    void decideRun(GameEntry *entry, bool crashed, bool otherCrashed, const QString &log);
    void crashVerdict(GameEntry *entry, const std::optional<QString> &value);
    // Whether the verdict on a crashed run of the entry's installer holds with the registry
    // value as it is now; a verdict that no longer holds goes.
    bool heldByVerdict(const GameEntry *entry, const std::optional<QString> &value);
    static QString regKey(const GameEntry *entry);
    static QString regValueName(const GameEntry *entry);
    QString journalPath() const;
    void openJournal();
    void checkAdopted();
    void adoptedEnded(const Adopted &adopted);
    void readRegistryInBackground();
    void warn(const QString &title, const QString &text, const char *objectName,
              const QString &details = QString());

    int m_platform = clientPlatform();
    QPointer<QWidget> m_window;
    std::function<void(const QString &)> m_console;
    std::function<void(QProcess *)> m_watch;
    ProgramRunner m_runner;
    std::unique_ptr<InstallRegistry> m_registry;
    MacGames *m_mac = nullptr;

    QHash<QProcess *, Installer> m_installers;         // installers running
    QHash<QProcess *, Query> m_queries;                 // Wine's registry asked after an installer
    std::unique_ptr<InstallJournal> m_journal;
    QList<Adopted> m_adopted;
    QTimer *m_adoptedCheck = nullptr;
    // Waiting for the registry file's contents: entries whose installer's run is to be
    // decided, and entries whose install state is to be shown.
    QList<QPointer<GameEntry>> m_decisionsDue;
    QList<QPointer<GameEntry>> m_waitingForRegistry;
    QList<QPointer<GameEntry>> m_launchesDue;
};
