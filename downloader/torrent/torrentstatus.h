#pragma once

#include <QByteArray>
#include <QString>

// A torrent's state as the library numbers it. 0 (queued for checking) and 6 (allocating)
// belonged to older versions of the library and no longer occur.
enum class TorrentState : int {
    QueuedForChecking = 0,
    CheckingFiles = 1,
    DownloadingMetadata = 2,
    Downloading = 3,
    Finished = 4,
    Seeding = 5,
    Allocating = 6,
    CheckingResumeData = 7,
};

// One torrent's status, read from the session in one snapshot.
struct TorrentStatus {
    QByteArray infoHash;        // 20 bytes
    QString name;
    TorrentState state = TorrentState::CheckingResumeData;
    bool paused = false;        // the torrent's own paused flag
    bool autoManaged = false;   // paused and auto-managed: waiting in the library's queue
    int progressPpm = 0;        // 0 .. 1000000
    qint64 downloadRate = 0;    // bytes/s, payload and protocol together
    qint64 totalWanted = 0;     // bytes
    qint64 totalWantedDone = 0; // bytes
    qint64 totalPayloadDownload = 0; // bytes received in this session
    int numSeeds = 0;
    int numPeers = 0;
    QString savePath;
    QString error;              // the library's error text; empty when none
    // The error is a write to the game's files that failed for want of space: the disk (or
    // the user's quota) is full.
    bool diskFull = false;

    int progressPercent() const { return progressPpm / 10000; }
};

// The torrent added by TorrentSession::addTorrent.
struct AddedTorrent {
    QByteArray infoHash;  // 20 bytes
    QString name;         // the name from the torrent file
    bool resumeDataUsed = false;
    QString resumeFile;   // the resume file used, else the first one looked for
};
