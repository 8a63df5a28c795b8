/*
 * Starts a detached copy of the program with a marker in its environment, and lets that copy
 * detect and clear the marker.
 */
#include "restart.h"

#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>

namespace Restart {

bool startNewInstance(const QStringList &arguments)
{
    if (arguments.isEmpty())
        return false;
    QProcess process;
    process.setProgram(arguments.first());
    process.setArguments(arguments);
    // This is a copy of the process environment, so the marker reaches the new instance without
    // being set in this one.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(markerVariable),
                       QString::number(QCoreApplication::applicationPid()));
    process.setProcessEnvironment(environment);
    return process.startDetached();
}

void restartApplication()
{
    // The loop ends first; the new instance waits for this one to release its lock.
    QCoreApplication::quit();
    startNewInstance(QCoreApplication::arguments());
}

bool takeMarker()
{
    // Only the marker's presence counts; the process id stored in it is not read here.
    const bool marked = qEnvironmentVariableIsSet(markerVariable);
    if (marked)
        qunsetenv(markerVariable);
    return marked;
}

} // namespace Restart
