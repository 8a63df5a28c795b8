#include "torrentsession.h"

#include "resumefile.h"

#include "gamefiles.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QTimer>

#include <algorithm>
#include <cerrno>
#include <utility>

#include <libtorrent/add_torrent_params.hpp>
#include <libtorrent/alert_types.hpp>
#include <libtorrent/fingerprint.hpp>
#include <libtorrent/peer_class_type_filter.hpp>
#include <libtorrent/read_resume_data.hpp>
#include <libtorrent/session.hpp>
#include <libtorrent/session_params.hpp>
#include <libtorrent/session_stats.hpp>
#include <libtorrent/settings_pack.hpp>
#include <libtorrent/torrent_handle.hpp>
#include <libtorrent/torrent_info.hpp>
#include <libtorrent/torrent_status.hpp>
#include <libtorrent/write_resume_data.hpp>

namespace {

// The 20-byte info-hash a torrent is known by: its SHA-1 (v1) hash, which trackers and other
// clients know it by too; a v2-only torrent has none and gives its truncated v2 hash.
QByteArray hashKey(const lt::info_hash_t &hashes)
{
    const lt::sha1_hash key = hashes.has_v1() ? hashes.v1 : hashes.get_best();
    return QByteArray(key.data(), int(key.size()));
}

bool sameTorrent(const lt::info_hash_t &a, const lt::info_hash_t &b)
{
    return (a.has_v1() && b.has_v1() && a.v1 == b.v1) || (a.has_v2() && b.has_v2() && a.v2 == b.v2);
}

// Whether the file holds resume data of the torrent (and not of another one of the same name).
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

QString fromStd(const std::string &s)
{
    return QString::fromUtf8(s.data(), qsizetype(s.size()));
}

std::string localPath(const QString &path)
{
    return QFile::encodeName(path).toStdString();
}

// Settings the library would otherwise take from its defaults, chosen for speed (measured:
// see the torrent benchmark). Games come from peers that mostly speak TCP only: an outgoing
// uTP attempt against such a peer times out before the library falls back to TCP, about 4 s
// lost per peer, so outgoing connections use TCP; incoming uTP is still accepted. Request
// queue, disk queue and thread settings made no difference that a loopback run could measure
// and keep their defaults.
void applySpeedSettings(lt::settings_pack &pack)
{
    pack.set_bool(lt::settings_pack::enable_outgoing_utp, false);
    // A resumed game reconnects to the peers it had within seconds, not after a minute.
    pack.set_int(lt::settings_pack::min_reconnect_time, 2);
}

const char *stateName(lt::torrent_status::state_t state)
{
    switch (state) {
    case lt::torrent_status::checking_files:
        return "checking files";
    case lt::torrent_status::downloading_metadata:
        return "downloading metadata";
    case lt::torrent_status::downloading:
        return "downloading";
    case lt::torrent_status::finished:
        return "finished";
    case lt::torrent_status::seeding:
        return "seeding";
    case lt::torrent_status::checking_resume_data:
        return "checking resume data";
    default:
        break;
    }
    return "unknown";
}

bool utpRateLimited(lt::session &session)
{
    lt::peer_class_type_filter filter = session.get_peer_class_type_filter();
    const std::uint32_t global = 1u << static_cast<std::uint32_t>(lt::session::global_peer_class_id);
    return (filter.apply(lt::peer_class_type_filter::utp_socket, global) & global) != 0;
}

void logRateLimitSettings(lt::session &session)
{
    const bool overhead = session.get_settings().get_bool(lt::settings_pack::rate_limit_ip_overhead);
    qDebug().noquote() << QStringLiteral("ss.rate_limit_ip_overhead is ") + (overhead ? "ON" : "OFF");
    qDebug().noquote() << QStringLiteral("ss.rate_limit_utp is ") + (utpRateLimited(session) ? "ON" : "OFF");
}

} // namespace

struct TorrentSession::Private {
    explicit Private(TorrentSession *owner) : q(owner) {}

    TorrentSession *q;
    std::unique_ptr<lt::session> session;
    QList<TorrentSession::DeleteFailure> deleteFailures;
    QHash<QByteArray, lt::torrent_handle> handles;
    // The account directory of each game's torrent: where its resume file goes.
    QHash<QByteArray, QString> resumeDirs;
    // Torrents the user opened by hand: nothing reads resume data for them, none is written.
    QSet<QByteArray> openedByHand;
    // Resume data asked for and not answered yet, per torrent.
    QHash<QByteArray, int> resumeRequests;
    // While the close writes every torrent's file: where they go, and which were written.
    std::optional<QString> closingDir;
    QSet<QByteArray> writtenAtClose;
    QTimer resumeTimer;
    SessionCounters previous;
    SessionCounters latest;
    struct MetricIndex {
        int sent, recv, sentPayload, recvPayload, sentOverhead, recvOverhead;
        int sentTracker, recvTracker, dhtOut, dhtIn, peers, uploads;
    } metric {};

    lt::torrent_handle handle(const QByteArray &infoHash) const
    {
        const lt::torrent_handle h = handles.value(infoHash);
        return h.is_valid() ? h : lt::torrent_handle();
    }

    void setInt(lt::settings_pack::int_types name, int value)
    {
        lt::settings_pack pack;
        pack.set_int(name, value);
        session->apply_settings(std::move(pack));
    }

    TorrentStatus convert(const lt::torrent_status &st) const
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

    AddedTorrent add(const std::shared_ptr<lt::torrent_info> &info, const QString &savePath,
                     const QStringList &resumeFiles);

    void processAlerts()
    {
        std::vector<lt::alert *> alerts;
        session->pop_alerts(&alerts);
        for (lt::alert *a : alerts)
            takeAlert(a);
    }

    void takeAlert(lt::alert *a)
    {
        if (auto *stats = lt::alert_cast<lt::session_stats_alert>(a)) {
            takeCounters(*stats);
        } else if (auto *failed = lt::alert_cast<lt::torrent_delete_failed_alert>(a)) {
            deleteFailures.append({hashKey(failed->info_hashes),
                                   QString::fromLocal8Bit(failed->error.message())});
        } else if (auto *rd = lt::alert_cast<lt::save_resume_data_alert>(a)) {
            writeResumeData(rd->params);
        } else if (auto *rf = lt::alert_cast<lt::save_resume_data_failed_alert>(a)) {
            // Also the answer when nothing changed since the last write.
            answered(keyOf(rf->handle));
        } else if (auto *changed = lt::alert_cast<lt::state_changed_alert>(a)) {
            qDebug().noquote() << QStringLiteral("Torrent state: %1: %2 -> %3")
                                      .arg(QString::fromUtf8(changed->torrent_name()),
                                           QString::fromLatin1(stateName(changed->prev_state)),
                                           QString::fromLatin1(stateName(changed->state)));
        } else if (auto *checked = lt::alert_cast<lt::torrent_checked_alert>(a)) {
            // What the check found is worth keeping: a crash now would check everything again.
            if (!closingDir)
                requestResumeData(checked->handle, {});
        } else if (auto *paused = lt::alert_cast<lt::torrent_paused_alert>(a)) {
            // A paused torrent may stay paused for long, and its data no longer changes.
            if (!closingDir)
                requestResumeData(paused->handle, {});
        } else if (auto *finished = lt::alert_cast<lt::torrent_finished_alert>(a)) {
            try {
                const lt::torrent_status st = finished->handle.status({});
                qDebug().noquote() << QStringLiteral("Torrent finished: %1: %2 bytes downloaded in this run")
                                          .arg(QString::fromUtf8(finished->torrent_name()))
                                          .arg(st.total_payload_download);
            } catch (const std::exception &) {
                // Removed meanwhile: nothing to tell.
            }
        }
    }

    QByteArray keyOf(const lt::torrent_handle &h) const
    {
        for (auto it = handles.cbegin(); it != handles.cend(); ++it) {
            if (it.value() == h)
                return it.key();
        }
        return QByteArray();
    }

    // Asks the library for the torrent's resume data, when it is a game's torrent still in the
    // session (at close: every torrent with metadata).
    bool requestResumeData(const lt::torrent_handle &h, lt::resume_data_flags_t flags)
    {
        const QByteArray key = keyOf(h);
        if (key.isEmpty() || openedByHand.contains(key) || (!closingDir && !resumeDirs.contains(key)))
            return false;
        try {
            if (!h.is_valid() || !h.torrent_file())
                return false;
            h.save_resume_data(flags | lt::torrent_handle::save_info_dict);
        } catch (const std::exception &) {
            return false;  // removed by the library meanwhile
        }
        ++resumeRequests[key];
        return true;
    }

    void answered(const QByteArray &key)
    {
        const auto it = resumeRequests.find(key);
        if (it != resumeRequests.end() && --it.value() <= 0)
            resumeRequests.erase(it);
    }

    void writeResumeData(const lt::add_torrent_params &params)
    {
        const QByteArray key = hashKey(params.info_hashes);
        answered(key);
        // A torrent removed since it was asked (finished, cancelled) keeps no file of ours.
        if (!handles.contains(key))
            return;
        const QString dir = closingDir ? *closingDir : resumeDirs.value(key);
        if (!closingDir && dir.isEmpty())
            return;
        const std::string name = params.ti ? params.ti->name() : params.name;
        const QString path = ResumeFile::path(dir, fromStd(name), key);
        const std::vector<char> buf = lt::write_resume_data_buf(params);
        if (!ResumeFile::write(path, QByteArray(buf.data(), qsizetype(buf.size())))) {
            qDebug().noquote() << "Resume data not written:" << path;
            return;
        }
        qint64 done = 0;
        if (params.ti) {
            const lt::file_storage &files = params.ti->files();
            for (const lt::piece_index_t piece : params.have_pieces.range()) {
                if (params.have_pieces[piece])
                    done += files.piece_size(piece);
            }
        }
        qDebug().noquote() << QStringLiteral("Resume data written: %1 (%2 bytes done)").arg(path).arg(done);
        if (closingDir)
            writtenAtClose.insert(key);
        emit q->resumeFileWritten(path);
    }

    void takeCounters(const lt::session_stats_alert &alert)
    {
        const auto values = alert.counters();
        auto at = [&values](int i) -> qint64 { return i >= 0 ? values[i] : 0; };
        SessionCounters c;
        c.atMs = std::chrono::duration_cast<std::chrono::milliseconds>(
                     alert.timestamp().time_since_epoch()).count();
        c.sentBytes = at(metric.sent);
        c.recvBytes = at(metric.recv);
        c.sentPayloadBytes = at(metric.sentPayload);
        c.recvPayloadBytes = at(metric.recvPayload);
        c.sentIpOverheadBytes = at(metric.sentOverhead);
        c.recvIpOverheadBytes = at(metric.recvOverhead);
        c.sentTrackerBytes = at(metric.sentTracker);
        c.recvTrackerBytes = at(metric.recvTracker);
        c.dhtBytesOut = at(metric.dhtOut);
        c.dhtBytesIn = at(metric.dhtIn);
        c.peersConnected = int(at(metric.peers));
        c.uploadsUnchoked = int(at(metric.uploads));
        previous = latest;
        latest = c;
    }
};

TorrentSession::TorrentSession(const TorrentSessionOptions &options, QObject *parent)
    : QObject(parent), d(std::make_unique<Private>(this))
{
    lt::settings_pack pack;
    pack.set_str(lt::settings_pack::peer_fingerprint, lt::generate_fingerprint("LU", 0, 1, 3, 1));
    // Status: checks finished, pauses and state changes, for the resume data.
    pack.set_int(lt::settings_pack::alert_mask, lt::alert_category::error | lt::alert_category::status);
    pack.set_int(lt::settings_pack::out_enc_policy, lt::settings_pack::pe_forced);
    pack.set_int(lt::settings_pack::in_enc_policy, lt::settings_pack::pe_forced);
    pack.set_int(lt::settings_pack::allowed_enc_level, lt::settings_pack::pe_both);
    pack.set_bool(lt::settings_pack::prefer_rc4, false);
    pack.set_str(lt::settings_pack::listen_interfaces, options.listenInterfaces.toStdString());
    pack.set_int(lt::settings_pack::max_retry_port_bind, 8);
    pack.set_int(lt::settings_pack::upload_rate_limit, 20480);
    if (!options.networkServices) {
        pack.set_bool(lt::settings_pack::enable_dht, false);
        pack.set_bool(lt::settings_pack::enable_lsd, false);
        pack.set_bool(lt::settings_pack::enable_upnp, false);
        pack.set_bool(lt::settings_pack::enable_natpmp, false);
    }
    applySpeedSettings(pack);
    d->session = std::make_unique<lt::session>(lt::session_params(std::move(pack)));

    qDebug().noquote() << QStringLiteral("Default: ");
    logRateLimitSettings(*d->session);
    lt::settings_pack change;
    change.set_bool(lt::settings_pack::rate_limit_ip_overhead, false);
    d->session->apply_settings(std::move(change));
    // uTP connections stay out of the session's rate limits: they do not belong to the
    // global peer class, whose limits those are.
    lt::peer_class_type_filter filter = d->session->get_peer_class_type_filter();
    filter.disallow(lt::peer_class_type_filter::utp_socket, lt::session::global_peer_class_id);
    filter.disallow(lt::peer_class_type_filter::ssl_utp_socket, lt::session::global_peer_class_id);
    d->session->set_peer_class_type_filter(filter);
    qDebug().noquote() << QStringLiteral("After change: ");
    logRateLimitSettings(*d->session);

    d->metric = {
        lt::find_metric_idx("net.sent_bytes"), lt::find_metric_idx("net.recv_bytes"),
        lt::find_metric_idx("net.sent_payload_bytes"), lt::find_metric_idx("net.recv_payload_bytes"),
        lt::find_metric_idx("net.sent_ip_overhead_bytes"), lt::find_metric_idx("net.recv_ip_overhead_bytes"),
        lt::find_metric_idx("net.sent_tracker_bytes"), lt::find_metric_idx("net.recv_tracker_bytes"),
        lt::find_metric_idx("dht.dht_bytes_out"), lt::find_metric_idx("dht.dht_bytes_in"),
        lt::find_metric_idx("peer.num_peers_connected"), lt::find_metric_idx("peer.num_peers_up_unchoked_all"),
    };
    d->session->post_session_stats();

    setDownloadLimitKBps(options.downloadLimitKBps);

    d->resumeTimer.setInterval(options.resumeDataPeriod);
    connect(&d->resumeTimer, &QTimer::timeout, this, &TorrentSession::saveChangedResumeData);
    if (options.resumeDataPeriod.count() > 0)
        d->resumeTimer.start();
}

TorrentSession::~TorrentSession() = default;

std::chrono::milliseconds TorrentSessionOptions::configuredResumeDataPeriod()
{
    bool ok = false;
    const int seconds = qEnvironmentVariableIntValue("CORVANE_RESUME_DATA_SECONDS", &ok);
    if (ok && seconds >= 0)
        return std::chrono::seconds(seconds);
    return standardResumeDataPeriod;
}

void TorrentSession::processAlerts()
{
    d->processAlerts();
}

int TorrentSession::saveChangedResumeData()
{
    processAlerts();
    int asked = 0;
    for (auto it = d->resumeDirs.cbegin(); it != d->resumeDirs.cend(); ++it) {
        const lt::torrent_handle h = d->handle(it.key());
        if (!h.is_valid())
            continue;
        try {
            if (!h.need_save_resume_data())
                continue;
            // Resume data taken during a check would hold only the pieces checked so far: the
            // check's end writes it.
            const lt::torrent_status st = h.status({});
            if (st.state == lt::torrent_status::checking_files
                || st.state == lt::torrent_status::checking_resume_data)
                continue;
        } catch (const std::exception &) {
            continue;
        }
        if (d->requestResumeData(h, lt::torrent_handle::only_if_modified))
            ++asked;
    }
    return asked;
}

void TorrentSession::setDownloadLimitKBps(int kBps)
{
    const int bytes = kBps * 1024;
    d->setInt(lt::settings_pack::download_rate_limit, bytes);
    qDebug().noquote() << "Change download:" << bytes;
}

void TorrentSession::setUploadLimitKBps(int kBps)
{
    const int bytes = kBps * 1024;
    d->setInt(lt::settings_pack::upload_rate_limit, bytes);
    qDebug().noquote() << "Change upload:" << bytes;
}

void TorrentSession::setMaxUploads(int count)
{
    d->setInt(lt::settings_pack::unchoke_slots_limit, count);
}

void TorrentSession::setMaxConnections(int count)
{
    d->setInt(lt::settings_pack::connections_limit, count);
}

void TorrentSession::setMaxHalfOpen(int count)
{
    qDebug().noquote() << "Max half-open connections:" << count
                       << "(ignored: the torrent library has no such limit)";
}

int TorrentSession::downloadLimit() const
{
    return d->session->get_settings().get_int(lt::settings_pack::download_rate_limit);
}

int TorrentSession::uploadLimit() const
{
    return d->session->get_settings().get_int(lt::settings_pack::upload_rate_limit);
}

int TorrentSession::maxUploads() const
{
    return d->session->get_settings().get_int(lt::settings_pack::unchoke_slots_limit);
}

int TorrentSession::maxConnections() const
{
    return d->session->get_settings().get_int(lt::settings_pack::connections_limit);
}

namespace {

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

AddedTorrent TorrentSession::addTorrent(const QByteArray &torrentData, const QString &savePath,
                                        const QString &resumeFilePath)
{
    return d->add(parseTorrent(torrentData), savePath, {resumeFilePath});
}

AddedTorrent TorrentSession::addGameTorrent(const QByteArray &torrentData, const QString &savePath,
                                            const QString &accountDir, const QString &previousName)
{
    const auto info = parseTorrent(torrentData);
    QStringList candidates;
    if (!previousName.isEmpty())
        candidates << ResumeFile::path(accountDir, fromStd(info->name()), hashKey(info->info_hashes()));
    candidates << ResumeFile::legacyPath(accountDir, previousName);
    const AddedTorrent added = d->add(info, savePath, candidates);
    d->resumeDirs.insert(added.infoHash, accountDir);
    return added;
}

AddedTorrent TorrentSession::Private::add(const std::shared_ptr<lt::torrent_info> &info,
                                          const QString &savePath, const QStringList &resumeFiles)
{
    lt::add_torrent_params params;
    bool resumeDataUsed = false;
    bool anyExists = false;
    QString usedFile = resumeFiles.value(0);
    for (const QString &resumeFilePath : resumeFiles) {
        QFile resumeFile(resumeFilePath);
        if (resumeFilePath.isEmpty() || !resumeFile.exists())
            continue;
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
    if (!anyExists)
        params.flags &= ~(lt::torrent_flags::paused | lt::torrent_flags::auto_managed);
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
        return d->convert(h.status(lt::torrent_handle::query_name | lt::torrent_handle::query_save_path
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
        TorrentStatus s = d->convert(st);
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
    h.resume();
    h.force_reannounce(0, -1, lt::torrent_handle::ignore_min_interval);
    return true;
}

bool TorrentSession::remove(const QByteArray &infoHash, Files files, QStringList *resumeFilesLeft)
{
    lt::torrent_handle h = d->handle(infoHash);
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
    d->session->remove_torrent(h, files == Files::Delete ? lt::session::delete_files
                                                         : lt::remove_flags_t{});
    return true;
}

bool TorrentSession::deleteFiles(const QByteArray &torrentData, const QString &savePath,
                                 QString *error)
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
    for (const lt::file_index_t i : files.file_range()) {
        // The library's own paths of the torrent: cleaned of anything that would leave the
        // save folder when the torrent was read.
        if (!files.pad_file_at(i))
            paths << QFile::decodeName(QByteArray::fromStdString(files.file_path(i, base)));
    }
    const QStringList left =
        GameFiles::removeWithEmptyFolders(paths, QFile::decodeName(QByteArray::fromStdString(base)));
    if (!left.isEmpty() && error)
        *error = QStringLiteral("not removed: ") + left.join(QStringLiteral(", "));
    return left.isEmpty();
}

QList<TorrentSession::DeleteFailure> TorrentSession::takeDeleteFailures()
{
    d->processAlerts();
    return std::exchange(d->deleteFailures, {});
}

SessionFigures TorrentSession::sessionFigures()
{
    d->processAlerts();
    d->session->post_session_stats();
    return SessionFigures::between(d->previous, d->latest);
}

int TorrentSession::saveResumeData(const QString &accountDir, std::chrono::milliseconds waitPerAlert)
{
    // Files written before the close (periodic ones) are done with first.
    d->processAlerts();
    d->closingDir = accountDir;
    d->writtenAtClose.clear();
    d->session->pause();
    // The torrents still in the session: one being removed would never answer.
    for (const lt::torrent_handle &h : std::as_const(d->handles))
        d->requestResumeData(h, {});
    // Answers to earlier requests come first and are written too; the last file of each
    // torrent is the one asked for here.
    while (!d->resumeRequests.isEmpty()) {
        if (!d->session->wait_for_alert(waitPerAlert))
            break;
        d->processAlerts();
    }
    d->closingDir.reset();
    return int(d->writtenAtClose.size());
}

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
