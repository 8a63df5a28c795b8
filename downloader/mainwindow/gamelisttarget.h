#pragma once

#include "shop/cataloguemerge.h"

#include <QString>

#include <functional>

class GameList;

namespace CatalogueMerge {

// A merge into the main window's game list: new games become entries of `list`, and a refresh
// sets its fields on the entry that GameList finds for the game's identity. announce writes the
// console line before each game.
Target gameListTarget(GameList *list,
                      std::function<void(bool alreadyListed, const QString &title)> announce);

} // namespace CatalogueMerge
