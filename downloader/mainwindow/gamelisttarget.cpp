/*
 * Builds the callbacks through which a catalogue merge looks up, adds and updates games in a
 * GameList. Each callback holds the bare list pointer, so the list must outlive the returned
 * Target.
 */
#include "gamelisttarget.h"

#include "library/gamelist.h"
#include "library/gameentry.h"

namespace CatalogueMerge {

Target gameListTarget(GameList *list,
                      std::function<void(bool alreadyListed, const QString &title)> announce)
{
    Target target;
    target.hasGameEntry = [list](const QString &torrentUrl) {
        return list->hasGameEntry(torrentUrl);
    };
    target.addGameEntry = [list](const GameRecord &record) {
        list->addGameEntry(record, std::nullopt);
    };
    target.updateGameEntry = [list](const QString &torrentUrl,
                                    const QList<CatalogueFieldUpdate> &updates) {
        // The entry is looked up anew by its torrent URL for each call, so no entry pointer is
        // kept between updates; a URL without an entry changes nothing.
        GameEntry *entry = list->gameEntryByTorrent(torrentUrl);
        if (!entry)
            return;
        // Updates are applied in their given order, and fields not named in them are left alone.
        for (const CatalogueFieldUpdate &update : updates) {
            switch (update.field) {
            case CatalogueField::CoverPath: entry->setCoverPath(update.value); break;
            case CatalogueField::GameTitle: entry->setGameTitle(update.value); break;
            case CatalogueField::GameSite: entry->setGameSite(update.value); break;
            case CatalogueField::SetupPath: entry->setSetupPath(update.value); break;
            case CatalogueField::RegPath: entry->setRegPath(update.value); break;
            case CatalogueField::GameExe: entry->setGameExe(update.value); break;
            }
        }
    };
    target.announce = std::move(announce);
    return target;
}

} // namespace CatalogueMerge
