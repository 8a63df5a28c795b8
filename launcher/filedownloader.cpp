#include "filedownloader.h"

#include "tlstrust.h"

#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QStorageInfo>

namespace {
// The network thread stops reading ahead of us at this much unread data, so memory stays
// bounded however large the program is and however slow the disk.
constexpr qint64 readAhead = 1 << 20;
// Bytes taken from the reply at a time: hashed and written while they are still in cache.
constexpr qsizetype chunkSize = 256 << 10;
// A body of unknown length stops while this much is still free, so the disk never fills up
// under the user's other programs.
constexpr qint64 spareSpace = 16 << 20;
}

FileDownloader::FileDownloader(const QUrl &url, const QString &targetPath,
                               const RequestLimits &limits, QObject *parent)
    : QObject(parent)
    , manager(new QNetworkAccessManager(this))
    , program(targetPath)
    , folder(QFileInfo(targetPath).absolutePath())
{
    connect(manager, &QNetworkAccessManager::finished, this, &FileDownloader::fileDownloaded);

    const QString scheme = url.scheme();
    if (scheme != QLatin1String("https") && scheme != QLatin1String("http")) {
        finishEarly(UpdateFailure::NoConnection, QStringLiteral("Unsupported download address: ") + url.toString());
        return;
    }
    if (!program.open()) {
        finishEarly(UpdateFailure::CannotWrite, program.errorText());
        return;
    }
    QNetworkRequest request(url);
    RequestRules::apply(request, limits);
    waitForTrustedCertificates();
    reply = manager->get(request);
    RequestRules::watch(reply, limits);
    reply->setReadBufferSize(readAhead);
    connect(reply, &QNetworkReply::metaDataChanged, this, &FileDownloader::judgeHeaders);
    connect(reply, &QNetworkReply::downloadProgress, this, &FileDownloader::fileDownloadProgress);
    connect(reply, &QNetworkReply::readyRead, this, &FileDownloader::readAvailable);
}

// Ends before any request: the caller connects after construction, so `downloaded()` comes
// on the next turn of the event loop.
void FileDownloader::finishEarly(UpdateFailure failure, const QString &text)
{
    why = failure;
    error = text;
    bodySha1 = hash.hexResult();
    QMetaObject::invokeMethod(this, &FileDownloader::downloaded, Qt::QueuedConnection);
}

// Ends a transfer under way for a reason of the launcher's own.
void FileDownloader::stop(UpdateFailure failure, const QString &text)
{
    why = failure;
    error = text;
    if (reply)
        reply->abort();
}

bool FileDownloader::roomFor(qint64 bytes) const
{
    QStorageInfo disk(folder);
    return !disk.isValid() || disk.bytesAvailable() < 0 || disk.bytesAvailable() >= bytes;
}

void FileDownloader::judgeHeaders()
{
    if (!reply || reply->isFinished() || why != UpdateFailure::None)
        return;
    const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
    const int code = RequestRules::status(reply);
    // Redirects carry their own length; the program's comes with the final answer.
    if (!length.isValid() || (code >= 300 && code < 400))
        return;
    declared = length.toLongLong();
    if (!roomFor(declared))
        stop(UpdateFailure::NoSpace,
             QStringLiteral("Not enough free space for %1 bytes in %2").arg(declared).arg(folder));
}

void FileDownloader::readAvailable()
{
    if (!reply || why != UpdateFailure::None)
        return;
    // An error page is no program: it ends with the reply's own error.
    if (reply->error() != QNetworkReply::NoError) {
        if (reply->isOpen())
            reply->skip(reply->bytesAvailable());
        return;
    }
    if (chunk.size() != chunkSize)
        chunk.resize(chunkSize);
    for (;;) {
        const qint64 n = reply->read(chunk.data(), chunk.size());
        if (n <= 0)
            return;
        if (declared < 0 && !roomFor(n + spareSpace)) {
            stop(UpdateFailure::NoSpace,
                 QStringLiteral("Not enough free space for the download in %1").arg(folder));
            return;
        }
        hash.addData(QByteArrayView(chunk.constData(), n));
        received += n;
        if (!program.write(chunk.constData(), n)) {
            // A full disk (another program filled it) or a limit on file sizes: the rest of
            // the download is of no use.
            stop(roomFor(n) ? UpdateFailure::CannotWrite : UpdateFailure::NoSpace, program.errorText());
            return;
        }
    }
}

void FileDownloader::fileDownloadProgress(qint64 bytesReceived, qint64 bytesTotal)
{
    emit downloadProgress(bytesReceived, bytesTotal);
}

void FileDownloader::fileDownloaded(QNetworkReply *pReply)
{
    if (pReply == reply) {
        readAvailable();
        reply = nullptr;
    }
    bodySha1 = hash.hexResult();
    status = RequestRules::status(pReply);
    if (why == UpdateFailure::None) {
        why = requestFailure(pReply, received);
        if (why != UpdateFailure::None)
            error = RequestRules::describe(pReply);
    }
    pReply->deleteLater();
    chunk = QByteArray();
    emit downloaded();
}

bool FileDownloader::commit()
{
    if (!error.isEmpty())
        return false;
    if (program.commit())
        return true;
    why = UpdateFailure::CannotWrite;
    error = program.errorText();
    return false;
}

void FileDownloader::discard()
{
    program.discard();
}
