/*
 * Builds the paths of the client's cache, creates its directories and writes the catalogue copy
 * into it. createCacheDirs() has to succeed before saveCatalogueCache() can use its default path,
 * because saving creates no directory.
 */
#include "accountcache.h"

#include "safefilename.h"
#include "scrambler.h"

#include <QDir>
#include <QSaveFile>

namespace AccountCache {

QString cacheDir()
{
    return QStringLiteral("./cache");
}

QString accountCacheDir(const QString &email)
{
    QString name = email;
    name.replace(QLatin1Char('.'), QLatin1Char('_'));
    name.replace(QLatin1Char('@'), QLatin1Char('_'));
    // No e-mail (nobody signed in) names no account: the cache itself.
    return cacheDir() + QLatin1Char('/') + (name.isEmpty() ? name : SafeFileName::make(name));
}

bool createCacheDirs(const QString &email)
{
    QDir here;
    if (!here.exists(cacheDir()))
        here.mkdir(cacheDir());
    const QString account = accountCacheDir(email);
    if (!here.exists(account))
        here.mkdir(account);
    return QFileInfo(account).isDir();
}

QString catalogueCachePath()
{
    return cacheDir() + QStringLiteral("/result.xml");
}

bool saveCatalogueCache(const QString &body, const QString &path)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // A failed write() is remembered by QSaveFile: commit() then returns false and the old file
    // stays, so the result needs no check here.
    file.write(Scrambler::scrambleBytes(body.toUtf8()));
    return file.commit();
}

} // namespace AccountCache
