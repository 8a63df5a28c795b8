// Helper process for the start-up tests.
//   instanceprobe hold PROGRAM USER [LINGER_MS]
//       holds that instance lock until stdin closes (prints "locked"), then LINGER_MS longer
//   instanceprobe ... record FILE     writes its arguments and the restart marker to FILE
#include "app/instancelock.h"
#include "app/restart.h"

#include <QCoreApplication>
#include <QSaveFile>
#include <QTextStream>
#include <QThread>

#include <cstdio>
#include <iostream>
#include <string>

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();

    const qsizetype record = arguments.indexOf(QStringLiteral("record"));
    if (record > 0 && record + 1 < arguments.size()) {
        const QString marker = qEnvironmentVariable(Restart::markerVariable);
        const bool taken = Restart::takeMarker();
        // Written whole or not at all, so the test never reads half a file.
        QSaveFile file(arguments.at(record + 1));
        if (!file.open(QIODevice::WriteOnly))
            return 2;
        QTextStream out(&file);
        out << "marker=" << marker << '\n'
            << "taken=" << taken << '\n'
            << "left=" << qEnvironmentVariableIsSet(Restart::markerVariable) << '\n';
        for (const QString &argument : arguments)
            out << "arg=" << argument << '\n';
        out.flush();
        return file.commit() ? 0 : 2;
    }

    if (arguments.size() >= 4 && arguments.at(1) == QLatin1String("hold")) {
        InstanceLock lock(arguments.at(2), arguments.at(3));
        if (!lock.tryLock())
            return 3;
        std::cout << "locked" << std::endl;
        std::string line;
        while (std::getline(std::cin, line)) {
        }
        if (arguments.size() > 4)
            QThread::msleep(arguments.at(4).toULong());
        return 0;
    }
    return 1;
}
