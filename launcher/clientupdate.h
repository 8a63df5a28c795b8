#pragma once

#include "launcherdirectory.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

class FileDownloader;
class HttpSender;

// What the launcher does, without its window: the write test and cache removal at
// start, the update check against the shop's update page, the download and
// verification of a new client, and the hand-over to the client.
class ClientUpdate : public QObject
{
    Q_OBJECT
public:
    enum class State {
        Idle,
        NoWriteRights,  // the directory is not writable: only closing is left
        Checking,       // the update page has been requested
        Downloading,    // a new client is being fetched
        Writing,        // the download matched the digest and is being written
        Starting,       // the client has been started: the launcher ends
        Failed,         // waits for retry or close
    };
    Q_ENUM(State)

    ClientUpdate(const QString &applicationDir, const QString &updateUrl,
                 const QString &downloaderFileName, QObject *parent = nullptr);

    // Start-up: the write test, then the cache removal and the first update check.
    void start();
    // Shows the checking state and sends a fresh update request.
    void startUpdateCheck();

    State state() const { return current; }
    QString updateUrl() const { return pageUrl; }
    QString downloaderFileName() const { return clientName; }
    QString serverFileSha1() const { return serverDigest; }
    QString clientPath() const { return directory.filePath(clientName); }

signals:
    void stateChanged(ClientUpdate::State state);
    void downloadProgress(qint64 bytesReceived, qint64 bytesTotal);
    // The client has been started; the launcher has nothing left to do.
    void downloaderStarted();

private slots:
    void sendRequestToServerSuccess();
    void sendRequestToServerFailed();
    void downloadNewExeProgress(qint64 bytesReceived, qint64 bytesTotal);
    void downloadNewExeFinished();

private:
    void sendUpdateRequest();
    void downloadNewExe(const QUrl &url);
    void failedLauncherCheck();
    void closeAndRunDownloader();
    void setState(State state);

    LauncherDirectory directory;
    QString pageUrl;
    QString clientName;
    QString serverDigest;
    State current = State::Idle;
    QPointer<HttpSender> updateSender;
    QPointer<FileDownloader> downloader;
};
