#pragma once

#include <QString>

// The record of one owned game, kept by its entry (ListElement).
struct GameRecord {
    // savePath of a game that is not downloaded.
    static inline const QString notDownloadedMarker = QStringLiteral("-|niepobrane|-");

    QString gameTitle;
    QString coverPath;
    QString gameSite;
    QString torrentUrl;
    QString user;
    QString savePath = notDownloadedMarker;
    QString torrentName;
    QString setupPath;
    QString gameExe;
    QString regPath;
    bool isDownloaded = false;
    bool httpDownloadMode = false;
};
