// Runs a command on a session bus where this program is the notification service, and
// writes each message it is given to a file ("title\tbody" a line).
//   notificationrecorder RECORD COMMAND [ARGS...]; exits with the command's exit code.
#include "notificationsink.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 3)
        return 2;
    NotificationSink sink;
    if (!sink.start())
        return 3;
    QFile record(args.at(1));
    if (!record.open(QIODevice::WriteOnly | QIODevice::Append))
        return 4;
    QObject::connect(&sink, &NotificationSink::received, &app, [&] {
        const NotificationSink::Message &m = sink.messages.constLast();
        record.write((m.title + QLatin1Char('\t') + m.body + QLatin1Char('\n')).toUtf8());
        record.flush();
    });
    QProcess command;
    command.setProcessChannelMode(QProcess::ForwardedChannels);
    QObject::connect(&command, &QProcess::finished, &app, [&](int code, QProcess::ExitStatus status) {
        app.exit(status == QProcess::NormalExit ? code : 128);
    });
    QObject::connect(&command, &QProcess::errorOccurred, &app, [&](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            app.exit(127);
    });
    command.start(args.at(2), args.mid(3));
    return app.exec();
}
