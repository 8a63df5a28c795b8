#include "filedownloader.h"

#include "tlstrust.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

namespace {
// The network thread stops reading ahead of us at this much unread data, so memory stays
// bounded however large the program is and however slow the disk.
constexpr qint64 readAhead = 1 << 20;
// Bytes taken from the reply at a time: hashed and written while they are still in cache.
constexpr qsizetype chunkSize = 256 << 10;
}

FileDownloader::FileDownloader(const QUrl &url, const QString &targetPath, QObject *parent)
    : QObject(parent)
    , manager(new QNetworkAccessManager(this))
    , program(targetPath)
{
    connect(manager, &QNetworkAccessManager::finished, this, &FileDownloader::fileDownloaded);

    const QString scheme = url.scheme();
    if (scheme != QLatin1String("https") && scheme != QLatin1String("http")) {
        finishEarly(QStringLiteral("Unsupported download address: ") + url.toString());
        return;
    }
    if (!program.open()) {
        finishEarly(program.errorText());
        return;
    }
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::NoLessSafeRedirectPolicy);
    waitForTrustedCertificates();
    reply = manager->get(request);
    reply->setReadBufferSize(readAhead);
    connect(reply, &QNetworkReply::downloadProgress, this, &FileDownloader::fileDownloadProgress);
    connect(reply, &QNetworkReply::readyRead, this, &FileDownloader::readAvailable);
}

// Ends before any request: the caller connects after construction, so `downloaded()` comes
// on the next turn of the event loop.
void FileDownloader::finishEarly(const QString &why)
{
    error = why;
    bodySha1 = hash.hexResult();
    QMetaObject::invokeMethod(this, &FileDownloader::downloaded, Qt::QueuedConnection);
}

void FileDownloader::readAvailable()
{
    if (!reply)
        return;
    // An error page is no program: it ends with the reply's own error.
    if (reply->error() != QNetworkReply::NoError) {
        reply->skip(reply->bytesAvailable());
        return;
    }
    if (chunk.size() != chunkSize)
        chunk.resize(chunkSize);
    for (;;) {
        const qint64 n = reply->read(chunk.data(), chunk.size());
        if (n <= 0)
            return;
        hash.addData(QByteArrayView(chunk.constData(), n));
        received += n;
        if (!program.write(chunk.constData(), n)) {
            // A full disk: the rest of the download is of no use.
            error = program.errorText();
            reply->abort();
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
    if (error.isEmpty() && pReply->error() != QNetworkReply::NoError)
        error = pReply->errorString();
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
    error = program.errorText();
    return false;
}

void FileDownloader::discard()
{
    program.discard();
}
