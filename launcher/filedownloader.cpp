#include "filedownloader.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

namespace {
// Above this the announced size is not trusted for reserving memory up front.
constexpr qint64 maxReserve = qint64(1) << 30;
}

FileDownloader::FileDownloader(const QUrl &url, QObject *parent)
    : QObject(parent)
    , manager(new QNetworkAccessManager(this))
{
    connect(manager, &QNetworkAccessManager::finished, this, &FileDownloader::fileDownloaded);

    const QString scheme = url.scheme();
    if (scheme != QLatin1String("https") && scheme != QLatin1String("http")) {
        error = QStringLiteral("Unsupported download address: ") + url.toString();
        QMetaObject::invokeMethod(this, &FileDownloader::downloaded, Qt::QueuedConnection);
        return;
    }
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::NoLessSafeRedirectPolicy);
    reply = manager->get(request);
    connect(reply, &QNetworkReply::downloadProgress, this, &FileDownloader::fileDownloadProgress);
    // The body is collected as it arrives, so the reply's own buffer stays small and the
    // program is held in memory once, not twice.
    connect(reply, &QNetworkReply::readyRead, this, &FileDownloader::readAvailable);
}

void FileDownloader::readAvailable()
{
    if (!reply)
        return;
    if (body.isEmpty()) {
        const qint64 announced = reply->header(QNetworkRequest::ContentLengthHeader).toLongLong();
        if (announced > 0 && announced <= maxReserve)
            body.reserve(announced);
    }
    body.append(reply->readAll());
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
    if (pReply->error() != QNetworkReply::NoError)
        error = pReply->errorString();
    pReply->deleteLater();
    emit downloaded();
}
