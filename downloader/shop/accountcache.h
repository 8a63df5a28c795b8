#pragma once

#include <QByteArray>
#include <QString>

// The client's own files, relative to the working directory, under "./cache".
namespace AccountCache {

// "./cache"
QString cacheDir();

// "./cache/" + the e-mail with every "." and then every "@" replaced by "_": the account's
// directory of torrent resume files. The rest is made safe by SafeFileName, so whatever the
// e-mail holds the result is one directory directly in "./cache" on every system.
QString accountCacheDir(const QString &email);

// Creates "./cache" when missing, then the account's directory. False when either is
// missing afterwards.
bool createCacheDirs(const QString &email);

// "./cache/result.xml": the scrambled copy of the last shop reply.
QString catalogueCachePath();

// Writes the body's UTF-8 bytes, scrambled with the fixed-start scrambler, to path, replacing
// what was there. A file that cannot be written is left as it was; nothing is reported.
bool saveCatalogueCache(const QString &body, const QString &path = catalogueCachePath());

} // namespace AccountCache
