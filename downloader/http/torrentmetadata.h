#pragma once

#include "bencodedecoder.h"
#include "downloadfile.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

class QUrl;

// What HTTP mode needs of a torrent: its files with their sizes, the top folder's name, the
// web-seed URLs, and the piece hashes by which the fetched files are checked.
//
// It reads a torrent as the torrent library (libtorrent 2.0.8) does, so that HTTP mode puts the
// files where torrent mode would: a torrent the library refuses is refused here too (see
// refusal()), and names are mended as the library mends them: "/", "\" and the characters
// that change the writing direction are removed from a name, control characters and bytes
// that are not UTF-8 become "_", components that are (or become) "." or ".." are dropped, an
// empty component becomes "_", a name longer than 240 bytes is shortened (its extension
// kept), a folder name that mends to nothing is replaced by the info hash, and a file whose
// path another file or a folder already has (compared without regard to ASCII case) gets
// ".1", ".2"... before its extension. Padding files ("attr" "p", or named as one older
// client names them) are part of the layout but never fetched. No path leaves the
// torrent's folder.
class TorrentMetadata {
public:
    enum class FileForm { None, SingleFile, MultiFile };

    // The largest torrent file HTTP mode fetches: a game's torrent is a few MiB at most.
    static constexpr qint64 maxTorrentFileSize = 32 * 1024 * 1024;

    struct TorrentFileEntry {
        QString path; // relative, components joined with "/"
        qint64 length = 0;
        // From the entry's "attr" letters: "p" padding (zeros that align the next file to a
        // piece; never fetched or written), "x" executable, "l" a symbolic link.
        bool padding = false;
        bool executable = false;
        bool symlink = false;
    };

    // Clears everything, then reads the torrent. True when it decoded and has an "info" entry.
    bool parse(const QByteArray &content);

    // The files to fetch, in torrent order: padding entries are left out.
    QList<DownloadFile> fileList() const;
    // Every entry of the torrent in its order, padding included: the layout the piece
    // hashes cover. A single-file torrent has one entry, its name as the path.
    QList<TorrentFileEntry> entries() const;
    // Why HTTP mode cannot fetch this torrent (a text for the user); empty when it can.
    QString refusal() const;
    // The web seeds, each either the URL of a folder (it ends in "/"; the file's path is
    // appended to it, see fileUrl()) or, for a torrent of one file, the URL of that file.
    QStringList seedUrls() const;
    // What to request from one of seedUrls() for a file: a folder's URL followed by the
    // torrent's folder (empty for a single file) and the file's path, each name
    // percent-encoded; a file's URL as it is (seedUrls() gives every seed of a torrent of
    // several files its "/").
    static QUrl fileUrl(const QString &seedUrl, const QString &folder,
                        const QString &relativePath);
    // The top folder of a multi-file torrent; empty for a single file.
    QString name() const { return m_name; }
    FileForm fileForm() const { return m_fileForm; }

    // The info dictionary's "piece length" and the 20-byte SHA-1 digests of "pieces".
    qint64 pieceLength() const { return m_pieceLength; }
    QList<QByteArray> pieceHashes() const { return m_pieceHashes; }

private:
    void readSeeds(const QVariant &urlList);

    FileForm m_fileForm = FileForm::None;
    QString m_singleName;
    qint64 m_singleLength = 0;
    QByteArray m_singleAttr;
    QList<TorrentFileEntry> m_files;
    QString m_name;
    QStringList m_urlList;
    QString m_refusal; // what is wrong with the torrent, for the user; empty when nothing
    qint64 m_pieceLength = 0;
    QList<QByteArray> m_pieceHashes;
};
