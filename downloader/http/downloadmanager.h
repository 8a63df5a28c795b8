#pragma once

#include "downloadfile.h"
#include "requestrules.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QList>
#include <QNetworkReply>
#include <QObject>
#include <QPointer>
#include <QRandomGenerator>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVector>

class QNetworkAccessManager;

// Fetches the files of one game's torrent from its web seeds over HTTP, one file and one
// request at a time, each from a seed drawn at random. A file partly on disk is resumed
// from its length less 128 KiB; a complete one is not requested. A failed request is tried
// again from another seed until every seed has been tried for the file.
//
// Every request follows the request rules: one that moves less than their floor in their window
// or answers an error status is dropped at once, and the file goes on from its length on disk
// at another seed. A seed that failed rests for a while (longer at each failure in a row): a
// file asks it only after every seed that is not resting, so a stalled seed costs the game one
// window, not one per file, and it is still asked again later.
//
// What a seed answers is checked: a 206 must start where it was asked to and describe a file
// of the declared size; a 200 rewrites the file from its start; any other answer, a body
// longer than the file or a request that ends short of the file's end is a failure of that
// seed. Local paths never leave the chosen folder.
class DownloadManager : public QObject {
    Q_OBJECT

public:
    explicit DownloadManager(QObject *parent = nullptr);
    ~DownloadManager() override;

    void setDownloadLocation(const QString &folder);
    // The torrent's top folder, with every "/" and "\" removed.
    void setDownloadDirectory(const QString &name);
    // Keeps the URLs that do not name the excluded seed host; clears the tried flags, and
    // forgets which seeds failed or served a file damaged: a new start asks every seed again.
    void setSeeds(const QStringList &urls);
    void addFiles(const QList<DownloadFile> &files);
    // Empties the queue, aborts the running request, reports the counts and resets them.
    void stopAll();

    // The web-seed host never used (the build setting EXCLUDED_SEED_HOST by default); an
    // empty host excludes nothing.
    void setExcludedSeedHost(const QString &host) { m_excludedSeedHost = host; }
    QString excludedSeedHost() const { return m_excludedSeedHost; }
    // Seeds the random seed choice (tests).
    void setRandomSeed(quint32 seed) { m_random.seed(seed); }
    // The limits of the seeds' requests (tests shorten the time without progress).
    void setRequestLimits(const RequestLimits &limits) { m_limits = limits; }
    RequestLimits requestLimits() const { return m_limits; }
    static RequestLimits defaultRequestLimits();
    // How long a seed that failed rests: `firstMs` after one failure, doubled at each further
    // failure in a row, at most `longestMs`. A success ends the rest.
    void setSeedRest(qint64 firstMs, qint64 longestMs);
    // True while the seed (one of seedList()) rests after a failure.
    bool isSeedResting(const QString &seedUrl) const;

    QStringList seedList() const { return m_seedList; }
    QString downloadLocation() const { return m_downloadLocation; }
    QString downloadDirectory() const { return m_downloadDirectory; }
    bool isRunning() const { return !m_currentReply.isNull(); }

    // Where a file of the torrent lies on disk; empty when the path would leave the
    // chosen folder ("..", ".", empty components, absolute paths, drive letters, "\").
    static QString localPath(const QString &location, const QString &directory,
                             const QString &relativePath);
    QString localPath(const QString &relativePath) const;

    // The seed that wrote a file's current content (by its URL); empty when not known.
    QString seedOfFile(const QString &relativePath) const { return m_servedBy.value(relativePath); }
    // A seed that served damaged data for a file is not asked for that file again.
    void rejectSeedForFile(const QString &relativePath, const QString &seedUrl);
    // True when some seed is left that has not been rejected for the file.
    bool hasSeedLeftFor(const QString &relativePath) const;

    // What went wrong with the file of the last diskOpenFileErrorSignal or
    // diskWriteFileErrorSignal (read in their slots).
    enum class DiskTrouble { None, NameRefused, CannotOpen, DiskFull, CannotWrite };
    DiskTrouble lastDiskTrouble() const { return m_lastDiskTrouble; }

    // The error reported for a seed whose answer was not the requested data.
    static constexpr QNetworkReply::NetworkError unexpectedAnswerError =
        QNetworkReply::UnknownContentError;
    // The error reported for a request that ended short of the file's end.
    static constexpr QNetworkReply::NetworkError shortBodyError = QNetworkReply::ProtocolFailure;
    static constexpr qint64 resumeOverlap = 131072;
    static constexpr qint64 readBufferSize = 32 * 1024 * 1024;
    static constexpr qsizetype chunkSize = 1024 * 1024;
    // The most written to disk in one turn of the event loop.
    static constexpr qint64 writeSlice = 2 * 1024 * 1024;

signals:
    void downloadListClearedSignal(int downloadedCount, int totalCount);
    void diskOpenFileErrorSignal(QFileInfo fileAbsoluteLocation);
    void diskWriteFileErrorSignal(QFileInfo fileAbsoluteLocation);
    void downloadStartedSignal(QUrl url);
    void downloadProgressSignal(QUrl url, qint64 bytesReceived, qint64 bytesTotal,
                                qint64 bytesReceivedGlobal, qint64 bytesTotalGlobal, double speed);
    void downloadFinishedSignal(QUrl url, QNetworkReply::NetworkError error, int downloadedCount,
                                int totalCount, int seedRequestedCount, int seedCount);

private slots:
    void startNextDownload();
    void downloadProgress(qint64 bytesReceived, qint64 bytesTotal);
    void downloadFinished();
    void downloadReadyRead();
    // Writes a slice of what the running reply holds; schedules the rest.
    void writeAvailable();

private:
    void counterReset();
    void resetSeeds();
    // The seed of the request that just ended failed (true) or served the file (false).
    void noteSeedOutcome(bool failed);
    QUrl chooseSeedUrl(const QString &relativePath);
    // Looks at the running reply's status and headers once they are known: the answer
    // becomes Writing or Refused.
    void judgeAnswer();
    // Refuses the running answer with an error and aborts it; its body is dropped.
    void refuseAnswer(QNetworkReply::NetworkError error);
    void scheduleWrite();
    // Reports how far the running request has written its file.
    void reportProgress(QNetworkReply *reply);
    // The running request has ended and its data is written: reports it, goes on.
    void finishReply(QNetworkReply *reply);

    QNetworkAccessManager *m_network = nullptr;
    QList<DownloadFile> m_downloadQueue;
    qint64 m_bytesTotalGlobal = 0;
    qint64 m_completedBytes = 0;
    QPointer<QNetworkReply> m_currentReply;
    DownloadFile m_currentFile;
    int m_currentSeedIndex = -1;
    QFile m_outputFile;
    QElapsedTimer m_downloadTime;
    QString m_downloadLocation;
    QString m_downloadDirectory;
    QStringList m_seedList;
    QVector<bool> m_seedTried;
    int m_seedRequestedCount = 0;
    int m_downloadedCount = 0;
    int m_totalCount = 0;

    QString m_excludedSeedHost;
    QRandomGenerator m_random;
    // What became of the running request's answer. Only Writing ever lets a byte reach the
    // file; Stopped outlives the request and holds everything until the next addFiles.
    enum class Answer {
        None,    // no request, or the last one ended
        Awaited, // the request is out; its status and headers are not looked at yet
        Writing, // the requested data: the body goes to the file
        Refused, // not the requested data (m_refusal says why): the body is dropped
        Stopped, // stopAll ended it
    };
    Answer m_answer = Answer::None;
    QNetworkReply::NetworkError m_refusal = QNetworkReply::NoError; // while Refused
    qint64 m_writePosition = 0;
    bool m_writeScheduled = false;
    // The reply has finished; its last data is still being written.
    bool m_finishWhenWritten = false;
    DiskTrouble m_lastDiskTrouble = DiskTrouble::None;
    QByteArray m_chunk;
    // Per file path: the seed URL that wrote it, and the seeds that served it damaged.
    QHash<QString, QString> m_servedBy;
    QHash<QString, QSet<QString>> m_rejectedSeeds;

    RequestLimits m_limits = defaultRequestLimits();
    // Per entry of m_seedList: failures in a row, and the end of its rest.
    struct SeedRest {
        int failures = 0;
        QDeadlineTimer until;
    };
    QVector<SeedRest> m_seedRest;
    qint64 m_firstRestMs = 60000;
    qint64 m_longestRestMs = 15 * 60000;
};
