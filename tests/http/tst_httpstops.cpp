// An HTTP-mode transfer that stops by itself says why, on the entry and in the dialog, and
// resumes from what is on disk once the cause is gone: a disk that fills up during the
// transfer, a read-only folder, a file name the client refuses. The folders are small tmpfs
// file systems mounted in the test's own mount namespace (the test runs under "unshare -m";
// it refuses to mount anything in the host's namespace).
#include "http/downloadmanager.h"
#include "http/httpdownloadstatusdialog.h"
#include "http/httptransfer.h"
#include "library/gamerecord.h"
#include "library/listelement.h"
#include "entrydialogs.h"
#include "webseeds.h"

#include <QtTest>
#include <QApplication>
#include <QLabel>
#include <QNetworkAccessManager>
#include <QPushButton>

#include <sys/mount.h>
#include <unistd.h>

namespace {

QString nsLink(const char *path)
{
    return QFile::symLinkTarget(QString::fromLatin1(path));
}

} // namespace

// Each test picks a folder, writes its torrent under the damaged seed, then runs makeEntry,
// openDetails and press in that order, because press and dialogReason look their widgets up in the
// dialog that openDetails brings up. After that it waits on the transfer's state and compares what
// the entry and the dialog say.
class TestHttpStops : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void diskFillingUpStopsAndResumes();
    void readOnlyFolderSaysSo();
    void refusedNameSaysSo();

private:
    QString mountTmpfs(qint64 bytes);
    std::unique_ptr<ShownEntry> makeEntry(const QString &torrentName);
    bool openDetails(ShownEntry *entry);
    void press(ShownEntry *entry, const char *button);
    QString entryReason(ShownEntry *entry);
    QString dialogReason(ShownEntry *entry);

    WebSeeds seeds;
    QTemporaryDir work;
    QNetworkAccessManager network;
    // The folder callback set in initTestCase reads this when it is called, so a test has to set
    // it before it presses the start button.
    QString chosenFolder;
    // Mounts of the running test. cleanup unmounts them and empties the list.
    QStringList mounts;
    int counter = 0;
    const QString gameName = QStringLiteral("Gra Stop");
    // The game's source folder under the good seed. It is the input of makeTorrent and the
    // reference that arrived files are compared with.
    QString game;
};

// Runs once. The big file has 1536 * 1024 + 7 = 1572871 bytes and the small one 5000, so the game
// fits a 4194304-byte mount until something else takes the space.
void TestHttpStops::initTestCase()
{
    QVERIFY2(geteuid() == 0, "the test mounts tmpfs file systems: run it as root");
    QVERIFY2(nsLink("/proc/self/ns/mnt") != nsLink("/proc/1/ns/mnt"),
             "run the test in a mount namespace of its own (unshare -m)");
    QVERIFY(seeds.start());
    game = seeds.folder("good") + QLatin1Char('/') + gameName;
    QVERIFY(writeFileAt(game + QStringLiteral("/data/duzy.pak"), randomData(1536 * 1024 + 7, 61)));
    QVERIFY(writeFileAt(game + QStringLiteral("/maly.txt"), randomData(5000, 62)));
    // The second callback stands in for the folder choice and returns chosenFolder without asking
    // anyone, so no test blocks on a file dialog.
    HttpDownloadStatusDialog::setEnvironment(
        {[] { return QStringLiteral("/nonexistent"); },
         [this](QWidget *, const QString &, const QString &) { return chosenFolder; }});
}

void TestHttpStops::init()
{
    seeds.clearLogs();
    // Raised before each test, so the mount folders of different tests differ: fs1 for the first
    // test, fs2 for the second.
    ++counter;
}

// QtTest runs this after a failed test too, so a QVERIFY that returns early leaves no mount
// behind. MNT_DETACH takes the mount out of the tree even if something still holds a file open in
// it.
void TestHttpStops::cleanup()
{
    for (const QString &mount : std::as_const(mounts))
        umount2(QFile::encodeName(mount).constData(), MNT_DETACH);
    mounts.clear();
}

// Returns the mounted folder, or an empty string if the folder or the mount could not be made,
// which callers must check. The path depends on counter alone, so a second call within one test
// would mount over the first.
QString TestHttpStops::mountTmpfs(qint64 bytes)
{
    const QString path = work.filePath(QStringLiteral("fs%1").arg(counter));
    if (!QDir().mkpath(path))
        return QString();
    const QByteArray options = "size=" + QByteArray::number(bytes);
    if (mount("tmpfs", QFile::encodeName(path).constData(), "tmpfs", MS_NOSUID | MS_NODEV,
              options.constData())
        != 0)
        return QString();
    // Recorded only once the mount has succeeded, so cleanup never unmounts a folder that was not
    // mounted.
    mounts << path;
    return path;
}

std::unique_ptr<ShownEntry> TestHttpStops::makeEntry(const QString &torrentName)
{
    auto entry = std::make_unique<ShownEntry>(&network);
    entry->setGameTitle(gameName);
    entry->setTorrentUrl(seeds.url("damaged") + QStringLiteral("torrents/") + torrentName);
    entry->setSavePath(GameRecord::notDownloadedMarker);
    openDialogOnDetails(entry.get());
    return entry;
}

// Returns false if no visible dialog appears within 30 seconds. dialogOf may give null until the
// dialog exists, so it is tested before isVisible is called.
bool TestHttpStops::openDetails(ShownEntry *entry)
{
    child<QPushButton>(entry->form(), "httpDownloadButton")->click();
    return QTest::qWaitFor([&] { return dialogOf(entry) && dialogOf(entry)->isVisible(); }, 30000);
}

void TestHttpStops::press(ShownEntry *entry, const char *button)
{
    child<QPushButton>(dialogOf(entry), button)->click();
}

QString TestHttpStops::entryReason(ShownEntry *entry)
{
    return child<QLabel>(entry->form(), "statusLabel")->text();
}

// An empty result means that no reason is shown: text left in a hidden label does not count.
QString TestHttpStops::dialogReason(ShownEntry *entry)
{
    QLabel *label = child<QLabel>(dialogOf(entry), "stopReasonLabel");
    return label->isHidden() ? QString() : label->text();
}

// The slow seed leaves time to fill the disk in the middle of the big file. The first half checks
// the stop and that it lasts, the second half the resume after the filler is removed.
void TestHttpStops::diskFillingUpStopsAndResumes()
{
    // The game fits when it starts; something else fills the disk while it arrives.
    const QString folder = mountTmpfs(4 * 1048576);
    QVERIFY(!folder.isEmpty());
    chosenFolder = folder;
    QVERIFY(writeFileAt(seeds.folder("damaged") + QStringLiteral("/torrents/full.torrent"),
                        makeTorrent(game, {seeds.url("slow")})));
    auto entry = makeEntry(QStringLiteral("full.torrent"));
    QVERIFY(openDetails(entry.get()));
    press(entry.get(), "startDownloadButton");
    const QString big = folder + QLatin1Char('/') + gameName + QStringLiteral("/data/duzy.pak");
    // More than 300000 of the 1572871 bytes must be on disk first, so that there is a partial file
    // to resume.
    QVERIFY(QTest::qWaitFor([&] { return QFileInfo(big).size() > 300000; }, 30000));
    QVERIFY(entry->statusLine().startsWith(QStringLiteral("pobieranie")));

    QFile filler(folder + QStringLiteral("/filler"));
    // Unbuffered, so that each write reaches the file system and reports the lack of space itself.
    // A buffered write could accept the block and fail only later.
    QVERIFY(filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
    const QByteArray block(65536, 'f');
    // Ends at the first short or failed write. The size of the mount is the only bound: 4194304 /
    // 65536 = 64 blocks at most.
    while (filler.write(block) == block.size()) {
    }
    filler.close();

    DownloadManager *manager = entry->httpTransfer()->downloadManager();
    QVERIFY(QTest::qWaitFor([&] { return !manager->isRunning(); }, 30000));
    QCOMPARE(entry->httpTransfer()->stopReason(), HttpTransfer::StopReason::DiskFull);
    // Only the start of the line is compared, since the percentage depends on how much arrived
    // before the disk was full.
    QVERIFY2(entry->statusLine().startsWith(QStringLiteral("błąd ")), qPrintable(entry->statusLine()));
    QCOMPARE(entryReason(entry.get()), QStringLiteral("dysk jest pełny"));
    QVERIFY2(dialogReason(entry.get()).contains(QStringLiteral("dysk jest pełny"))
                 && dialogReason(entry.get()).contains(QStringLiteral("Wznów pobieranie")),
             qPrintable(dialogReason(entry.get())));
    QPushButton *start = child<QPushButton>(dialogOf(entry.get()), "startDownloadButton");
    QVERIFY(start->isVisible());
    QCOMPARE(start->text(), QStringLiteral("Wznów pobieranie"));
    // Nothing moves while it stands: no request, no progress shown.
    const QString line = entry->statusLine();
    const qint64 kept = QFileInfo(big).size();
    QVERIFY(kept > 0);
    // Keeps the event loop running for half a second, so a retry on a short timer would show up in
    // the checks below.
    QTest::qWait(500);
    QVERIFY(!manager->isRunning());
    QCOMPARE(entry->statusLine(), line);

    // Space freed: the same button resumes from what arrived, and the game completes.
    QVERIFY(QFile::remove(filler.fileName()));
    // Cleared so that the ranges read at the end belong to the resumed transfer alone.
    seeds.clearLogs();
    press(entry.get(), "startDownloadButton");
    // Checked right after the click with no wait, so the start itself has to clear the reason and
    // hide the label.
    QCOMPARE(entry->httpTransfer()->stopReason(), HttpTransfer::StopReason::None);
    QVERIFY(dialogReason(entry.get()).isEmpty());
    QVERIFY(QTest::qWaitFor([&] { return entry->isDownloaded(); }, 60000));
    QCOMPARE(entry->statusLine(), QStringLiteral("pobrano"));
    for (const QString &rel : {QStringLiteral("/data/duzy.pak"), QStringLiteral("/maly.txt")})
        QCOMPARE(readFileAt(folder + QLatin1Char('/') + gameName + rel), readFileAt(game + rel));
    // A fetch from the beginning asks for "bytes=0-". The last request for the big file decides,
    // and the flag stays false if there was none.
    bool resumed = false;
    for (const WebSeeds::Request &r : seeds.requests("slow")) {
        if (r.uri.endsWith(QStringLiteral("duzy.pak")))
            resumed = r.range != QLatin1String("bytes=0-");
    }
    QVERIFY(resumed);
}

void TestHttpStops::readOnlyFolderSaysSo()
{
    // A folder on a read-only file system (root included cannot write there): every file
    // fails to open, the entry says the folder cannot be written, nothing shows progress.
    const QString folder = mountTmpfs(4 * 1048576);
    QVERIFY(!folder.isEmpty());
    // A remount changes the existing mount, so source and type can be null. The flags replace the
    // old ones, which is why nosuid and nodev are given again.
    QVERIFY(mount(nullptr, QFile::encodeName(folder).constData(), nullptr,
                  MS_REMOUNT | MS_RDONLY | MS_NOSUID | MS_NODEV, nullptr)
            == 0);
    chosenFolder = folder;
    QVERIFY(writeFileAt(seeds.folder("damaged") + QStringLiteral("/torrents/ro.torrent"),
                        makeTorrent(game, {seeds.url("good")})));
    auto entry = makeEntry(QStringLiteral("ro.torrent"));
    QVERIFY(openDetails(entry.get()));
    press(entry.get(), "startDownloadButton");
    QVERIFY(QTest::qWaitFor([&] {
        return entry->httpTransfer()->stopReason() != HttpTransfer::StopReason::None;
    }, 30000));
    QCOMPARE(entry->httpTransfer()->stopReason(),
             HttpTransfer::StopReason::FolderNotWritable);
    // The whole line can be compared here: nothing could be written, so the progress is exactly
    // 0%.
    QCOMPARE(entry->statusLine(), QStringLiteral("błąd 0%"));
    QCOMPARE(entryReason(entry.get()), QStringLiteral("nie można zapisać w katalogu"));
    QVERIFY2(dialogReason(entry.get()).contains(QDir::toNativeSeparators(folder)),
             qPrintable(dialogReason(entry.get())));
    // The stop has to come before any request, so the seed's log stays empty.
    QVERIFY(seeds.requests("good").isEmpty());
    QVERIFY(child<QPushButton>(dialogOf(entry.get()), "startDownloadButton")->isVisible());

    // Writable again: the same button fetches the game.
    QVERIFY(mount(nullptr, QFile::encodeName(folder).constData(), nullptr,
                  MS_REMOUNT | MS_NOSUID | MS_NODEV, nullptr)
            == 0);
    press(entry.get(), "startDownloadButton");
    QVERIFY(QTest::qWaitFor([&] { return entry->isDownloaded(); }, 60000));
    QCOMPARE(readFileAt(folder + QLatin1Char('/') + gameName + QStringLiteral("/maly.txt")),
             readFileAt(game + QStringLiteral("/maly.txt")));
}

void TestHttpStops::refusedNameSaysSo()
{
    // One name of the torrent is a drive-relative Windows path: that file is skipped, the others
    // arrive, and the entry says that a name was refused rather than going on "pobieranie".
    const QString folder = work.filePath(QStringLiteral("names"));
    QDir().mkpath(folder);
    chosenFolder = folder;
    const QByteArray seed = seeds.url("good").toUtf8();
    // Bencode written by hand, where each string carries its length in bytes: "6:C:evil" is the
    // six-byte name C:evil. Lengths of the seed address and the game name are therefore taken from
    // their UTF-8 form. The files add up to 4 + 5000 = 5004 bytes, which fit one 16384-byte piece,
    // hence a single 20-byte hash. That hash is filler, as this game is not meant to complete.
    QVERIFY(writeFileAt(seeds.folder("damaged") + QStringLiteral("/torrents/names.torrent"),
                        "d8:url-listl" + QByteArray::number(seed.size()) + ':' + seed
                            + "e4:infod5:filesld6:lengthi4e4:pathl6:C:evileed6:lengthi5000e"
                              "4:pathl8:maly.txteee4:name"
                            + QByteArray::number(gameName.toUtf8().size()) + ':'
                            + gameName.toUtf8()
                            + "12:piece lengthi16384e6:pieces20:aaaaaaaaaaaaaaaaaaaaee"));
    auto entry = makeEntry(QStringLiteral("names.torrent"));
    QVERIFY(openDetails(entry.get()));
    press(entry.get(), "startDownloadButton");
    // maly.txt is compared below without another wait, so the reason may appear only after the
    // permitted file has fully arrived.
    QVERIFY(QTest::qWaitFor([&] {
        return entry->httpTransfer()->stopReason() != HttpTransfer::StopReason::None;
    }, 30000));
    QCOMPARE(entry->httpTransfer()->stopReason(), HttpTransfer::StopReason::NameRefused);
    QVERIFY2(entry->statusLine().startsWith(QStringLiteral("błąd ")), qPrintable(entry->statusLine()));
    QCOMPARE(entryReason(entry.get()), QStringLiteral("niedozwolona nazwa pliku"));
    QVERIFY2(dialogReason(entry.get()).contains(QStringLiteral("C:evil")),
             qPrintable(dialogReason(entry.get())));
    QCOMPARE(readFileAt(folder + QLatin1Char('/') + gameName + QStringLiteral("/maly.txt")),
             readFileAt(game + QStringLiteral("/maly.txt")));
    QVERIFY(!QFileInfo::exists(folder + QLatin1Char('/') + gameName + QStringLiteral("/C:evil")));
    // A game with a refused file must not count as downloaded, even though the rest of it is
    // there.
    QVERIFY(!entry->isDownloaded());
}

// QTEST_MAIN creates a QApplication, which the entry form and the dialog need as widgets.
QTEST_MAIN(TestHttpStops)
#include "tst_httpstops.moc"
