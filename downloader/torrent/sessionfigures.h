#pragma once

#include <QString>

// The session's cumulative counters at one moment (bytes since the session started).
struct SessionCounters {
    qint64 atMs = -1;  // when the library took them; -1: no sample yet
    qint64 sentBytes = 0, recvBytes = 0;                 // payload and protocol, no IP overhead
    qint64 sentPayloadBytes = 0, recvPayloadBytes = 0;
    qint64 sentIpOverheadBytes = 0, recvIpOverheadBytes = 0;
    qint64 sentTrackerBytes = 0, recvTrackerBytes = 0;
    qint64 dhtBytesOut = 0, dhtBytesIn = 0;
    int peersConnected = 0;
    int uploadsUnchoked = 0;
};

// Rates (bytes/s) and counts for the settings panel.
struct SessionFigures {
    double uploadRate = 0, payloadUploadRate = 0, ipOverheadUploadRate = 0;
    double dhtUploadRate = 0, trackerUploadRate = 0;
    double downloadRate = 0, payloadDownloadRate = 0, ipOverheadDownloadRate = 0;
    double dhtDownloadRate = 0, trackerDownloadRate = 0;
    int numPeers = 0;        // peer connections of the session
    int numConnections = 0;
    int numUploads = 0;      // unchoked uploads

    // The rates between two samples; the counts of the later one. No rates without an
    // earlier sample or when no time has passed.
    static SessionFigures between(const SessionCounters &before, const SessionCounters &after);

    // The three lines of the upload and the download figures, each rate in KB/s.
    QString uploadText() const;
    QString downloadText() const;
};
