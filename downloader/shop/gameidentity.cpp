#include "gameidentity.h"

namespace GameIdentity {

QString gameIdentity(const QString &torrentUrl, const QString &shopHost)
{
    QString identity = torrentUrl;
    if (!shopHost.isEmpty())
        identity.remove(shopHost);
    return identity;
}

bool isSameGame(const QString &torrentUrl, const QString &otherTorrentUrl,
                const QString &shopHost)
{
    return gameIdentity(torrentUrl, shopHost) == gameIdentity(otherTorrentUrl, shopHost);
}

} // namespace GameIdentity
