#pragma once

#include "programwriter.h"
#include "requestrules.h"
#include "sha1digest.h"
#include "updatefailure.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QUrl>

class QNetworkAccessManager;
class QNetworkReply;

// Downloads the new client program into a file of its own beside the client, hashing the
// bytes as they arrive. The request goes out from the constructor; `downloaded()` follows
// whether or not the transfer succeeded. The caller compares `receivedSha1()` with the
// digest from the update page and then either commits the program in place of the client
// or discards it: until commit() the client on disk is untouched.
// The request follows `limits` (the request rules). A declared length that the disk beside
// the client cannot hold ends the download before its first byte is written; a body without
// a declared length ends before it leaves the disk full.
class FileDownloader : public QObject
{
    Q_OBJECT
public:
    FileDownloader(const QUrl &url, const QString &targetPath, const RequestLimits &limits,
                   QObject *parent);

    // Empty when the transfer completed and every byte reached the file.
    const QString &errorText() const { return error; }
    // Why the download failed; None when it completed (its digest is still to be checked).
    UpdateFailure failure() const { return why; }
    int httpStatus() const { return status; }
    // SHA-1 of the whole body as 40 lower-case hexadecimal characters, computed while it
    // arrived; valid once `downloaded()` has been emitted.
    const QString &receivedSha1() const { return bodySha1; }
    qint64 bytesReceived() const { return received; }

    // Replaces the client with the downloaded program; false (and errorText()) when that fails.
    bool commit();
    // Drops the downloaded program.
    void discard();

signals:
    void downloaded();
    void downloadProgress(qint64 bytesReceived, qint64 bytesTotal);

private slots:
    void fileDownloaded(QNetworkReply *pReply);
    void fileDownloadProgress(qint64 bytesReceived, qint64 bytesTotal);

private:
    void readAvailable();
    void finishEarly(UpdateFailure failure, const QString &text);
    void judgeHeaders();
    void stop(UpdateFailure failure, const QString &text);
    bool roomFor(qint64 bytes) const;

    QNetworkAccessManager *manager = nullptr;
    QNetworkReply *reply = nullptr;
    ProgramWriter program;
    QString folder;
    QByteArray chunk;
    Sha1Digest hash;
    qint64 received = 0;
    qint64 declared = -1;
    QString bodySha1;
    QString error;
    UpdateFailure why = UpdateFailure::None;
    int status = 0;
};
