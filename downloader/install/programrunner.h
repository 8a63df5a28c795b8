#pragma once

#include "installcommands.h"
#include "wineprefix.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <optional>

class QProcess;
class QWidget;

// How the client runs the games' Windows programs (installers, games, Wine's own tools): on
// Windows as they are; elsewhere through the Wine loader that fits the program, in the client's
// own prefix, with Wine's output appended to the game's log. It only prepares and describes the
// runs; the caller starts and follows the process.
class ProgramRunner {
public:
    struct Command {
        QString program;
        QStringList arguments;
        bool throughWine = false;
    };
    enum class Purpose { Installer, Game };

    // window parents the message boxes.
    explicit ProgramRunner(QWidget *window);

    void setCommands(const InstallCommands &commands) { m_commands = commands; }
    const InstallCommands &commands() const { return m_commands; }
    // The Wine prefix (and with it the registry files read on Linux); WinePrefix's default
    // until set.
    void setPrefix(const QString &directory) { m_prefix = WinePrefix(directory); }
    const WinePrefix &prefix() const { return m_prefix; }
    WinePrefix &prefix() { return m_prefix; }

    // How a local program is started: a Windows program through the Wine loader that fits
    // it, except on Windows. Nothing, after telling the user, for a file that is not a
    // Windows program of this processor, a 32-bit program where this machine cannot run one,
    // or no Wine.
    std::optional<Command> windowsCommand(const QString &program, const QStringList &arguments, Purpose purpose);
    // Wine's own tool (such as "reg") with its arguments, in the prefix.
    Command wineTool(const QStringList &arguments) const;
    // Wine's output goes to log (appended) when given, else nowhere.
    void prepareProcess(QProcess &process, const Command &command, const QString &workingDirectory,
                        const QString &log = QString()) const;

    // Opens the log of a run and writes a line that says what starts; its size before. A
    // log larger than maxLogSize keeps first only its last runs, within keptLogSize bytes.
    static qint64 beginLog(const QString &log, const QString &what, const QString &program);
    static void trimLog(const QString &log);
    static constexpr qint64 maxLogSize = 8 * 1024 * 1024;
    static constexpr qint64 keptLogSize = 2 * 1024 * 1024;
    // Wine's reports in the output from from on of exceptions that a program did not handle
    // (a crash of a Windows program: the installer, or a program it started; its process
    // still ends normally): for each, the exit status its process ends with (the exception's
    // code in the 8 bits of a status), or -1 where the report does not tell the code.
    static QList<int> crashReports(const QString &log, qint64 from);
    // Whether a run that ended with exitCode is the one that crashed, after crashReports.
    static bool endedByCrash(const QList<int> &reports, int exitCode);
    // Whether this machine starts the 32-bit loader at all (some 64-bit kernels run 64-bit
    // programs only); asked once per run and loader.
    static bool canStart32Bit(const QString &loader);

private:
    void warn(const QString &title, const QString &text, const char *objectName,
              const QString &details = QString()) const;

    QPointer<QWidget> m_window;
    InstallCommands m_commands;
    WinePrefix m_prefix;
};
