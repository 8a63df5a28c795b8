#pragma once

#include "sessionfigures.h"
#include "torrentstatus.h"

#include <QHash>
#include <QObject>
#include <QStringList>

#include <chrono>
#include <memory>
#include <optional>
#include <stdexcept>

// Raised when the library refuses a torrent: data that is not a torrent, or an add that
// fails. It derives from std::exception on purpose: the caller lets it reach the
// application's exception guard, which shows it in the error box.
class TorrentError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct TorrentSessionOptions {
    int downloadLimitKBps = 4096;                              // applied at construction
    QString listenInterfaces = QStringLiteral("0.0.0.0:6881"); // and the next 8 ports
    // DHT, local discovery, UPnP and NAT-PMP, as the library enables them by default.
    bool networkServices = true;
    // How often the resume data of the torrents whose data changed is written while they run;
    // zero: never (it is still written when a torrent finishes checking, when it is paused and
    // at close).
    std::chrono::milliseconds resumeDataPeriod = configuredResumeDataPeriod();

    static constexpr std::chrono::minutes standardResumeDataPeriod{3};
    // The period in seconds from the environment variable CORVANE_RESUME_DATA_SECONDS when it
    // is set (tests and benchmarks shorten it; 0 turns the periodic write off), else
    // standardResumeDataPeriod.
    static std::chrono::milliseconds configuredResumeDataPeriod();
};

// The client's one BitTorrent session. Everything is called on the GUI thread; the library
// does its network and disk work on threads of its own. Torrents are known by their
// 20-byte info-hash.
//
// Resume data, so that a crash or a kill costs neither a check of the files nor more than a
// few minutes of download: a game's torrent (addGameTorrent) gets its resume file in its
// account directory written, in one step each time, when it finishes checking, when it is
// paused, every resumeDataPeriod while its data changes, and at close. The library's answers
// wait in its alert queue until a call reads it: processAlerts(), the refresh loop's
// sessionFigures() and takeDeleteFailures(), saveChangedResumeData() and the close.
class TorrentSession : public QObject {
    Q_OBJECT
public:
    explicit TorrentSession(const TorrentSessionOptions &options = {}, QObject *parent = nullptr);
    ~TorrentSession() override;

    // Limits. Rates in kB/s (x 1024 bytes/s), counts as they are; 0 means no limit.
    void setDownloadLimitKBps(int kBps);
    void setUploadLimitKBps(int kBps);
    void setMaxUploads(int count);
    void setMaxConnections(int count);
    void setMaxHalfOpen(int count);  // the library has no such limit: only logged
    int downloadLimit() const;       // bytes/s
    int uploadLimit() const;         // bytes/s
    int maxUploads() const;
    int maxConnections() const;

    // Adds a torrent from the bytes of its torrent file. The resume file is used when it
    // holds resume data of this torrent; otherwise the torrent is added without it and its
    // files are checked. When the file does not exist the torrent starts at once (not paused,
    // not auto-managed); when it exists but is empty or unusable the torrent is left to the
    // library's queue. Throws TorrentError for data that is not a torrent or a refused add.
    AddedTorrent addTorrent(const QByteArray &torrentData, const QString &savePath,
                            const QString &resumeFilePath);
    // Adds a game's torrent with the resume data the close of an earlier run wrote for it in
    // accountDir: its own file (ResumeFile::path), else the file of the earlier naming
    // (ResumeFile::legacyPath of previousName, the name the entry knew), used only when it
    // holds this torrent's data. previousName is empty for a game never added before. As
    // addTorrent(): when neither file exists the torrent starts at once.
    AddedTorrent addGameTorrent(const QByteArray &torrentData, const QString &savePath,
                                const QString &accountDir, const QString &previousName);
    // Adds a torrent file from disk with the library's defaults; it gets no resume file (nothing
    // would read it). Throws TorrentError.
    AddedTorrent addTorrentFile(const QString &torrentFilePath, const QString &savePath);

    bool contains(const QByteArray &infoHash) const;
    QList<QByteArray> torrents() const;
    std::optional<TorrentStatus> status(const QByteArray &infoHash) const;
    // The status of every torrent of the session in one call, by info-hash.
    QHash<QByteArray, TorrentStatus> statuses() const;

    // Pause that stays paused: the torrent leaves the library's queue management first.
    bool pause(const QByteArray &infoHash);
    // Resume (clearing an error first, and the upload mode a failed write left it in) and
    // announce to the trackers at once.
    bool resume(const QByteArray &infoHash);
    enum class Files { Keep, Delete };
    // Removes the torrent from the session, and a game's torrent's resume files with it (its
    // own, and the file of the earlier naming when that holds this torrent's data); given
    // resumeFilesLeft, those files stay and their paths are added there instead, for the
    // caller to delete when it no longer needs them. With Files::Delete the library then
    // deletes the torrent's files on its own threads. A deletion that fails is reported by
    // takeDeleteFailures().
    bool remove(const QByteArray &infoHash, Files files, QStringList *resumeFilesLeft = nullptr);
    // Deletes exactly the files of a torrent that is no longer in the session (and the folders
    // of the torrent left empty), from the bytes of its torrent file. False, with the reason,
    // when one of them is still there afterwards. foldersKept receives the torrent's folders
    // that stayed because they hold other files.
    static bool deleteFiles(const QByteArray &torrentData, const QString &savePath,
                            QString *error = nullptr, QStringList *foldersKept = nullptr);
    // The deletions of Files::Delete that failed since the last call: the torrent's
    // info-hash and the library's reason. The library also fails a deletion that removed
    // every file of the torrent but found other files in its folder (the user's saves):
    // gameFilesGone then says the torrent's own files went and only those others stayed.
    struct DeleteFailure {
        QByteArray infoHash;
        QString error;
        bool gameFilesGone = false;
    };
    QList<DeleteFailure> takeDeleteFailures();

    // The figures of the settings panel: rates between the last two samples of the session's
    // counters. Each call asks the library for a new sample, which the next call uses.
    SessionFigures sessionFigures();

    // Asks every game's torrent whose resume data changed since it was last written (and that
    // is not checking its files) for it; the files are written as the answers come. Returns
    // the number of torrents asked. Runs every resumeDataPeriod by itself.
    int saveChangedResumeData();
    // Handles what the library reported so far (resume data to write among it).
    void processAlerts();

    // At close: pauses the session, asks every torrent with metadata for its resume data
    // and writes each to ResumeFile::path(accountDir, name, hash) as it arrives. Waits at most
    // waitPerAlert for each alert; the torrents still missing then get no file. Returns the
    // number of files written. The session stays paused.
    int saveResumeData(const QString &accountDir,
                       std::chrono::milliseconds waitPerAlert = std::chrono::seconds(10));
    void pauseSession();
    void resumeSession();
    bool isSessionPaused() const;

signals:
    // A resume file was written (at close, periodically, after a check or a pause).
    void resumeFileWritten(const QString &path);

private:
    struct Private;
    std::unique_ptr<Private> d;
};
