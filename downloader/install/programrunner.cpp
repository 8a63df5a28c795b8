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
#include <QStandardPaths>
#include <QWidget>

namespace {

// The texts stay the main window's.
constexpr auto mw = &InstallBox::text;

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
    if (command.throughWine && !log.isEmpty()) {
        process.setStandardOutputFile(log, QIODevice::Append);
        process.setStandardErrorFile(log, QIODevice::Append);
    } else {
        process.setStandardOutputFile(QProcess::nullDevice());
        process.setStandardErrorFile(QProcess::nullDevice());
    }
}

qint64 ProgramRunner::beginLog(const QString &log, const QString &what, const QString &program)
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

bool ProgramRunner::logReportsCrash(const QString &log, qint64 from)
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

ProgramRunner::Command ProgramRunner::wineTool(const QStringList &arguments) const
{
    const QString loader = isAvailable(m_commands.wine64) ? m_commands.wine64 : m_commands.wine;
    return Command{loader, arguments, true};
}
