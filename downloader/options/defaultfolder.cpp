/*
 * Climbs from a cleaned absolute path to the first existing directory, falling back to home for
 * blank or relative input.
 */
#include "defaultfolder.h"

#include <QDir>
#include <QFileInfo>

namespace DefaultFolder {

QString startingPoint(const QString &folder)
{
    if (!folder.trimmed().isEmpty() && QDir::isAbsolutePath(folder)) {
        QString path = QDir::cleanPath(folder);
        for (;;) {
            if (QFileInfo(path).isDir())
                return path;
            // The root is its own parent, which ends the climb.
            const QString parent = QFileInfo(path).path();
            if (parent == path)
                break;
            path = parent;
        }
    }
    return QDir::homePath();
}

} // namespace DefaultFolder
