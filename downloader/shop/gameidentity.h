#pragma once

#include <QString>

// A game is known by the address of its torrent file, with every occurrence of the shop host
// removed: the same game served from another spelling of the shop's address stays one game.
// The comparison is case-sensitive.
namespace GameIdentity {

QString gameIdentity(const QString &torrentUrl, const QString &shopHost);
bool isSameGame(const QString &torrentUrl, const QString &otherTorrentUrl,
                const QString &shopHost);

} // namespace GameIdentity
