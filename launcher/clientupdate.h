#pragma once

#include "launcherdirectory.h"
#include "requestrules.h"
#include "updatefailure.h"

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
        StartingUnchecked, // the check could not finish: failure() says why for a moment,
                           // then the client on disk starts, told that it was not checked
        Starting,       // the client has been started: the launcher ends
        Failed,         // waits for retry or close; failure() says why
    };
    Q_ENUM(State)

    // The largest update page read: a digest, "|" and an address fit many times over.
    static constexpr qint64 largestUpdatePage = 4 * 1024;
    // The largest client program fetched: ten times today's client.
    static constexpr qint64 largestClient = qint64(512) << 20;
    // How long the reason of a check that could not finish shows before the client starts.
    static constexpr int uncheckedStartDelayMs = 3000;
    // The argument that tells the client its update could not be checked.
    static constexpr char notCheckedFlag[] = "--update-not-checked";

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
    QString applicationDir() const { return directory.path(); }
    // Why the last check, download or start failed; None while none has.
    UpdateFailure failure() const { return why; }
    // The HTTP status of a ServerError, the largest client in bytes of a TooLarge.
    qint64 failureDetail() const { return detail; }

    // For tests: a shorter window of the rules' time without progress, a smaller largest client.
    void setStallWindow(int ms);
    void setLargestClient(qint64 bytes) { downloadLimits.maxBytes = bytes; }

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
    void failedLauncherCheck(UpdateFailure failure, qint64 failureDetail = 0);
    void checkCouldNotFinish(UpdateFailure failure, qint64 failureDetail = 0);
    void closeAndRunDownloader(bool unchecked = false);
    void setState(State state);

    LauncherDirectory directory;
    QString pageUrl;
    QString clientName;
    QString serverDigest;
    State current = State::Idle;
    UpdateFailure why = UpdateFailure::None;
    qint64 detail = 0;
    RequestLimits pageLimits;
    RequestLimits downloadLimits;
    QPointer<HttpSender> updateSender;
    QPointer<FileDownloader> downloader;
};
