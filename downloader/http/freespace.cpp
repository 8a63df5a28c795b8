#include "freespace.h"

#include "downloadmanager.h"
#include "torrentmetadata.h"
#include "transferformat.h"

#include <QDir>
#include <QFileInfo>
#include <QMessageBox>
#include <QStorageInfo>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

namespace {

// Bytes the file system has given the file; its length where that is not known.
qint64 allocatedBytes(const QString &path)
{
#ifdef Q_OS_UNIX
    // One call per file: a game may have tens of thousands, checked on the GUI thread.
    struct stat st;
    if (::stat(QFile::encodeName(path).constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return 0;
    return qMin<qint64>(qint64(st.st_blocks) * 512, qint64(st.st_size));
#else
    const QFileInfo info(path);
    return info.isFile() ? info.size() : 0;
#endif
}

QString sizeText(qint64 bytes)
{
    const TransferFormat::Formatted size =
        TransferFormat::formatSize(double(qMax<qint64>(0, bytes)));
    return size.value + size.unit;
}

} // namespace

qint64 FreeSpace::stillNeeded(const TorrentMetadata &torrent, const QString &folder)
{
    // The torrent library and HTTP mode lay the files out alike: a multi-file game in its top
    // folder (the torrent's name) inside the chosen one, a single file right in it.
    const QString directory = torrent.name();
    qint64 needed = 0;
    const QList<TorrentMetadata::TorrentFileEntry> files = torrent.entries();
    for (const TorrentMetadata::TorrentFileEntry &file : files) {
        if (file.padding)
            continue;
        const qint64 length = qMax<qint64>(0, file.length);
        const QString path = DownloadManager::localPath(folder, directory, file.path);
        const qint64 onDisk = path.isEmpty() ? 0 : qMin(length, allocatedBytes(path));
        needed += length - onDisk;
    }
    return needed;
}

qint64 FreeSpace::available(const QString &folder)
{
    // A folder that does not exist yet will be made inside the nearest one that does.
    QDir dir(QDir::cleanPath(QDir(folder).absolutePath()));
    while (!dir.exists() && !dir.isRoot()) {
        if (!dir.cdUp())
            break;
    }
    const QStorageInfo storage(dir.absolutePath());
    if (!storage.isValid() || !storage.isReady())
        return -1;
    return storage.bytesAvailable();
}

FreeSpace::Check FreeSpace::check(const TorrentMetadata &torrent, const QString &folder)
{
    // From the entries, not fileList(), which traces every file: a game of 20,000 files
    // would hold the GUI thread on its debug output.
    qint64 size = 0;
    const QList<TorrentMetadata::TorrentFileEntry> files = torrent.entries();
    for (const TorrentMetadata::TorrentFileEntry &file : files) {
        if (!file.padding)
            size += qMax<qint64>(0, file.length);
    }
    return Check{stillNeeded(torrent, folder), available(folder), size};
}

FreeSpace::Check FreeSpace::check(const QByteArray &torrentFile, const QString &folder)
{
    TorrentMetadata torrent;
    if (!torrent.parse(torrentFile))
        return Check{};
    return check(torrent, folder);
}

QString FreeSpace::title()
{
    return tr("Brak miejsca na dysku");
}

QString FreeSpace::text(const Check &check, const QString &folder)
{
    return tr("Za mało miejsca na dysku w katalogu %1.\nGra potrzebuje jeszcze %2, a wolne jest %3.")
        .arg(QDir::toNativeSeparators(folder), sizeText(check.needed), sizeText(check.available));
}

QString FreeSpace::entryText(const Check &check)
{
    return tr("potrzeba %1, wolne %2").arg(sizeText(check.needed), sizeText(check.available));
}

void FreeSpace::warn(QWidget *parent, const Check &check, const QString &folder)
{
    QMessageBox box(QMessageBox::Warning, title(), text(check, folder), QMessageBox::Ok, parent);
    box.setObjectName(QStringLiteral("noSpaceBox"));
    box.exec();
}
