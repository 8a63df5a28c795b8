#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>

// The body of the shop's update page: the SHA-1 digest of the current client program,
// "|", and the URL from which that program is fetched.
struct UpdateReply
{
    bool valid = false;
    QString serverFileSha1;
    QUrl downloadUrl;

    // Valid when the text, without the whitespace around it, holds exactly one "|" and the
    // digest is 40 characters long. The digest is taken in lower case, as digests are
    // computed; its characters are not checked further: one that is not hexadecimal never
    // matches a computed digest, so the download it leads to fails its own check.
    static UpdateReply parse(const QByteArray &body);
};

// Whole percent of a download, rounded to the nearest; -1 while the total is unknown.
int downloadPercent(qint64 bytesReceived, qint64 bytesTotal);
