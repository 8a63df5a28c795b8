#pragma once

#include "bencodedecoder.h"
#include "downloadfile.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// What HTTP mode needs of a torrent: its files with their sizes, the top folder's name, the
// web-seed URLs, and the piece hashes by which the fetched files are checked.
class TorrentMetadata {
public:
    enum class FileForm { None, SingleFile, MultiFile };

    struct TorrentFileEntry {
        QString path; // relative, components joined with "/"
        qint64 length = 0;
    };

    // Clears everything, then reads the torrent. True when it decoded and has an "info" entry.
    bool parse(const QByteArray &content);

    QList<DownloadFile> fileList() const;
    QStringList seedUrls() const;
    // The top folder of a multi-file torrent; empty for a single file.
    QString name() const { return m_name; }
    FileForm fileForm() const { return m_fileForm; }

    // The info dictionary's "piece length" and the 20-byte SHA-1 digests of "pieces".
    qint64 pieceLength() const { return m_pieceLength; }
    QList<QByteArray> pieceHashes() const { return m_pieceHashes; }

private:
    FileForm m_fileForm = FileForm::None;
    QString m_singleName;
    qint64 m_singleLength = 0;
    QList<TorrentFileEntry> m_files;
    QString m_name;
    QStringList m_urlList;
    qint64 m_pieceLength = 0;
    QList<QByteArray> m_pieceHashes;
};
