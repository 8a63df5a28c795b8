#include "filedownloader.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

namespace {
// Above this the announced size is not trusted for reserving memory up front.
constexpr qint64 maxReserve = qint64(1) << 30;
// The network thread stops reading ahead of us at this much unread data.
constexpr qint64 readAhead = 4 << 20;
}

FileDownloader::FileDownloader(const QUrl &url, QObject *parent)
    : QObject(parent)
    , manager(new QNetworkAccessManager(this))
{
    connect(manager, &QNetworkAccessManager::finished, this, &FileDownloader::fileDownloaded);

    const QString scheme = url.scheme();
    if (scheme != QLatin1String("https") && scheme != QLatin1String("http")) {
        error = QStringLiteral("Unsupported download address: ") + url.toString();
        bodySha1 = hash.hexResult();
        QMetaObject::invokeMethod(this, &FileDownloader::downloaded, Qt::QueuedConnection);
        return;
    }
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::NoLessSafeRedirectPolicy);
    reply = manager->get(request);
    reply->setReadBufferSize(readAhead);
    connect(reply, &QNetworkReply::downloadProgress, this, &FileDownloader::fileDownloadProgress);
    // The body is collected as it arrives, so the reply's own buffer stays small and the
    // program is held in memory once, not twice.
    connect(reply, &QNetworkReply::readyRead, this, &FileDownloader::readAvailable);
}

void FileDownloader::readAvailable()
{
    if (!reply)
        return;
    if (!reserved) {
        reserved = true;
        const qint64 announced = reply->header(QNetworkRequest::ContentLengthHeader).toLongLong();
        if (announced > 0 && announced <= maxReserve)
            body.reserve(announced);
    }
    // Read straight into the body: no chunk copies of a large program.
    const qint64 available = reply->bytesAvailable();
    if (available <= 0)
        return;
    const qsizetype start = body.size();
    body.resize(start + available);
    const qint64 n = reply->read(body.data() + start, available);
    body.resize(start + qMax<qint64>(n, 0));
    hash.addData(QByteArrayView(body.constData() + start, body.size() - start));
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
    if (pReply->error() != QNetworkReply::NoError)
        error = pReply->errorString();
    pReply->deleteLater();
    emit downloaded();
}
