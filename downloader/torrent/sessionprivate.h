#pragma once

#include "torrentsession.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <memory>
#include <optional>

#include <libtorrent/alert.hpp>
#include <libtorrent/session.hpp>
#include <libtorrent/settings_pack.hpp>
#include <libtorrent/torrent_handle.hpp>
#include <libtorrent/torrent_info.hpp>

// The session's state behind TorrentSession. Its parts live in three sources: the session and
// its settings (sessionsettings.cpp), the torrents (torrentsession.cpp), and what the library
// reports: resume data, deletions, the session's counters (sessionalerts.cpp).
struct TorrentSession::Private {
    explicit Private(TorrentSession *owner) : q(owner) {}

    TorrentSession *q;
    std::unique_ptr<lt::session> session;
    QList<TorrentSession::DeleteFailure> deleteFailures;
    // The files of each torrent whose removal deletes them, for a failure to be judged by what
    // it left (a deletion that went well stays listed: the session does not ask for storage
    // alerts; a later deletion of the same torrent replaces it).
    QHash<QByteArray, QStringList> deleting;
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

    AddedTorrent add(const std::shared_ptr<lt::torrent_info> &info, const QString &savePath,
                     const QStringList &resumeFiles);

    // What the library reported.
    void processAlerts();
    void takeAlert(lt::alert *a);
    QByteArray keyOf(const lt::torrent_handle &h) const;
    // Asks the library for the torrent's resume data, when it is a game's torrent still in the
    // session (at close: every torrent with metadata).
    bool requestResumeData(const lt::torrent_handle &h, lt::resume_data_flags_t flags);
    void answered(const QByteArray &key);
    void writeResumeData(const lt::add_torrent_params &params);
    void takeCounters(const lt::session_stats_alert &alert);
};
