#pragma once

#include <QByteArray>
#include <QCoreApplication>
#include <QString>
#include <QtGlobal>

class QWidget;
class TorrentMetadata;

// Whether a game still fits on the file system of the folder chosen for it: the bytes its
// files still need there (their lengths from the torrent, less what is already on disk for
// each of them) against the space free for the user. Asked before a torrent is added and
// before an HTTP-mode transfer starts, so that a game that cannot fit is not started at all.
class FreeSpace {
    Q_DECLARE_TR_FUNCTIONS(FreeSpace)

public:
    struct Check {
        qint64 needed = 0;     // bytes the game's files still need in the folder
        qint64 available = -1; // bytes free for the user there; -1 when not known
        qint64 size = 0;       // the game's files in all
        // An unknown free space blocks nothing: the transfer reports a full disk itself.
        bool fits() const { return available < 0 || needed <= available; }
        // How much of the game is on disk already, in whole percent.
        int percentOnDisk() const { return size > 0 ? int((size - needed) * 100 / size) : 0; }
    };

    // The files' lengths less the bytes already allocated on disk for each of them (the
    // torrent library writes sparse files: a file's length says little about what it holds).
    // Files whose names would lead outside the folder count in full.
    static qint64 stillNeeded(const TorrentMetadata &torrent, const QString &folder);
    // Free bytes for the user on the file system that holds the folder; -1 when not known.
    static qint64 available(const QString &folder);
    static Check check(const TorrentMetadata &torrent, const QString &folder);
    // The same for a torrent file's bytes; data that is no torrent needs nothing here (adding
    // it reports the error).
    static Check check(const QByteArray &torrentFile, const QString &folder);

    // The warning shown when a game does not fit: both sizes in the client's units.
    static QString title();
    static QString text(const Check &check, const QString &folder);
    // The same, short, for the line under a game's entry.
    static QString entryText(const Check &check);
    // The modal warning box ("noSpaceBox") over parent.
    static void warn(QWidget *parent, const Check &check, const QString &folder);
};
