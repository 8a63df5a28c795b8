#include "torrentvalues.h"

#include <QFile>

#include <cerrno>

#include <libtorrent/add_torrent_params.hpp>
#include <libtorrent/read_resume_data.hpp>
#include <libtorrent/torrent_info.hpp>

namespace {

// An error of the torrent's own files (not of its metadata, a tracker or the like): the
// library stopped the torrent on a failed read or write. The file is not always known: a
// fault in the memory-mapped files names none.
bool isFileError(const lt::torrent_status &st)
{
    if (!st.errc)
        return false;
    if (st.error_file >= lt::file_index_t{} || st.error_file == lt::torrent_status::error_file_partfile)
        return true;
    return st.error_file == lt::torrent_status::error_file_none
        && (st.errc.category() == boost::system::system_category()
            || st.errc.category() == boost::system::generic_category());
}

// A file error that means the file system had no room for the data. The library maps the
// game's files into memory and writes through the mapping: a page the file system cannot
// supply reaches it as SIGBUS, which it reports as EFAULT ("Bad address").
bool isDiskFull(const lt::torrent_status &st)
{
    if (!isFileError(st))
        return false;
    const boost::system::error_condition reason = st.errc.default_error_condition();
    const auto is = [&reason](int code) {
        return reason == boost::system::error_condition(code, boost::system::generic_category());
    };
    return is(ENOSPC) || is(EDQUOT) || is(EFAULT);
}

} // namespace

namespace TorrentValues {

QByteArray hashKey(const lt::info_hash_t &hashes)
{
    const lt::sha1_hash key = hashes.has_v1() ? hashes.v1 : hashes.get_best();
    return QByteArray(key.data(), int(key.size()));
}

bool sameTorrent(const lt::info_hash_t &a, const lt::info_hash_t &b)
{
    return (a.has_v1() && b.has_v1() && a.v1 == b.v1) || (a.has_v2() && b.has_v2() && a.v2 == b.v2);
}

bool holdsResumeDataOf(const QString &filePath, const lt::info_hash_t &torrent)
{
    QFile file(filePath);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray data = file.readAll();
    lt::error_code ec;
    const lt::add_torrent_params params =
        lt::read_resume_data(lt::span<const char>(data.constData(), data.size()), ec);
    return !ec && sameTorrent(params.info_hashes, torrent);
}

QString fromStd(const std::string &s)
{
    return QString::fromUtf8(s.data(), qsizetype(s.size()));
}

std::string localPath(const QString &path)
{
    return QFile::encodeName(path).toStdString();
}

TorrentStatus status(const lt::torrent_status &st)
{
    TorrentStatus s;
    s.infoHash = hashKey(st.info_hashes);
    s.name = fromStd(st.name);
    s.state = TorrentState(int(st.state));
    s.paused = bool(st.flags & lt::torrent_flags::paused);
    s.autoManaged = bool(st.flags & lt::torrent_flags::auto_managed);
    s.progressPpm = st.progress_ppm;
    s.downloadRate = st.download_rate;
    s.totalWanted = st.total_wanted;
    s.totalWantedDone = st.total_wanted_done;
    s.totalPayloadDownload = st.total_payload_download;
    s.numSeeds = st.num_seeds;
    s.numPeers = st.num_peers;
    s.savePath = QFile::decodeName(QByteArray::fromStdString(st.save_path));
    if (st.errc) {
        s.diskFull = isDiskFull(st);
        s.error = QString::fromLocal8Bit(st.errc.message());
        if (st.error_file >= lt::file_index_t{} && st.has_metadata) {
            if (const auto ti = st.torrent_file.lock())
                s.error += QStringLiteral(": ") + fromStd(ti->files().file_path(st.error_file));
        }
    }
    return s;
}

} // namespace TorrentValues
