#include "gamefiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <algorithm>

namespace GameFiles {

QStringList removeWithEmptyFolders(const QStringList &files, const QString &base)
{
    const QString root = QDir::cleanPath(base);
    const QString inside = root.endsWith(QLatin1Char('/')) ? root : root + QLatin1Char('/');
    QStringList left;
    QSet<QString> folders;
    for (const QString &path : files) {
        // A folder where a file of the game belongs is someone else's: it stays, and counts as
        // left.
        const QFileInfo info(path);
        if ((info.exists() || info.isSymLink()) && ((info.isDir() && !info.isSymLink()) || !QFile::remove(path)))
            left << path;
        for (QString dir = QDir::cleanPath(info.path()); dir.startsWith(inside);
             dir = QFileInfo(dir).path())
            folders.insert(dir);
    }
    // Deepest first; rmdir leaves a folder that still holds anything.
    QStringList byDepth(folders.cbegin(), folders.cend());
    std::sort(byDepth.begin(), byDepth.end(),
              [](const QString &a, const QString &b) { return a.size() > b.size(); });
    for (const QString &dir : std::as_const(byDepth))
        QDir().rmdir(dir);
    return left;
}

} // namespace GameFiles
