#pragma once

#include "app/restart.h"

#include <QCoreApplication>
#include <QSaveFile>
#include <QTextStream>

#include <optional>

// Tests whose window restarts as the client does (handed Restart::restartApplication) start a
// copy of themselves. That copy runs no tests: it writes "marked" and its arguments, one a line,
// to the file named by recordVariable, so the test can check how restart() started it. Returns
// the copy's exit code, or nothing in the test run proper.
inline std::optional<int> runAsRestartedCopy(int argc, char *argv[], const char *recordVariable)
{
    if (!qEnvironmentVariableIsSet(Restart::markerVariable))
        return std::nullopt;
    QCoreApplication application(argc, argv);
    QSaveFile file(qEnvironmentVariable(recordVariable));
    if (!file.open(QIODevice::WriteOnly))
        return 2;
    QTextStream out(&file);
    out << "marked\n";
    for (const QString &argument : QCoreApplication::arguments())
        out << argument << '\n';
    out.flush();
    return file.commit() ? 0 : 2;
}
