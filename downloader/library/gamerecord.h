#pragma once

#include <QString>

// The record of one owned game, kept by its entry (GameEntry).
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

    // Platforms a game is made for (and the client runs on).
    static constexpr int windowsPlatform = 0;
    static constexpr int macPlatform = 1;

    // macOS when regPath, without surrounding blanks, begins with "MAC" (in capitals).
    static int targetPlatformOf(const QString &regPath)
    {
        return regPath.trimmed().startsWith(QLatin1String("MAC"), Qt::CaseSensitive)
                   ? macPlatform
                   : windowsPlatform;
    }
};
