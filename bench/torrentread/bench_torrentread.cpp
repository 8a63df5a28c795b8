// The longest the GUI thread waits on reading one game's torrent: TorrentMetadata::parse, and
// FreeSpace::check on the torrent's bytes as it runs before a torrent is added.
#include "benchfigure.h"

#include "http/freespace.h"
#include "http/torrentmetadata.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <algorithm>

namespace {

QByteArray str(const QByteArray &s)
{
    return QByteArray::number(s.size()) + ':' + s;
}

// A torrent of `count` one-byte files, all named `name` or each its own in 100-file folders.
QByteArray torrentOf(int count, bool sameName)
{
    QByteArray files;
    for (int i = 0; i < count; ++i) {
        QByteArray path = sameName ? str("same.bin")
                                   : str("d" + QByteArray::number(i / 100))
                + str("file" + QByteArray::number(i) + ".bin");
        files += "d6:lengthi1e4:pathl" + path + "ee";
    }
    const qint64 pieceLength = 16384;
    const qint64 pieces = (count + pieceLength - 1) / pieceLength;
    return "d4:infod5:filesl" + files + "e4:name4:Game12:piece lengthi"
        + QByteArray::number(pieceLength) + "e6:pieces" + str(QByteArray(pieces * 20, 'h'))
        + "ee";
}

// The slowest of a few runs, in milliseconds; -1 when the reader failed.
template <class Run>
double slowest(Run run)
{
    double worst = 0;
    for (int i = 0; i < 3; ++i) {
        QElapsedTimer clock;
        clock.start();
        if (!run())
            return -1;
        worst = std::max(worst, clock.nsecsElapsed() / 1e6);
    }
    return worst;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const int count = argc > 1 ? QByteArray(argv[1]).toInt() : 20000;
    QTemporaryDir folder;
    // The goal: a stall a user barely notices, once per game added.
    const double goalMs = 250;
    for (const bool sameName : {true, false}) {
        const QByteArray torrent = torrentOf(count, sameName);
        const QString kind = sameName ? QStringLiteral("%1 files of one name").arg(count)
                                      : QStringLiteral("%1 distinct files").arg(count);
        const double parse = slowest([&] {
            TorrentMetadata metadata;
            return metadata.parse(torrent) && metadata.refusal().isEmpty()
                && metadata.entries().size() == count;
        });
        BenchFigure::atMost(QStringLiteral("torrent read, ") + kind, parse, goalMs, 1, " ms");
        const double check = slowest([&] {
            const FreeSpace::Check space = FreeSpace::check(torrent, folder.path());
            return space.size == count;
        });
        BenchFigure::atMost(QStringLiteral("free-space check before adding, ") + kind, check,
                            goalMs, 1, " ms");
    }
    return 0;
}
