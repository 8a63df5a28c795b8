#include "updatereply.h"

#include <QStringList>

UpdateReply UpdateReply::parse(const QByteArray &body)
{
    UpdateReply reply;
    const QStringList parts = QString::fromUtf8(body).split(QLatin1Char('|'), Qt::KeepEmptyParts);
    if (parts.size() != 2)
        return reply;
    reply.serverFileSha1 = parts.at(0);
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
