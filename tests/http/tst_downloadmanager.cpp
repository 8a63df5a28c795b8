// The web-seed download manager against real web seeds (nginx, and a seed that breaks off).
#include "http/downloadmanager.h"
#include "http/torrentmetadata.h"
#include "hostileserver.h"
#include "webseeds.h"

#include <QtTest>

#include <cmath>

namespace {

// Everything the manager reported during one run, up to its end report.
struct Run {
    QList<QUrl> started;
    struct Finish {
        QUrl url;
        QNetworkReply::NetworkError error;
        int downloaded, total, seedsTried, seedCount;
    };
    QList<Finish> finished;
    QList<QList<QVariant>> progress;
    QList<QPair<int, int>> cleared;
    QList<QString> openErrors;
    QList<QString> writeErrors;
};

class Recorder : public QObject {
public:
    explicit Recorder(DownloadManager *manager) : m(manager)
    {
        connect(m, &DownloadManager::downloadStartedSignal, this,
                [this](QUrl url) { run.started << url; });
        connect(m, &DownloadManager::downloadFinishedSignal, this,
                [this](QUrl url, QNetworkReply::NetworkError e, int d, int t, int s, int c) {
                    run.finished.append({url, e, d, t, s, c});
                });
        connect(m, &DownloadManager::downloadProgressSignal, this,
                [this](QUrl, qint64 r, qint64 t, qint64 rg, qint64 tg, double speed) {
                    run.progress.append({r, t, rg, tg, speed});
                });
        connect(m, &DownloadManager::downloadListClearedSignal, this,
                [this](int d, int t) { run.cleared.append({d, t}); });
        connect(m, &DownloadManager::diskOpenFileErrorSignal, this,
                [this](QFileInfo f) { run.openErrors << f.filePath(); });
        connect(m, &DownloadManager::diskWriteFileErrorSignal, this,
                [this](QFileInfo f) { run.writeErrors << f.filePath(); });
    }
    // Adds the files and waits for the end report.
    bool fetch(const QList<DownloadFile> &files)
    {
        const int before = int(run.cleared.size());
        m->addFiles(files);
        return QTest::qWaitFor([&] { return run.cleared.size() > before; }, 60000);
    }
    DownloadManager *m;
    Run run;
};

QList<DownloadFile> filesOf(const QByteArray &torrent, QString *name = nullptr)
{
    TorrentMetadata metadata;
    if (!metadata.parse(torrent))
        return {};
    if (name)
        *name = metadata.name();
    return metadata.fileList();
}

} // namespace

class TestDownloadManager : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void multiFileGameArrives();
    void singleFileGameArrives();
    void resumeFromDisk_data();
    void resumeFromDisk();
    void seedIgnoringRangeRewritesFromStart();
    void everySeedFailsForAFile();
    void brokenOffTransferResumesFromAnotherSeed();
    void shortBodyIsAFailure();
    void staleFileOnSeedIsRejected();
    void errorReplyWithBodyNeverReachesTheFile_data();
    void errorReplyWithBodyNeverReachesTheFile();
    void excludedSeedHostIsNeverAsked();
    void seedUrlsAndDirectoryName();
    void localPathsStayInsideTheFolder_data();
    void localPathsStayInsideTheFolder();
    void namesThatLeaveTheFolderAreSkipped();
    void stopAllDuringTransfer();
    void diskWriteErrorStops();
    void rejectedSeedIsNotAskedAgain();
    void killedTransferResumes();
    void fileUrlsAsWebSeedsGiveThem_data();
    void fileUrlsAsWebSeedsGiveThem();
    void failingSeedIsDroppedAndRests_data();
    void failingSeedIsDroppedAndRests();
    void restingSeedIsStillAsked();

private:
    WebSeeds seeds;
    QTemporaryDir work;
    QByteArray multiTorrent;
    QString multiName;
    QByteArray singleTorrent;
    QString target;
    int counter = 0;
};

void TestDownloadManager::initTestCase()
{
    QVERIFY(seeds.start());
    // A game with non-ASCII names in two folders, one empty file, and a file several
    // pieces long.
    const QString game = seeds.folder("good") + QStringLiteral("/Gra Żółć");
    QVERIFY(writeFileAt(game + QStringLiteral("/data/mapy/świat.pak"), randomData(3 * 1048576 + 77, 1)));
    QVERIFY(writeFileAt(game + QStringLiteral("/setup.exe"), randomData(200000, 2)));
    QVERIFY(writeFileAt(game + QStringLiteral("/puste.txt"), QByteArray()));
    multiTorrent = makeTorrent(game, {});
    QVERIFY(!multiTorrent.isEmpty());
    QVERIFY(!filesOf(multiTorrent, &multiName).isEmpty());
    QCOMPARE(multiName, QStringLiteral("Gra Żółć"));

    QVERIFY(writeFileAt(seeds.folder("good") + QStringLiteral("/instalator ąę.exe"),
                        randomData(500000, 3)));
    singleTorrent = makeTorrent(seeds.folder("good") + QStringLiteral("/instalator ąę.exe"), {});
    QVERIFY(!singleTorrent.isEmpty());
}

void TestDownloadManager::init()
{
    seeds.clearLogs();
    target = work.filePath(QStringLiteral("t%1").arg(++counter));
    QDir().mkpath(target);
}

void TestDownloadManager::multiFileGameArrives()
{
    DownloadManager manager;
    Recorder rec(&manager);
    manager.setDownloadLocation(target);
    manager.setDownloadDirectory(multiName);
    manager.setSeeds({seeds.url("good"), seeds.url("good2")});
    const QList<DownloadFile> files = filesOf(multiTorrent);
    QCOMPARE(files.size(), 3);
    QVERIFY(rec.fetch(files));

    QCOMPARE(rec.run.cleared, (QList<QPair<int, int>>{{3, 3}}));
    QCOMPARE(rec.run.started.size(), 3);
    QCOMPARE(rec.run.finished.size(), 3);
    qint64 total = 0;
    for (const DownloadFile &file : files) {
        total += file.size;
        const QString rel = multiName + QLatin1Char('/') + file.path;
        QCOMPARE(readFileAt(target + QLatin1Char('/') + rel),
                 readFileAt(seeds.folder("good") + QLatin1Char('/') + rel));
    }
    for (const auto &f : rec.run.finished) {
        QCOMPARE(f.error, QNetworkReply::NoError);
        QCOMPARE(f.seedsTried, 1);
        QCOMPARE(f.seedCount, 2);
    }
    QCOMPARE(rec.run.finished.last().downloaded, 3);
    // Progress: the global figures grow to the whole game, speeds are finite.
    QVERIFY(!rec.run.progress.isEmpty());
    qint64 lastGlobal = 0;
    for (const auto &p : rec.run.progress) {
        QVERIFY(p[2].toLongLong() >= lastGlobal);
        lastGlobal = p[2].toLongLong();
        QCOMPARE(p[3].toLongLong(), total);
        QVERIFY(std::isfinite(p[4].toDouble()) && p[4].toDouble() >= 0);
        QVERIFY(p[0].toLongLong() <= p[1].toLongLong());
    }
    // The empty file is created and costs no request.
    QVERIFY(QFileInfo::exists(target + QLatin1Char('/') + multiName + QStringLiteral("/puste.txt")));
    QCOMPARE(seeds.requests("good").size() + seeds.requests("good2").size(), 2);
}

void TestDownloadManager::singleFileGameArrives()
{
    TorrentMetadata metadata;
    // The seed is named with the file's whole URL, which is requested as it stands.
    const QByteArray torrent =
        makeTorrent(seeds.folder("good") + QStringLiteral("/instalator ąę.exe"),
                    {seeds.url("good") + QStringLiteral("instalator ąę.exe")});
    QVERIFY(metadata.parse(torrent));
    QCOMPARE(metadata.seedUrls(),
             QStringList{seeds.url("good") + QStringLiteral("instalator%20%C4%85%C4%99.exe")});

    DownloadManager manager;
    Recorder rec(&manager);
    manager.setDownloadLocation(target);
    manager.setDownloadDirectory(metadata.name());
    manager.setSeeds(metadata.seedUrls());
    QVERIFY(rec.fetch(metadata.fileList()));
    QCOMPARE(rec.run.cleared, (QList<QPair<int, int>>{{1, 1}}));
    QCOMPARE(readFileAt(target + QStringLiteral("/instalator ąę.exe")),
             readFileAt(seeds.folder("good") + QStringLiteral("/instalator ąę.exe")));
    QCOMPARE(seeds.requests("good").size(), 1);
    QCOMPARE(seeds.requests("good").first().uri, QStringLiteral("/good/instalator ąę.exe"));
}

void TestDownloadManager::resumeFromDisk_data()
{
    QTest::addColumn<qint64>("onDisk");    // bytes of the big file already there; -1: none
    QTest::addColumn<bool>("garbageTail"); // longer than declared, with junk after
    QTest::addColumn<QString>("range");    // Range asked for; empty: no request at all

    const qint64 size = 3 * 1048576 + 77;
    QTest::newRow("100 KiB: from 0") << qint64(100 * 1024) << false << QStringLiteral("bytes=0-");
    QTest::newRow("1 MiB: from 1 MiB - 128 KiB")
        << qint64(1048576) << false << QStringLiteral("bytes=917504-");
    QTest::newRow("complete: no request") << size << false << QString();
    QTest::newRow("longer: truncated, no request") << size + 5000 << true << QString();
}

void TestDownloadManager::resumeFromDisk()
{
    QFETCH(qint64, onDisk);
    QFETCH(bool, garbageTail);
    QFETCH(QString, range);

    const QString rel = QStringLiteral("/Gra Żółć/data/mapy/świat.pak");
    const QByteArray source = readFileAt(seeds.folder("good") + rel);
    QByteArray partial = source.left(onDisk);
    if (garbageTail)
        partial += QByteArray(onDisk - source.size(), 'x');
    QVERIFY(writeFileAt(target + rel, partial));

    DownloadManager manager;
    Recorder rec(&manager);
    manager.setDownloadLocation(target);
    manager.setDownloadDirectory(multiName);
    manager.setSeeds({seeds.url("good")});
    QList<DownloadFile> files;
    for (const DownloadFile &file : filesOf(multiTorrent)) {
        if (file.path.endsWith(QStringLiteral("świat.pak")))
            files << file;
    }
    QCOMPARE(files.size(), 1);
    QVERIFY(rec.fetch(files));

    QCOMPARE(rec.run.cleared, (QList<QPair<int, int>>{{1, 1}}));
    QCOMPARE(readFileAt(target + rel), source);
    const QList<WebSeeds::Request> asked = seeds.requests("good");
    if (range.isEmpty()) {
        QCOMPARE(asked.size(), 0);
        QCOMPARE(rec.run.started.size(), 1);
        QCOMPARE(rec.run.finished.size(), 1);
        QCOMPARE(rec.run.finished.first().error, QNetworkReply::NoError);
    } else {
        QCOMPARE(asked.size(), 1);
        QCOMPARE(asked.first().range, range);
        // nginx answers every ranged request with 206, from 0 as well.
        QCOMPARE(asked.first().status, 206);
        QCOMPARE(asked.first().bytesSent,
                 source.size() - range.mid(6).chopped(1).toLongLong());
    }
}

void TestDownloadManager::seedIgnoringRangeRewritesFromStart()
{
    const QString rel = QStringLiteral("/Gra Żółć/data/mapy/świat.pak");
    const QByteArray source = readFileAt(seeds.folder("good") + rel);
    // Junk at the start shows that the file is written again from its first byte.
    QVERIFY(writeFileAt(target + rel, QByteArray(2 * 1048576, 'j')));

    DownloadManager manager;
    Recorder rec(&manager);
    manager.setDownloadLocation(target);
    manager.setDownloadDirectory(multiName);
    manager.setSeeds({seeds.url("norange")});
    QVERIFY(rec.fetch(filesOf(multiTorrent)));
    QCOMPARE(rec.run.cleared, (QList<QPair<int, int>>{{3, 3}}));
    QCOMPARE(readFileAt(target + rel), source);
    const QList<WebSeeds::Request> asked = seeds.requests("norange");
    QVERIFY(!asked.isEmpty());
    bool sawRangedWhole = false;
    for (const auto &r : asked)
        sawRangedWhole |= r.range == QLatin1String("bytes=1966080-") && r.status == 200;
    QVERIFY(sawRangedWhole);
}

void TestDownloadManager::everySeedFailsForAFile()
{
    // Three seeds that cannot give the file: each is asked once, the last report says that
    // no seed is left, and the next file follows.
    QVERIFY(writeFileAt(seeds.folder("damaged") + QStringLiteral("/only/b.bin"), "bbb"));
    DownloadManager manager;
    Recorder rec(&manager);
    manager.setDownloadLocation(target);
    manager.setSeeds({seeds.url("missing"), seeds.url("damaged"), seeds.url("cut")});
    QVERIFY(rec.fetch({{QStringLiteral("only/a.bin"), 1000, 0}, {QStringLiteral("only/b.bin"), 3, 0}}));
    const auto &f = rec.run.finished;
    // b.bin is only on "damaged": one to three requests.
    QVERIFY(f.size() >= 4 && f.size() <= 6);
    for (int i = 0; i < 3; ++i) {
        QVERIFY(f[i].error != QNetworkReply::NoError);
        QCOMPARE(f[i].seedsTried, i + 1);
        QCOMPARE(f[i].seedCount, 3);
        QVERIFY(f[i].error != QNetworkReply::OperationCanceledError);
    }
    for (int i = 0; i < 3; ++i)
        QVERIFY(f[i].url.path().endsWith(QStringLiteral("a.bin")));
    QVERIFY(seeds.requests("missing").first().status == 404);
    QCOMPARE(seeds.requests("missing").first().uri, QStringLiteral("/missing/only/a.bin"));
    QCOMPARE(f.last().error, QNetworkReply::NoError);
    QCOMPARE(rec.run.cleared, (QList<QPair<int, int>>{{1, 2}}));
    // The 404 page never reached the file.
    QVERIFY(QFileInfo(target + QStringLiteral("/only/a.bin")).size() == 0);
}

void TestDownloadManager::brokenOffTransferResumesFromAnotherSeed()
{
    // The first seed breaks off half-way; the second resumes from what is on disk.
    const QString rel = QStringLiteral("/Gra Żółć/data/mapy/świat.pak");
    const QByteArray source = readFileAt(seeds.folder("good") + rel);
    DownloadManager manager;
    Recorder rec(&manager);
    manager.setDownloadLocation(target);
    manager.setDownloadDirectory(multiName);
    manager.setSeeds({seeds.url("cut"), seeds.url("good")});
    QList<DownloadFile> files;
    for (const DownloadFile &file : filesOf(multiTorrent)) {
        if (file.path.endsWith(QStringLiteral("świat.pak")))
            files << file;
    }
    // Whichever seed the draw picks first, the cut one must be met first to see the resume.
    for (quint32 s = 0; s < 100; ++s) {
        manager.setRandomSeed(s);
        QRandomGenerator probe(s);
        if (probe.bounded(2u) == 0)
            break;
    }
    QVERIFY(rec.fetch(files));
    QCOMPARE(readFileAt(target + rel), source);
    QCOMPARE(rec.run.cleared, (QList<QPair<int, int>>{{1, 1}}));
    QCOMPARE(rec.run.finished.size(), 2);
    // Which error Qt gives a cut connection depends on timing; what counts is that the cut seed
    // failed (not a cancel), with a seed left, so no "no seed" box, and the file then arrived.
    QVERIFY(rec.run.finished[0].error != QNetworkReply::NoError);
    QVERIFY(rec.run.finished[0].error != QNetworkReply::OperationCanceledError);
    QVERIFY(rec.run.finished[0].seedsTried < rec.run.finished[0].seedCount);
    QCOMPARE(rec.run.finished[1].error, QNetworkReply::NoError);
    const QList<WebSeeds::Request> cut = seeds.requests("cut");
    QCOMPARE(cut.size(), 1);
    const QList<WebSeeds::Request> good = seeds.requests("good");
    QCOMPARE(good.size(), 1);
    // Resumed 128 KiB before what the cut seed left on disk.
    const qint64 resumedAt = cut.first().bytesSent - 131072;
    QCOMPARE(good.first().range, QStringLiteral("bytes=%1-").arg(resumedAt));
    QCOMPARE(good.first().bytesSent, source.size() - resumedAt);
}

void TestDownloadManager::shortBodyIsAFailure()
{
    // A seed that ends its answer early without saying so: the file is not finished.
    DownloadManager manager;
    Recorder rec(&manager);
    manager.setDownloadLocation(target);
    manager.setDownloadDirectory(multiName);
    manager.setSeeds({seeds.url("cutnolength")});
    QList<DownloadFile> files;
    for (const DownloadFile &file : filesOf(multiTorrent)) {
        if (file.path == QLatin1String("setup.exe"))
            files << file;
    }
    QVERIFY(rec.fetch(files));
    // (The network stack may send it a second time when the connection drops.)
    QVERIFY(!seeds.requests("cutnolength").isEmpty());
    QCOMPARE(rec.run.finished.size(), 1);
    QCOMPARE(rec.run.finished[0].error, DownloadManager::shortBodyError);
    QCOMPARE(rec.run.finished[0].downloaded, 0);
    QCOMPARE(rec.run.cleared, (QList<QPair<int, int>>{{0, 1}}));
}

void TestDownloadManager::staleFileOnSeedIsRejected()
{
    // The seed has an older file of another size: its ranged answer describes that file and
    // is not written; the whole-file answer of a seed ignoring Range likewise.
    const QString rel = QStringLiteral("/Gra Żółć/setup.exe");
    const QByteArray source = readFileAt(seeds.folder("good") + rel);
    QVERIFY(writeFileAt(seeds.folder("damaged") + rel, randomData(source.size() + 10, 9)));
    QVERIFY(writeFileAt(target + rel, source.left(150000)));

    DownloadManager manager;
    Recorder rec(&manager);
    manager.setDownloadLocation(target);
    manager.setDownloadDirectory(multiName);
    manager.setSeeds({seeds.url("damaged")});
    QList<DownloadFile> files;
    for (const DownloadFile &file : filesOf(multiTorrent)) {
        if (file.path == QLatin1String("setup.exe"))
            files << file;
    }
    QVERIFY(rec.fetch(files));
    QCOMPARE(rec.run.finished.size(), 1);
    QCOMPARE(rec.run.finished[0].error, DownloadManager::unexpectedAnswerError);
    QCOMPARE(rec.run.cleared, (QList<QPair<int, int>>{{0, 1}}));
    // What was on disk is untouched.
    QCOMPARE(readFileAt(target + rel), source.left(150000));
}

void TestDownloadManager::errorReplyWithBodyNeverReachesTheFile_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<qint64>("onDisk");
    QTest::newRow("404, resumed") << 404 << qint64(150000);
    QTest::newRow("500, resumed") << 500 << qint64(150000);
    QTest::newRow("503, from the start") << 503 << qint64(0);
    QTest::newRow("416, resumed") << 416 << qint64(150000);
}

void TestDownloadManager::errorReplyWithBodyNeverReachesTheFile()
{
    // A seed answers an error status with a body shaped like the range asked for (its
    // Content-Range and length, sent in pieces): not one byte of it reaches the game's file.
    QFETCH(int, status);
    QFETCH(qint64, onDisk);
    const QString rel = QStringLiteral("/Gra Żółć/setup.exe");
    const QByteArray source = readFileAt(seeds.folder("good") + rel);
    if (onDisk > 0)
        QVERIFY(writeFileAt(target + rel, source.left(onDisk)));

    DownloadManager manager;
    Recorder rec(&manager);
    manager.setDownloadLocation(target);
    manager.setDownloadDirectory(multiName);
    const QString seed = QStringLiteral("errbody/%1").arg(status);
    manager.setSeeds({seeds.url(seed)});
    QList<DownloadFile> files;
    for (const DownloadFile &file : filesOf(multiTorrent)) {
        if (file.path == QLatin1String("setup.exe"))
            files << file;
    }
    QVERIFY(rec.fetch(files));
    // The seed logs a request the client broke off once it sees the connection go.
    QTRY_COMPARE(seeds.requests(seed).size(), 1);
    const QList<WebSeeds::Request> asked = seeds.requests(seed);
    QVERIFY(asked.first().bytesSent > 0);
    QCOMPARE(rec.run.finished.size(), 1);
    QVERIFY(rec.run.finished[0].error != QNetworkReply::NoError);
    QCOMPARE(rec.run.cleared, (QList<QPair<int, int>>{{0, 1}}));
    QVERIFY(!readFileAt(target + rel).contains("EEEEEEEE"));
    QCOMPARE(readFileAt(target + rel), source.left(onDisk));
    // No progress was reported beyond what was on disk.
    for (const auto &p : rec.run.progress)
        QVERIFY(p[0].toLongLong() <= onDisk);
}

void TestDownloadManager::excludedSeedHostIsNeverAsked()
{
    DownloadManager manager;
    Recorder rec(&manager);
    manager.setExcludedSeedHost(QStringLiteral("127.0.0.9"));
    manager.setDownloadLocation(target);
    manager.setDownloadDirectory(multiName);
    // The host is matched in any case, anywhere in the URL.
    manager.setSeeds({seeds.url("excluded"), seeds.url("good")});
    QCOMPARE(manager.seedList(), QStringList{seeds.url("good")});
    QVERIFY(rec.fetch(filesOf(multiTorrent)));
    QCOMPARE(rec.run.cleared, (QList<QPair<int, int>>{{3, 3}}));
    QCOMPARE(seeds.requests("excluded").size(), 0);

    // Only excluded seeds: nothing is queued, only the end report comes.
    DownloadManager only;
    Recorder rec2(&only);
    only.setExcludedSeedHost(QStringLiteral("EXAMPLE.com"));
    only.setDownloadLocation(target);
    only.setSeeds({QStringLiteral("http://seeds.example.COM/g/")});
    QVERIFY(only.seedList().isEmpty());
    QVERIFY(rec2.fetch(filesOf(multiTorrent)));
    QCOMPARE(rec2.run.cleared, (QList<QPair<int, int>>{{0, 0}}));
    QVERIFY(rec2.run.started.isEmpty());

    // An empty excluded host excludes nothing.
    DownloadManager none;
    none.setExcludedSeedHost(QString());
    none.setSeeds({QStringLiteral("http://a/"), QStringLiteral("http://b/")});
    QCOMPARE(none.seedList().size(), 2);
}

void TestDownloadManager::seedUrlsAndDirectoryName()
{
    // The seed's trailing slash is not doubled, the folder and path are appended, and the
    // file is written under the folder; "/" and "\" leave the torrent's name.
    const QString dir = seeds.folder("damaged") + QStringLiteral("/My Game/data");
    QVERIFY(writeFileAt(dir + QStringLiteral("/x #1 100%.pak"), "payload"));
    DownloadManager manager;
    Recorder rec(&manager);
    manager.setDownloadLocation(target);
    manager.setDownloadDirectory(QStringLiteral("My/ Game"));
    QCOMPARE(manager.downloadDirectory(), QStringLiteral("My Game"));
    manager.setSeeds({seeds.url("damaged")});
    QVERIFY(rec.fetch({{QStringLiteral("data/x #1 100%.pak"), 7, 0}}));
    QCOMPARE(rec.run.cleared, (QList<QPair<int, int>>{{1, 1}}));
    QCOMPARE(seeds.requests("damaged").first().uri, QStringLiteral("/damaged/My Game/data/x #1 100%.pak"));
    QCOMPARE(readFileAt(target + QStringLiteral("/My Game/data/x #1 100%.pak")), QByteArray("payload"));

    DownloadManager names;
    names.setDownloadDirectory(QStringLiteral("a/b\\c"));
    QCOMPARE(names.downloadDirectory(), QStringLiteral("abc"));
}

void TestDownloadManager::localPathsStayInsideTheFolder_data()
{
    QTest::addColumn<QString>("directory");
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("usable");

    QTest::newRow("plain") << "Game" << "data/x.pak" << true;
    QTest::newRow("single file") << "" << "setup.exe" << true;
    QTest::newRow("dots inside names") << "Ga..me" << "a..b/..c" << true;
    QTest::newRow("parent component") << "Game" << "../x" << false;
    QTest::newRow("parent deeper") << "Game" << "data/../../x" << false;
    QTest::newRow("dot component") << "Game" << "./x" << false;
    QTest::newRow("absolute") << "" << "/etc/passwd" << false;
    QTest::newRow("empty component") << "Game" << "data//x" << false;
    QTest::newRow("trailing slash") << "Game" << "data/" << false;
    QTest::newRow("empty path") << "Game" << "" << false;
    QTest::newRow("drive letter") << "" << "C:/Windows/x.dll" << false;
    QTest::newRow("drive-relative") << "" << "C:x.dll" << false;
    QTest::newRow("backslash") << "Game" << "..\\..\\x" << false;
    QTest::newRow("directory ..") << ".." << "x" << false;
    QTest::newRow("directory .") << "." << "x" << false;
    QTest::newRow("directory drive") << "C:" << "x" << false;
}

void TestDownloadManager::localPathsStayInsideTheFolder()
{
    QFETCH(QString, directory);
    QFETCH(QString, path);
    QFETCH(bool, usable);
    const QString local = DownloadManager::localPath(QStringLiteral("/games"), directory, path);
    QCOMPARE(!local.isEmpty(), usable);
    if (usable)
        QVERIFY(QDir::cleanPath(local).startsWith(QStringLiteral("/games/")));
}

void TestDownloadManager::namesThatLeaveTheFolderAreSkipped()
{
    // The torrent's names try to leave the folder: those files are skipped with an open
    // error, nothing is written outside, and the next file still arrives.
    const QString inside = target + QStringLiteral("/in");
    QVERIFY(writeFileAt(seeds.folder("damaged") + QStringLiteral("/ok.bin"), "fine"));
    QVERIFY(writeFileAt(seeds.folder("damaged") + QStringLiteral("/../escape.bin"), "evil"));
    DownloadManager manager;
    Recorder rec(&manager);
    manager.setDownloadLocation(inside);
    manager.setSeeds({seeds.url("damaged")});
    QVERIFY(rec.fetch({{QStringLiteral("../escape.bin"), 4, 0},
                       {QStringLiteral("/tmp/abs.bin"), 4, 0},
                       {QStringLiteral("ok.bin"), 4, 0}}));
    QCOMPARE(rec.run.openErrors.size(), 2);
    QCOMPARE(rec.run.cleared, (QList<QPair<int, int>>{{1, 3}}));
    QVERIFY(!QFileInfo::exists(target + QStringLiteral("/escape.bin")));
    QCOMPARE(readFileAt(inside + QStringLiteral("/ok.bin")), QByteArray("fine"));
    QCOMPARE(seeds.requests("damaged").size(), 1);

    // A top folder of ".." is never used.
    DownloadManager parent;
    Recorder rec2(&parent);
    parent.setDownloadLocation(inside);
    parent.setDownloadDirectory(QStringLiteral(".."));
    parent.setSeeds({seeds.url("damaged")});
    QVERIFY(rec2.fetch({{QStringLiteral("ok.bin"), 4, 0}}));
    QCOMPARE(rec2.run.openErrors.size(), 1);
    QVERIFY(!QFileInfo::exists(target + QStringLiteral("/ok.bin")));
}

void TestDownloadManager::stopAllDuringTransfer()
{
    DownloadManager manager;
    Recorder rec(&manager);
    manager.setDownloadLocation(target);
    manager.setDownloadDirectory(multiName);
    manager.setSeeds({seeds.url("slow")});
    const QList<DownloadFile> files = filesOf(multiTorrent);
    manager.addFiles(files);
    QVERIFY(QTest::qWaitFor([&] { return !rec.run.progress.isEmpty(); }, 30000));
    QVERIFY(manager.isRunning());
    const int finishedBefore = int(rec.run.finished.size());
    manager.stopAll();
    QVERIFY(!manager.isRunning());
    QCOMPARE(rec.run.finished.size(), finishedBefore + 1);
    QCOMPARE(rec.run.finished.last().error, QNetworkReply::OperationCanceledError);
    QCOMPARE(rec.run.cleared.size(), 1);
    QCOMPARE(rec.run.cleared.first().second, 3);
    QVERIFY(rec.run.cleared.first().first < 3);
    // Nothing follows: the file was not put back.
    const int startedBefore = int(rec.run.started.size());
    QTest::qWait(300);
    QCOMPARE(rec.run.started.size(), startedBefore);
    QCOMPARE(rec.run.cleared.size(), 1);
}

void TestDownloadManager::diskWriteErrorStops()
{
    // A file that cannot take the data (a full device): the write error stops everything.
    const QString game = target + QLatin1Char('/') + multiName;
    QDir().mkpath(game + QStringLiteral("/data/mapy"));
    QVERIFY(QFile::link(QStringLiteral("/dev/full"), game + QStringLiteral("/data/mapy/świat.pak")));
    DownloadManager manager;
    Recorder rec(&manager);
    manager.setDownloadLocation(target);
    manager.setDownloadDirectory(multiName);
    manager.setSeeds({seeds.url("good")});
    QList<DownloadFile> files = filesOf(multiTorrent);
    std::sort(files.begin(), files.end(), [](const DownloadFile &a, const DownloadFile &b) {
        return a.path.endsWith(QStringLiteral(".pak")) > b.path.endsWith(QStringLiteral(".pak"));
    });
    QVERIFY(rec.fetch(files));
    QCOMPARE(rec.run.writeErrors.size(), 1);
    QCOMPARE(rec.run.cleared.size(), 1);
    QCOMPARE(rec.run.cleared.first(), qMakePair(0, 3));
    QCOMPARE(rec.run.finished.size(), 1);
    QCOMPARE(rec.run.finished.first().error, QNetworkReply::OperationCanceledError);
}

void TestDownloadManager::rejectedSeedIsNotAskedAgain()
{
    QVERIFY(writeFileAt(seeds.folder("damaged") + QStringLiteral("/r/f.bin"), "abcd"));
    QVERIFY(writeFileAt(seeds.folder("good") + QStringLiteral("/r/f.bin"), "abcd"));
    DownloadManager manager;
    Recorder rec(&manager);
    manager.setDownloadLocation(target);
    manager.setSeeds({seeds.url("damaged"), seeds.url("good")});
    manager.rejectSeedForFile(QStringLiteral("r/f.bin"), seeds.url("damaged"));
    QVERIFY(manager.hasSeedLeftFor(QStringLiteral("r/f.bin")));
    QVERIFY(rec.fetch({{QStringLiteral("r/f.bin"), 4, 0}}));
    QCOMPARE(seeds.requests("damaged").size(), 0);
    QCOMPARE(seeds.requests("good").size(), 1);
    QCOMPARE(manager.seedOfFile(QStringLiteral("r/f.bin")), seeds.url("good"));

    // With every seed rejected the file is reported as having no seed left, unasked.
    manager.rejectSeedForFile(QStringLiteral("r/f.bin"), seeds.url("good"));
    QVERIFY(!manager.hasSeedLeftFor(QStringLiteral("r/f.bin")));
    QFile::remove(target + QStringLiteral("/r/f.bin"));
    QVERIFY(rec.fetch({{QStringLiteral("r/f.bin"), 4, 0}}));
    QCOMPARE(rec.run.finished.last().error, DownloadManager::unexpectedAnswerError);
    QCOMPARE(rec.run.finished.last().seedsTried, 2);
    QCOMPARE(rec.run.finished.last().seedCount, 2);
    QCOMPARE(seeds.requests("good").size(), 1);
}

void TestDownloadManager::killedTransferResumes()
{
    // A process fetching the game is killed (SIGKILL) in the middle of the big file; a new
    // manager resumes from what is on disk, fetching at most 128 KiB of it again.
    const QString game = seeds.folder("good") + QStringLiteral("/Gra Żółć");
    const QString torrentFile = work.filePath(QStringLiteral("slow%1.torrent").arg(counter));
    QVERIFY(writeFileAt(torrentFile, makeTorrent(game, {seeds.url("slow")})));
    const QString big = target + QStringLiteral("/Gra Żółć/data/mapy/świat.pak");
    QProcess helper;
    helper.setProcessChannelMode(QProcess::ForwardedChannels);
    helper.start(QStringLiteral(BINARY_DIR "/tests/http/http_fetch_helper"), {torrentFile, target});
    QVERIFY(helper.waitForStarted());
    QVERIFY(QTest::qWaitFor([&] { return QFileInfo(big).size() > 700000; }, 60000));
    helper.kill();
    QVERIFY(helper.waitForFinished());
    QCOMPARE(helper.exitStatus(), QProcess::CrashExit);
    const qint64 partial = QFileInfo(big).size();
    QVERIFY(partial < 3 * 1048576 + 77);

    seeds.clearLogs();
    DownloadManager manager;
    Recorder rec(&manager);
    manager.setDownloadLocation(target);
    manager.setDownloadDirectory(multiName);
    manager.setSeeds({seeds.url("good")});
    QVERIFY(rec.fetch(filesOf(multiTorrent)));
    QCOMPARE(rec.run.cleared, (QList<QPair<int, int>>{{3, 3}}));
    const QByteArray source = readFileAt(game + QStringLiteral("/data/mapy/świat.pak"));
    QCOMPARE(readFileAt(big), source);
    for (const WebSeeds::Request &r : seeds.requests("good")) {
        if (r.uri.endsWith(QStringLiteral("świat.pak"))) {
            QCOMPARE(r.range, QStringLiteral("bytes=%1-").arg(partial - 131072));
            QCOMPARE(r.bytesSent, source.size() - partial + 131072);
        }
    }
}

void TestDownloadManager::fileUrlsAsWebSeedsGiveThem_data()
{
    QTest::addColumn<QString>("seed");
    QTest::addColumn<QString>("directory"); // the torrent's top folder; empty: a single file
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("url");

    QTest::newRow("folder, multi-file")
        << "http://h/games/" << "My Game" << "data/x.pak" << "http://h/games/My%20Game/data/x.pak";
    QTest::newRow("folder, single file")
        << "http://h/games/" << "" << "setup.exe" << "http://h/games/setup.exe";
    QTest::newRow("the file itself") << "http://h/files/setup-1.2.exe" << "" << "setup.exe"
                                     << "http://h/files/setup-1.2.exe";
    QTest::newRow("the file itself, with a query")
        << "https://h:8443/get?id=5&k=a%20b" << "" << "x.bin" << "https://h:8443/get?id=5&k=a%20b";
    QTest::newRow("names are encoded one by one")
        << "http://h/g/" << "Gra #1" << "a b/100%?.pak"
        << "http://h/g/Gra%20%231/a%20b/100%25%3F.pak";
    QTest::newRow("non-ASCII names")
        << "http://h/g/" << "Gra Żółć" << "świat.pak"
        << "http://h/g/Gra%20%C5%BB%C3%B3%C5%82%C4%87/%C5%9Bwiat.pak";
    QTest::newRow("the seed's own encoding stays")
        << "http://h/my%20games/" << "" << "a.bin" << "http://h/my%20games/a.bin";
    // The torrent's reader gives every seed of a torrent of several files its "/"; without
    // one, the torrent holds one file and the seed names it (a folder of one file included).
    QTest::newRow("a seed without its slash is the file, whatever the folder")
        << "http://h/games" << "G" << "a.bin" << "http://h/games";
}

void TestDownloadManager::fileUrlsAsWebSeedsGiveThem()
{
    QFETCH(QString, seed);
    QFETCH(QString, directory);
    QFETCH(QString, path);
    QFETCH(QString, url);
    QCOMPARE(TorrentMetadata::fileUrl(seed, directory, path).toString(QUrl::FullyEncoded), url);
}

void TestDownloadManager::failingSeedIsDroppedAndRests_data()
{
    QTest::addColumn<HostileServer::Behaviour>("behaviour");
    QTest::addColumn<int>("error"); // the hostile seed's failure as reported
    QTest::addColumn<qint64>("left"); // what it left of the file on disk

    QTest::newRow("silent") << HostileServer::Behaviour::Silent
                            << int(QNetworkReply::TimeoutError) << qint64(0);
    QTest::newRow("headers, data, then silence") << HostileServer::Behaviour::HeadersThenSilence
                                                 << int(QNetworkReply::TimeoutError)
                                                 << qint64(192 * 1024);
    QTest::newRow("a byte a second") << HostileServer::Behaviour::Trickle
                                     << int(QNetworkReply::TimeoutError) << qint64(-1);
    QTest::newRow("endless error page") << HostileServer::Behaviour::EndlessErrorBody
                                        << int(DownloadManager::unexpectedAnswerError) << qint64(0);
}

void TestDownloadManager::failingSeedIsDroppedAndRests()
{
    // A seed that stalls or answers an error beside a good one (nginx): the request is
    // dropped within the window, the file goes on from its length on disk at the good seed,
    // and the next file asks the good seed first, so the failing one is met once.
    QFETCH(HostileServer::Behaviour, behaviour);
    QFETCH(int, error);
    QFETCH(qint64, left);
    const QString rel = QStringLiteral("/Gra Żółć/data/mapy/świat.pak");
    const QByteArray source = readFileAt(seeds.folder("good") + rel);
    HostileServer hostile(behaviour);
    // Its 200 describes a file of this size, so that its data is taken until it stops.
    hostile.setDeclaredBytes(source.size());
    hostile.setPrefixBytes(192 * 1024);
    QVERIFY(hostile.port());
    const QString hostileSeed = hostile.url(QStringLiteral("/seed/")).toString();

    DownloadManager manager;
    Recorder rec(&manager);
    RequestLimits limits = manager.requestLimits();
    limits.stallMs = 1500;
    manager.setRequestLimits(limits);
    manager.setDownloadLocation(target);
    manager.setDownloadDirectory(multiName);
    manager.setSeeds({hostileSeed, seeds.url("good")});
    // The draw meets the failing seed first.
    for (quint32 s = 0;; ++s) {
        QRandomGenerator probe(s);
        if (probe.bounded(2u) == 0) {
            manager.setRandomSeed(s);
            break;
        }
    }
    QList<DownloadFile> files;
    for (const DownloadFile &file : filesOf(multiTorrent)) {
        if (file.path.endsWith(QStringLiteral("świat.pak")))
            files.prepend(file);
        else if (file.path == QLatin1String("setup.exe"))
            files.append(file);
    }
    QCOMPARE(files.size(), 2);
    QVERIFY(rec.fetch(files));

    QCOMPARE(rec.run.cleared, (QList<QPair<int, int>>{{2, 2}}));
    QCOMPARE(rec.run.finished.size(), 3);
    QCOMPARE(int(rec.run.finished[0].error), error);
    QCOMPARE(rec.run.finished[0].seedsTried, 1);
    QCOMPARE(hostile.connections(), 1);
    QVERIFY(manager.isSeedResting(hostileSeed));
    QVERIFY(!manager.isSeedResting(seeds.url("good")));
    // An endless body was not read on.
    QVERIFY2(hostile.bodyBytesSent() < 64 * 1048576, qPrintable(QString::number(hostile.bodyBytesSent())));

    const QList<WebSeeds::Request> good = seeds.requests("good");
    QCOMPARE(good.size(), 2);
    QVERIFY(good[0].uri.endsWith(QStringLiteral("świat.pak")));
    // Resumed from what the failing seed left, less the overlap.
    const qint64 resumedAt = left < 0 ? 0 : qMax<qint64>(0, left - DownloadManager::resumeOverlap);
    QCOMPARE(good[0].range, QStringLiteral("bytes=%1-").arg(resumedAt));
    QVERIFY(good[1].uri.endsWith(QStringLiteral("setup.exe")));
    const QByteArray arrived = readFileAt(target + rel);
    QCOMPARE(arrived.size(), source.size());
    QVERIFY(arrived.mid(resumedAt) == source.mid(resumedAt));
}

void TestDownloadManager::restingSeedIsStillAsked()
{
    // The only seed stalls: each file asks it all the same (a resting seed comes after the
    // others, never never), and each ends as a failure with no seed left, not as a cancel.
    HostileServer hostile(HostileServer::Behaviour::Silent);
    QVERIFY(hostile.port());
    DownloadManager manager;
    Recorder rec(&manager);
    RequestLimits limits = manager.requestLimits();
    limits.stallMs = 1000;
    manager.setRequestLimits(limits);
    manager.setDownloadLocation(target);
    manager.setSeeds({hostile.url(QStringLiteral("/seed/")).toString()});
    QVERIFY(rec.fetch({{QStringLiteral("a.bin"), 10, 0}, {QStringLiteral("b.bin"), 10, 0}}));
    QVERIFY(hostile.connections() >= 2);
    QCOMPARE(rec.run.finished.size(), 2);
    for (const auto &f : rec.run.finished) {
        QCOMPARE(f.error, QNetworkReply::TimeoutError);
        QCOMPARE(f.seedsTried, 1);
        QCOMPARE(f.seedCount, 1);
    }
    QCOMPARE(rec.run.cleared, (QList<QPair<int, int>>{{0, 2}}));

    // A new start asks every seed as if none had failed.
    QVERIFY(manager.isSeedResting(hostile.url(QStringLiteral("/seed/")).toString()));
    manager.setSeeds(manager.seedList());
    QVERIFY(!manager.isSeedResting(hostile.url(QStringLiteral("/seed/")).toString()));
}

QTEST_GUILESS_MAIN(TestDownloadManager)
#include "tst_downloadmanager.moc"
