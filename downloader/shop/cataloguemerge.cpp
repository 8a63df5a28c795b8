/*
 * Turns the games of a shop reply into calls on the Target callbacks, holding no list of its own.
 * Both merges ask hasGameEntry() by torrent address, announce the answer, then add or update; they
 * differ in what a listed game gets: nothing at sign-in, the catalogue's current fields on a
 * refresh.
 */
#include "cataloguemerge.h"

namespace CatalogueMerge {

GameRecord newGameRecord(const CatalogueGame &game, const QString &accountEmail)
{
    GameRecord record;
    record.gameTitle = game.name;
    record.coverPath = game.image;
    record.gameSite = game.url;
    record.torrentUrl = game.torrent;
    record.user = accountEmail;
    record.savePath = GameRecord::notDownloadedMarker;
    record.torrentName.clear();
    record.setupPath = game.installPath;
    record.gameExe = game.gameExe;
    record.regPath = game.regPath;
    record.isDownloaded = false;
    record.httpDownloadMode = false;
    return record;
}

QList<CatalogueFieldUpdate> refreshUpdates(const CatalogueGame &game)
{
    return {
        {CatalogueField::CoverPath, game.image},
        {CatalogueField::GameTitle, game.name},
        {CatalogueField::GameSite, game.url},
        {CatalogueField::SetupPath, game.installPath},
        {CatalogueField::RegPath, game.regPath},
        {CatalogueField::GameExe, game.gameExe},
    };
}

void mergeAtSignIn(const QList<CatalogueGame> &games, const QString &accountEmail,
                   const Target &target)
{
    for (const CatalogueGame &game : games) {
        const bool listed = target.hasGameEntry(game.torrent);
        // The announcement is optional. The other callbacks are called unchecked, and an empty
        // std::function would throw.
        if (target.announce)
            target.announce(listed, game.name);
        if (!listed)
            target.addGameEntry(newGameRecord(game, accountEmail));
    }
}

void mergeRefresh(const QList<CatalogueGame> &games, const QString &accountEmail,
                  const Target &target)
{
    // Taken by value, because the cover address is edited before use and the caller's list is
    // const.
    for (CatalogueGame game : games) {
        game.image.remove(QStringLiteral("static."));
        const bool listed = target.hasGameEntry(game.torrent);
        if (target.announce)
            target.announce(listed, game.name);
        if (listed)
            target.updateGameEntry(game.torrent, refreshUpdates(game));
        else
            target.addGameEntry(newGameRecord(game, accountEmail));
    }
}

} // namespace CatalogueMerge
