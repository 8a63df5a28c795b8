/*
 * Chooses how a Windows program is run, prepares the process for it, and reads Wine's log for
 * signs of a crash. A caller gets a command from windowsCommand() or wineTool(), hands it to
 * prepareProcess() and starts the process itself. With a log, beginLog() comes before the run, and
 * the offset it returns goes to crashReports() afterwards; endedByCrash() then weighs those
 * reports against the exit code. Refusals are shown to the user here, so an empty command needs no
 * further message.
 */
#include "programrunner.h"

#include "installbox.h"
#include "windowsprogram.h"

#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QProcess>
#include <QSaveFile>
#include <QStandardPaths>
#include <QWidget>

namespace {

// The texts stay the main window's.
constexpr auto mw = &InstallBox::text;

// An absolute path has to be an executable file itself; other commands are looked for in the
// system's search path.
bool isAvailable(const QString &command)
{
    const QFileInfo file(command);
    if (file.isAbsolute())
        return file.isFile() && file.isExecutable();
    return !QStandardPaths::findExecutable(command).isEmpty();
}

} // namespace

ProgramRunner::ProgramRunner(QWidget *window) : m_window(window) {}

void ProgramRunner::warn(const QString &title, const QString &text, const char *objectName,
                         const QString &details) const
{
    InstallBox::warn(m_window, title, text, objectName, details);
}

// Runs the loader once and remembers the answer, yes or no, until the client ends, so support
// added meanwhile shows only after a restart. The first call blocks: up to ten seconds for the
// start, ten for the end and one more after a kill.
bool ProgramRunner::canStart32Bit(const QString &loader)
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
        // Still running after ten seconds: the answer is already no, and the probe is ended before
        // its object goes.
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

std::optional<ProgramRunner::Command> ProgramRunner::windowsCommand(const QString &program,
                                                                   const QStringList &arguments,
                                                                   Purpose purpose)
{
    const QString cannot = purpose == Purpose::Installer
                               ? mw(QT_TRANSLATE_NOOP("MainWindow", "Nie można uruchomić instalatora"))
                               : mw(QT_TRANSLATE_NOOP("MainWindow", "Nie można uruchomić gry"));
    const WindowsProgram::Kind kind = WindowsProgram::kindOf(program);
    if (kind == WindowsProgram::Kind::NotWindows || kind == WindowsProgram::Kind::OtherCpu) {
        QString why;
        // Existence is asked first, so that a missing file gets its own text instead of the one
        // for its kind.
        if (!QFileInfo::exists(program))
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
    // Either loader is enough to pass here; which one fits the program is settled below.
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
    // A 32-bit program needs the wine loader and has no fallback. Other programs prefer wine64 and
    // take wine when that is absent, which the check above has then shown to be available.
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
    // The program becomes the loader's first argument: "game.exe" with "-w" runs as "wine64
    // game.exe -w".
    return Command{loader, QStringList{program} + arguments, true};
#endif
}

void ProgramRunner::prepareProcess(QProcess &process, const Command &command,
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
    // Both streams append to the same file, so neither overwrites the other or the line beginLog()
    // wrote.
    if (command.throughWine && !log.isEmpty()) {
        process.setStandardOutputFile(log, QIODevice::Append);
        process.setStandardErrorFile(log, QIODevice::Append);
    } else {
        process.setStandardOutputFile(QProcess::nullDevice());
        process.setStandardErrorFile(QProcess::nullDevice());
    }
}

void ProgramRunner::trimLog(const QString &log)
{
    QFile file(log);
    // A log that does not exist has size 0 and ends here too.
    if (file.size() <= maxLogSize || !file.open(QIODevice::ReadOnly))
        return;
    // The last runs are kept: from the first run's line within the last part.
    file.seek(file.size() - keptLogSize);
    QByteArray kept = file.readAll();
    // The line break is part of the search, so a match is a line's start: found at 500, the text
    // is kept from 501. With neither a run's line nor a line break, -1 + 1 = 0 keeps the whole
    // part.
    const qsizetype run = kept.indexOf("\n----- ");
    // One run larger than that: its end, from a line's start.
    kept = kept.mid(run >= 0 ? run + 1 : kept.indexOf('\n') + 1);
    file.close();
    // The new text goes to a temporary file that replaces the log only on commit, so a failed
    // write leaves the old log whole.
    QSaveFile trimmed(log);
    if (!trimmed.open(QIODevice::WriteOnly) || trimmed.write(kept) != kept.size() || !trimmed.commit())
        qDebug().noquote() << QStringLiteral("log not trimmed: ") + log;
}

qint64 ProgramRunner::beginLog(const QString &log, const QString &what, const QString &program)
{
    QDir().mkpath(QFileInfo(log).absolutePath());
    // Trimming has to come before the size is taken: it moves the text, and an offset measured
    // earlier would point to the wrong place.
    trimLog(log);
    QFile file(log);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
        return 0;
    // The end of the earlier runs, so crashReports() sees only what this run adds. A log that
    // cannot be opened gives 0.
    const qint64 start = file.size();
    file.write(QStringLiteral("----- %1 %2: %3\n")
                   .arg(QDateTime::currentDateTime().toString(Qt::ISODate), what, program)
                   .toUtf8());
    return start;
}

QList<int> ProgramRunner::crashReports(const QString &log, qint64 from)
{
    QList<int> reports;
    QFile file(log);
    if (!file.open(QIODevice::ReadOnly) || !file.seek(from))
        return reports;
    // "wine: Unhandled page fault on write access to …", "wine: Unhandled exception 0x… in
    // thread …", "wine: Unhandled stack overflow …" and the like. Only the end of a long log
    // matters: the report comes as the program dies. A process that Wine ends for an
    // exception ends with the exception's code as its status.
    static constexpr struct {
        const char *report;
        int status;
    } known[] = {
        {"page fault", 0x05},            // 0xC0000005
        {"stack overflow", 0xfd},        // 0xC00000FD
        {"illegal instruction", 0x1d},   // 0xC000001D
        {"privileged instruction", 0x96}, // 0xC0000096
        {"divide by zero", 0x94},        // 0xC0000094
        {"breakpoint", 0x03},            // 0x80000003
        {"array bounds", 0x8c},          // 0xC000008C
    };
    constexpr qint64 tail = 1024 * 1024;
    // For a run that wrote 3 MiB, only the last 1 MiB is read. The first line may then be cut;
    // without its beginning it does not match the prefix below and is passed over.
    if (file.size() - from > tail)
        file.seek(file.size() - tail);
    while (!file.atEnd()) {
        const QByteArray line = file.readLine();
        if (!line.startsWith("wine: Unhandled "))
            continue;
        // 16 is the length of "wine: Unhandled ", so what begins with the kind of report.
        const QByteArray what = line.mid(16);
        int status = -1;
        if (what.startsWith("exception 0x")) {
            bool ok = false;
            // The 12 characters of "exception 0x" are skipped and eight hex digits read: c0000005
            // gives status 5. Text that is not a hex number gives -1.
            const uint code = what.mid(12, 8).toUInt(&ok, 16);
            status = ok ? int(code & 0xff) : -1;
        } else {
            // A report that matches no entry keeps -1, its code unknown.
            for (const auto &kind : known) {
                if (what.startsWith(kind.report))
                    status = kind.status;
            }
        }
        reports.append(status);
    }
    return reports;
}

bool ProgramRunner::endedByCrash(const QList<int> &reports, int exitCode)
{
    // A crash of a program the installer started (a redistributable's setup) leaves its
    // report too, but the installer ends as it chooses.
    for (int status : reports) {
        // Reports {5} with exit code 5 mean a crash, with exit code 0 they do not. An unknown code
        // (-1) counts with any exit code but 0, and an empty list never does.
        if (status == exitCode || (status < 0 && exitCode != 0))
            return true;
    }
    return false;
}

// Shows no message and does not check that Wine is there: without wine64 the command names wine,
// available or not, so the caller has to handle a failed start.
ProgramRunner::Command ProgramRunner::wineTool(const QStringList &arguments) const
{
    const QString loader = isAvailable(m_commands.wine64) ? m_commands.wine64 : m_commands.wine;
    return Command{loader, arguments, true};
}
