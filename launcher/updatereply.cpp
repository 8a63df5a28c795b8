#include "updatereply.h"

#include <QStringList>

UpdateReply UpdateReply::parse(const QByteArray &body)
{
    UpdateReply reply;
    // Servers end their text with a line end; it is not part of the address.
    const QStringList parts = QString::fromUtf8(body).trimmed().split(QLatin1Char('|'), Qt::KeepEmptyParts);
    if (parts.size() != 2)
        return reply;
    // Hexadecimal digits mean the same in either case; computed digests are lower-case.
    reply.serverFileSha1 = parts.at(0).toLower();
    reply.downloadUrl = QUrl(parts.at(1), QUrl::TolerantMode);
    reply.valid = reply.serverFileSha1.size() == 40;
    return reply;
}

int downloadPercent(qint64 bytesReceived, qint64 bytesTotal)
{
    if (bytesTotal <= 0 || bytesReceived < 0)
        return -1;
    return int(double(bytesReceived) / double(bytesTotal) * 100 + 0.5);
}
