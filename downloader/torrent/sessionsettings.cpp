#include "sessionprivate.h"

#include <QDebug>

#include <libtorrent/fingerprint.hpp>
#include <libtorrent/peer_class_type_filter.hpp>
#include <libtorrent/session_params.hpp>
#include <libtorrent/session_stats.hpp>

namespace {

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
