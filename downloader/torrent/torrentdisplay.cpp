#include "torrentdisplay.h"

#include <QCoreApplication>

// The texts are the main window's: its refresh loop shows them and its translation context
// holds them.
static QString translated(const char *text)
{
    return QCoreApplication::translate("MainWindow", text);
}

namespace TorrentDisplay {

TorrentDisplayState displayState(const TorrentStatus &status)
{
    if (!status.error.isEmpty())
        return TorrentDisplayState::Failed;
    switch (status.state) {
    case TorrentState::QueuedForChecking:
        return TorrentDisplayState::Queued;
    case TorrentState::CheckingFiles:
        // The library shows a torrent waiting for its check as checking, paused and auto-managed.
        return status.paused && status.autoManaged ? TorrentDisplayState::Queued
                                                   : TorrentDisplayState::Checking;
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

TorrentDisplayRow row(const TorrentStatus &status)
{
    TorrentDisplayRow r;
    r.state = displayState(status);
    r.progress = status.progressPercent();
    r.changesDisplay = true;
    r.cancelVisible = true;
    switch (r.state) {
    case TorrentDisplayState::Queued:
        r.statusText = translated(QT_TRANSLATE_NOOP("MainWindow", "w kolejce"));
        r.buttonText = translated(QT_TRANSLATE_NOOP("MainWindow", "proszę czekać"));
        break;
    case TorrentDisplayState::Checking:
        r.statusText = translated(QT_TRANSLATE_NOOP("MainWindow", "sprawdzanie danych"));
        r.showPercent = true;
        r.buttonText = translated(QT_TRANSLATE_NOOP("MainWindow", "proszę czekać"));
        break;
    case TorrentDisplayState::Paused:
        r.statusText = translated(QT_TRANSLATE_NOOP("MainWindow", "pauza"));
        r.showPercent = true;
        r.buttonText = translated(QT_TRANSLATE_NOOP("MainWindow", "wznów"));
        r.buttonEnabled = true;
        break;
    case TorrentDisplayState::Downloading:
        r.statusText = translated(QT_TRANSLATE_NOOP("MainWindow", "pobieranie"));
        r.showPercent = true;
        r.buttonText = translated(QT_TRANSLATE_NOOP("MainWindow", "pauza"));
        r.buttonEnabled = true;
        r.speedText = speedText(status.downloadRate, status.totalWanted, status.totalWantedDone);
        r.reportsRate = true;
        break;
    case TorrentDisplayState::Completed:
        r.statusText = translated(QT_TRANSLATE_NOOP("MainWindow", "pobrano"));
        r.buttonText = translated(QT_TRANSLATE_NOOP("MainWindow", "instaluj"));
        r.buttonEnabled = true;
        r.cancelVisible = false;
        r.completed = true;
        break;
    case TorrentDisplayState::Failed:
        // "wznów" clears the error and tries again (TorrentSession::resume).
        r.statusText = translated(QT_TRANSLATE_NOOP("MainWindow", "błąd"));
        r.showPercent = true;
        r.highlight = true;
        r.buttonText = translated(QT_TRANSLATE_NOOP("MainWindow", "wznów"));
        r.buttonEnabled = true;
        r.speedText = status.error;
        break;
    case TorrentDisplayState::Unchanged:
        r.changesDisplay = false;
        r.cancelVisible = false;
        break;
    }
    return r;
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

QString speedText(qint64 bytesPerSecond, qint64 totalWanted, qint64 totalWantedDone)
{
    return translated(QT_TRANSLATE_NOOP("MainWindow", "%1 %2"))
        .arg(speed(bytesPerSecond), remainingTime(totalWanted, totalWantedDone, bytesPerSecond));
}

} // namespace TorrentDisplay
