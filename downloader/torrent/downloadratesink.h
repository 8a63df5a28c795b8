#pragma once

#include <QList>
#include <QString>

// The download rate of one game that is downloading now.
struct GameSpeed {
    QString gameSite;
    QString gameTitle;
    qint64 downloadRate = 0;  // bytes/s
};

// Receives the games that are downloading, once per status refresh. Each call replaces the
// previous list: an empty list means nothing is downloading.
class DownloadRateSink {
public:
    virtual ~DownloadRateSink() = default;
    virtual void setGameSpeeds(const QList<GameSpeed> &speeds) = 0;
};
