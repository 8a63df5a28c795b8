#include "clientupdate.h"

#include "filedownloader.h"
#include "httpsender.h"
#include "updatereply.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTimer>

ClientUpdate::ClientUpdate(const QString &applicationDir, const QString &updateUrl,
                           const QString &downloaderFileName, QObject *parent)
    : QObject(parent)
    , directory(applicationDir)
    , pageUrl(updateUrl)
    , clientName(downloaderFileName)
{
    pageLimits.maxBytes = largestUpdatePage;
    downloadLimits.maxBytes = largestClient;
}

void ClientUpdate::setStallWindow(int ms)
{
    pageLimits.stallMs = ms;
    downloadLimits.stallMs = ms;
}

void ClientUpdate::start()
{
    if (!directory.writeTest()) {
        // The client could not be replaced here.
        setState(State::NoWriteRights);
        qDebug() << "RESTART NEEDED";
        return;
    }
    directory.removeCacheDir();
    startUpdateCheck();
}

void ClientUpdate::startUpdateCheck()
{
    why = UpdateFailure::None;
    detail = 0;
    setState(State::Checking);
    sendUpdateRequest();
}

void ClientUpdate::sendUpdateRequest()
{
    // A sender of an earlier check has finished; only the newest one counts.
    if (updateSender)
        updateSender->deleteLater();
    updateSender = new HttpSender(QUrl(pageUrl), pageLimits, this);
    connect(updateSender, &HttpSender::responceSuccess, this, &ClientUpdate::sendRequestToServerSuccess);
    connect(updateSender, &HttpSender::responceFailed, this, &ClientUpdate::sendRequestToServerFailed);
}

void ClientUpdate::sendRequestToServerSuccess()
{
    if (QObject::sender() != updateSender)
        return;
    const UpdateReply reply = UpdateReply::parse(updateSender->receivedData());
    updateSender->deleteLater();
    if (!reply.valid) {
        checkCouldNotFinish(UpdateFailure::BadReply);
        return;
    }
    serverDigest = reply.serverFileSha1;
    if (fileSha1(clientPath()) == serverDigest) {
        closeAndRunDownloader();
        return;
    }
    // A missing or unreadable client has the empty digest and is always downloaded.
    downloadNewExe(reply.downloadUrl);
}

void ClientUpdate::sendRequestToServerFailed()
{
    if (QObject::sender() != updateSender)
        return;
    qDebug().noquote() << updateSender->errorText();
    UpdateFailure failure = updateSender->failure();
    // A page that is too long or cut short is no reply the launcher can read.
    if (failure == UpdateFailure::TooLarge || failure == UpdateFailure::Damaged)
        failure = UpdateFailure::BadReply;
    const int status = updateSender->httpStatus();
    updateSender->deleteLater();
    checkCouldNotFinish(failure, status);
}

void ClientUpdate::downloadNewExe(const QUrl &url)
{
    if (downloader)
        downloader->deleteLater();
    downloader = new FileDownloader(url, clientPath(), downloadLimits, this);
    connect(downloader, &FileDownloader::downloaded, this, &ClientUpdate::downloadNewExeFinished);
    connect(downloader, &FileDownloader::downloadProgress, this, &ClientUpdate::downloadNewExeProgress);
    qDebug() << "Sciagam plik";
    setState(State::Downloading);
}

void ClientUpdate::downloadNewExeProgress(qint64 bytesReceived, qint64 bytesTotal)
{
    if (QObject::sender() != downloader)
        return;
    const int percent = downloadPercent(bytesReceived, bytesTotal);
    qDebug().noquote() << QStringLiteral("%1 %2 %3%").arg(bytesReceived).arg(bytesTotal).arg(percent);
    emit downloadProgress(bytesReceived, bytesTotal);
}

void ClientUpdate::downloadNewExeFinished()
{
    if (QObject::sender() != downloader)
        return;
    const QString transferError = downloader->errorText();
    const UpdateFailure transferFailure = downloader->failure();
    const QString downloadedFileSha1 = downloader->receivedSha1();

    qDebug().noquote() << "downloadedFileSha1: " + QLatin1Char('"') + downloadedFileSha1 + QLatin1Char('"');
    qDebug().noquote() << "    serverFileSha1: " + QLatin1Char('"') + serverDigest + QLatin1Char('"');
    // A transfer that reported an error fails even if its (empty) body happens to match.
    if (downloadedFileSha1 != serverDigest || !transferError.isEmpty()) {
        if (!transferError.isEmpty())
            qDebug().noquote() << transferError;
        qDebug() << "Sciagniety plik jest zly";
        const qint64 failureDetail = transferFailure == UpdateFailure::TooLarge
                ? downloadLimits.maxBytes : downloader->httpStatus();
        downloader->discard();
        downloader->deleteLater();
        failedLauncherCheck(transferFailure == UpdateFailure::None ? UpdateFailure::Damaged : transferFailure,
                            failureDetail);
        return;
    }
    qDebug() << "Sciagniety plik jest poprawny";
    setState(State::Writing);
    // Only now does the verified program take the client's place.
    const bool written = downloader->commit();
    if (!written)
        qDebug().noquote() << downloader->errorText();
    downloader->deleteLater();
    if (!written) {
        failedLauncherCheck(UpdateFailure::CannotWrite);
        return;
    }
    qDebug() << "Zapisalem";
    closeAndRunDownloader();
}

void ClientUpdate::failedLauncherCheck(UpdateFailure failure, qint64 failureDetail)
{
    why = failure;
    detail = failureDetail;
    setState(State::Failed);
    qDebug() << "MainWindow::failedLauncherCheck()";
    qDebug() << "RESTART NEEDED";
}

// Without a verdict on the client the user can still play: the client on disk is what he ran
// last time. Only a check that could not finish leads here; a download that failed its digest
// starts nothing.
void ClientUpdate::checkCouldNotFinish(UpdateFailure failure, qint64 failureDetail)
{
    if (!QFileInfo(clientPath()).isFile()) {
        failedLauncherCheck(failure, failureDetail);
        return;
    }
    why = failure;
    detail = failureDetail;
    qDebug() << "Update not checked: starting the client on disk";
    setState(State::StartingUnchecked);
    QTimer::singleShot(uncheckedStartDelayMs, this, [this] {
        if (current == State::StartingUnchecked)
            closeAndRunDownloader(true);
    });
}

void ClientUpdate::closeAndRunDownloader(bool unchecked)
{
    // The path goes to the process as the program itself, so blanks need no quoting.
    const QString program = clientPath();
    qDebug().noquote() << "Zamykam i uruchamiam: " + QLatin1Char('"') + program + QLatin1Char('"');
    // Nothing is announced before the client has really started.
    QStringList arguments;
    if (unchecked)
        arguments << QString::fromLatin1(notCheckedFlag);
    if (!QProcess::startDetached(program, arguments, QDir::currentPath())) {
        qDebug().noquote() << "Could not start " + program;
        failedLauncherCheck(UpdateFailure::CannotStart);
        return;
    }
    setState(State::Starting);
    emit downloaderStarted();
}

void ClientUpdate::setState(State state)
{
    current = state;
    emit stateChanged(state);
}
