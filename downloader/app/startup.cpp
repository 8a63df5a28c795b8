#include "startup.h"

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTimer>

void waitSeconds(int seconds)
{
    // A deadline rather than the time of day, so that a wait across midnight lasts as long
    // as any other; a local loop rather than polling, so that the wait does not spin.
    const QDeadlineTimer deadline(qint64(seconds) * 1000, Qt::PreciseTimer);
    while (!deadline.hasExpired()) {
        QEventLoop loop;
        QTimer::singleShot(int(deadline.remainingTime()), Qt::PreciseTimer, &loop, &QEventLoop::quit);
        loop.exec();
    }
}

bool startedFromDiskImage(const QString &applicationDirPath)
{
    return applicationDirPath.startsWith(QLatin1String("/Volumes/"), Qt::CaseSensitive);
}
