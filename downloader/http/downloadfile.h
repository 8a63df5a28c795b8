#pragma once

#include <QList>
#include <QString>
#include <QtGlobal>

// One file of a game to fetch over HTTP.
struct DownloadFile {
    QString path;      // relative to the game's folder, "/"-separated
    qint64 size = 0;   // the length the torrent declares
    qint64 offset = 0; // where the transfer resumes; kept by DownloadManager
    bool executable = false; // the torrent marks it executable ("attr" "x")

    friend bool operator==(const DownloadFile &, const DownloadFile &) = default;
};
