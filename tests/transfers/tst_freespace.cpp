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
#include "library/listelement.h"
#include "mainwindow/gametransfers.h"
#include "torrent/torrentsession.h"

#include <QApplication>
#include <QDir>
#include <QFile>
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

private:
    // A fresh tmpfs of the given size; empty when it could not be mounted.
    QString mountTmpfs(qint64 bytes);

    QTemporaryDir dir;
    TestBed bed;
    QString torrentFile;
    QByteArray torrentBytes;
    QStringList mounts;
    int mountCount = 0;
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
    ListElement *entry = rig->games->addGameEntry(record, std::nullopt);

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

    ListElement entry(nullptr, rig->network.get());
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
    QVERIFY(bed.startTracker(dir.filePath(QStringLiteral("tracker"))));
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
    ListElement *entry = rig->games->addGameEntry(record, std::nullopt);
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
    QCOMPARE(entry->form()->findChild<QLabel *>(QStringLiteral("statusLabel"))->text(),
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

QTEST_MAIN(FreeSpaceTest)
#include "tst_freespace.moc"
