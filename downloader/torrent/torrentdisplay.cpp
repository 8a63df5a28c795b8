#include "torrentdisplay.h"

namespace TorrentDisplay {

TorrentDisplayState displayState(const TorrentStatus &status)
{
    if (!status.error.isEmpty())
        return TorrentDisplayState::Failed;
    switch (status.state) {
    case TorrentState::QueuedForChecking:
        return TorrentDisplayState::Queued;
    case TorrentState::CheckingFiles:
        // The library shows a paused torrent whose files are to be checked as checking: one
        // waiting in its queue (auto-managed) is queued, one the user paused stays paused, so
        // that it can be resumed.
        if (status.paused)
            return status.autoManaged ? TorrentDisplayState::Queued : TorrentDisplayState::Paused;
        return TorrentDisplayState::Checking;
    case TorrentState::Downloading:
        if (status.paused)
            return status.autoManaged ? TorrentDisplayState::Queued : TorrentDisplayState::Paused;
        return TorrentDisplayState::Downloading;
    case TorrentState::Seeding:
        return TorrentDisplayState::Completed;
    case TorrentState::DownloadingMetadata:
    case TorrentState::Finished:
    case TorrentState::Allocating:
    case TorrentState::CheckingResumeData:
        break;
    }
    return TorrentDisplayState::Unchanged;
}

QString speed(qint64 bytesPerSecond)
{
    const double kb = double(bytesPerSecond) / 1024.0;
    if (kb > 1000.0)
        return QString::asprintf("%.1f MB/s", kb / 1024.0);
    return QString::asprintf("%.1f kB/s", kb);
}

QString remainingTime(qint64 totalWanted, qint64 totalWantedDone, qint64 bytesPerSecond)
{
    if (bytesPerSecond <= 0)
        return QString();
    const qint64 left = qMax<qint64>(0, totalWanted - totalWantedDone);
    const qint64 s = left / (bytesPerSecond + 1);
    return QStringLiteral("%1:%2:%3")
        .arg(s / 3600)
        .arg((s / 60) % 60, 2, 10, QLatin1Char('0'))
        .arg(s % 60, 2, 10, QLatin1Char('0'));
}

} // namespace TorrentDisplay
