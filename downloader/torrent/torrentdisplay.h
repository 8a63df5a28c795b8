#pragma once

#include "torrentstatus.h"

#include <QString>

// How a game entry shows a torrent that is in the session. Pure functions of a status:
// the refresh loop applies the row to the entry as it stands.
enum class TorrentDisplayState {
    Queued,       // waiting in the library's queue (paused and auto-managed)
    Checking,     // checking files
    Downloading,
    Paused,       // paused by the user
    Completed,    // seeding: the game is on disk; the torrent leaves the session
    Failed,       // the library reports an error (e.g. the save folder is unusable)
    Unchanged,    // metadata, finished, checking resume data: the entry keeps its display
};

struct TorrentDisplayRow {
    TorrentDisplayState state = TorrentDisplayState::Unchanged;
    // Whether setStatus/setActionButton/setSpeedText are to be applied at all.
    bool changesDisplay = false;
    int progress = 0;           // percent
    QString statusText;
    bool showPercent = false;
    bool highlight = false;
    bool busy = false;
    QString buttonText;
    bool buttonEnabled = false;
    QString speedText;
    bool cancelVisible = false;
    // Downloading: the rate goes to the reporting service.
    bool reportsRate = false;
    // Completed: mark the entry downloaded, restrict its buttons to its platform and remove
    // the torrent from the session keeping its files.
    bool completed = false;
};

namespace TorrentDisplay {

TorrentDisplayState displayState(const TorrentStatus &status);
TorrentDisplayRow row(const TorrentStatus &status);

// "%.1f kB/s" below 1000 kB/s, "%.1f MB/s" above.
QString speed(qint64 bytesPerSecond);
// "H:MM:SS" of the bytes left at the given rate; empty when the rate is 0.
QString remainingTime(qint64 totalWanted, qint64 totalWantedDone, qint64 bytesPerSecond);
// Speed and remaining time joined by a blank (ends in a blank when no time is known).
QString speedText(qint64 bytesPerSecond, qint64 totalWanted, qint64 totalWantedDone);

} // namespace TorrentDisplay
