#pragma once

#include "downloadfile.h"
#include "httpdownloadstate.h"
#include "piececheck.h"
#include "torrentmetadata.h"

#include <QByteArray>
#include <QFileInfo>
#include <QList>
#include <QNetworkReply>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <optional>

class DownloadManager;

// The HTTP-mode transfer of one game: fetches the files its torrent names from the torrent's
// web seeds (DownloadManager), checks them against the torrent's piece hashes, fetches a
// damaged file again from another seed, and keeps the progress that the library saves. It
// holds no widget: the status dialog and the game's entry show it and forward the buttons,
// and ask the user what it cannot decide (the folder, whether the game fits, the boxes).
//
// A start: prepareStart() reads the torrent again, then start() with the game's folder.
class HttpTransfer : public QObject {
    Q_OBJECT

public:
    // Why a transfer stopped by itself (not paused or cancelled by the user).
    enum class StopReason { None, NoSeed, DiskFull, FolderNotWritable, NameRefused, WriteFailed };

    explicit HttpTransfer(QObject *parent = nullptr);
    ~HttpTransfer() override;

    void setTorrentData(const QByteArray &data) { m_torrentData = data; }
    QByteArray torrentData() const { return m_torrentData; }
    // The folder chosen for the game (the entry's save path); empty while none is.
    void setDownloadLocation(const QString &folder);
    QString downloadLocation() const { return m_downloadLocation; }
    // The torrent's top folder, as the last reading of the torrent found it.
    QString downloadDirectory() const { return m_downloadDirectory; }
    const TorrentMetadata &metadata() const { return m_metadata; }

    HttpDownloadState state() const { return m_state; }
    // Replaces the progress (a restored library); the views show it when they next look.
    void setState(const HttpDownloadState &state);

    // Reads the torrent anew and ends any check; the reason of an earlier stop is forgotten.
    // Returns why HTTP mode cannot fetch this torrent (a text for the user), empty when it can.
    QString prepareStart();
    // Fetches the game's files into folder, after prepareStart(). A folder other than the
    // known one becomes the game's (downloadLocationChosen). False when the torrent names no
    // web seed: nothing is queued and the stop reason says so.
    bool start(const QString &folder);
    // Ends the transfer; the files on disk stay, and Start resumes from them.
    void pause();
    // Ends the transfer and removes the torrent's own files, and the folders of the game that
    // this leaves empty; the transfer forgets its folder and its progress (cancelled), or,
    // when some file could not be removed, keeps them (cancelFailed).
    void cancel();
    // Ends a transfer that a seed could not serve (the user confirmed the box of noSeedLeft):
    // it stops as by itself, with the reason noted.
    void stopAfterNoSeed();

    bool isRunning() const { return m_transferRunning; }
    bool isCheckingPieces() const;
    StopReason stopReason() const { return m_stopReason; }
    // The file or folder the stop reason is about.
    QString stopDetail() const { return m_stopDetail; }
    // The reason in a few words, for the entry's status line.
    static QString stopReasonText(StopReason reason);

    // What the game's entry shows of the transfer, given the speed of the running request
    // (bytes per second; negative when none is known).
    struct EntryStatus {
        int percent = 0;
        QString text; // the status word; empty when failed
        // Stopped by itself: the entry's failed state, in the warning colour, with the
        // percentage, and the reason as its speed text.
        bool failed = false;
        // The entry's speed text; none while the files are checked (the line keeps its own).
        std::optional<QString> speedText;
    };
    EntryStatus entryStatus(double speed) const;

    // The web-seed fetcher, made when first needed (a library of thousands of games would
    // otherwise hold thousands of network managers).
    DownloadManager *downloadManager();

signals:
    // The progress, the stop reason or the check changed; speed as in entryStatus().
    void changed(double speed);
    // A file's request went out (or the file was found complete on disk).
    void fileStarted(const QUrl &url);
    // The fetcher's list ran empty or was stopped; no request runs.
    void listEnded();
    // Every seed failed for one file; the fetcher goes on with the next until
    // stopAfterNoSeed().
    void noSeedLeft();
    // The files do not match the piece hashes and no other seed is left for the damaged ones;
    // the transfer is paused.
    void badData();
    // Every file is on disk and matches the torrent: the game is downloaded.
    void downloaded();
    // cancel() removed the game's files.
    void cancelled();
    // cancel() could not remove these files (absolute paths): the transfer keeps its folder
    // and its progress, paused.
    void cancelFailed(const QStringList &left);
    // start() was given a folder other than the known one: it is the game's folder now.
    void downloadLocationChosen(const QString &folder);

private slots:
    // The fetcher's reports, under the names of its signals.
    void downloadListClearedSignal(int downloadedCount, int totalCount);
    void diskOpenFileErrorSignal(QFileInfo fileAbsoluteLocation);
    void diskWriteFileErrorSignal(QFileInfo fileAbsoluteLocation);
    void downloadStartedSignal(QUrl url);
    void downloadProgressSignal(QUrl url, qint64 bytesReceived, qint64 bytesTotal,
                                qint64 bytesReceivedGlobal, qint64 bytesTotalGlobal, double speed);
    void downloadFinishedSignal(QUrl url, QNetworkReply::NetworkError error, int downloadedCount,
                                int totalCount, int seedRequestedCount, int seedCount);

private:
    PieceChecker *checker();
    // Parses the torrent data into the metadata, the seed URLs, the files and the folder name.
    void readTorrent();
    // Forgets a running check, a re-fetch and any stop reason.
    void resetRun();
    void startPieceCheck();
    void pieceCheckFinished(const PieceCheck::Result &result);
    void completeGame();
    QList<PieceCheck::File> checkFiles();
    // The torrent's own files, then the folders of the game that this leaves empty; returns
    // the files that are still there.
    QStringList removeGameFiles();
    // The transfer started here has ended without the game: notes why.
    void stoppedByItself();
    // Notes a reason met during the transfer; the first one stays, unless `stops` (a failure
    // that ended the transfer at once).
    void noteStopReason(StopReason reason, const QString &detail, bool stops = false);

    DownloadManager *m_manager = nullptr;
    PieceChecker *m_checker = nullptr;
    QByteArray m_torrentData;
    HttpDownloadState m_state;
    TorrentMetadata m_metadata;
    QStringList m_seedUrls;
    QList<DownloadFile> m_files;
    QString m_downloadDirectory;
    QString m_downloadLocation;
    int m_checkPercent = 0;
    // The files fetched again after a failed check, until the end of that transfer.
    bool m_refetching = false;
    // While refetching: the bytes and files of the game that passed the check.
    qint64 m_refetchBase = 0;
    int m_refetchFilesBase = 0;
    // A transfer started here is running (until the fetcher reports the end of its list).
    bool m_transferRunning = false;
    StopReason m_stopReason = StopReason::None;
    // Met during the running transfer; becomes m_stopReason once it ends.
    StopReason m_pendingReason = StopReason::None;
    QString m_stopDetail;
};
