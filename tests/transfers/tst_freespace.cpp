// Free space before a game is started: what the game still needs against what the chosen
// folder's file system has free. The folders are small tmpfs file systems mounted inside the
// test's own mount namespace (the test runs under "unshare -m"; it refuses to mount anything
// in the host's namespace).

#include "testbed.h"
#include "transfersrig.h"

#include "http/downloadmanager.h"
#include "http/freespace.h"
#include "http/httpdownloadstatusdialog.h"
#include "http/httptransfer.h"
#include "http/torrentmetadata.h"
#include "http/transferformat.h"
#include "library/gamelist.h"
#include "library/gamerecord.h"
#include "../common/entryview.h"
#include "library/gameentry.h"
#include "mainwindow/gametransfers.h"
#include "torrent/torrentsession.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMessageBox>
#include <QNetworkAccessManager>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QVBoxLayout>
#include <QtTest>

#include <algorithm>
#include <memory>

#include <sys/mount.h>
#include <unistd.h>

namespace {

const QString account = QStringLiteral("gracz@example.com");
constexpr qint64 gameSize = 3000000;
constexpr qint64 mib = 1048576;
constexpr qint64 bigGameSize = 64 * mib;

QString nsLink(const char *path)
{
    return QFile::symLinkTarget(QString::fromLatin1(path));
}

// Puts `onDisk` bytes of the game's file into folder: written, or (sparse) a file of that
// length with nothing written.
bool placeGameFile(const QString &folder, qint64 onDisk, bool sparse)
{
    if (onDisk == 0)
        return true;
    QFile file(folder + QStringLiteral("/gra.bin"));
    if (!file.open(QIODevice::WriteOnly))
        return false;
    if (sparse)
        return file.resize(onDisk);
    return file.write(randomBytes(onDisk, 7)) == onDisk;
}

} // namespace

class FreeSpaceTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void stillNeededCountsWhatIsOnDisk_data();
    void stillNeededCountsWhatIsOnDisk();
    void startedGameMustFit_data();
    void startedGameMustFit();
    void httpTransferMustFit_data();
    void httpTransferMustFit();
    void diskFillingUpIsTheEntrysErrorAndKeepsTheData();
    void restoredGameWaitsOnItsEntryUntilItFits_data();
    void restoredGameWaitsOnItsEntryUntilItFits();
    void cancelWhileWaitingForSpaceDeletesWhatWasThere();

private:
    bool trackerRuns();
    // A seeder of a 64 MiB game on its own address; started once, for the rest of the run.
    bool bigGameSeeded();
    // A fresh tmpfs of the given size; empty when it could not be mounted.
    QString mountTmpfs(qint64 bytes);

    QTemporaryDir dir;
    TestBed bed;
    QString torrentFile;
    QByteArray torrentBytes;
    QStringList mounts;
    int mountCount = 0;
    bool trackerStarted = false;
    QString bigTorrent;
    QByteArray bigHashHex;
    std::unique_ptr<TransfersRig> rig;
    QString chosenFolder;
};

void FreeSpaceTest::initTestCase()
{
    // Mounting is only ever done in a namespace of the test's own.
    QVERIFY2(geteuid() == 0, "the test mounts tmpfs file systems: run it as root");
    QVERIFY2(nsLink("/proc/self/ns/mnt") != nsLink("/proc/1/ns/mnt"),
             "run the test in a mount namespace of its own (unshare -m)");
    QVERIFY(dir.isValid());
    const QString data = dir.filePath(QStringLiteral("dane/gra.bin"));
    QVERIFY(writeFile(data, randomBytes(gameSize, 5)));
    torrentFile = dir.filePath(QStringLiteral("gra.torrent"));
    QVERIFY(!bed.makeTorrent(data, torrentFile).isEmpty());
    QFile torrent(torrentFile);
    QVERIFY(torrent.open(QIODevice::ReadOnly));
    torrentBytes = torrent.readAll();
}

void FreeSpaceTest::init()
{
    rig = std::make_unique<TransfersRig>(account, dir.filePath(QStringLiteral("cache/konto")));
    rig->transfers->setDirectoryChooser(
        [this](QWidget *, const QString &, const QString &) { return chosenFolder; });
    HttpDownloadStatusDialog::setEnvironment(
        {{}, [this](QWidget *, const QString &, const QString &) { return chosenFolder; }});
}

void FreeSpaceTest::cleanup()
{
    rig.reset();
    for (const QString &mount : std::as_const(mounts))
        umount2(QFile::encodeName(mount).constData(), MNT_DETACH);
    mounts.clear();
}

bool FreeSpaceTest::trackerRuns()
{
    if (!trackerStarted)
        trackerStarted = bed.startTracker(dir.filePath(QStringLiteral("tracker")));
    return trackerStarted;
}

bool FreeSpaceTest::bigGameSeeded()
{
    if (!bigHashHex.isEmpty())
        return true;
    if (!trackerRuns())
        return false;
    const QString seedDir = dir.filePath(QStringLiteral("seed64"));
    if (!writeFile(seedDir + QStringLiteral("/gra64.bin"), randomBytes(bigGameSize, 11)))
        return false;
    const QString torrent = dir.filePath(QStringLiteral("gra64.torrent"));
    const QByteArray hashHex = bed.makeTorrent(seedDir + QStringLiteral("/gra64.bin"), torrent);
    if (hashHex.isEmpty() || !bed.allow(hashHex))
        return false;
    TestBed::SeedOptions fast;
    fast.tcpOnly = true;
    const QString address = QStringLiteral("127.0.13.2");
    if (bed.startSeeder(TestBed::Seeder::Libtorrent, address, torrent, seedDir, fast) < 0
        || !bed.waitForSeeder(hashHex, address))
        return false;
    bigTorrent = torrent;
    bigHashHex = hashHex;
    return true;
}

QString FreeSpaceTest::mountTmpfs(qint64 bytes)
{
    const QString path = dir.filePath(QStringLiteral("fs%1").arg(++mountCount));
    if (!QDir().mkpath(path))
        return QString();
    const QByteArray options = "size=" + QByteArray::number(bytes);
    if (mount("tmpfs", QFile::encodeName(path).constData(), "tmpfs", MS_NOSUID | MS_NODEV,
              options.constData())
        != 0)
        return QString();
    mounts << path;
    return path;
}

void FreeSpaceTest::stillNeededCountsWhatIsOnDisk_data()
{
    QTest::addColumn<qint64>("onDisk");
    QTest::addColumn<bool>("sparse");
    QTest::addColumn<qint64>("needed");

    QTest::newRow("nothing there") << qint64(0) << false << gameSize;
    QTest::newRow("a third written") << qint64(1000000) << false << gameSize - 1000000;
    QTest::newRow("whole file") << gameSize << false << qint64(0);
    QTest::newRow("a longer file counts as whole") << gameSize + 500000 << false << qint64(0);
    // The torrent library sizes files before it writes them: their length holds nothing.
    QTest::newRow("sparse file of full length") << gameSize << true << gameSize;
}

void FreeSpaceTest::stillNeededCountsWhatIsOnDisk()
{
    QFETCH(qint64, onDisk);
    QFETCH(bool, sparse);
    QFETCH(qint64, needed);
    const QString folder = mountTmpfs(16 * mib);
    QVERIFY(!folder.isEmpty());
    QVERIFY(placeGameFile(folder, onDisk, sparse));
    TorrentMetadata torrent;
    QVERIFY(torrent.parse(torrentBytes));
    QCOMPARE(FreeSpace::stillNeeded(torrent, folder), needed);

    const FreeSpace::Check check = FreeSpace::check(torrentBytes, folder);
    QCOMPARE(check.needed, needed);
    QVERIFY(check.available > 0 && check.available <= 16 * mib);
    // Data that is no torrent needs nothing here: adding it reports the error.
    QVERIFY(FreeSpace::check(QByteArray("no torrent"), folder).fits());
}

void FreeSpaceTest::startedGameMustFit_data()
{
    QTest::addColumn<qint64>("fileSystem");
    QTest::addColumn<qint64>("onDisk");
    QTest::addColumn<bool>("sparse");
    QTest::addColumn<bool>("added");

    QTest::newRow("too small: the box, nothing added") << 2 * mib << qint64(0) << false << false;
    QTest::newRow("large enough: added") << 8 * mib << qint64(0) << false << true;
    QTest::newRow("what is on disk already counts") << 4 * mib << qint64(2500000) << false << true;
    QTest::newRow("a sparse file of full length does not") << 2 * mib << gameSize << true << false;
}

void FreeSpaceTest::startedGameMustFit()
{
    QFETCH(qint64, fileSystem);
    QFETCH(qint64, onDisk);
    QFETCH(bool, sparse);
    QFETCH(bool, added);
    chosenFolder = mountTmpfs(fileSystem);
    QVERIFY(!chosenFolder.isEmpty());
    QVERIFY(placeGameFile(chosenFolder, onDisk, sparse));
    const qint64 freeBefore = FreeSpace::available(chosenFolder);

    GameRecord record;
    record.gameTitle = QStringLiteral("Gra");
    record.torrentUrl = QUrl::fromLocalFile(torrentFile).toString();
    record.user = account;
    GameEntry *entry = rig->games->addGameEntry(record, std::nullopt);

    ModalBoxes boxes;
    rig->transfers->actionClicked(entry);
    if (added) {
        QTRY_VERIFY_WITH_TIMEOUT(rig->session->contains(entry->infoHash()), 10000);
        QCOMPARE(entry->savePath(), chosenFolder);
        QVERIFY2(boxes.titles.isEmpty(), qPrintable(boxes.titles.join(QLatin1Char('|'))));
        return;
    }
    QTRY_VERIFY_WITH_TIMEOUT(!boxes.titles.isEmpty(), 10000);
    QCOMPARE(boxes.names, QStringList{QStringLiteral("noSpaceBox")});
    QCOMPARE(boxes.titles.first(), QStringLiteral("Brak miejsca na dysku"));
    // Both sizes, in the client's units.
    const QString text = boxes.texts.first();
    QVERIFY2(text.contains(QStringLiteral("2.86MB")), qPrintable(text));
    const TransferFormat::Formatted free = TransferFormat::formatSize(double(freeBefore));
    QVERIFY2(text.contains(free.value + free.unit), qPrintable(text));
    QVERIFY(text.contains(chosenFolder));
    // Nothing added; the entry is as before the start.
    QTest::qWait(200);
    QVERIFY(rig->session->torrents().isEmpty());
    QVERIFY(!entry->isTorrentContentFetched());
    QCOMPARE(entry->infoHash(), QByteArray(20, '\0'));
    QCOMPARE(entry->savePath(), GameRecord::notDownloadedMarker);
    QCOMPARE(entry->actionButtonText(), QStringLiteral("pobierz"));
}

void FreeSpaceTest::httpTransferMustFit_data()
{
    QTest::addColumn<qint64>("fileSystem");
    QTest::addColumn<bool>("fits");

    QTest::newRow("too small") << 2 * mib << false;
    QTest::newRow("large enough") << 8 * mib << true;
}

void FreeSpaceTest::httpTransferMustFit()
{
    QFETCH(qint64, fileSystem);
    QFETCH(bool, fits);
    chosenFolder = mountTmpfs(fileSystem);
    QVERIFY(!chosenFolder.isEmpty());

    GameEntry entry;
    entry.setGameTitle(QStringLiteral("Gra"));
    entry.setSavePath(GameRecord::notDownloadedMarker);
    entry.httpTransfer()->setTorrentData(torrentBytes);
    HttpDownloadStatusDialog *dialog =
        HttpDownloadStatusDialog::open(entry.httpTransfer(), entry.gameTitle(), nullptr);

    ModalBoxes boxes;
    dialog->findChild<QPushButton *>(QStringLiteral("startDownloadButton"))->click();
    QTRY_VERIFY_WITH_TIMEOUT(!boxes.names.isEmpty(), 10000);
    if (fits) {
        // Past the check: this torrent names no web seed, which is the next thing said.
        QCOMPARE(boxes.names, QStringList{QStringLiteral("noHttpSeedBox")});
        QCOMPARE(entry.savePath(), chosenFolder);
        return;
    }
    QCOMPARE(boxes.names, QStringList{QStringLiteral("noSpaceBox")});
    QVERIFY2(boxes.texts.first().contains(QStringLiteral("2.86MB")), qPrintable(boxes.texts.first()));
    QCOMPARE(entry.httpTransfer()->downloadLocation(), QString());
    QCOMPARE(entry.savePath(), GameRecord::notDownloadedMarker);
    QVERIFY(!entry.httpTransfer()->isRunning());
}

void FreeSpaceTest::diskFillingUpIsTheEntrysErrorAndKeepsTheData()
{
    // A real transfer from a slow seeder; the file system fills up behind the check.
    QVERIFY(trackerRuns());
    const QString seedDir = dir.filePath(QStringLiteral("seed"));
    QVERIFY(writeFile(seedDir + QStringLiteral("/pelna.bin"), randomBytes(gameSize, 9)));
    const QString torrent = dir.filePath(QStringLiteral("pelna.torrent"));
    const QByteArray hashHex = bed.makeTorrent(seedDir + QStringLiteral("/pelna.bin"), torrent);
    QVERIFY(!hashHex.isEmpty());
    QVERIFY(bed.allow(hashHex));
    TestBed::SeedOptions slow;
    slow.uploadLimit = 512 * 1024;
    slow.tcpOnly = true;
    const QString address = QStringLiteral("127.0.13.1");
    const int seeder = bed.startSeeder(TestBed::Seeder::Libtorrent, address, torrent, seedDir, slow);
    QVERIFY(seeder >= 0);
    QVERIFY(bed.waitForSeeder(hashHex, address));

    chosenFolder = mountTmpfs(4 * mib);
    QVERIFY(!chosenFolder.isEmpty());
    GameRecord record;
    record.gameTitle = QStringLiteral("Pełna");
    record.torrentUrl = QUrl::fromLocalFile(torrent).toString();
    record.user = account;
    GameEntry *entry = rig->games->addGameEntry(record, std::nullopt);
    ModalBoxes boxes;
    rig->transfers->actionClicked(entry);
    QTRY_VERIFY_WITH_TIMEOUT(rig->session->contains(entry->infoHash()), 10000);
    QVERIFY(boxes.names.isEmpty());
    // Something else takes what the game needed.
    QVERIFY(writeFile(chosenFolder + QStringLiteral("/inne.bin"), randomBytes(2 * mib, 3)));

    QTRY_VERIFY_WITH_TIMEOUT(
        [&] {
            rig->transfers->refresh();
            return entry->entryState() == EntryState::Failed;
        }(),
        60000);
    QVERIFY2(entry->statusLine().startsWith(QStringLiteral("błąd")), qPrintable(entry->statusLine()));
    QCOMPARE(entry->actionButtonText(), QStringLiteral("wznów"));
    QVERIFY(!rig->session->status(entry->infoHash())->error.isEmpty());
    // The reason in the client's words, not the library's.
    QCOMPARE(viewOf(entry)->form()->findChild<QLabel *>(QStringLiteral("statusLabel"))->text(),
             QStringLiteral("dysk jest pełny"));
    QVERIFY(QFile::exists(chosenFolder + QStringLiteral("/pelna.bin")));

    // Space freed, "wznów": the game downloads to the end from where it was, identical to
    // the seeder's.
    const int progressBefore = rig->session->status(entry->infoHash())->progressPpm;
    QVERIFY(progressBefore > 0);
    QVERIFY(QFile::remove(chosenFolder + QStringLiteral("/inne.bin")));
    rig->transfers->actionClicked(entry);
    const QByteArray infoHash = entry->infoHash();
    int lowestWhileDownloading = 1000000;
    QTRY_VERIFY_WITH_TIMEOUT(
        [&] {
            if (const auto st = rig->session->status(infoHash); st && st->state == TorrentState::Downloading)
                lowestWhileDownloading = std::min(lowestWhileDownloading, st->progressPpm);
            rig->transfers->refresh();
            return !rig->session->contains(infoHash);
        }(),
        60000);
    QVERIFY(entry->isDownloaded());
    // Nothing that had arrived was lost on the way.
    QVERIFY2(lowestWhileDownloading >= progressBefore,
             qPrintable(QStringLiteral("%1 < %2").arg(lowestWhileDownloading).arg(progressBefore)));
    QFile got(chosenFolder + QStringLiteral("/pelna.bin"));
    QVERIFY(got.open(QIODevice::ReadOnly));
    QVERIFY(got.readAll() == randomBytes(gameSize, 9));
    bed.stopSeeder(seeder);
}

void FreeSpaceTest::restoredGameWaitsOnItsEntryUntilItFits_data()
{
    QTest::addColumn<qint64>("onDisk"); // of the game, from the run before
    QTest::addColumn<qint64>("free");
    QTest::addColumn<QString>("statusLine"); // empty: the game fits and goes on at once
    QTest::addColumn<QString>("needed");

    QTest::newRow("nothing there yet") << qint64(0) << 16 * mib << "brak miejsca 0%" << "64.00MB";
    QTest::newRow("a quarter there") << 16 * mib << 16 * mib << "brak miejsca 25%" << "48.00MB";
    // Only what is missing counts: the game as a whole would not fit.
    QTest::newRow("three quarters there") << 48 * mib << 20 * mib << QString() << QString();
}

void FreeSpaceTest::restoredGameWaitsOnItsEntryUntilItFits()
{
    // After sign-in an unfinished game comes back into a folder whose file system has less
    // free than the game still needs: nothing is added or written, no box; the entry says it,
    // and "wznów" looks again once space is made.
    QFETCH(qint64, onDisk);
    QFETCH(qint64, free);
    QFETCH(QString, statusLine);
    QFETCH(QString, needed);
    QVERIFY(bigGameSeeded());
    const QByteArray game = randomBytes(bigGameSize, 11);

    // The file system holds what the run before wrote, something else, and the free space.
    const QString folder = mountTmpfs(onDisk + 64 * mib + free);
    QVERIFY(!folder.isEmpty());
    const QString gameFile = folder + QStringLiteral("/gra64.bin");
    if (onDisk > 0)
        QVERIFY(writeFile(gameFile, game.left(onDisk)));
    const QString filler = folder + QStringLiteral("/inne.bin");
    QVERIFY(writeFile(filler, QByteArray(64 * mib, 'x')));
    const qint64 freeBefore = FreeSpace::available(folder);
    QVERIFY2(freeBefore > 0 && freeBefore <= free, qPrintable(QString::number(freeBefore)));
    const QStringList filesBefore = QDir(folder).entryList(QDir::Files);

    // Each case its own account folder: no resume file of an earlier case.
    const QString accountDir = dir.filePath(QStringLiteral("konto%1").arg(mountCount));
    rig->transfers->setAccountDirectory([accountDir] { return accountDir; });
    QStringList lines;
    rig->transfers->setConsole([&](const QString &line) { lines << line; });
    auto watcher = std::make_unique<ModalBoxes>();
    ModalBoxes &boxes = *watcher;

    GameRecord record;
    record.gameTitle = QStringLiteral("Duża");
    record.torrentUrl = QUrl::fromLocalFile(bigTorrent).toString();
    record.user = account;
    record.savePath = folder;
    record.torrentName = QStringLiteral("gra64.bin");
    GameEntry *entry = rig->games->addGameEntry(record, std::nullopt);
    QLabel *speedLine = viewOf(entry)->form()->findChild<QLabel *>(QStringLiteral("statusLabel"));
    QPushButton *cancel = viewOf(entry)->form()->findChild<QPushButton *>(QStringLiteral("cancelAndDeleteBtn"));

    if (!statusLine.isEmpty()) {
        QTRY_VERIFY_WITH_TIMEOUT(entry->entryState() == EntryState::NoSpace, 10000);
        QCOMPARE(entry->statusLine(), statusLine);
        const TransferFormat::Formatted freeText =
            TransferFormat::formatSize(double(freeBefore));
        QCOMPARE(speedLine->text(),
                 QStringLiteral("potrzeba %1, wolne %2").arg(needed, freeText.value + freeText.unit));
        QVERIFY(speedLine->isVisibleTo(viewOf(entry)));
        QCOMPARE(entry->actionButtonText(), QStringLiteral("wznów"));
        QVERIFY(cancel->isVisibleTo(viewOf(entry)));
        // No box for a restore; the console names the game.
        QCOMPARE(boxes.names, QStringList());
        QCOMPARE(lines.filter(QStringLiteral("Za mało miejsca na dysku - Duża")).size(), 1);

        // The refresh loop leaves it waiting; nothing reaches the disk.
        for (int i = 0; i < 20; ++i)
            rig->transfers->refresh();
        QCOMPARE(entry->statusLine(), statusLine);
        QVERIFY(cancel->isVisibleTo(viewOf(entry)));
        QVERIFY(rig->session->torrents().isEmpty());
        QCOMPARE(QDir(folder).entryList(QDir::Files), filesBefore);
        QCOMPARE(QFileInfo(gameFile).size(), onDisk);
        QCOMPARE(FreeSpace::available(folder), freeBefore);

        // "wznów" while the space is still missing: the user asked, so a box says it.
        rig->transfers->actionClicked(entry);
        QCOMPARE(boxes.names, QStringList{QStringLiteral("noSpaceBox")});
        QCOMPARE(entry->statusLine(), statusLine);
        QVERIFY(rig->session->torrents().isEmpty());

        // Space made, "wznów": the game goes on.
        QVERIFY(QFile::remove(filler));
        rig->transfers->actionClicked(entry);
        QVERIFY(rig->session->contains(entry->infoHash()));
    } else {
        // The other file stays: the rest of the game fits in what was free.
        QTRY_VERIFY_WITH_TIMEOUT(rig->session->contains(entry->infoHash()), 10000);
        QVERIFY(entry->entryState() != EntryState::NoSpace);
    }
    QCOMPARE(entry->infoHash().toHex(), bigHashHex);
    QCOMPARE(boxes.names.size(), qsizetype(statusLine.isEmpty() ? 0 : 1));
    watcher.reset();

    // To the end, and the file is the seeder's.
    const QByteArray infoHash = entry->infoHash();
    QTRY_VERIFY_WITH_TIMEOUT(
        [&] {
            rig->transfers->refresh();
            return !rig->session->contains(infoHash);
        }(),
        120000);
    QVERIFY(entry->isDownloaded());
    QCOMPARE(entry->statusLine(), QStringLiteral("pobrano"));
    QFile got(gameFile);
    QVERIFY(got.open(QIODevice::ReadOnly));
    QVERIFY(got.readAll() == game);
}

void FreeSpaceTest::cancelWhileWaitingForSpaceDeletesWhatWasThere()
{
    // Space is freed the other way: the game is given up with its files. They are found from
    // the torrent file fetched at the restore, though the torrent never reached the session.
    const QString folder = mountTmpfs(2 * mib);
    QVERIFY(!folder.isEmpty());
    QVERIFY(placeGameFile(folder, mib, false));
    QVERIFY(writeFile(folder + QStringLiteral("/inne.bin"), QByteArray(512 * 1024, 'x')));
    GameRecord record;
    record.gameTitle = QStringLiteral("Gra");
    record.torrentUrl = QUrl::fromLocalFile(torrentFile).toString();
    record.user = account;
    record.savePath = folder;
    record.torrentName = QStringLiteral("gra.bin");
    GameEntry *entry = rig->games->addGameEntry(record, std::nullopt);
    QTRY_VERIFY_WITH_TIMEOUT(entry->entryState() == EntryState::NoSpace, 10000);

    ModalBoxes boxes(QStringLiteral("Tak (usuń także ściągnięte pliki z dysku)"));
    rig->transfers->cancelClicked(entry);
    QCOMPARE(boxes.names, QStringList{QStringLiteral("cancelBox")});
    QVERIFY(!QFile::exists(folder + QStringLiteral("/gra.bin")));
    QVERIFY(QFile::exists(folder + QStringLiteral("/inne.bin")));
    QCOMPARE(entry->statusLine(), QStringLiteral("nie pobrano"));
    QCOMPARE(entry->savePath(), GameRecord::notDownloadedMarker);
    QVERIFY(rig->session->torrents().isEmpty());
}

QTEST_MAIN(FreeSpaceTest)
#include "tst_freespace.moc"
