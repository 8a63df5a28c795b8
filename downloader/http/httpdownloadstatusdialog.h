#pragma once

#include "windowdrag.h"
#include "downloadfile.h"
#include "httpdownloadstate.h"
#include "piececheck.h"
#include "torrentmetadata.h"

#include <QByteArray>
#include <QDialog>
#include <QFileInfo>
#include <QNetworkReply>
#include <QPoint>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <memory>

class DownloadManager;
class ListElement;

namespace Ui {
class HttpDownloadStatusDialog;
}

// The HTTP-mode window of one game entry: fetches the game's files from the torrent's web
// seeds (DownloadManager), shows the transfer, mirrors it on the entry, and checks the files
// against the torrent's piece hashes before the game counts as downloaded.
class HttpDownloadStatusDialog : public QDialog {
    Q_OBJECT

public:
    // What the dialogs need of the rest of the client; set once by the main window.
    struct Environment {
        // The folder the chooser starts in (the options' default download folder).
        std::function<QString()> defaultDirectory;
        // Asks for the game's folder; empty when the user cancels.
        std::function<QString(QWidget *parent, const QString &caption, const QString &start)>
            chooseDirectory;
        // The client's platform (0 Windows, 1 macOS).
        int platform = 0;
        // Told the game's title when its files are fetched and checked.
        std::function<void(const QString &gameTitle)> gameDownloaded;
    };
    static void setEnvironment(const Environment &environment);
    static Environment environment();

    explicit HttpDownloadStatusDialog(QWidget *parent = nullptr);
    ~HttpDownloadStatusDialog() override;

    void setListElement(ListElement *entry);
    void setTorrentData(const QByteArray &data);
    QByteArray torrentData() const { return torrentDataBytes; }
    void setProductName(const QString &name);
    void setDownloadLocation(const QString &folder);
    QString downloadLocation() const { return downloadLocationPath; }

    HttpDownloadState state() const { return httpState; }
    void setState(const HttpDownloadState &state) { httpState = state; }

    // Shows the state on the labels, the bars and the entry; speed < 0: none known.
    void updateView(double speed);
    void clearLabels();
    void showNoSeedMessage();
    DownloadManager *downloadManager() const { return manager; }
    bool isCheckingPieces() const;

    struct Formatted {
        QString value; // two decimals, point separator
        QString unit;
    };
    // Why a transfer stopped by itself (not paused or cancelled by the user).
    enum class StopReason { None, NoSeed, DiskFull, FolderNotWritable, NameRefused, WriteFailed };
    StopReason stopReason() const { return m_stopReason; }
    // The reason in a few words, for the entry's status line.
    static QString stopReasonText(StopReason reason);

    static Formatted formatSpeed(double bytesPerSecond);
    static Formatted formatSize(double bytes);
    static QString formatRemaining(double bytesLeft, double speed, int maxParts);

public slots:
    void downloadListClearedSignal(int downloadedCount, int totalCount);
    void diskOpenFileErrorSignal(QFileInfo fileAbsoluteLocation);
    void diskWriteFileErrorSignal(QFileInfo fileAbsoluteLocation);
    void downloadStartedSignal(QUrl url);
    void downloadProgressSignal(QUrl url, qint64 bytesReceived, qint64 bytesTotal,
                                qint64 bytesReceivedGlobal, qint64 bytesTotalGlobal, double speed);
    void downloadFinishedSignal(QUrl url, QNetworkReply::NetworkError error, int downloadedCount,
                                int totalCount, int seedRequestedCount, int seedCount);

private slots:
    void on_cancelDownloadButton_clicked();
    void on_stopDownloadButton_clicked();
    void on_startDownloadButton_clicked();
    void on_closeDialogButton_clicked();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void switchSections(bool http);
    // Parses torrentData into the metadata, the seed URLs, the files and the folder name.
    void readTorrent();
    // True when what the game still needs fits on the folder's file system; else a box says so.
    bool fitsInto(const QString &folder);
    void startPieceCheck();
    void pieceCheckFinished(const PieceCheck::Result &result);
    void completeGame();
    void showBadDataMessage();
    // A torrent HTTP mode cannot fetch: the reason in a box; nothing is started.
    void showRefusal(const QString &text);
    QList<PieceCheck::File> checkFiles() const;
    // The torrent's own files, then the folders of the game that this leaves empty.
    void removeGameFiles();
    // The transfer this dialog started has ended without the game: shows why.
    void stoppedByItself();
    // Notes a reason met during the transfer; the first one stays, unless `stops` (a failure
    // that ended the transfer at once).
    void noteStopReason(StopReason reason, const QString &detail, bool stops = false);
    // The reason with what to do about it, for the dialog.
    QString stopReasonAdvice() const;

    std::unique_ptr<Ui::HttpDownloadStatusDialog> ui;
    HttpDownloadState httpState;
    DownloadManager *manager = nullptr;
    PieceChecker *checker = nullptr;
    QByteArray torrentDataBytes;
    WindowDrag drag;
    QPointer<ListElement> entry;
    TorrentMetadata metadata;
    QStringList seedUrls;
    QList<DownloadFile> files;
    QString downloadDirectory;
    QString downloadLocationPath;
    // The files fetched again after a failed check, until the end of that transfer.
    bool refetching = false;
    // A transfer started here is running (until the manager reports the end of its list).
    bool transferRunning = false;
    StopReason m_stopReason = StopReason::None;
    // Met during the running transfer; shown as m_stopReason once it ends.
    StopReason pendingReason = StopReason::None;
    QString stopDetail; // the file or folder the reason is about
};
