#pragma once

#include <QByteArray>
#include <QString>

// Where a torrent's resume data lives: one file per torrent in the account's directory,
// named after the torrent.
namespace ResumeFile {

// accountDir + "/" + file name, the file name being the torrent name + ".fastresume" with
// every "/", "\" and control character (C0, DEL, C1) replaced by "_". With the separators gone
// and the suffix appended, no name can be ".", ".." or a path: the file stays in accountDir.
// A name whose UTF-8 form is too long for a file name is cut and given a digest of the
// whole name, so that two long names still get two files.
QString path(const QString &accountDir, const QString &torrentName);
QString fileName(const QString &torrentName);

// Replaces the file with the bytes in one step (a failed write leaves the old file whole).
bool write(const QString &filePath, const QByteArray &data);

} // namespace ResumeFile
