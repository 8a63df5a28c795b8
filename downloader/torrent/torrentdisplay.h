#pragma once

#include "torrentstatus.h"

#include <QString>

// Which state a torrent of the session is in, as far as a game entry cares, and the figures
// of a running transfer. Pure functions of a status; what an entry shows for each state (its
// texts and buttons) is the library's.
enum class TorrentDisplayState {
    Queued,       // waiting in the library's queue (paused and auto-managed)
    Checking,     // checking files
    Downloading,
    Paused,       // paused by the user, also while a check of its files is pending
    Completed,    // seeding: the game is on disk; the torrent leaves the session
    Failed,       // the library reports an error (e.g. the save folder is unusable)
    Unchanged,    // metadata, finished, checking resume data: the entry keeps its display
};

namespace TorrentDisplay {

TorrentDisplayState displayState(const TorrentStatus &status);

// "%.1f kB/s" below 1000 kB/s, "%.1f MB/s" above.
QString speed(qint64 bytesPerSecond);
// "H:MM:SS" of the bytes left at the given rate; empty when the rate is 0.
QString remainingTime(qint64 totalWanted, qint64 totalWantedDone, qint64 bytesPerSecond);

} // namespace TorrentDisplay
