#include "gamefiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <algorithm>

namespace GameFiles {

namespace {

// Absolute and clean: "/" stays "/", "/a/b/" becomes "/a/b".
QString absoluteClean(const QString &path)
{
    return QDir::cleanPath(QDir(path).absolutePath());
}

// Whether path lies below folder (never folder itself).
bool isBelow(const QString &path, const QString &folder)
{
    const QString inside = folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
    return path.size() > inside.size() && path.startsWith(inside);
}

} // namespace

QStringList removeWithEmptyFolders(const QStringList &files, const QString &base,
                                   QStringList *foldersKept)
{
    const QString root = absoluteClean(base);
    QStringList left;
    QSet<QString> folders;
    for (const QString &path : files) {
        const QFileInfo info(path);
        const QString file = QDir::cleanPath(info.absoluteFilePath());
        // Nothing outside base is touched; a path that would leave it stays, and counts as left.
        if (!isBelow(file, root)) {
            if (info.exists() || info.isSymLink())
                left << path;
            continue;
        }
        // A folder where a file of the game belongs is someone else's: it stays, and counts as
        // left.
        if ((info.exists() || info.isSymLink()) && ((info.isDir() && !info.isSymLink()) || !QFile::remove(path)))
            left << path;
        // Up to base, never further: each step shortens the path, so this ends also where base
        // is a root ("/").
        for (QString dir = QFileInfo(file).path(); isBelow(dir, root);
             dir = QFileInfo(dir).path())
            folders.insert(dir);
    }
    // Deepest first; rmdir leaves a folder that still holds anything.
    QStringList byDepth(folders.cbegin(), folders.cend());
    std::sort(byDepth.begin(), byDepth.end(),
              [](const QString &a, const QString &b) { return a.size() > b.size(); });
    for (const QString &dir : std::as_const(byDepth)) {
        if (!QDir().rmdir(dir) && foldersKept && QFileInfo(dir).isDir())
            *foldersKept << dir;
    }
    return left;
}

} // namespace GameFiles
