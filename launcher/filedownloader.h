#pragma once

#include "sha1digest.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QUrl>

#include <utility>

class QNetworkAccessManager;
class QNetworkReply;

// Downloads the new client program into memory. The request goes out from the
// constructor; `downloaded()` follows whether or not the transfer succeeded, and the
// caller checks the body against the digest from the update page.
class FileDownloader : public QObject
{
    Q_OBJECT
public:
    FileDownloader(const QUrl &url, QObject *parent);

    const QByteArray &receivedData() const { return body; }
    // Empty when the transfer completed without a network error.
    const QString &errorText() const { return error; }
    // Hands the body over and forgets it, so the program is held in memory once.
    QByteArray takeReceivedData() { return std::exchange(body, QByteArray()); }
    // SHA-1 of the whole body as 40 lower-case hexadecimal characters, computed while it
    // arrived; valid once `downloaded()` has been emitted.
    const QString &receivedSha1() const { return bodySha1; }

signals:
    void downloaded();
    void downloadProgress(qint64 bytesReceived, qint64 bytesTotal);

private slots:
    void fileDownloaded(QNetworkReply *pReply);
    void fileDownloadProgress(qint64 bytesReceived, qint64 bytesTotal);

private:
    void readAvailable();

    QNetworkAccessManager *manager = nullptr;
    QNetworkReply *reply = nullptr;
    QByteArray body;
    bool reserved = false;
    Sha1Digest hash;
    QString bodySha1;
    QString error;
};
