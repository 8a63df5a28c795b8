#pragma once

#include <QByteArray>
#include <QString>

// Where a torrent's resume data lives: one file per torrent in the account's directory.
namespace ResumeFile {

// accountDir + "/" + fileName(torrentName, infoHash).
QString path(const QString &accountDir, const QString &torrentName, const QByteArray &infoHash);
// The torrent's name, "-", its info-hash in hex and ".fastresume", made safe by SafeFileName:
// two torrents of the same name still get a file each, and the name stays one file in the
// account's directory on every system.
QString fileName(const QString &torrentName, const QByteArray &infoHash);

// The file an earlier version wrote: named after the torrent alone (the name + ".fastresume",
// with "/", "\" and control characters replaced by "_", a long name cut and given a digest).
// Only read, never written: torrents of the same name shared it.
QString legacyPath(const QString &accountDir, const QString &torrentName);
QString legacyFileName(const QString &torrentName);

// Replaces the file with the bytes in one step (a failed write leaves the old file whole).
bool write(const QString &filePath, const QByteArray &data);

} // namespace ResumeFile
