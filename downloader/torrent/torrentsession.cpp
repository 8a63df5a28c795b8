/*
 * Adds torrents to the session, reads their status, pauses, resumes and removes them, and deletes
 * their files. Torrent data is parsed into a torrent_info and handed to the session, after add()
 * has looked for matching resume data if it came as bytes; the handle that comes back is kept in
 * d->handles under the info-hash. Later calls look the handle up by that hash and report an
 * invalid one by false or nullopt. For a game's torrent d->resumeDirs also keeps the account
 * directory, from which remove() finds the resume files.
 */
#include "sessionprivate.h"

#include "gamefiles.h"
#include "resumefile.h"
#include "torrentvalues.h"

#include <QDebug>
#include <QFile>
#include <QFileInfo>

#include <utility>

#include <libtorrent/add_torrent_params.hpp>
#include <libtorrent/read_resume_data.hpp>
#include <libtorrent/torrent_status.hpp>

using namespace TorrentValues;

namespace {

// Uses the constructor that reports through an error code and turns a failure into TorrentError,
// so bad data stops an add before the session or its tables are touched.
std::shared_ptr<lt::torrent_info> parseTorrent(const QByteArray &torrentData)
{
    lt::error_code ec;
    auto info = std::make_shared<lt::torrent_info>(
        lt::span<const char>(torrentData.constData(), torrentData.size()), ec, lt::from_span);
    if (ec)
        throw TorrentError("invalid torrent: " + ec.message());
    return info;
}

} // namespace

// Makes no entry in d->resumeDirs, so remove() does not look for resume files on account of this
// add.
AddedTorrent TorrentSession::addTorrent(const QByteArray &torrentData, const QString &savePath,
                                        const QString &resumeFilePath)
{
    return d->add(parseTorrent(torrentData), savePath, {resumeFilePath});
}

// The order of the candidates matters, because add() takes the first one that fits. With an empty
// previousName the torrent's own file is not a candidate, even if one lies in accountDir.
AddedTorrent TorrentSession::addGameTorrent(const QByteArray &torrentData, const QString &savePath,
                                            const QString &accountDir, const QString &previousName)
{
    const auto info = parseTorrent(torrentData);
    QStringList candidates;
    if (!previousName.isEmpty())
        candidates << ResumeFile::path(accountDir, fromStd(info->name()), hashKey(info->info_hashes()));
    candidates << ResumeFile::legacyPath(accountDir, previousName);
    const AddedTorrent added = d->add(info, savePath, candidates);
    // Comes after add(), which throws on a refused torrent: a failed add leaves no directory
    // behind in the table.
    d->resumeDirs.insert(added.infoHash, accountDir);
    return added;
}

// Tries the resume files in order and stops at the first that parses and belongs to this torrent;
// one that is empty, unreadable or another torrent's is passed over. If none fits, the torrent is
// added with default parameters.
AddedTorrent TorrentSession::Private::add(const std::shared_ptr<lt::torrent_info> &info,
                                          const QString &savePath, const QStringList &resumeFiles)
{
    lt::add_torrent_params params;
    bool resumeDataUsed = false;
    bool anyExists = false;
    // Reported when no file is used; value(0) gives an empty string for an empty list.
    QString usedFile = resumeFiles.value(0);
    for (const QString &resumeFilePath : resumeFiles) {
        QFile resumeFile(resumeFilePath);
        if (resumeFilePath.isEmpty() || !resumeFile.exists())
            continue;
        // Set before the file is opened or read, so a useless file counts too. Example: the first
        // candidate is missing and the second has 0 bytes; anyExists is then true, resumeDataUsed
        // stays false, and the torrent keeps the default flags.
        anyExists = true;
        if (!resumeFile.open(QIODevice::ReadOnly))
            continue;
        const QByteArray resumeData = resumeFile.readAll();
        if (resumeData.isEmpty())
            continue;
        lt::error_code rec;
        lt::add_torrent_params resumed = lt::read_resume_data(
            lt::span<const char>(resumeData.constData(), resumeData.size()), rec);
        // Resume data of another torrent would make the library refuse the add.
        if (!rec && sameTorrent(resumed.info_hashes, info->info_hashes())) {
            params = std::move(resumed);
            resumeDataUsed = true;
            usedFile = resumeFilePath;
            break;
        }
        qDebug().noquote() << "Resume data not used:" << resumeFilePath
                           << (rec ? QString::fromLocal8Bit(rec.message())
                                   : QStringLiteral("another torrent's"));
    }
    // Default parameters carry both flags. Both have to go: a torrent left auto-managed could be
    // paused again by the library's queue.
    if (!anyExists)
        params.flags &= ~(lt::torrent_flags::paused | lt::torrent_flags::auto_managed);
    // Set after the loop because resume data replaces params as a whole; the save path it brings
    // along must give way to the caller's.
    params.ti = info;
    params.save_path = localPath(savePath);

    lt::error_code ec;
    lt::torrent_handle h = session->add_torrent(std::move(params), ec);
    if (ec)
        throw TorrentError("torrent not added: " + ec.message());
    const QByteArray key = hashKey(info->info_hashes());
    handles.insert(key, h);
    qDebug().noquote() << QStringLiteral("Torrent added: %1, resume data %2")
                              .arg(fromStd(info->name()),
                                   resumeDataUsed ? QStringLiteral("used: ") + usedFile
                                                  : QStringLiteral("not used"));
    return AddedTorrent{key, fromStd(info->name()), resumeDataUsed, usedFile};
}

// Leaves the default flags, paused and auto-managed, in place, so the library's queue decides when
// the torrent starts. The resumeFile of the result stays empty.
AddedTorrent TorrentSession::addTorrentFile(const QString &torrentFilePath, const QString &savePath)
{
    lt::error_code ec;
    auto info = std::make_shared<lt::torrent_info>(localPath(torrentFilePath), ec);
    if (ec)
        throw TorrentError("invalid torrent: " + ec.message());
    lt::add_torrent_params params;
    params.ti = info;
    params.save_path = localPath(savePath);
    lt::torrent_handle h = d->session->add_torrent(std::move(params), ec);
    if (ec)
        throw TorrentError("torrent not added: " + ec.message());
    const QByteArray key = hashKey(info->info_hashes());
    d->handles.insert(key, h);
    d->openedByHand.insert(key);
    return AddedTorrent{key, fromStd(info->name()), false};
}

bool TorrentSession::contains(const QByteArray &infoHash) const
{
    return d->handle(infoHash).is_valid();
}

// Lists the recorded keys without testing their handles, so a torrent the library has dropped can
// still be among them.
QList<QByteArray> TorrentSession::torrents() const
{
    return d->handles.keys();
}

std::optional<TorrentStatus> TorrentSession::status(const QByteArray &infoHash) const
{
    const lt::torrent_handle h = d->handle(infoHash);
    if (!h.is_valid())
        return std::nullopt;
    try {
        // The library fills in the name, the save path and the torrent file only when asked.
        // TorrentValues::status() needs the last to name the file an error concerns.
        return TorrentValues::status(h.status(lt::torrent_handle::query_name
                                              | lt::torrent_handle::query_save_path
                                              | lt::torrent_handle::query_torrent_file));
    } catch (const std::exception &) {
        return std::nullopt;  // removed by the library meanwhile
    }
}

QHash<QByteArray, TorrentStatus> TorrentSession::statuses() const
{
    QHash<QByteArray, TorrentStatus> result;
    if (d->handles.isEmpty())
        return result;
    const std::vector<lt::torrent_status> all = d->session->get_torrent_status(
        [](const lt::torrent_status &) { return true; },
        lt::torrent_handle::query_name | lt::torrent_handle::query_save_path
            | lt::torrent_handle::query_torrent_file);
    result.reserve(qsizetype(all.size()));
    for (const lt::torrent_status &st : all) {
        TorrentStatus s = TorrentValues::status(st);
        // The session may report torrents that have no entry in handles, such as one remove() has
        // just dropped; they are left out.
        if (d->handles.contains(s.infoHash))
            result.insert(s.infoHash, std::move(s));
    }
    return result;
}

bool TorrentSession::pause(const QByteArray &infoHash)
{
    lt::torrent_handle h = d->handle(infoHash);
    if (!h.is_valid())
        return false;
    // While this flag is set the queue may start the torrent again, and displayState() would show
    // it as Queued instead of Paused.
    h.unset_flags(lt::torrent_flags::auto_managed);
    h.pause();
    return true;
}

bool TorrentSession::resume(const QByteArray &infoHash)
{
    lt::torrent_handle h = d->handle(infoHash);
    if (!h.is_valid())
        return false;
    // A write that failed for want of space (or of rights) also put the torrent in the
    // library's upload mode, where it requests nothing. Clearing the error does not end it:
    // the torrent would show as downloading and never get a byte, and its peers, each not
    // interested in the other, would drop it.
    h.clear_error();
    h.unset_flags(lt::torrent_flags::upload_mode);
    // The auto-managed flag that pause() cleared is not set again, so the torrent then runs
    // outside the queue.
    h.resume();
    // 0 is the delay in seconds and -1 means every tracker; the flag overrides the minimum
    // interval a tracker asks for.
    h.force_reannounce(0, -1, lt::torrent_handle::ignore_min_interval);
    return true;
}

bool TorrentSession::remove(const QByteArray &infoHash, Files files, QStringList *resumeFilesLeft)
{
    lt::torrent_handle h = d->handle(infoHash);
    // The tables are cleared before the handle is tested, so a stale entry goes even when the
    // result is false. The directory is taken out as a value because it is still needed below.
    d->handles.remove(infoHash);
    d->openedByHand.remove(infoHash);
    const QString resumeDir = d->resumeDirs.take(infoHash);
    // Its answers, if any still come, no longer matter.
    d->resumeRequests.remove(infoHash);
    if (!h.is_valid())
        return false;
    // Nor do the resume files written for it: a game downloaded again later starts from its
    // files, as it did before they were written. That of the earlier naming goes too when it
    // holds this torrent's data (torrents of the same name shared it).
    if (!resumeDir.isEmpty()) {
        QStringList own;
        try {
            // Null while the torrent has no metadata; then no resume file is looked for. This has
            // to be read before remove_torrent(), after which the handle is no longer usable.
            if (const auto ti = h.torrent_file()) {
                const QString name = fromStd(ti->name());
                own << ResumeFile::path(resumeDir, name, infoHash);
                const QString earlier = ResumeFile::legacyPath(resumeDir, name);
                if (holdsResumeDataOf(earlier, ti->info_hashes()))
                    own << earlier;
            }
        } catch (const std::exception &) {
        }
        if (resumeFilesLeft) {
            for (const QString &file : std::as_const(own)) {
                if (QFileInfo::exists(file))
                    *resumeFilesLeft << file;
            }
        } else {
            for (const QString &file : std::as_const(own))
                QFile::remove(file);
        }
    }
    if (files == Files::Delete) {
        // Which files the library is to delete, to tell later what a failure left.
        QStringList paths;
        // An exception here means the torrent went away meanwhile; the list stays as far as it got
        // and the removal goes on.
        try {
            if (const auto ti = h.torrent_file()) {
                const std::string savePath = h.status(lt::torrent_handle::query_save_path).save_path;
                const lt::file_storage &storage = ti->files();
                for (const lt::file_index_t i : storage.file_range()) {
                    if (!storage.pad_file_at(i))
                        paths << fromStd(storage.file_path(i, savePath));
                }
            }
        } catch (const std::exception &) {
        }
        // Entered before the removal is requested, because the deletion runs on the library's
        // threads and its outcome comes later. An empty list is entered too.
        d->deleting.insert(infoHash, paths);
    }
    d->session->remove_torrent(h, files == Files::Delete ? lt::session::delete_files
                                                         : lt::remove_flags_t{});
    return true;
}

// Needs no session, only the torrent's bytes. On success *error is left as it was, so the result
// tells the outcome, not the text.
bool TorrentSession::deleteFiles(const QByteArray &torrentData, const QString &savePath,
                                 QString *error, QStringList *foldersKept)
{
    lt::error_code ec;
    const lt::torrent_info info(lt::span<const char>(torrentData.constData(), torrentData.size()),
                                ec, lt::from_span);
    if (ec) {
        if (error)
            *error = QString::fromLocal8Bit(ec.message());
        return false;
    }
    const lt::file_storage &files = info.files();
    const std::string base = localPath(savePath);
    QStringList paths;
    // Pad files are skipped since they only align data and are not expected on disk. Example: with
    // base "/games" the entry "Foo/a.bin" gives "/games/Foo/a.bin".
    for (const lt::file_index_t i : files.file_range()) {
        // The library's own paths of the torrent: cleaned of anything that would leave the
        // save folder when the torrent was read.
        if (!files.pad_file_at(i))
            paths << QFile::decodeName(QByteArray::fromStdString(files.file_path(i, base)));
    }
    const QStringList left =
        GameFiles::removeWithEmptyFolders(paths, QFile::decodeName(QByteArray::fromStdString(base)),
                                          foldersKept);
    if (!left.isEmpty() && error)
        *error = QStringLiteral("not removed: ") + left.join(QStringLiteral(", "));
    return left.isEmpty();
}

// Stops the session as a whole; each torrent keeps its own paused flag, so resumeSession() does
// not start those that were paused one by one.
void TorrentSession::pauseSession()
{
    d->session->pause();
}

void TorrentSession::resumeSession()
{
    d->session->resume();
}

bool TorrentSession::isSessionPaused() const
{
    return d->session->is_paused();
}
