#pragma once

#include <QString>
#include <QtGlobal>

// Progress of an HTTP-mode transfer, saved with the library.
struct HttpDownloadState {
    int fileCurrent = 0;
    int fileTotal = 0;
    quint64 bytesReceived = 0;
    quint64 bytesTotal = 0;
    quint64 bytesReceivedGlobal = 0;
    quint64 bytesTotalGlobal = 0;
    QString downloadLocation;
    bool isPaused = true;

    friend bool operator==(const HttpDownloadState &, const HttpDownloadState &) = default;
};
