// The HTTP-mode transfer of one game, driven directly (no widget, no entry) against real web
// seeds (nginx): the fetch with its progress and piece check, a damaged file fetched again
// from another seed, data no seed has right, the reasons a transfer stops by itself, pause
// and resume, and cancel.
#include "http/downloadmanager.h"
#include "http/httptransfer.h"
#include "http/torrentmetadata.h"
#include "webseeds.h"

#include <QtTest>

#include <algorithm>
#include <cmath>

namespace {

// Everything a transfer told, in order.
class Recorder : public QObject {
public:
    explicit Recorder(HttpTransfer *transfer) : t(transfer)
    {
        connect(t, &HttpTransfer::changed, this, [this](double speed) {
            const HttpTransfer::EntryStatus status = t->entryStatus(speed);
            const QString line = status.failed ? QStringLiteral("failed") : status.text;
            if (statusLines.isEmpty() || statusLines.last() != line)
                statusLines << line;
            received << t->state().bytesReceivedGlobal;
            if (speed > 0)
                ++measured;
        });
        connect(t, &HttpTransfer::fileStarted, this, [this](const QUrl &url) { started << url; });
        connect(t, &HttpTransfer::listEnded, this, [this] { ++listEnds; });
        connect(t, &HttpTransfer::noSeedLeft, this, [this] {
            ++noSeed;
            // The user confirms the box.
            t->stopAfterNoSeed();
        });
        connect(t, &HttpTransfer::badData, this, [this] { ++bad; });
        connect(t, &HttpTransfer::downloaded, this, [this] { ++downloaded; });
        connect(t, &HttpTransfer::cancelled, this, [this] { ++cancelled; });
        connect(t, &HttpTransfer::downloadLocationChosen, this,
                [this](const QString &folder) { chosen << folder; });
    }
    // Waits until the transfer has come to rest: downloaded, refused as bad data, or stopped
    // by itself or by the user (no request, no check).
    bool settled()
    {
        return QTest::qWaitFor(
            [&] { return downloaded > 0 || bad > 0 || (!t->isRunning() && !t->isCheckingPieces()); },
            60000);
    }

    HttpTransfer *t;
    QStringList statusLines; // the entry's status word as it changed ("failed": stopped)
    QList<quint64> received; // bytesReceivedGlobal at each change
    int measured = 0;        // changes with a speed
    QList<QUrl> started;
    QStringList chosen;
    int listEnds = 0, noSeed = 0, bad = 0, downloaded = 0, cancelled = 0;
};

qint64 gameSize(const QByteArray &torrent)
{
    TorrentMetadata metadata;
    metadata.parse(torrent);
    qint64 total = 0;
    for (const DownloadFile &f : metadata.fileList())
        total += f.size;
    return total;
}

} // namespace

class TestHttpTransfer : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void fetchesChecksAndCompletes();
    void damagedFileComesAgainFromAnotherSeed();
    void damagedOnEverySeedIsBadData();
    void stopsByItselfWithAReason_data();
    void stopsByItselfWithAReason();
    void pauseKeepsTheFilesAndStartResumes();
    void cancelRemovesTheGamesFiles();

private:
    WebSeeds seeds;
    QTemporaryDir work;
    QString target;
    QString game;       // the game's folder on the good seeds
    QString damaged;    // the same game on the damaged seed, its big file one byte off
    const QString name = QStringLiteral("Gra Ćma");
    const QStringList rels{QStringLiteral("data/świat.pak"), QStringLiteral("setup.exe"),
                           QStringLiteral("readme.txt")};
    int counter = 0;
};

void TestHttpTransfer::initTestCase()
{
    QVERIFY(seeds.start());
    game = seeds.folder("good") + QLatin1Char('/') + name;
    QVERIFY(writeFileAt(game + QStringLiteral("/data/świat.pak"), randomData(2 * 1048576 + 5, 11)));
    QVERIFY(writeFileAt(game + QStringLiteral("/setup.exe"), randomData(100001, 12)));
    QVERIFY(writeFileAt(game + QStringLiteral("/readme.txt"), randomData(777, 13)));
    damaged = seeds.folder("damaged") + QLatin1Char('/') + name;
    for (const QString &rel : rels) {
        QByteArray data = readFileAt(game + QLatin1Char('/') + rel);
        if (rel.endsWith(QStringLiteral(".pak")))
            data[500000] = char(data[500000] ^ 0x55);
        QVERIFY(writeFileAt(damaged + QLatin1Char('/') + rel, data));
    }
}

void TestHttpTransfer::init()
{
    seeds.clearLogs();
    target = work.filePath(QStringLiteral("t%1").arg(++counter));
    QDir().mkpath(target);
}

void TestHttpTransfer::fetchesChecksAndCompletes()
{
    const QByteArray torrent = makeTorrent(game, {seeds.url("good"), seeds.url("good2")});
    HttpTransfer transfer;
    Recorder r(&transfer);
    transfer.setTorrentData(torrent);
    QCOMPARE(transfer.prepareStart(), QString());
    QCOMPARE(transfer.state().fileTotal, 3);
    QVERIFY(transfer.start(target));
    QCOMPARE(r.chosen, QStringList{target});
    QCOMPARE(transfer.downloadLocation(), target);
    QVERIFY(transfer.isRunning());
    QVERIFY(r.settled());

    QCOMPARE(r.downloaded, 1);
    QCOMPARE(r.bad, 0);
    QCOMPARE(r.noSeed, 0);
    for (const QString &rel : rels)
        QCOMPARE(readFileAt(target + QLatin1Char('/') + name + QLatin1Char('/') + rel),
                 readFileAt(game + QLatin1Char('/') + rel));
    // The entry read "pobieranie" while the files came, then "sprawdzanie danych" until the
    // pieces matched; nothing after that (the entry is a downloaded game then).
    const qsizetype fetching = r.statusLines.indexOf(QStringLiteral("pobieranie"));
    QVERIFY2(fetching >= 0, qPrintable(r.statusLines.join(QLatin1Char('|'))));
    QCOMPARE(r.statusLines.mid(fetching),
             (QStringList{QStringLiteral("pobieranie"), QStringLiteral("sprawdzanie danych")}));
    QCOMPARE(r.started.size(), 3);
    // The progress grows to the whole game and was measured on the way.
    QVERIFY(r.measured > 0);
    QVERIFY(std::is_sorted(r.received.cbegin(), r.received.cend()));
    const HttpDownloadState state = transfer.state();
    QCOMPARE(qint64(state.bytesReceivedGlobal), gameSize(torrent));
    QCOMPARE(qint64(state.bytesTotalGlobal), gameSize(torrent));
    QCOMPARE(state.fileCurrent, 3);
    QCOMPARE(state.fileTotal, 3);
    QCOMPARE(transfer.stopReason(), HttpTransfer::StopReason::None);
    QCOMPARE(transfer.entryStatus(-1).percent, 100);

    // A second start into the same folder: nothing is fetched again (every file is complete),
    // the folder is not chosen anew, and the files are checked again.
    seeds.clearLogs();
    QCOMPARE(transfer.prepareStart(), QString());
    QVERIFY(transfer.start(target));
    QVERIFY(QTest::qWaitFor([&] { return r.downloaded == 2; }, 60000));
    QCOMPARE(r.chosen.size(), 1);
    QVERIFY(seeds.requests("good").isEmpty());
    QVERIFY(seeds.requests("good2").isEmpty());
}

void TestHttpTransfer::damagedFileComesAgainFromAnotherSeed()
{
    HttpTransfer transfer;
    Recorder r(&transfer);
    const QByteArray torrent = makeTorrent(game, {seeds.url("damaged"), seeds.url("good")});
    transfer.setTorrentData(torrent);
    // The draw takes the damaged seed first.
    for (quint32 s = 0;; ++s) {
        QRandomGenerator probe(s);
        if (probe.bounded(2u) == 0) {
            transfer.downloadManager()->setRandomSeed(s);
            break;
        }
    }
    QCOMPARE(transfer.prepareStart(), QString());
    QVERIFY(transfer.start(target));
    QVERIFY(r.settled());
    QCOMPARE(r.bad, 0);
    QCOMPARE(r.downloaded, 1);
    const QString pak = QStringLiteral("/data/świat.pak");
    QCOMPARE(readFileAt(target + QLatin1Char('/') + name + pak), readFileAt(game + pak));

    // The damaged seed served the file first; the good one served it again, from its start.
    int fromDamaged = 0;
    for (const WebSeeds::Request &q : seeds.requests("damaged"))
        fromDamaged += q.uri.endsWith(QStringLiteral("świat.pak")) ? 1 : 0;
    QCOMPARE(fromDamaged, 1);
    QStringList again;
    for (const WebSeeds::Request &q : seeds.requests("good")) {
        if (q.uri.endsWith(QStringLiteral("świat.pak")))
            again << q.range;
    }
    QCOMPARE(again, QStringList{QStringLiteral("bytes=0-")});
    // The second fetch counts against the whole game: the figures stay at the whole game.
    QCOMPARE(transfer.state().fileCurrent, 3);
    QCOMPARE(transfer.state().fileTotal, 3);
    QCOMPARE(qint64(transfer.state().bytesReceivedGlobal), gameSize(torrent));
    QCOMPARE(qint64(transfer.state().bytesTotalGlobal), gameSize(torrent));
    QCOMPARE(r.statusLines.count(QStringLiteral("sprawdzanie danych")), 2);
    // Once the damaged file was thrown away the progress showed it missing, and grew again.
    const quint64 total = quint64(gameSize(torrent));
    const qsizetype whole = r.received.indexOf(total);
    QVERIFY(whole >= 0);
    const QList<quint64> after = r.received.mid(whole);
    const quint64 lowest = *std::min_element(after.cbegin(), after.cend());
    QCOMPARE(lowest, total - quint64(QFileInfo(game + pak).size()));
}

void TestHttpTransfer::damagedOnEverySeedIsBadData()
{
    // The one seed has the big file damaged (on an nginx of its own, so that it can be mended).
    const QString served = work.filePath(QStringLiteral("mendable%1").arg(counter));
    for (const QString &rel : rels)
        QVERIFY(writeFileAt(served + QLatin1Char('/') + name + QLatin1Char('/') + rel,
                            readFileAt(damaged + QLatin1Char('/') + rel)));
    WebSeedServer seed;
    QVERIFY(seed.start(QStringLiteral("127.0.0.6"), served));
    const QByteArray torrent = makeTorrent(game, {seed.url()});
    HttpTransfer transfer;
    Recorder r(&transfer);
    transfer.setTorrentData(torrent);
    QCOMPARE(transfer.prepareStart(), QString());
    QVERIFY(transfer.start(target));
    QVERIFY(r.settled());
    QCOMPARE(r.bad, 1);
    QCOMPARE(r.downloaded, 0);
    QVERIFY(!transfer.isRunning());
    // Paused; the damaged file is not asked for again, and it is gone from the disk: the
    // progress shows what is really left.
    const QString pak = target + QLatin1Char('/') + name + QStringLiteral("/data/świat.pak");
    const qint64 pakSize = QFileInfo(game + QStringLiteral("/data/świat.pak")).size();
    QVERIFY(transfer.state().isPaused);
    QCOMPARE(QFileInfo(pak).size(), 0);
    const HttpTransfer::EntryStatus status = transfer.entryStatus(-1);
    QCOMPARE(status.text, QStringLiteral("pauza"));
    const qint64 total = gameSize(torrent);
    QCOMPARE(qint64(transfer.state().bytesReceivedGlobal), total - pakSize);
    QCOMPARE(status.percent, int(std::floor(100.0 * double(total - pakSize) / double(total) + 0.5)));
    QCOMPARE(transfer.state().fileCurrent, 2);
    int pakRequests = 0;
    for (const WebSeeds::Request &q : seed.requests())
        pakRequests += q.uri.endsWith(QStringLiteral("świat.pak")) ? 1 : 0;
    QCOMPARE(pakRequests, 1);

    // The seed is mended; "Wznów pobieranie" asks it again, and the game arrives.
    QVERIFY(writeFileAt(served + QLatin1Char('/') + name + QStringLiteral("/data/świat.pak"),
                        readFileAt(game + QStringLiteral("/data/świat.pak"))));
    QCOMPARE(transfer.prepareStart(), QString());
    QVERIFY(transfer.start(target));
    QVERIFY(QTest::qWaitFor([&] { return r.downloaded > 0 || r.bad > 1; }, 60000));
    QCOMPARE(r.bad, 1);
    QCOMPARE(r.downloaded, 1);
    QCOMPARE(readFileAt(pak), readFileAt(game + QStringLiteral("/data/świat.pak")));
    QStringList ranges;
    for (const WebSeeds::Request &q : seed.requests()) {
        if (q.uri.endsWith(QStringLiteral("świat.pak")))
            ranges << q.range;
    }
    QCOMPARE(ranges, (QStringList{QStringLiteral("bytes=0-"), QStringLiteral("bytes=0-")}));
}

void TestHttpTransfer::stopsByItselfWithAReason_data()
{
    QTest::addColumn<QString>("setup");
    QTest::addColumn<int>("reason");
    QTest::addColumn<QString>("text");   // the entry's speed text
    QTest::addColumn<QString>("detail"); // what stopDetail() names (a part of it)
    QTest::addColumn<bool>("started");   // start() went on to fetch
    QTest::addColumn<int>("noSeedBoxes");

    const QString noSeed = QStringLiteral("żaden serwer nie ma pliku");
    QTest::newRow("no web seed in the torrent")
        << "noseeds" << int(HttpTransfer::StopReason::NoSeed) << noSeed << "" << false << 0;
    QTest::newRow("every seed excluded")
        << "excluded" << int(HttpTransfer::StopReason::NoSeed) << noSeed << "" << true << 0;
    QTest::newRow("no seed has a file")
        << "missing" << int(HttpTransfer::StopReason::NoSeed) << noSeed << "readme.txt" << true << 1;
    QTest::newRow("a name the client refuses")
        << "badname" << int(HttpTransfer::StopReason::NameRefused)
        << QStringLiteral("niedozwolona nazwa pliku") << "C:evil" << true << 0;
}

void TestHttpTransfer::stopsByItselfWithAReason()
{
    QFETCH(QString, setup);
    QFETCH(int, reason);
    QFETCH(QString, text);
    QFETCH(QString, detail);
    QFETCH(bool, started);
    QFETCH(int, noSeedBoxes);

    HttpTransfer transfer;
    Recorder r(&transfer);
    if (setup == QLatin1String("noseeds")) {
        transfer.setTorrentData(makeTorrent(game, {}));
    } else if (setup == QLatin1String("excluded")) {
        transfer.setTorrentData(makeTorrent(game, {seeds.url("excluded")}));
        transfer.downloadManager()->setExcludedSeedHost(QStringLiteral("127.0.0.9"));
    } else if (setup == QLatin1String("missing")) {
        // Only the small file is missing; the seed has the others.
        const QString part = seeds.folder("damaged") + QStringLiteral("/Gra Część");
        QVERIFY(writeFileAt(part + QStringLiteral("/setup.exe"), readFileAt(game + QStringLiteral("/setup.exe"))));
        QVERIFY(writeFileAt(work.filePath(QStringLiteral("src/Gra Część/setup.exe")),
                            readFileAt(game + QStringLiteral("/setup.exe"))));
        QVERIFY(writeFileAt(work.filePath(QStringLiteral("src/Gra Część/readme.txt")),
                            readFileAt(game + QStringLiteral("/readme.txt"))));
        transfer.setTorrentData(makeTorrent(work.filePath(QStringLiteral("src/Gra Część")),
                                            {seeds.url("damaged")}));
    } else {
        const QByteArray seed = seeds.url("good").toUtf8();
        const QByteArray top = name.toUtf8();
        transfer.setTorrentData("d8:url-listl" + QByteArray::number(seed.size()) + ':' + seed
                                + "e4:infod5:filesld6:lengthi4e4:pathl6:C:evileed6:lengthi777e"
                                  "4:pathl10:readme.txteee4:name"
                                + QByteArray::number(top.size()) + ':' + top
                                + "12:piece lengthi16384e6:pieces20:aaaaaaaaaaaaaaaaaaaaee");
    }
    QCOMPARE(transfer.prepareStart(), QString());
    QCOMPARE(transfer.start(target), started);
    QVERIFY(r.settled());

    QCOMPARE(int(transfer.stopReason()), reason);
    QVERIFY2(transfer.stopDetail().contains(detail), qPrintable(transfer.stopDetail()));
    QCOMPARE(r.noSeed, noSeedBoxes);
    QCOMPARE(r.downloaded, 0);
    QVERIFY(!transfer.isRunning());
    // The entry shows its failed state with the reason instead of a speed.
    const HttpTransfer::EntryStatus status = transfer.entryStatus(-1);
    QVERIFY(status.failed);
    QCOMPARE(status.speedText.value_or(QString()), text);
    QCOMPARE(HttpTransfer::stopReasonText(transfer.stopReason()), text);
    QVERIFY(seeds.requests("excluded").isEmpty());

    // The next start forgets the reason.
    transfer.setTorrentData(makeTorrent(game, {seeds.url("good")}));
    QCOMPARE(transfer.prepareStart(), QString());
    QCOMPARE(transfer.stopReason(), HttpTransfer::StopReason::None);
    QVERIFY(!transfer.entryStatus(-1).failed);
}

void TestHttpTransfer::pauseKeepsTheFilesAndStartResumes()
{
    HttpTransfer transfer;
    Recorder r(&transfer);
    transfer.setTorrentData(makeTorrent(game, {seeds.url("slow")}));
    QCOMPARE(transfer.prepareStart(), QString());
    QVERIFY(transfer.start(target));
    QVERIFY(QTest::qWaitFor([&] { return transfer.state().bytesReceivedGlobal > 300000; }, 60000));
    const int endsBefore = r.listEnds;
    transfer.pause();
    QVERIFY(!transfer.isRunning());
    QCOMPARE(r.listEnds, endsBefore + 1);
    QVERIFY(transfer.state().isPaused);
    QCOMPARE(transfer.stopReason(), HttpTransfer::StopReason::None);
    QCOMPARE(transfer.entryStatus(-1).text, QStringLiteral("pauza"));
    QCOMPARE(transfer.entryStatus(-1).speedText, std::optional<QString>(QString()));
    QCOMPARE(r.downloaded, 0);
    const qint64 kept = QFileInfo(target + QLatin1Char('/') + name + QStringLiteral("/data/świat.pak")).size();
    QVERIFY(kept > 0);

    // Start again, now from a fast seed: the partial file resumes near where it stopped.
    transfer.setTorrentData(makeTorrent(game, {seeds.url("good")}));
    seeds.clearLogs();
    QCOMPARE(transfer.prepareStart(), QString());
    QVERIFY(transfer.start(target));
    QVERIFY(!transfer.state().isPaused);
    QVERIFY(r.settled());
    QCOMPARE(r.downloaded, 1);
    bool resumed = false;
    for (const WebSeeds::Request &q : seeds.requests("good")) {
        if (q.uri.endsWith(QStringLiteral("świat.pak")))
            resumed = q.range == QStringLiteral("bytes=%1-").arg(qMax<qint64>(0, kept - 131072));
    }
    QVERIFY(resumed);
    for (const QString &rel : rels)
        QCOMPARE(readFileAt(target + QLatin1Char('/') + name + QLatin1Char('/') + rel),
                 readFileAt(game + QLatin1Char('/') + rel));
}

void TestHttpTransfer::cancelRemovesTheGamesFiles()
{
    // After a restart, before any start: the transfer knows its folder and its progress only.
    QVERIFY(writeFileAt(target + QLatin1Char('/') + name + QStringLiteral("/setup.exe"), "part"));
    QVERIFY(writeFileAt(target + QLatin1Char('/') + name + QStringLiteral("/saves/slot1.sav"), "mine"));
    QVERIFY(writeFileAt(target + QStringLiteral("/other.doc"), "keep me"));
    HttpTransfer transfer;
    Recorder r(&transfer);
    transfer.setTorrentData(makeTorrent(game, {seeds.url("good")}));
    transfer.setDownloadLocation(target);
    HttpDownloadState saved;
    saved.bytesReceivedGlobal = 4;
    saved.bytesTotalGlobal = 100;
    saved.downloadLocation = target;
    transfer.setState(saved);
    QCOMPARE(transfer.entryStatus(-1).text, QStringLiteral("pauza"));
    QCOMPARE(transfer.entryStatus(-1).percent, 4);

    transfer.cancel();
    QCOMPARE(r.cancelled, 1);
    QVERIFY(!QFileInfo::exists(target + QLatin1Char('/') + name + QStringLiteral("/setup.exe")));
    QCOMPARE(readFileAt(target + QLatin1Char('/') + name + QStringLiteral("/saves/slot1.sav")),
             QByteArray("mine"));
    QCOMPARE(readFileAt(target + QStringLiteral("/other.doc")), QByteArray("keep me"));
    QCOMPARE(transfer.downloadLocation(), QString());
    QCOMPARE(transfer.state(), HttpDownloadState());
    QVERIFY(seeds.requests("good").isEmpty());
}

QTEST_GUILESS_MAIN(TestHttpTransfer)
#include "tst_httptransfer.moc"
