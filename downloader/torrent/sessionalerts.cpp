/*
 * Takes the library's alerts from the session and turns them into counter samples, deletion
 * failures and resume files. Alerts are handled only when a caller drains the queue, which the
 * public methods here do before their own work. Resume data makes a round trip:
 * requestResumeData() counts a request, a later alert brings the answer, and answered() takes it
 * off the count. saveResumeData() waits for those counts to run out; while it does, closingDir
 * changes which torrents are asked and where their files go.
 */
#include "sessionprivate.h"

#include "resumefile.h"
#include "torrentvalues.h"

#include <QDebug>
#include <QFileInfo>

#include <algorithm>

#include <utility>

#include <libtorrent/add_torrent_params.hpp>
#include <libtorrent/alert_types.hpp>
#include <libtorrent/session_stats.hpp>
#include <libtorrent/torrent_status.hpp>
#include <libtorrent/write_resume_data.hpp>

using namespace TorrentValues;

namespace {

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

} // namespace

void TorrentSession::Private::processAlerts()
{
    std::vector<lt::alert *> alerts;
    // The session owns the alerts and the pointers last only until the next pop, so each one is
    // dealt with in this round and none is kept.
    session->pop_alerts(&alerts);
    for (lt::alert *a : alerts)
        takeAlert(a);
}

void TorrentSession::Private::takeAlert(lt::alert *a)
{
    if (auto *stats = lt::alert_cast<lt::session_stats_alert>(a)) {
        takeCounters(*stats);
    } else if (auto *failed = lt::alert_cast<lt::torrent_delete_failed_alert>(a)) {
        const QByteArray key = hashKey(failed->info_hashes);
        // Taking the list also forgets it. Without a list nothing can be judged, and the failure
        // is reported with gameFilesGone false.
        const QStringList files = deleting.take(key);
        // The library goes on after a failure and reports the last one: "Directory not empty"
        // may follow a file it could not remove. Only what is on disk tells.
        const bool gameFilesGone = !files.isEmpty()
            && std::none_of(files.cbegin(), files.cend(), [](const QString &file) {
                   // exists() follows links, so a link with a missing target would pass for gone;
                   // isSymLink() catches the link itself.
                   const QFileInfo info(file);
                   return info.exists() || info.isSymLink();
               });
        deleteFailures.append({key, QString::fromLocal8Bit(failed->error.message()), gameFilesGone});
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

// Searches by value, in linear time, because the map leads from key to handle. An empty result
// means the torrent is no longer listed.
QByteArray TorrentSession::Private::keyOf(const lt::torrent_handle &h) const
{
    for (auto it = handles.cbegin(); it != handles.cend(); ++it) {
        if (it.value() == h)
            return it.key();
    }
    return QByteArray();
}

// Returns true only when a request was posted and counted; the data itself arrives later as an
// alert.
bool TorrentSession::Private::requestResumeData(const lt::torrent_handle &h, lt::resume_data_flags_t flags)
{
    const QByteArray key = keyOf(h);
    // In normal running a torrent needs its own entry in resumeDirs. At close closingDir serves
    // them all, so that entry is not required; torrents opened by hand are left out either way.
    if (key.isEmpty() || openedByHand.contains(key) || (!closingDir && !resumeDirs.contains(key)))
        return false;
    try {
        // torrent_file() is null until the metadata is known, as with a fresh magnet link.
        if (!h.is_valid() || !h.torrent_file())
            return false;
        // The info dictionary comes along in the answer, which also gives writeResumeData() the
        // piece sizes for its log line.
        h.save_resume_data(flags | lt::torrent_handle::save_info_dict);
    } catch (const std::exception &) {
        return false;  // removed by the library meanwhile
    }
    // Counted only once the call has not thrown: a count without a request behind it would keep
    // saveResumeData() waiting for nothing.
    ++resumeRequests[key];
    return true;
}

// Settles one request, whether it brought data or a failure. With two open, the first answer
// leaves 1 and the second removes the entry, so an empty map means nothing is outstanding. An
// unknown key changes nothing.
void TorrentSession::Private::answered(const QByteArray &key)
{
    const auto it = resumeRequests.find(key);
    if (it != resumeRequests.end() && --it.value() <= 0)
        resumeRequests.erase(it);
}

void TorrentSession::Private::writeResumeData(const lt::add_torrent_params &params)
{
    const QByteArray key = hashKey(params.info_hashes);
    // Comes before every early return: the request is answered even if no file gets written.
    answered(key);
    // A torrent removed since it was asked (finished, cancelled) keeps no file of ours.
    if (!handles.contains(key))
        return;
    // The directory of the close wins over the torrent's own. Outside a close, a torrent without a
    // directory gets no file.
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
    // Summed piece by piece because the last one may be shorter: 40 KiB in 16 KiB pieces gives 16
    // + 16 + 8, not 48.
    qint64 done = 0;
    if (params.ti) {
        const lt::file_storage &files = params.ti->files();
        for (const lt::piece_index_t piece : params.have_pieces.range()) {
            if (params.have_pieces[piece])
                done += files.piece_size(piece);
        }
    }
    qDebug().noquote() << QStringLiteral("Resume data written: %1 (%2 bytes done)").arg(path).arg(done);
    // A set, so a torrent written twice during the close counts once in the result.
    if (closingDir)
        writtenAtClose.insert(key);
    emit q->resumeFileWritten(path);
}

void TorrentSession::Private::takeCounters(const lt::session_stats_alert &alert)
{
    const auto values = alert.counters();
    // A metric the library does not know has the index -1 and reads as 0.
    auto at = [&values](int i) -> qint64 { return i >= 0 ? values[i] : 0; };
    SessionCounters c;
    // The time is the alert's own, not that of this call, so a late drain does not distort the
    // rates.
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
    // The old sample moves back before it is overwritten; the two together are what the rates are
    // computed from.
    previous = latest;
    latest = c;
}

void TorrentSession::processAlerts()
{
    d->processAlerts();
}

// Asks for the data of changed torrents and returns how many were asked. The files are written
// when a later drain meets the answers.
int TorrentSession::saveChangedResumeData()
{
    processAlerts();
    int asked = 0;
    for (auto it = d->resumeDirs.cbegin(); it != d->resumeDirs.cend(); ++it) {
        const lt::torrent_handle h = d->handle(it.key());
        // Covers both a key without a handle and a handle that has expired.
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

QList<TorrentSession::DeleteFailure> TorrentSession::takeDeleteFailures()
{
    d->processAlerts();
    // Hands the list over and leaves an empty one, so each failure is reported once.
    return std::exchange(d->deleteFailures, {});
}

// The figures trail the request: the counters asked for here come as an alert that a later call
// takes. Until two samples have arrived there are counts at most, and no rates.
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
    // Set before the pause, since the paused alerts that follow would otherwise each trigger a
    // further request.
    d->closingDir = accountDir;
    d->writtenAtClose.clear();
    d->session->pause();
    // The torrents still in the session: one being removed would never answer.
    for (const lt::torrent_handle &h : std::as_const(d->handles))
        d->requestResumeData(h, {});
    // Answers to earlier requests come first and are written too; the last file of each
    // torrent is the one asked for here.
    while (!d->resumeRequests.isEmpty()) {
        // The wait applies to each alert, not to the whole close, so the total can be longer. A
        // null result means that nothing came in time; the loop then gives up on the torrents
        // still unanswered.
        if (!d->session->wait_for_alert(waitPerAlert))
            break;
        d->processAlerts();
    }
    d->closingDir.reset();
    return int(d->writtenAtClose.size());
}
