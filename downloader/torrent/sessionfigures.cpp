/*
 * Turns two samples of cumulative counters into rates per second and formats them for display.
 * between() does the arithmetic in bytes; the text methods only convert to KB and arrange the
 * values.
 */
#include "sessionfigures.h"

SessionFigures SessionFigures::between(const SessionCounters &before, const SessionCounters &after)
{
    SessionFigures f;
    f.numPeers = after.peersConnected;
    f.numConnections = after.peersConnected;
    f.numUploads = after.uploadsUnchoked;
    // The counts above need one sample only and are returned even here. The check also keeps the
    // division below from a zero or negative time span.
    if (before.atMs < 0 || after.atMs <= before.atMs)
        return f;
    const double seconds = double(after.atMs - before.atMs) / 1000.0;
    // A counter that went down (a new session) gives no rate rather than a negative one.
    auto rate = [seconds](qint64 a, qint64 b) { return b >= a ? double(b - a) / seconds : 0.0; };
    // The overhead rates come first because the totals add them. Over 1500 ms, 30000 bytes sent
    // and 1500 of overhead give 20000 + 1000 = 21000 bytes/s.
    f.ipOverheadUploadRate = rate(before.sentIpOverheadBytes, after.sentIpOverheadBytes);
    f.ipOverheadDownloadRate = rate(before.recvIpOverheadBytes, after.recvIpOverheadBytes);
    f.uploadRate = rate(before.sentBytes, after.sentBytes) + f.ipOverheadUploadRate;
    f.downloadRate = rate(before.recvBytes, after.recvBytes) + f.ipOverheadDownloadRate;
    f.payloadUploadRate = rate(before.sentPayloadBytes, after.sentPayloadBytes);
    f.payloadDownloadRate = rate(before.recvPayloadBytes, after.recvPayloadBytes);
    f.dhtUploadRate = rate(before.dhtBytesOut, after.dhtBytesOut);
    f.dhtDownloadRate = rate(before.dhtBytesIn, after.dhtBytesIn);
    f.trackerUploadRate = rate(before.sentTrackerBytes, after.sentTrackerBytes);
    f.trackerDownloadRate = rate(before.recvTrackerBytes, after.recvTrackerBytes);
    return f;
}

// KB means 1024 bytes here: 21000 bytes/s becomes "20.51". The decimal sign is a point in every
// locale.
static QString kb(double bytesPerSecond)
{
    return QString::number(bytesPerSecond / 1024.0, 'f', 2);
}

// "all" includes the IP overhead, so it can exceed the payload rate even without protocol traffic.
// The last line ends without a line break.
QString SessionFigures::uploadText() const
{
    return QStringLiteral("all: ") + kb(uploadRate) + QStringLiteral("KB/s ")
        + QStringLiteral("payload_upload_rate: ") + kb(payloadUploadRate) + QStringLiteral("KB/s  \n")
        + QStringLiteral("ip_overhead_upload_rate: ") + kb(ipOverheadUploadRate) + QStringLiteral("KB/s ")
        + QStringLiteral("dht_upload_rate: ") + kb(dhtUploadRate) + QStringLiteral("KB/s  \n")
        + QStringLiteral("tracker_upload_rate: ") + kb(trackerUploadRate) + QStringLiteral("KB/s");
}

QString SessionFigures::downloadText() const
{
    // Same order and spacing as uploadText(); a change to one layout needs the same change in the
    // other to keep them alike.
    return QStringLiteral("all: ") + kb(downloadRate) + QStringLiteral("KB/s ")
        + QStringLiteral("payload_download_rate: ") + kb(payloadDownloadRate) + QStringLiteral("KB/s  \n")
        + QStringLiteral("ip_overhead_download_rate: ") + kb(ipOverheadDownloadRate) + QStringLiteral("KB/s ")
        + QStringLiteral("dht_download_rate: ") + kb(dhtDownloadRate) + QStringLiteral("KB/s  \n")
        + QStringLiteral("tracker_download_rate: ") + kb(trackerDownloadRate) + QStringLiteral("KB/s");
}
