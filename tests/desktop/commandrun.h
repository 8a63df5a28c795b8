// Running a command line tool from a desktop install test: its exit code and its merged output.
#pragma once

#include <QProcess>
#include <QString>

struct CommandRun {
    int exitCode = -1; // -1: did not finish in time, -2: crashed or could not start
    QString output;
};

// msecs -1 waits for as long as it takes (the test's own time limit still holds).
inline CommandRun runCommand(const QString &program, const QStringList &arguments,
                             const QProcessEnvironment &env = QProcessEnvironment::systemEnvironment(),
                             const QString &workingDirectory = QString(), int msecs = 120000)
{
    QProcess process;
    process.setProcessEnvironment(env);
    process.setProcessChannelMode(QProcess::MergedChannels);
    if (!workingDirectory.isEmpty())
        process.setWorkingDirectory(workingDirectory);
    process.start(program, arguments);
    if (!process.waitForFinished(msecs)) {
        process.kill();
        process.waitForFinished();
        return {-1, QStringLiteral("timed out: ") + QString::fromLocal8Bit(process.readAll())};
    }
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -2,
            QString::fromLocal8Bit(process.readAll())};
}
