// The torrent session against a real tracker and real seeders on loopback.
#include "testbed.h"
#include "torrent/resumefile.h"
#include "torrent/torrentdisplay.h"
#include "torrent/torrentsession.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

namespace {

// Kept outside the test class because a Qt message handler is a plain function without an object.
// It gathers the messages of the whole run, so a test clears it right before the step whose
// messages it compares.
QStringList messages;
QtMessageHandler previousHandler = nullptr;

// Passes each message on to the handler that was there before, so it still reaches the test log.
void collect(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    messages << text;
    if (previousHandler)
        previousHandler(type, context, text);
}

// A bencoded byte string: the length in bytes, a colon and the bytes, so "abc" becomes "3:abc".
QByteArray bstr(const QByteArray &s)
{
    return QByteArray::number(s.size()) + ':' + s;
}

// Joins the raw 20-byte SHA-1 of each piece. mid() stops at the end of the data, so the last piece
// is hashed at its real length: 50000 bytes give three full pieces and one of 848 bytes, 80 bytes
// of hashes in all.
QByteArray pieceHashes(const QByteArray &content, int pieceLength)
{
    QByteArray pieces;
    for (qsizetype at = 0; at < content.size(); at += pieceLength)
        pieces += QCryptographicHash::hash(content.mid(at, pieceLength), QCryptographicHash::Sha1);
    return pieces;
}

// A v1 torrent written by hand, so that its names can be anything. files: path elements and
// length of each file; a single file when there is one file with no path.
struct CraftedFile {
    QList<QByteArray> path;
    qint64 length;
};
// The names go in byte for byte, so slashes, ".." and control characters survive. content must be
// the files back to back and as long as their lengths together, or the piece hashes do not fit the
// torrent. Bencoding wants dictionary keys in sorted order, which fixes the sequence here: "files"
// or "length", then "name", "piece length" and "pieces".
QByteArray craftTorrent(const QByteArray &name, const QList<CraftedFile> &files,
                        const QByteArray &content, const QString &announce)
{
    const int pieceLength = 16384;
    QByteArray info = "d";
    if (files.size() == 1 && files.first().path.isEmpty()) {
        info += "6:lengthi" + QByteArray::number(files.first().length) + 'e';
    } else {
        info += "5:filesl";
        for (const CraftedFile &f : files) {
            info += "d6:lengthi" + QByteArray::number(f.length) + "e4:pathl";
            for (const QByteArray &p : f.path)
                info += bstr(p);
            // One "e" closes the list of path elements and the other the dictionary of this file;
            // the list of files is closed after the loop.
            info += "ee";
        }
        info += 'e';
    }
    info += "4:name" + bstr(name) + "12:piece lengthi" + QByteArray::number(pieceLength) + 'e';
    info += "6:pieces" + bstr(pieceHashes(content, pieceLength)) + 'e';
    return "d8:announce" + bstr(announce.toUtf8()) + "4:info" + info + 'e';
}

// An unreadable file and an empty one both give an empty array, so callers that care must check
// the content.
QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The paths are relative and sorted, so that two lists can be compared directly. Hidden files are
// included to make stray ones show up. A directory that does not exist gives an empty list.
QStringList filesUnder(const QString &dir)
{
    QStringList out;
    QDirIterator it(dir, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext())
        out << QDir(dir).relativeFilePath(it.next());
    out.sort();
    return out;
}

} // namespace

// The tests share one tracker, one slow seeder and the data sets that initTestCase() builds, and
// each creates its own TorrentSession with save folders of its own. Seeders that a test starts for
// itself are stopped again by that test, so that a later one does not download from them by
// surprise.
class TstTorrentSession : public QObject {
    Q_OBJECT
public:
    struct DataSet {
        QString name;          // the torrent's name: its file or top folder
        QString seedDir;       // holds the file or folder
        QString torrentFile;
        QByteArray torrent;    // its bytes
        QByteArray hashHex;
        QStringList files;     // relative to the save path
    };

private slots:
    void initTestCase();
    void startUpAndLimits();
    void downloadsFromEachSeeder_data();
    void downloadsFromEachSeeder();
    void pauseStaysPausedUntilResumed();
    void removeKeepsOrDeletesFiles_data();
    void removeKeepsOrDeletesFiles();
    void closeWritesOneResumeFilePerTorrent();
    void resumeDataFollowsTheRunningDownload();
    void resumeFileDecidesTheCheck_data();
    void resumeFileDecidesTheCheck();
    void sameNamedTorrentsKeepTheirOwnResumeData();
    void resumeFileOfTheEarlierNamingIsRead();
    void removedTorrentLeavesNoResumeFile();
    void openedByHandLeavesNoResumeFile();
    void unencryptedSeederIsNeverConnected();
    void invalidTorrentDataAddsNothing_data();
    void invalidTorrentDataAddsNothing();
    void namesNeverLeaveTheirFolder_data();
    void namesNeverLeaveTheirFolder();
    void unusableSaveFolderShowsError();

private:
    DataSet makeSet(const QString &key, const QString &name, const QList<QPair<QString, qint64>> &files,
                    bool hybrid = false);
    bool waitFor(TorrentSession &session, const QByteArray &hash,
                 const std::function<bool(const TorrentStatus &)> &done, int timeoutMs,
                 TorrentStatus *last = nullptr);
    bool sameFiles(const DataSet &set, const QString &savePath);
    // A paused torrent still writes and checks the blocks that were on their way: true once
    // what it has stayed the same for quietMs (and, with quiet, quiet() held throughout).
    bool waitUntilSettled(TorrentSession &session, const QByteArray &hash, int quietMs,
                          const std::function<bool()> &quiet = {});
    QString dir(const QString &sub) const { return root.path() + QLatin1Char('/') + sub; }

    QTemporaryDir root;
    // Declared after root, so it is destroyed first: the tracker and the seeders are gone before
    // the temporary directory they work in is removed.
    TestBed bed;
    QMap<QString, DataSet> sets;
    int slowSeeder = -1;
    void writeResumeFiles();
    // Filled by writeResumeFiles.
    QString resumeAccount, resumeSavePath;
    // Index 0 belongs to the "single" set and index 1 to "multi"; resumeFileDecidesTheCheck()
    // relies on this order.
    QList<QByteArray> resumeHashes;
};

// Lets QFETCH carry the kind of seeder in a table column.
Q_DECLARE_METATYPE(TestBed::Seeder)

TstTorrentSession::DataSet TstTorrentSession::makeSet(const QString &key, const QString &name,
                                                      const QList<QPair<QString, qint64>> &files,
                                                      bool hybrid)
{
    // The data goes to seed/<key>/<name>, or to files below that when they have a path; an empty
    // path makes the name itself the file. Nothing is checked here: a failed step shows up as an
    // empty hash, which initTestCase() looks for.
    DataSet set;
    set.name = name;
    set.seedDir = dir(QStringLiteral("seed/") + key);
    // Raised before each file, so the files of one set are filled from different seeds and do not
    // repeat each other's content.
    quint32 seed = quint32(qHash(key));
    for (const auto &[path, size] : files) {
        const QString rel = path.isEmpty() ? name : name + QLatin1Char('/') + path;
        writeFile(set.seedDir + QLatin1Char('/') + rel, randomBytes(size, ++seed));
        set.files << rel;
    }
    // filesUnder() returns sorted lists, and the two are compared as a whole.
    set.files.sort();
    set.torrentFile = dir(QStringLiteral("torrents/") + key + QStringLiteral(".torrent"));
    QDir().mkpath(QFileInfo(set.torrentFile).absolutePath());
    set.hashHex = bed.makeTorrent(set.seedDir + QLatin1Char('/') + name, set.torrentFile, hybrid);
    set.torrent = readFile(set.torrentFile);
    // The tracker accepts only torrents on its whitelist, so the hash must be added before a
    // seeder or a session announces it.
    bed.allow(set.hashHex);
    return set;
}

void TstTorrentSession::initTestCase()
{
    previousHandler = qInstallMessageHandler(collect);
    QVERIFY(root.isValid());
    // Has to come before the first makeSet(), because the tracker's port is written into each
    // torrent.
    QVERIFY(bed.startTracker(dir(QStringLiteral("tracker"))));
    const qint64 MiB = 1024 * 1024;
    // The odd sizes here and below make the last piece shorter than the others and let pieces run
    // across the border between two files.
    sets[QStringLiteral("single")] = makeSet(QStringLiteral("single"), QStringLiteral("Gra jednoplikowa.bin"),
                                             {{QString(), 6 * MiB + 123}});
    sets[QStringLiteral("multi")] = makeSet(QStringLiteral("multi"), QStringLiteral("Gra ąę Żółw"),
                                            {{QStringLiteral("dane/świat 1.pak"), 3 * MiB + 5},
                                             {QStringLiteral("dane/małe.txt"), 777},
                                             {QStringLiteral("setup.exe"), 2 * MiB}});
    sets[QStringLiteral("hybrid")] = makeSet(QStringLiteral("hybrid"), QStringLiteral("Gra v1+v2"),
                                             {{QStringLiteral("a.bin"), 1 * MiB + 1},
                                              {QStringLiteral("b/c.bin"), 2 * MiB + 3}}, true);
    sets[QStringLiteral("slow")] = makeSet(QStringLiteral("slow"), QStringLiteral("Powolna gra"),
                                           {{QStringLiteral("archiwum.bin"), 24 * MiB}});
    sets[QStringLiteral("plain")] = makeSet(QStringLiteral("plain"), QStringLiteral("Bez szyfrowania.bin"),
                                            {{QString(), 3 * MiB}});
    // A v1 info-hash is 20 bytes, so 40 hex digits. make-torrent returns an empty hash when it
    // fails, and that is caught here for all sets at once, before the tests would fail in less
    // obvious ways.
    for (const DataSet &s : std::as_const(sets))
        QVERIFY2(s.hashHex.size() == 40, qPrintable(s.name));

    // One slow seeder serves the tests that need a download in progress.
    TestBed::SeedOptions slow;
    // At 1 MiB/s the 24 MiB of this set take about 24 s, which leaves time to pause, save or
    // remove in the middle. The seeder is not stopped by a test; it runs until TestBed is
    // destroyed.
    slow.uploadLimit = 1024 * 1024;
    const DataSet &s = sets[QStringLiteral("slow")];
    slowSeeder = bed.startSeeder(TestBed::Seeder::Libtorrent, QStringLiteral("127.0.4.20"),
                                 s.torrentFile, s.seedDir, slow);
    QVERIFY(slowSeeder >= 0);
    QVERIFY(bed.waitForSeeder(s.hashHex, QStringLiteral("127.0.4.20")));
}

// Asks for the status every 50 ms and waits with qWait(), which runs the event loop, so timers and
// signals of the session go on meanwhile. last receives the newest status even when the time runs
// out, so a failed test can report where the torrent stood. A torrent the session does not know
// counts as not done.
bool TstTorrentSession::waitFor(TorrentSession &session, const QByteArray &hash,
                                const std::function<bool(const TorrentStatus &)> &done,
                                int timeoutMs, TorrentStatus *last)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < timeoutMs) {
        const auto st = session.status(hash);
        if (st && last)
            *last = *st;
        if (st && done(*st))
            return true;
        QTest::qWait(50);
    }
    return false;
}

// Built on waitFor(), whose condition here restarts a timer whenever the byte count changes. last
// begins at -1, so the first look starts the quiet period. With quietMs at 2000, a block that
// lands after 1.5 s makes it begin anew. quiet() is called only when the byte count stayed the
// same, which matters when it has effects of its own. Gives up after 60 s.
bool TstTorrentSession::waitUntilSettled(TorrentSession &session, const QByteArray &hash,
                                         int quietMs, const std::function<bool()> &quiet)
{
    QElapsedTimer since;
    since.start();
    qint64 last = -1;
    return waitFor(session, hash, [&](const TorrentStatus &st) {
        if (st.totalWantedDone != last || (quiet && !quiet())) {
            last = st.totalWantedDone;
            since.restart();
        }
        return since.elapsed() >= quietMs;
    }, 60000);
}

bool TstTorrentSession::sameFiles(const DataSet &set, const QString &savePath)
{
    for (const QString &f : set.files) {
        const QByteArray want = fileDigest(set.seedDir + QLatin1Char('/') + f);
        const QByteArray got = fileDigest(savePath + QLatin1Char('/') + f);
        // An empty digest means that the seeder's own file could not be read. Without this check
        // two missing files would compare as equal.
        if (want.isEmpty() || want != got) {
            qWarning() << "differs:" << f;
            return false;
        }
    }
    return true;
}

// Goes through the display state, so a torrent with an error does not count as completed, whatever
// its state says.
static bool isCompleted(const TorrentStatus &s)
{
    return TorrentDisplay::displayState(s) == TorrentDisplayState::Completed;
}

void TstTorrentSession::startUpAndLimits()
{
    messages.clear();
    TorrentSession session;
    const QStringList expected{
        QStringLiteral("Default: "),
        QStringLiteral("ss.rate_limit_ip_overhead is ON"),
        QStringLiteral("ss.rate_limit_utp is ON"),
        QStringLiteral("After change: "),
        QStringLiteral("ss.rate_limit_ip_overhead is OFF"),
        QStringLiteral("ss.rate_limit_utp is OFF"),
        QStringLiteral("Change download: 4194304"),
    };
    // Only the first seven messages are compared, in their order; later ones are left open.
    // 4194304 is 4096 * 1024, and the upload limit below is 20 * 1024 = 20480.
    QCOMPARE(messages.mid(0, expected.size()), expected);
    QCOMPARE(session.downloadLimit(), 4194304);
    QCOMPARE(session.uploadLimit(), 20480);

    messages.clear();
    // Limits are set in KB/s and read back in bytes/s: 100 * 1024 = 102400. The message carries
    // the value in bytes.
    session.setUploadLimitKBps(100);
    QCOMPARE(session.uploadLimit(), 102400);
    QCOMPARE(messages, QStringList{QStringLiteral("Change upload: 102400")});
    session.setUploadLimitKBps(0);
    QCOMPARE(session.uploadLimit(), 0);  // no limit
    session.setMaxUploads(7);
    session.setMaxConnections(33);
    QCOMPARE(session.maxUploads(), 7);
    QCOMPARE(session.maxConnections(), 33);
    messages.clear();
    // The call is accepted but has no effect, and the one message must say so.
    session.setMaxHalfOpen(5);
    QCOMPARE(messages.size(), 1);
    QVERIFY(messages.first().contains(QStringLiteral("ignored")));

    TorrentSessionOptions saved;
    saved.downloadLimitKBps = 100;
    // Limits passed in the options hold from the start, in place of the default of 4194304.
    TorrentSession other(saved);
    QCOMPARE(other.downloadLimit(), 102400);
}

void TstTorrentSession::downloadsFromEachSeeder_data()
{
    QTest::addColumn<TestBed::Seeder>("kind");
    QTest::addColumn<QString>("set");
    QTest::addColumn<QString>("address");
    // Each row has an address of its own. waitForSeeder() looks for a peer at that address, so an
    // entry the tracker still holds for an earlier row's seeder cannot satisfy it.
    QTest::newRow("libtorrent, one file") << TestBed::Seeder::Libtorrent << "single" << "127.0.4.2";
    QTest::newRow("aria2c, one file") << TestBed::Seeder::Aria2 << "single" << "127.0.4.3";
    QTest::newRow("transmission, one file") << TestBed::Seeder::Transmission << "single" << "127.0.4.4";
    QTest::newRow("libtorrent, folder") << TestBed::Seeder::Libtorrent << "multi" << "127.0.4.5";
    QTest::newRow("transmission, folder") << TestBed::Seeder::Transmission << "multi" << "127.0.4.6";
    QTest::newRow("aria2c, folder") << TestBed::Seeder::Aria2 << "multi" << "127.0.4.7";
    // Known by its v1 hash, like every other client and tracker knows it.
    QTest::newRow("libtorrent, hybrid v1+v2") << TestBed::Seeder::Libtorrent << "hybrid" << "127.0.4.13";
}

void TstTorrentSession::downloadsFromEachSeeder()
{
    QFETCH(TestBed::Seeder, kind);
    QFETCH(QString, set);
    QFETCH(QString, address);
    const DataSet &s = sets[set];
    const int seeder = bed.startSeeder(kind, address, s.torrentFile, s.seedDir);
    QVERIFY(seeder >= 0);
    QVERIFY(bed.waitForSeeder(s.hashHex, address));

    TorrentSession session;
    // The row's name makes the save folder unique, so that a row does not find the files an
    // earlier one downloaded and complete without any transfer.
    const QString save = dir(QStringLiteral("save/") + QString::fromLatin1(QTest::currentDataTag()));
    // The resume path names a file that does not exist, which must be treated as having no resume
    // data and not as an error.
    const AddedTorrent added = session.addTorrent(s.torrent, save, dir(QStringLiteral("none.fastresume")));
    QCOMPARE(added.name, s.name);
    QCOMPARE(added.infoHash.toHex(), s.hashHex);
    QVERIFY(!added.resumeDataUsed);
    QVERIFY(session.contains(added.infoHash));
    // No resume file: the download starts at once, outside the library's queue.
    const auto first = session.status(added.infoHash);
    QVERIFY(first);
    QVERIFY(!first->autoManaged);

    TorrentStatus last;
    QVERIFY2(waitFor(session, added.infoHash, isCompleted, 120000, &last),
             qPrintable(QStringLiteral("state %1, %2 ppm, peers %3, error %4")
                            .arg(int(last.state)).arg(last.progressPpm).arg(last.numPeers).arg(last.error)));
    QCOMPARE(last.progressPercent(), 100);
    QVERIFY(sameFiles(s, save));
    // The list must match exactly, so leftovers such as partial or helper files in the save folder
    // fail the test too.
    QCOMPARE(filesUnder(save), s.files);

    // Leaving the session keeps the files.
    QVERIFY(session.remove(added.infoHash, TorrentSession::Files::Keep));
    QVERIFY(!session.contains(added.infoHash));
    QVERIFY(!session.statuses().contains(added.infoHash));
    // Deletion would run after remove() has returned, so the files get half a second to vanish
    // before they are compared again.
    QTest::qWait(500);
    QVERIFY(sameFiles(s, save));
    bed.stopSeeder(seeder);
}

void TstTorrentSession::pauseStaysPausedUntilResumed()
{
    const DataSet &s = sets[QStringLiteral("slow")];
    TorrentSession session;
    const QString save = dir(QStringLiteral("save/pause"));
    const QByteArray hash = session.addTorrent(s.torrent, save, QString()).infoHash;
    // Waits for real data, not just for the state, so that the pause falls into a running
    // transfer.
    QVERIFY(waitFor(session, hash, [](const TorrentStatus &st) {
        return TorrentDisplay::displayState(st) == TorrentDisplayState::Downloading && st.totalWantedDone > 0;
    }, 60000));

    // The panel's figures see the transfer.
    SessionFigures figures;
    // A rate needs two samples, so the first readings may still be zero. Up to 40 readings 250 ms
    // apart give it 10 s.
    for (int i = 0; i < 40 && figures.payloadDownloadRate <= 0; ++i) {
        QTest::qWait(250);
        figures = session.sessionFigures();
    }
    QVERIFY(figures.payloadDownloadRate > 0);
    QVERIFY(figures.downloadRate >= figures.payloadDownloadRate);
    QVERIFY(figures.numConnections >= 1);

    QVERIFY(session.pause(hash));
    TorrentStatus st;
    QVERIFY(waitFor(session, hash, [](const TorrentStatus &x) {
        return TorrentDisplay::displayState(x) == TorrentDisplayState::Paused;
    }, 10000, &st));
    // Both flags matter: with autoManaged still set the library's queue could start the torrent
    // again, and it would be shown as Queued.
    QVERIFY(st.paused && !st.autoManaged);

    // It stays paused: the library's queue does not start it again, nothing more arrives.
    QVERIFY(waitUntilSettled(session, hash, 1000));
    // Taken only once the count has settled. Blocks that were on their way still land after a
    // pause and would otherwise look like a download that goes on.
    const qint64 doneWhenPaused = session.status(hash)->totalWantedDone;
    QTest::qWait(3000);
    st = *session.status(hash);
    QCOMPARE(TorrentDisplay::displayState(st), TorrentDisplayState::Paused);
    QCOMPARE(st.totalWantedDone, doneWhenPaused);
    // Progress is counted in millionths. Below 1000000 the torrent is unfinished, so it stood
    // still because of the pause and not because nothing was left to fetch.
    QVERIFY(st.progressPpm < 1000000);

    QVERIFY(session.resume(hash));
    // Needs more bytes than at the pause, which shows that data flows again and not just that the
    // state changed.
    QVERIFY(waitFor(session, hash, [doneWhenPaused](const TorrentStatus &x) {
        return TorrentDisplay::displayState(x) == TorrentDisplayState::Downloading
            && x.totalWantedDone > doneWhenPaused;
    }, 30000));

    // Actions on a torrent that is gone do nothing.
    QVERIFY(session.remove(hash, TorrentSession::Files::Delete));
    QVERIFY(!session.pause(hash));
    QVERIFY(!session.resume(hash));
    QVERIFY(!session.remove(hash, TorrentSession::Files::Keep));
}

void TstTorrentSession::removeKeepsOrDeletesFiles_data()
{
    QTest::addColumn<bool>("deleteFiles");
    QTest::newRow("Tak: files stay") << false;
    QTest::newRow("Tak, usuń: files go") << true;
}

void TstTorrentSession::removeKeepsOrDeletesFiles()
{
    QFETCH(bool, deleteFiles);
    const DataSet &s = sets[QStringLiteral("slow")];
    TorrentSession session;
    const QString save = dir(QStringLiteral("save/remove-") + QString::number(deleteFiles));
    const QByteArray hash = session.addTorrent(s.torrent, save, QString()).infoHash;
    QVERIFY(waitFor(session, hash, [](const TorrentStatus &st) {
        return st.totalWantedDone > 0;
    }, 60000));
    const QString file = save + QLatin1Char('/') + s.files.first();
    // Counted bytes may not have reached the disk yet. Without this wait the case that deletes
    // would also pass for a file that was never there.
    QVERIFY(waitFor(session, hash, [&file](const TorrentStatus &) {
        return QFileInfo(file).size() > 0;
    }, 30000));

    QVERIFY(session.remove(hash, deleteFiles ? TorrentSession::Files::Delete : TorrentSession::Files::Keep));
    QVERIFY(!session.contains(hash));
    QVERIFY(!session.status(hash));
    QVERIFY(!session.torrents().contains(hash));
    QElapsedTimer t;
    t.start();
    // Deletion happens in the background, so this waits up to 15 s for the file to go. When files
    // are kept the condition is false at once, since the file exists and deleteFiles is false, and
    // the loop does not run.
    while (t.elapsed() < 15000 && QFile::exists(file) == deleteFiles)
        QTest::qWait(100);
    QCOMPARE(QFile::exists(file), !deleteFiles);
    QVERIFY(QDir(save).exists());  // the chosen folder itself stays
}

// Without a close: the resume file follows the download (after its check, periodically while it
// changes, at its pause), and a session started over it goes on from there without a check.
void TstTorrentSession::resumeDataFollowsTheRunningDownload()
{
    const DataSet &s = sets[QStringLiteral("slow")];
    const QString account = dir(QStringLiteral("cache/periodic"));
    const QString save = dir(QStringLiteral("save/periodic"));
    QVERIFY(QDir().mkpath(account));
    const qint64 pieceLength = bencodedValue(s.torrent, "piece length").toLongLong();
    const qint64 size = QFileInfo(s.seedDir + QLatin1Char('/') + s.files.first()).size();
    // The rounds below need room: three steps of two pieces each, and the game must still be
    // unfinished at the pause.
    QVERIFY(pieceLength > 0 && size > 4 * pieceLength);
    QString resumePath;
    qint64 doneAtPause = 0;
    {
        // Periodic writes are asked for by hand here: each write below has one cause.
        TorrentSessionOptions options;
        options.resumeDataPeriod = std::chrono::milliseconds(0);
        TorrentSession session(options);
        QStringList written;
        connect(&session, &TorrentSession::resumeFileWritten, &session,
                [&written](const QString &path) { written << path; });
        const AddedTorrent added = session.addGameTorrent(s.torrent, save, account, QString());
        resumePath = ResumeFile::path(account, s.name, added.infoHash);

        // The alert queue is polled, as the refresh loop does.
        auto poll = [&session](const std::function<bool()> &done) {
            return QTest::qWaitFor([&] { session.processAlerts(); return done(); }, 30000);
        };
        // The end of the check (of no files) writes the first one.
        QVERIFY(poll([&] { return written.contains(resumePath); }));

        // While the game arrives each periodic write keeps the file up with it.
        qint64 seen = 0;
        // Each round waits until the torrent has two pieces more than the last file recorded, then
        // requires the new file to hold at least one more. The slack of one piece is there because
        // the byte count includes blocks of unfinished pieces, while the file is judged by whole
        // pieces. If the last file held 3 pieces, the round waits for 5 and accepts 4 or more.
        for (int write = 0; write < 3; ++write) {
            QVERIFY(waitFor(session, added.infoHash, [&](const TorrentStatus &st) {
                return st.totalWantedDone >= seen + 2 * pieceLength;
            }, 60000));
            // Counted before the request, so the write it causes cannot be missed.
            const qsizetype before = written.size();
            QCOMPARE(session.saveChangedResumeData(), 1);
            QVERIFY(poll([&] { return written.size() > before; }));
            const qint64 now = resumeBytesDone(readFile(resumePath), pieceLength, size);
            QVERIFY2(now >= seen + pieceLength, qPrintable(QString("%1 after %2").arg(now).arg(seen)));
            seen = now;
        }
        QVERIFY(seen < size);

        // A pause writes it at once, paused, with everything the torrent has.
        QVERIFY(session.pause(added.infoHash));
        QVERIFY(waitFor(session, added.infoHash, [](const TorrentStatus &st) { return st.paused; }, 10000));
        const qint64 haveAtPause = session.status(added.infoHash)->totalWantedDone;
        // The file may still hold the last periodic write, so it is read again until it says
        // paused and has caught up, with the same slack of one piece as above.
        QVERIFY(poll([&] {
            const QByteArray data = readFile(resumePath);
            return bencodedValue(data, "paused") == "1"
                && resumeBytesDone(data, pieceLength, size) >= haveAtPause - pieceLength;
        }));
        // A paused torrent stops changing: once the blocks that were on their way have landed
        // (a write or two), there is nothing more to ask for and nothing more is written.
        qsizetype writesSeen = -1;
        QVERIFY(waitUntilSettled(session, added.infoHash, 2000, [&] {
            const bool quiet = session.saveChangedResumeData() == 0 && written.size() == writesSeen;
            writesSeen = written.size();
            return quiet;
        }));
        const qsizetype writesWhenPaused = written.size();
        doneAtPause = resumeBytesDone(readFile(resumePath), pieceLength, size);
        QVERIFY(doneAtPause < size);
        QTest::qWait(1000);
        // Asked again after a second of rest: 0 means that no torrent has anything new to save.
        // The checks after it make sure that the file was not written or altered in the meantime
        // either.
        QCOMPARE(session.saveChangedResumeData(), 0);
        QTest::qWait(500);
        session.processAlerts();
        QCOMPARE(written.size(), writesWhenPaused);
        QCOMPARE(resumeBytesDone(readFile(resumePath), pieceLength, size), doneAtPause);
        // Gone without a close, as after a crash: no resume file but the ones written so far.
    }
    QCOMPARE(filesUnder(account), QStringList{QFileInfo(resumePath).fileName()});

    // The next session takes it: no check of the files, it has all of it at once.
    TorrentSession session;
    session.resumeSession();
    // The name is passed this time, which makes the session look for the resume file; the first
    // time it was empty and no file was looked for.
    const AddedTorrent again = session.addGameTorrent(s.torrent, save, account, s.name);
    QVERIFY(again.resumeDataUsed);
    QCOMPARE(again.resumeFile, resumePath);
    const std::optional<TorrentStatus> first = session.status(again.infoHash);
    // The file was last written at the pause, so the torrent comes back paused and waits for
    // resume().
    QVERIFY(first && first->paused);
    QVERIFY(session.resume(again.infoHash));
    QList<TorrentState> states;
    QVERIFY(waitFor(session, again.infoHash, [&](const TorrentStatus &st) {
        // Records each change of state that the polling sees, so that a check of the files on the
        // way to downloading can be noticed afterwards.
        if (states.isEmpty() || states.last() != st.state)
            states << st.state;
        // More bytes than at the pause prove that the download went on from there and did not
        // begin again.
        return st.state == TorrentState::Downloading && st.totalWantedDone > doneAtPause;
    }, 60000));
    QVERIFY2(!states.contains(TorrentState::CheckingFiles), "the files were checked");

    // A game that leaves the session leaves no resume file behind.
    QVERIFY(session.remove(again.infoHash, TorrentSession::Files::Delete));
    QVERIFY(!QFile::exists(resumePath));
}

void TstTorrentSession::closeWritesOneResumeFilePerTorrent()
{
    // The work sits in a helper because resumeFileDecidesTheCheck() needs the same files when it
    // is run on its own.
    writeResumeFiles();
}

// Downloads two games, closes the session (one resume file each) and then changes a byte of the
// first game behind the library's back, so that only a check of its files would see it. Fills
// resumeAccount and resumeSavePath once it has all worked.
void TstTorrentSession::writeResumeFiles()
{
    const DataSet &one = sets[QStringLiteral("single")];
    const DataSet &two = sets[QStringLiteral("multi")];
    const int s1 = bed.startSeeder(TestBed::Seeder::Libtorrent, QStringLiteral("127.0.4.8"), one.torrentFile, one.seedDir);
    const int s2 = bed.startSeeder(TestBed::Seeder::Libtorrent, QStringLiteral("127.0.4.9"), two.torrentFile, two.seedDir);
    QVERIFY(bed.waitForSeeder(one.hashHex, QStringLiteral("127.0.4.8")));
    QVERIFY(bed.waitForSeeder(two.hashHex, QStringLiteral("127.0.4.9")));

    const QString account = dir(QStringLiteral("cache/gracz_example_pl"));
    const QString savePath = dir(QStringLiteral("save/resume"));
    QVERIFY(QDir().mkpath(account));
    QByteArray hashOne, hashTwo;
    {
        TorrentSession session;
        // Nothing to save: returns at once, writes nothing.
        QCOMPARE(session.saveResumeData(account), 0);
        session.resumeSession();
        // Games never added before: no resume file is looked for, they start at once.
        const AddedTorrent a = session.addGameTorrent(one.torrent, savePath, account, QString());
        const AddedTorrent b = session.addGameTorrent(two.torrent, savePath, account, QString());
        QVERIFY(!a.resumeDataUsed && !b.resumeDataUsed);
        QVERIFY(!session.status(a.infoHash)->autoManaged);
        hashOne = a.infoHash;
        hashTwo = b.infoHash;
        QVERIFY(waitFor(session, a.infoHash, isCompleted, 120000));
        QVERIFY(waitFor(session, b.infoHash, isCompleted, 120000));
        // A game cancelled just before the window closes gets no new resume file.
        const DataSet &slow = sets[QStringLiteral("slow")];
        const QByteArray gone = session.addTorrent(slow.torrent, savePath, QString()).infoHash;
        QVERIFY(waitFor(session, gone, [](const TorrentStatus &st) { return st.totalWantedDone > 0; }, 60000));
        // Removed before the save, so of the three torrents this session has had only two are
        // counted below.
        QVERIFY(session.remove(gone, TorrentSession::Files::Delete));
        QCOMPARE(session.saveResumeData(account), 2);
        // Saving for the close also pauses the whole session, so nothing changes after the files
        // are written.
        QVERIFY(session.isSessionPaused());
    }
    QStringList expected{ResumeFile::fileName(two.name, hashTwo), ResumeFile::fileName(one.name, hashOne)};
    expected.sort();
    QCOMPARE(filesUnder(account), expected);
    // A bencoded dictionary begins with "d"; this tells real resume data from an empty or broken
    // file.
    QVERIFY(readFile(ResumeFile::path(account, one.name, hashOne)).startsWith('d'));
    bed.stopSeeder(s1);
    bed.stopSeeder(s2);

    // A byte of the downloaded game changes behind the library's back: only a check sees it.
    const QString game = savePath + QLatin1Char('/') + one.files.first();
    QByteArray bytes = readFile(game);
    // XOR with a value other than zero changes the byte for certain, and the file keeps its size.
    // So only reading the content, and not a look at the size, can reveal it.
    bytes[bytes.size() / 2] = char(bytes.at(bytes.size() / 2) ^ 0x5a);
    QVERIFY(writeFile(game, bytes));
    QVERIFY(fileDigest(game) != fileDigest(one.seedDir + QLatin1Char('/') + one.files.first()));
    // Set last: a failed QVERIFY above returns first, so an empty resumeAccount tells that the
    // files are not ready.
    resumeAccount = account;
    resumeSavePath = savePath;
    resumeHashes = {hashOne, hashTwo};
}

void TstTorrentSession::resumeFileDecidesTheCheck_data()
{
    QTest::addColumn<QString>("content");  // own, empty, truncated, other, garbage
    QTest::addColumn<bool>("used");
    QTest::newRow("its own resume data: no check") << "own" << true;
    QTest::newRow("empty file") << "empty" << false;
    QTest::newRow("truncated") << "truncated" << false;
    QTest::newRow("another torrent's") << "other" << false;
    QTest::newRow("not bencoded") << "garbage" << false;
}

void TstTorrentSession::resumeFileDecidesTheCheck()
{
    QFETCH(QString, content);
    QFETCH(bool, used);
    if (resumeAccount.isEmpty()) {
        // Run on its own: the resume files are made here.
        writeResumeFiles();
        // A failed QVERIFY in the helper only leaves the helper, so the failure has to be looked
        // up here to end this row.
        if (QTest::currentTestFailed())
            return;
    }
    QVERIFY(!resumeAccount.isEmpty());
    const DataSet &one = sets[QStringLiteral("single")];
    const DataSet &two = sets[QStringLiteral("multi")];
    const QByteArray own = readFile(ResumeFile::path(resumeAccount, one.name, resumeHashes.at(0)));
    // Stays empty for the "empty" row, which has no branch below.
    QByteArray data;
    if (content == QLatin1String("own"))
        data = own;
    else if (content == QLatin1String("truncated"))
        data = own.left(own.size() / 2);
    else if (content == QLatin1String("other"))
        data = readFile(ResumeFile::path(resumeAccount, two.name, resumeHashes.at(1)));
    else if (content == QLatin1String("garbage"))
        data = QByteArrayLiteral("<html>resume</html>");
    // A copy outside the account's directory, so that the files from writeResumeFiles() stay
    // intact for the rows that follow.
    const QString resumePath = dir(QStringLiteral("resume-case.fastresume"));
    QVERIFY(writeFile(resumePath, data));

    // The tests that start a seeder of this set stop it again, so the damaged piece cannot be
    // fetched here. It stays damaged for the next row, and the progress stays below 100 percent.
    TorrentSession session;
    const AddedTorrent added = session.addTorrent(one.torrent, resumeSavePath, resumePath);
    QCOMPARE(added.resumeDataUsed, used);
    QCOMPARE(added.name, one.name);
    TorrentStatus st;
    // Settled: done with any check, in the library's queue no more.
    waitFor(session, added.infoHash, [](const TorrentStatus &x) {
        return x.state == TorrentState::Seeding
            || (x.state == TorrentState::Downloading && !x.paused);
    }, 60000, &st);
    if (used) {
        // Taken as complete from the resume data: the changed byte was not read.
        QCOMPARE(st.state, TorrentState::Seeding);
        QCOMPARE(st.progressPpm, 1000000);
    } else {
        // Checked: the changed piece is missing, the rest was found on disk.
        QCOMPARE(st.state, TorrentState::Downloading);
        // Above 900000 means that the content on disk was found again although the resume data was
        // refused; starting from nothing would give 0.
        QVERIFY(st.progressPpm > 900000);
        QVERIFY(st.progressPpm < 1000000);
    }
}

void TstTorrentSession::sameNamedTorrentsKeepTheirOwnResumeData()
{
    // Two games whose torrents carry the same name ("setup.bin"), with different content.
    const QString account = dir(QStringLiteral("same-name/cache"));
    QVERIFY(QDir().mkpath(account));
    QList<QByteArray> torrents;
    for (quint32 seed : {11u, 12u}) {
        const QByteArray content = randomBytes(50000, seed);
        // The empty path makes it a single-file torrent. The name is the same in both rounds, and
        // only the content, and through it the info-hash, differs.
        torrents << craftTorrent("setup.bin", {{{}, content.size()}}, content, bed.announceUrl());
    }
    QList<QByteArray> hashes;
    {
        TorrentSession session;
        for (int i = 0; i < torrents.size(); ++i) {
            const QString save = dir(QStringLiteral("same-name/save%1").arg(i));
            const AddedTorrent added = session.addGameTorrent(torrents.at(i), save, account, QString());
            QCOMPARE(added.name, QStringLiteral("setup.bin"));
            hashes << added.infoHash;
        }
        QVERIFY(hashes.at(0) != hashes.at(1));
        // Downloading is reached after the first check, so both torrents have a settled state to
        // save.
        for (const QByteArray &hash : std::as_const(hashes)) {
            QVERIFY(waitFor(session, hash, [](const TorrentStatus &st) {
                return st.state == TorrentState::Downloading;
            }, 30000));
        }
        QCOMPARE(session.saveResumeData(account), 2);
    }
    // One file each.
    QCOMPARE(filesUnder(account).size(), 2);

    // Added again (the entries now know the name), each finds its own resume data.
    TorrentSession session;
    for (int i = 0; i < torrents.size(); ++i) {
        const QString save = dir(QStringLiteral("same-name/save%1").arg(i));
        const AddedTorrent added =
            session.addGameTorrent(torrents.at(i), save, account, QStringLiteral("setup.bin"));
        QVERIFY2(added.resumeDataUsed, qPrintable(added.resumeFile));
        // Each torrent must get the file that carries its own hash, in the order in which they
        // were added.
        QCOMPARE(added.resumeFile, ResumeFile::path(account, added.name, hashes.at(i)));
    }
}

void TstTorrentSession::resumeFileOfTheEarlierNamingIsRead()
{
    const QString account = dir(QStringLiteral("earlier-naming/cache"));
    QVERIFY(QDir().mkpath(account));
    const QByteArray content = randomBytes(40000, 21);
    const QByteArray torrent = craftTorrent("Gra: Edycja", {{{}, content.size()}}, content, bed.announceUrl());
    const QString save = dir(QStringLiteral("earlier-naming/save"));
    QByteArray hash;
    {
        TorrentSession session;
        hash = session.addGameTorrent(torrent, save, account, QString()).infoHash;
        QVERIFY(waitFor(session, hash, [](const TorrentStatus &st) {
            return st.state == TorrentState::Downloading;
        }, 30000));
        QCOMPARE(session.saveResumeData(account), 1);
    }
    // What an earlier version left: the same data under the torrent's name alone.
    const QString current = ResumeFile::path(account, QStringLiteral("Gra: Edycja"), hash);
    const QString earlier = ResumeFile::legacyPath(account, QStringLiteral("Gra: Edycja"));
    // The two paths differ in more than the hash: the older naming keeps the colon, the current
    // one turns it into an underscore. After the rename only the older file is left, so it is the
    // only place the data can come from.
    QVERIFY(QFile::rename(current, earlier));
    QCOMPARE(filesUnder(account), QStringList{QStringLiteral("Gra: Edycja.fastresume")});

    TorrentSession session;
    const AddedTorrent added = session.addGameTorrent(torrent, save, account, QStringLiteral("Gra: Edycja"));
    QVERIFY(added.resumeDataUsed);
    // Reports the file that was really read, not the one that will be written next.
    QCOMPARE(added.resumeFile, earlier);
    // The next close writes the file of the current naming.
    QVERIFY(waitFor(session, hash, [](const TorrentStatus &st) {
        return st.state == TorrentState::Downloading;
    }, 30000));
    QCOMPARE(session.saveResumeData(account), 1);
    QVERIFY(QFile::exists(current));
}

// A torrent that leaves the session takes its resume files along, that of the earlier naming
// too: a later download of the game must not pick up what they say. Another torrent's file of
// the same name stays.
void TstTorrentSession::removedTorrentLeavesNoResumeFile()
{
    const QString account = dir(QStringLiteral("removed/cache"));
    QVERIFY(QDir().mkpath(account));
    const QByteArray content = randomBytes(40000, 22);
    const QByteArray torrent = craftTorrent("Gra usunięta", {{{}, content.size()}}, content, bed.announceUrl());
    const QString save = dir(QStringLiteral("removed/save"));
    QByteArray hash;
    {
        TorrentSession session;
        hash = session.addGameTorrent(torrent, save, account, QString()).infoHash;
        QVERIFY(waitFor(session, hash, [](const TorrentStatus &st) {
            return st.state == TorrentState::Downloading;
        }, 30000));
        QCOMPARE(session.saveResumeData(account), 1);
    }
    const QString current = ResumeFile::path(account, QStringLiteral("Gra usunięta"), hash);
    const QString earlier = ResumeFile::legacyPath(account, QStringLiteral("Gra usunięta"));
    // Both namings of this torrent's data: a run of the earlier version, then one of this.
    QVERIFY(QFile::copy(current, earlier));

    // In the first round both files hold this torrent's data, so removing it must delete both. For
    // the second round the older file is written anew with another info-hash; the name still
    // matches, but it has to survive. So the decision rests on the hash inside the file and not on
    // its name.
    for (const bool ours : {true, false}) {
        if (!ours) {
            // The earlier file holds another torrent's data.
            const QByteArray other(20, '\x42');
            // Leaves its scope, and is flushed and closed by that, before the session below looks
            // at it.
            QFile file(earlier);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("d11:file-format22:libtorrent resume file9:info-hash20:" + other + "e");
        }
        TorrentSession session;
        const AddedTorrent added = session.addGameTorrent(torrent, save, account, QStringLiteral("Gra usunięta"));
        QCOMPARE(added.infoHash, hash);
        QVERIFY(session.remove(hash, TorrentSession::Files::Keep));
        QVERIFY(!QFile::exists(current));
        // Gone in the round where it was this torrent's own, still there in the other.
        QCOMPARE(QFile::exists(earlier), !ours);
    }
}

// A torrent file the user opened by hand gets no resume file: nothing would ever read it.
void TstTorrentSession::openedByHandLeavesNoResumeFile()
{
    const DataSet &s = sets[QStringLiteral("slow")];
    const QString account = dir(QStringLiteral("by-hand/cache"));
    QVERIFY(QDir().mkpath(account));
    TorrentSession session;
    // No account directory is handed over here, unlike addGameTorrent(), so the torrent has no
    // place for a resume file.
    const AddedTorrent added = session.addTorrentFile(s.torrentFile, dir(QStringLiteral("by-hand/save")));
    QVERIFY(waitFor(session, added.infoHash, [](const TorrentStatus &st) {
        return st.state == TorrentState::Downloading;
    }, 30000));
    // The torrent is in the session and running, yet it does not count as one to save.
    QCOMPARE(session.saveResumeData(account), 0);
    QCOMPARE(filesUnder(account), QStringList());
}

void TstTorrentSession::unencryptedSeederIsNeverConnected()
{
    const DataSet &s = sets[QStringLiteral("plain")];
    TestBed::SeedOptions plain;
    plain.encrypted = false;
    const int seeder = bed.startSeeder(TestBed::Seeder::Libtorrent, QStringLiteral("127.0.4.10"),
                                       s.torrentFile, s.seedDir, plain);
    QVERIFY(bed.waitForSeeder(s.hashHex, QStringLiteral("127.0.4.10")));

    TorrentSession session;
    const QString save = dir(QStringLiteral("save/plain"));
    const QByteArray hash = session.addTorrent(s.torrent, save, QString()).infoHash;
    QElapsedTimer t;
    t.start();
    // That nothing connects can only be shown by watching for a while. The tracker already lists
    // the seeder, so the session has a peer to try during these 8 s; any payload or connected seed
    // fails the test at once.
    while (t.elapsed() < 8000) {
        const auto st = session.status(hash);
        QVERIFY(st);
        QCOMPARE(st->totalPayloadDownload, 0);
        QCOMPARE(st->numSeeds, 0);
        QTest::qWait(100);
    }
    bed.stopSeeder(seeder);

    // The same torrent from a seeder that speaks encryption arrives.
    const int encrypted = bed.startSeeder(TestBed::Seeder::Libtorrent, QStringLiteral("127.0.4.11"),
                                          s.torrentFile, s.seedDir);
    QVERIFY(bed.waitForSeeder(s.hashHex, QStringLiteral("127.0.4.11")));
    session.resume(hash);  // announces at once
    QVERIFY(waitFor(session, hash, isCompleted, 60000));
    QVERIFY(sameFiles(s, save));
    bed.stopSeeder(encrypted);
}

void TstTorrentSession::invalidTorrentDataAddsNothing_data()
{
    QTest::addColumn<QByteArray>("data");
    const QByteArray good = sets[QStringLiteral("single")].torrent;
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("HTML error page") << QByteArrayLiteral("<html><body>404</body></html>");
    // Real torrent bytes cut in half: they begin correctly, so a look at the first bytes would not
    // be enough to refuse them.
    QTest::newRow("truncated torrent") << good.left(good.size() / 2);
    QTest::newRow("bencoded, no info") << QByteArrayLiteral("d8:announce3:abce");
    QTest::newRow("info without pieces") << QByteArrayLiteral("d4:infod6:lengthi5e4:name1:aee");
}

void TstTorrentSession::invalidTorrentDataAddsNothing()
{
    QFETCH(QByteArray, data);
    TorrentSession session;
    QVERIFY_THROWS_EXCEPTION(TorrentError, session.addTorrent(data, dir(QStringLiteral("save/bad")), QString()));
    // What the application's exception guard catches.
    try {
        // The same call again, caught through the base class: the error must derive from
        // std::exception and carry a text that can be shown.
        session.addTorrent(data, dir(QStringLiteral("save/bad")), QString());
        QFAIL("no exception");
    } catch (const std::exception &e) {
        QVERIFY(qstrlen(e.what()) > 0);
    }
    // Both attempts failed, and neither may leave a half-added torrent in the session.
    QVERIFY(session.torrents().isEmpty());
    QVERIFY(session.statuses().isEmpty());
}

void TstTorrentSession::namesNeverLeaveTheirFolder_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<QList<QByteArray>>("path");  // empty: a single-file torrent
    QTest::newRow("climbing name") << QByteArray("../../ucieczka") << QList<QByteArray>{};
    QTest::newRow("backslashes") << QByteArray("..\\..\\ucieczka") << QList<QByteArray>{};
    QTest::newRow("parent only") << QByteArray("..") << QList<QByteArray>{};
    QTest::newRow("absolute") << QByteArray("/tmp/ucieczka") << QList<QByteArray>{};
    QTest::newRow("control characters") << QByteArray("gra\x01\n\x1f") << QList<QByteArray>{};
    QTest::newRow("climbing file path") << QByteArray("gra")
                                        << QList<QByteArray>{"..", "..", "ucieczka.txt"};
    QTest::newRow("slash in file path element") << QByteArray("gra")
                                                << QList<QByteArray>{"a/../../ucieczka.txt"};
}

void TstTorrentSession::namesNeverLeaveTheirFolder()
{
    QFETCH(QByteArray, name);
    QFETCH(QList<QByteArray>, path);
    const QString tag = QString::number(qHash(QTest::currentDataTag()));
    const QString caseDir = dir(QStringLiteral("names/") + tag);
    // Three levels deep on purpose. A name such as "../../ucieczka" would climb from save/in/here
    // to save/ucieczka, which is outside the save path but still inside the case's directory,
    // where the search at the end finds it.
    const QString save = caseDir + QStringLiteral("/save/in/here");
    const QString account = caseDir + QStringLiteral("/cache/konto");
    const QString seedData = caseDir + QStringLiteral("/seed");
    QVERIFY(QDir().mkpath(save) && QDir().mkpath(account) && QDir().mkpath(seedData));
    const QByteArray content = randomBytes(100000, quint32(qHash(name)));
    const QByteArray torrent = craftTorrent(name, {{path, content.size()}}, content, bed.announceUrl());
    const QString torrentFile = caseDir + QStringLiteral("/game.torrent");
    QVERIFY(writeFile(torrentFile, torrent));
    QVERIFY(writeFile(caseDir + QStringLiteral("/content"), content));

    TorrentSession session;
    AddedTorrent added;
    // A refusal is a valid outcome too, as long as it is complete, so the test ends there without
    // a failure.
    try {
        added = session.addGameTorrent(torrent, save, account, QString());
    } catch (const TorrentError &) {
        // Refused as a whole (a name that is nothing once cleaned): nothing added or written.
        QVERIFY(session.torrents().isEmpty());
        QCOMPARE(filesUnder(save), QStringList());
        return;
    }
    // The cleaned names differ from those in the torrent, so the content is placed where
    // libtorrent will look for it; otherwise the seeder would have nothing to offer.
    QVERIFY(bed.layout(torrentFile, seedData, caseDir + QStringLiteral("/content")));
    QVERIFY(!added.name.contains(QLatin1Char('/')));
    const QString resume = ResumeFile::path(account, added.name, added.infoHash);
    QCOMPARE(QFileInfo(resume).absolutePath(), QFileInfo(account).absoluteFilePath());

    // These torrents do not come from makeSet(), so their hash is not on the whitelist yet. The
    // session may have announced before it was, which is why it is resumed further down to
    // announce again.
    bed.allow(added.infoHash.toHex());
    const int seeder = bed.startSeeder(TestBed::Seeder::Libtorrent, QStringLiteral("127.0.4.12"), torrentFile, seedData);
    QVERIFY(bed.waitForSeeder(added.infoHash.toHex(), QStringLiteral("127.0.4.12")));
    session.resume(added.infoHash);
    QVERIFY(waitFor(session, added.infoHash, isCompleted, 60000));
    QCOMPARE(session.saveResumeData(account), 1);
    bed.stopSeeder(seeder);

    // Everything the client wrote is under the save path or in the account's directory.
    const QStringList saved = filesUnder(save);
    // The name the file got is left open; there must be one file, and its content must match the
    // whole torrent.
    QCOMPARE(saved.size(), 1);
    QCOMPARE(readFile(save + QLatin1Char('/') + saved.first()), content);
    QCOMPARE(filesUnder(account), QStringList{QFileInfo(resume).fileName()});
    QStringList elsewhere = filesUnder(caseDir);
    // Drops what is expected: the two folders the client may write to, and what the test itself
    // and its seeder put there. Whatever remains was written where it should not be.
    elsewhere.removeIf([](const QString &f) {
        return f.startsWith(QLatin1String("save/in/here/")) || f.startsWith(QLatin1String("cache/konto/"))
            || f.startsWith(QLatin1String("seed/")) || f.startsWith(QLatin1String("seeder-"))
            || f == QLatin1String("game.torrent") || f == QLatin1String("content");
    });
    QCOMPARE(elsewhere, QStringList());
    // The absolute name points outside the case's directory, so the list above could not show it.
    QVERIFY(!QFile::exists(QStringLiteral("/tmp/ucieczka")));
}

void TstTorrentSession::unusableSaveFolderShowsError()
{
    const DataSet &s = sets[QStringLiteral("slow")];
    // The chosen folder is gone and a file stands in its place.
    const QString blocker = dir(QStringLiteral("save/blocker"));
    // No folder can be created below a plain file, so each write of the torrent fails.
    QVERIFY(writeFile(blocker, "not a folder"));
    TorrentSession session;
    const QByteArray hash = session.addTorrent(s.torrent, blocker + QStringLiteral("/gry"), QString()).infoHash;
    TorrentStatus st;
    QVERIFY(waitFor(session, hash, [](const TorrentStatus &x) { return !x.error.isEmpty(); }, 60000, &st));
    QCOMPARE(TorrentDisplay::displayState(st), TorrentDisplayState::Failed);
    // The session carries on: resume tries again (and fails again), removal works.
    QVERIFY(session.resume(hash));
    QVERIFY(waitFor(session, hash, [](const TorrentStatus &x) { return !x.error.isEmpty(); }, 60000));
    QVERIFY(session.remove(hash, TorrentSession::Files::Delete));
    // Removing with Delete must not touch the file that stood in the way, since it is not part of
    // the torrent.
    QCOMPARE(readFile(blocker), QByteArrayLiteral("not a folder"));
}

QTEST_GUILESS_MAIN(TstTorrentSession)
#include "tst_torrentsession.moc"
