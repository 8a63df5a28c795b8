#pragma once

#include <QString>
#include <QStringList>

// Deleting a game's files from its download folder, whichever way it was downloaded.
namespace GameFiles {

// Removes exactly the given files (a folder where one of them belongs stays) and then the
// folders between them and base that this leaves empty, deepest first; whatever else the
// folders hold (saves, mods, another game) stays, and base itself and nothing outside it is
// ever removed (also where base is a root, "/"); a file outside base is not touched and counts as
// left. Returns the files that are still there, such a folder among them; foldersKept, when
// given, receives the game's folders that stayed because they hold something else.
QStringList removeWithEmptyFolders(const QStringList &files, const QString &base,
                                   QStringList *foldersKept = nullptr);

} // namespace GameFiles
