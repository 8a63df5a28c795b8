#pragma once

#include "library/gamerecord.h"
#include "signinreply.h"

#include <QList>
#include <QString>

#include <functional>

// A catalogue field that a refresh sets again on a game already listed.
enum class CatalogueField { CoverPath, GameTitle, GameSite, SetupPath, RegPath, GameExe };

struct CatalogueFieldUpdate {
    CatalogueField field;
    QString value;

    friend bool operator==(const CatalogueFieldUpdate &, const CatalogueFieldUpdate &) = default;
};

// Merges the games of a shop reply into the list of game entries. The catalogue only adds
// and updates, it never removes. Games are taken in reply order, and each one is checked
// against the list as it stands after the games before it: of two games with the same
// identity only the first is added.
namespace CatalogueMerge {

// What a merge does to the list of game entries.
struct Target {
    // Is there an entry with this game identity (host-insensitive: GameList::hasGameEntry)?
    std::function<bool(const QString &torrentUrl)> hasGameEntry;
    // Create an entry; afterwards hasGameEntry must find it.
    std::function<void(const GameRecord &record)> addGameEntry;
    // Refresh only: set these fields, in this order, on the first entry with this identity.
    std::function<void(const QString &torrentUrl, const QList<CatalogueFieldUpdate> &updates)>
        updateGameEntry;
    // Before each game: whether it was already listed, and its title (console line).
    std::function<void(bool alreadyListed, const QString &title)> announce;
};

// Console texts of announce(). The sign-in merge shows them translated, the refresh as they are.
inline constexpr char alreadyListedText[] = "Comm: jest taka gra na liscie ";
inline constexpr char notListedText[] = "Comm: nie ma gry na liscie ";

// The record of a game new to the list: the catalogue's fields, owned by accountEmail,
// not downloaded, no torrent name, not in HTTP mode.
GameRecord newGameRecord(const CatalogueGame &game, const QString &accountEmail);

// The fields a refresh sets on a listed game, in the order they are set: cover, title,
// site, setup path, registry path, command line. Torrent address, owner, save path and
// download state are never touched.
QList<CatalogueFieldUpdate> refreshUpdates(const CatalogueGame &game);

// After a successful sign-in: games not yet listed are added; listed games keep their
// (saved) values.
void mergeAtSignIn(const QList<CatalogueGame> &games, const QString &accountEmail,
                   const Target &target);

// After a refresh: every "static." is removed from the cover address first; listed games get
// the catalogue's current fields, the others are added.
void mergeRefresh(const QList<CatalogueGame> &games, const QString &accountEmail,
                  const Target &target);

} // namespace CatalogueMerge
