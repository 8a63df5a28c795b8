// HTTP mode through the game entry and its status dialog: the texts it shows, the whole
// path from "Szczegóły" to "pobrano" against real web seeds (nginx), pause and restart,
// the piece check with a damaged seed, the failure boxes and cancel.
#include "http/downloadmanager.h"
#include "http/httpdownloadstatusdialog.h"
#include "http/httptransfer.h"
#include "http/piececheck.h"
#include "http/torrentmetadata.h"
#include "http/transferformat.h"
#include "library/gamerecord.h"
#include "library/listelement.h"
#include "entrydialogs.h"
#include "webseeds.h"

#include <QtTest>
#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QNetworkAccessManager>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

namespace {

// The name must be the widget's objectName, so renaming a label in the dialog breaks the tests
// here and not the build.
QString labelText(HttpDownloadStatusDialog *d, const char *name)
{
    return child<QLabel>(d, name)->text();
}

QString statusOf(ShownEntry *entry)
{
    return entry->statusLine();
}

// While it lives, answers every visible message box with the given object name by pressing
// the button with the given text, and counts them.
class BoxAnswer {
public:
    // The timer polls every 20 ms instead of waiting for a signal. Timers go on firing inside the
    // nested event loop of a modal box, so a click() that opens a box returns once the box has
    // been answered, and the test can check seen on its next line.
    BoxAnswer(QString name, QString buttonText)
        : objectName(std::move(name)), button(std::move(buttonText))
    {
        // Capturing this is sound because the QTimer member makes the object impossible to copy or
        // move, and the connection ends when the timer is destroyed with it.
        QObject::connect(&timer, &QTimer::timeout, [this] {
            for (QWidget *w : QApplication::topLevelWidgets()) {
                auto *box = qobject_cast<QMessageBox *>(w);
                // An answered box can stay in the top-level list while hidden. The visibility
                // check keeps it from being counted again on the next tick.
                if (!box || !box->isVisible() || box->objectName() != objectName)
                    continue;
                for (QAbstractButton *b : box->buttons()) {
                    // The button text is compared exactly, so a box that has no such button stays
                    // open and seen does not rise. A test that waits on seen then fails by its
                    // timeout.
                    if (b->text() == button) {
                        ++seen;
                        // The text is copied before the click, since the click may close the box
                        // and let it be destroyed. The return afterwards matters for the same
                        // reason: the widget list was taken before the click and may hold pointers
                        // that are no longer valid.
                        lastText = box->text();
                        b->click();
                        return;
                    }
                }
            }
        });
        timer.start(20);
    }
    // Needed when a later BoxAnswer in the same test handles the same objectName with another
    // button. With both timers running, whichever fired first would choose the answer.
    void stop() { timer.stop(); }
    QString objectName;
    QString button;
    int seen = 0;
    QString lastText; // of the last box answered

private:
    QTimer timer;
};

// Keeps the order of the torrent's file list, because the piece check reads the files as one run
// of bytes and reports bad files as indices into this list. The folder has to be the game's own
// folder, as the paths of a multi-file torrent do not include its top name.
QList<PieceCheck::File> localFiles(const QString &folder, const QList<DownloadFile> &files)
{
    QList<PieceCheck::File> list;
    for (const DownloadFile &f : files)
        list.append({folder + QLatin1Char('/') + f.path, f.size});
    return list;
}

} // namespace

// QtTest calls initTestCase once and init before every test function and every data row. The web
// seeds and their folders are shared by the whole run, so files written there by one test are
// still there for the next; the download folder is new each time.
class TestHttpDialog : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void formatting_data();
    void formatting();
    void formObjectsAndSize();
    void updateViewTexts();
    void pieceCheckFindsTheDamagedFile();

    void wholePathFromDetailsToDownloaded();
    void hybridTorrentWithPaddingArrives();
    void symbolicLinkEntryIsRefused();
    void pauseRestartResume();
    void damagedSeedIsReplacedByAnother();
    void noSeedGivesMatchingData();
    void everySeedFailsShowsNoSeedBox();
    void failedTorrentFetchIsAskedAgain();
    void everySeedExcludedStaysIdle();
    void cancelRemovesOnlyTheGamesFiles();
    void cancelThatCannotRemoveSaysSo();

private:
    // An entry as the library restores or lists it, with its torrent at torrentPath of the
    // "damaged" seed's folder.
    std::unique_ptr<ShownEntry> makeEntry(const QString &torrentName);
    void publishTorrent(const QString &name, const QByteArray &torrent);
    bool openDetails(ShownEntry *entry);
    void pressStart(ShownEntry *entry);

    // The tests write files into folder("good") and folder("damaged"). The "slow" seed hands out
    // what lies in the "good" folder, which is why a torrent that names only "slow" can still be
    // downloaded.
    WebSeeds seeds;
    QTemporaryDir work;
    QNetworkAccessManager network;
    QString target;
    // Returned by the folder chooser callback, which stands in for the real folder dialog; init
    // points it at the new target.
    QString chosenFolder;
    int chooserCalls = 0;
    // Grows through the whole run, so a test that compares it has to clear it first.
    QStringList downloadedGames; // told to the rest of the client as downloaded
    QStringList consoleLines;
    // Numbers the target folders t1, t2 and so on, so that no test finds the files of an earlier
    // one.
    int counter = 0;
    QByteArray gameTorrentNoSeeds;
    QString gameName;
};

// The game made here is the common source for most download tests: 2097157, 100001 and 777 bytes,
// 2197935 in total. The tests compare downloads with these files byte by byte, so none of them may
// change the copies in the "good" folder.
void TestHttpDialog::initTestCase()
{
    QVERIFY(seeds.start());
    const QString game = seeds.folder("good") + QStringLiteral("/Gra Ćma");
    QVERIFY(writeFileAt(game + QStringLiteral("/data/świat.pak"), randomData(2 * 1048576 + 5, 11)));
    QVERIFY(writeFileAt(game + QStringLiteral("/setup.exe"), randomData(100001, 12)));
    QVERIFY(writeFileAt(game + QStringLiteral("/readme.txt"), randomData(777, 13)));
    gameName = QStringLiteral("Gra Ćma");
    // The callbacks are set once for the dialog class, not per dialog. They read the members when
    // they are called, so init can change chosenFolder for each test without setting the
    // environment again.
    HttpDownloadStatusDialog::setEnvironment(
        {[] { return QStringLiteral("/nonexistent"); },
         [this](QWidget *, const QString &, const QString &) {
             ++chooserCalls;
             return chosenFolder;
         },
         [this](const QString &line) { consoleLines << line; }});
}

// The request logs are cleared here too, so that a test which inspects requests sees only its own.
// A test that publishes or fetches something first and wants to count only what follows clears
// them once more.
void TestHttpDialog::init()
{
    seeds.clearLogs();
    target = work.filePath(QStringLiteral("t%1").arg(++counter));
    QDir().mkpath(target);
    chosenFolder = target;
    chooserCalls = 0;
}

void TestHttpDialog::publishTorrent(const QString &name, const QByteArray &torrent)
{
    // Writing under a name already in use replaces the torrent behind the same URL. The restart
    // test and the late torrent test rely on this to change what an existing address delivers.
    QVERIFY(writeFileAt(seeds.folder("damaged") + QStringLiteral("/torrents/") + name, torrent));
}

// The torrent itself is fetched from the "damaged" seed, so that seed's log holds the torrent
// request as well as any file requests. The title is "Gra Ćma" whatever the torrent calls its
// content; file paths come from the torrent's name, box texts from the title.
std::unique_ptr<ShownEntry> TestHttpDialog::makeEntry(const QString &torrentName)
{
    auto entry = std::make_unique<ShownEntry>(&network);
    entry->setGameTitle(QStringLiteral("Gra Ćma"));
    entry->setTorrentUrl(seeds.url("damaged") + QStringLiteral("torrents/") + torrentName);
    entry->setSavePath(GameRecord::notDownloadedMarker);
    openDialogOnDetails(entry.get());
    // The title is captured by value when the connection is made, so a later setGameTitle would
    // not show up in downloadedGames.
    connect(entry->httpTransfer(), &HttpTransfer::downloaded, this,
            [this, title = entry->gameTitle()] { downloadedGames << title; });
    return entry;
}

// The torrent is fetched asynchronously and the dialog appears only after that, so dialogOf is
// asked anew on each poll and may give null at first. If the fetch fails, the result is false
// after 30 seconds; tests that expect a failure click the button themselves instead.
bool TestHttpDialog::openDetails(ShownEntry *entry)
{
    child<QPushButton>(entry->form(), "httpDownloadButton")->click();
    return QTest::qWaitFor([&] { return dialogOf(entry) && dialogOf(entry)->isVisible(); }, 30000);
}

// Call openDetails first, because the button belongs to the dialog. The click is handled before
// this returns: the folder chooser has been asked by then, and a box raised directly by the start
// has been answered.
void TestHttpDialog::pressStart(ShownEntry *entry)
{
    child<QPushButton>(dialogOf(entry), "startDownloadButton")->click();
}

// Column a is the speed, the size or the bytes left, depending on kind. Column b is the speed for
// "remaining" and unused in the other rows. With b at 1 byte per second, a is simply the number of
// seconds.
void TestHttpDialog::formatting_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<double>("a");
    QTest::addColumn<double>("b");
    QTest::addColumn<QString>("expected");

    QTest::newRow("speed B/s") << "speed" << 512.0 << 0.0 << "512.00 B/s";
    QTest::newRow("speed KB/s") << "speed" << 1536.0 << 0.0 << "1.50 KB/s";
    // The unit is chosen before rounding: 1048575 is below 1048576, so it stays in KB/s, and
    // 1048575 / 1024 = 1023.999 then rounds to 1024.00.
    QTest::newRow("speed just below MB/s") << "speed" << 1048575.0 << 0.0 << "1024.00 KB/s";
    QTest::newRow("speed MB/s") << "speed" << 3.0 * 1048576 << 0.0 << "3.00 MB/s";
    QTest::newRow("size B") << "size" << 0.0 << 0.0 << "0.00 B";
    QTest::newRow("size KB") << "size" << 1536.0 << 0.0 << "1.50 KB";
    QTest::newRow("size MB") << "size" << 1048576.0 << 0.0 << "1.00 MB";
    QTest::newRow("size GB") << "size" << 1073741824.0 * 2.5 << 0.0 << "2.50 GB";
    // Remaining time: (bytes left, speed), three parts.
    QTest::newRow("45 s") << "remaining" << 45.0 << 1.0 << "45 sekund";
    // Units above the first non-zero one are left out: 90 s is 1 minute and 30 seconds, with no "0
    // godzin" in front.
    QTest::newRow("90 s") << "remaining" << 90.0 << 1.0 << "1 minuta 30 sekund";
    QTest::newRow("3725 s") << "remaining" << 3725.0 << 1.0 << "1 godzina 2 minuty 5 sekund";
    // Once the first non-zero unit is found, the units after it are written even when they are
    // zero, up to the limit of three parts.
    QTest::newRow("3600 s, zeros written") << "remaining" << 3600.0 << 1.0
                                           << "1 godzina 0 minut 0 sekund";
    // The input is 183845 s. Days, hours and minutes fill the three parts, so the 5 seconds are
    // cut off.
    QTest::newRow("2d 3h 4m 5s, three parts")
        << "remaining" << double(2 * 86400 + 3 * 3600 + 4 * 60 + 5) << 1.0
        << "2 dni 3 godziny 4 minuty";
    QTest::newRow("1 s") << "remaining" << 1.0 << 1.0 << "1 sekunda";
    // Polish has three plural forms. Numbers ending in 2, 3 or 4 take the "few" form, as 22 does,
    // except 12 to 14, which take the "many" form; the next row covers 12.
    QTest::newRow("22 s: few") << "remaining" << 22.0 << 1.0 << "22 sekundy";
    QTest::newRow("12 s: many") << "remaining" << 12.0 << 1.0 << "12 sekund";
    QTest::newRow("4 s: few") << "remaining" << 4.0 << 1.0 << "4 sekundy";
    QTest::newRow("1 day") << "remaining" << 86400.0 << 1.0 << "1 dzień 0 godzin 0 minut";
    // A month counts as 30 days and a year as 360. The input is 870 days: 2 years take 720, and
    // the remaining 150 are exactly 5 months.
    QTest::newRow("years months")
        << "remaining" << double(2LL * 360 * 86400 + 5LL * 30 * 86400) << 1.0
        << "2 lata 5 miesięcy 0 dni";
    // 390 days is 360 + 30, so both units are 1 and need their singular forms.
    QTest::newRow("1 year 1 month") << "remaining" << double(390LL * 86400) << 1.0
                                    << "1 rok 1 miesiąc 0 dni";
    QTest::newRow("5 years") << "remaining" << double(5LL * 360 * 86400) << 1.0
                             << "5 lat 0 miesięcy 0 dni";
    // 3 bytes at 2 bytes per second is 1.5 s, which becomes 2.
    QTest::newRow("rounded half up") << "remaining" << 3.0 << 2.0 << "2 sekundy";
    // 0.2 s rounds to 0, so there is no non-zero unit to start from and the text is empty. That
    // differs from "-", which stands for a time that cannot be worked out because the speed is
    // zero or negative.
    QTest::newRow("all zero: empty") << "remaining" << 0.2 << 1.0 << "";
    QTest::newRow("no speed") << "remaining" << 100.0 << 0.0 << "-";
    QTest::newRow("negative speed") << "remaining" << 100.0 << -5.0 << "-";
}

void TestHttpDialog::formatting()
{
    QFETCH(QString, kind);
    QFETCH(double, a);
    QFETCH(double, b);
    QFETCH(QString, expected);
    if (kind == QLatin1String("speed")) {
        const auto f = TransferFormat::formatSpeed(a);
        QCOMPARE(f.value + QLatin1Char(' ') + f.unit, expected);
    } else if (kind == QLatin1String("size")) {
        const auto f = TransferFormat::formatSize(a);
        QCOMPARE(f.value + QLatin1Char(' ') + f.unit, expected);
    } else {
        QCOMPARE(TransferFormat::formatRemaining(a, b, 3), expected);
    }
}

void TestHttpDialog::formObjectsAndSize()
{
    ShownEntry entry(&network);
    entry.setSavePath(QStringLiteral("/gry"));
    // The window makes the dialog when "Szczegóły" is first pressed: an entry has none.
    QVERIFY(!dialogOf(&entry));
    {
        // As constructed, before it is shown.
        HttpDownloadStatusDialog d(entry.httpTransfer());
        // Checked before the dialog is shown, since showing it could let the layout or the
        // platform change the size.
        QCOMPARE(d.size(), QSize(806, 349));
        for (const char *name : {"productNameLabel", "downloadedDataAllLabel",
                                 "downloadedDataFileLabel", "downloadedFilesLabel",
                                 "speedInfoLabel", "currentFileUrlLabel", "downloadPathLabel"})
            QVERIFY2(child<QLabel>(&d, name), name);
        // A range of 10000 means that one step is a hundredth of a percent, so 75% is the value
        // 7500.
        for (const char *name : {"totalProgressBar", "partialProgressBar"})
            QCOMPARE(child<QProgressBar>(&d, name)->maximum(), 10000);
        QCOMPARE(child<QPushButton>(&d, "startDownloadButton")->text(),
                 QStringLiteral("Wznów pobieranie"));
        // isHidden rather than !isVisible: the dialog has not been shown, so no child is visible
        // yet, while isHidden is true only for a widget that is itself hidden.
        QVERIFY(child<QPushButton>(&d, "stopDownloadButton")->isHidden());
        QCOMPARE(labelText(&d, "speedInfoLabel"), QStringLiteral("-"));
        QCOMPARE(labelText(&d, "productNameLabel"), QString());
    }

    // One frameless dialog per transfer, showing the game's title and folder; it goes with
    // its transfer.
    QPointer<HttpDownloadStatusDialog> d;
    {
        // The inner scope makes this entry, and with it its transfer, end before the check that
        // the dialog has gone.
        ShownEntry other(&network);
        other.setSavePath(QStringLiteral("/gry"));
        d = HttpDownloadStatusDialog::open(other.httpTransfer(), QStringLiteral("Gra Ćma"), nullptr);
        QVERIFY(d);
        QCOMPARE(dialogOf(&other), d.data());
        // A second open for the same transfer has to give back the existing dialog. Two dialogs
        // for one transfer would both offer to start and stop it.
        QCOMPARE(HttpDownloadStatusDialog::open(other.httpTransfer(), QStringLiteral("Gra Ćma"), nullptr),
                 d.data());
        QVERIFY(!dialogOf(&entry));
        QVERIFY(d->isVisible());
        QVERIFY(d->windowFlags() & Qt::FramelessWindowHint);
        QCOMPARE(labelText(d, "productNameLabel"), QStringLiteral("Gra Ćma"));
        // The path is shown with a separator at its end, though the save path was set without one.
        QCOMPARE(labelText(d, "downloadPathLabel"), QDir::toNativeSeparators(QStringLiteral("/gry/")));
    }
    // An object given to deleteLater is deleted only when its deferred delete event is delivered.
    // No event loop runs at this point, so the events are delivered by hand; after that the
    // QPointer reads null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(d.isNull());
}

// Sets the states by hand, without network or torrent, so the texts can be checked against exact
// numbers. The entry's status line and the dialog are refreshed separately: showHttpTransferState
// does the first, updateView with a speed the second.
void TestHttpDialog::updateViewTexts()
{
    ShownEntry entry(&network);
    HttpDownloadStatusDialog dialog(entry.httpTransfer());
    HttpDownloadStatusDialog *d = &dialog;
    entry.setSavePath(QStringLiteral("/gry/x"));
    HttpDownloadState s;
    s.bytesReceived = 1536;
    s.bytesTotal = 1048576;
    s.bytesReceivedGlobal = 1536;
    s.bytesTotalGlobal = 1048576 * 4;
    s.fileCurrent = 1;
    s.fileTotal = 3;
    s.isPaused = false;
    entry.setHttpDownloadState(s);
    entry.showHttpTransferState();

    d->updateView(2048);
    QCOMPARE(labelText(d, "speedInfoLabel"), QStringLiteral("2.00 KB/s"));
    // Only the start is compared here, as the text goes on with a remaining time. The next check
    // covers such a time in full.
    QVERIFY(labelText(d, "downloadedDataFileLabel").startsWith(QStringLiteral("1.50KB z 1.00MB (pozostało ")));
    // The remaining time comes from the bytes of all files: (4194304 - 1536) / 2048 = 2047.25,
    // rounded to 2047 s, which is 34 minutes and 7 seconds.
    QCOMPARE(labelText(d, "downloadedDataAllLabel"), QStringLiteral("1.50KB z 4.00MB (pozostało 34 minuty 7 sekund)"));
    QCOMPARE(labelText(d, "downloadedFilesLabel"), QStringLiteral("1 z 3"));
    QCOMPARE(statusOf(&entry), QStringLiteral("pobieranie 0%"));
    QCOMPARE(child<QPushButton>(d, "startDownloadButton")->text(), QStringLiteral("Wznów pobieranie"));
    // 1536 of 1048576 bytes is 14.65 steps of 10000, rounded to 15. The status line above shows 0%
    // because 1536 of 4194304 is only 0.04%.
    QCOMPARE(child<QProgressBar>(d, "partialProgressBar")->value(), 15);

    // No speed: "-" and no remaining time; paused reads "pauza".
    s.isPaused = true;
    s.bytesReceivedGlobal = 1048576 * 3;
    entry.setHttpDownloadState(s);
    entry.showHttpTransferState();
    // A negative speed is shown as "-", and the remaining time with its brackets is then left out
    // of the size text.
    d->updateView(-1);
    QCOMPARE(labelText(d, "speedInfoLabel"), QStringLiteral("-"));
    QCOMPARE(labelText(d, "downloadedDataAllLabel"), QStringLiteral("3.00MB z 4.00MB"));
    QCOMPARE(statusOf(&entry), QStringLiteral("pauza 75%"));
    QCOMPARE(child<QProgressBar>(d, "totalProgressBar")->value(), 7500);
    QCOMPARE(labelText(d, "downloadPathLabel"), QDir::toNativeSeparators(QStringLiteral("/gry/x/")));

    // Nothing known: bars and percentage 0, "Uruchom pobieranie".
    entry.setHttpDownloadState(HttpDownloadState());
    entry.showHttpTransferState();
    // Both totals are 0 here, so the bars and the percentage must come out as 0 without dividing
    // by the total. The button says "Uruchom" because there is nothing to resume, and a default
    // state reads as paused.
    d->updateView(0);
    QCOMPARE(child<QProgressBar>(d, "totalProgressBar")->value(), 0);
    QCOMPARE(child<QProgressBar>(d, "partialProgressBar")->value(), 0);
    QCOMPARE(statusOf(&entry), QStringLiteral("pauza 0%"));
    QCOMPARE(child<QPushButton>(d, "startDownloadButton")->text(), QStringLiteral("Uruchom pobieranie"));
}

void TestHttpDialog::pieceCheckFindsTheDamagedFile()
{
    const QString game = seeds.folder("good") + QLatin1Char('/') + gameName;
    TorrentMetadata metadata;
    // The torrent needs no web seeds, since the check works on local files against the piece
    // hashes alone.
    QVERIFY(metadata.parse(makeTorrent(game, {})));
    const QList<DownloadFile> files = metadata.fileList();
    PieceCheck::Result r = PieceCheck::run(localFiles(game, files), metadata.pieceLength(),
                                           metadata.pieceHashes());
    QVERIFY(r.ok);
    QCOMPARE(r.badPieces, 0);

    // One byte changed in the big file: that file is bad, and no file that shares no piece
    // with it.
    const QString copy = target + QStringLiteral("/copy");
    int big = -1;
    for (int i = 0; i < files.size(); ++i) {
        QByteArray data = readFileAt(game + QLatin1Char('/') + files[i].path);
        if (files[i].path.endsWith(QStringLiteral(".pak"))) {
            big = i;
            // Flipping one bit keeps the size, so only the hash can show the damage. The byte lies
            // more than 1 MiB from both ends of the 2097157-byte file, so a piece of up to 1 MiB
            // that covers it belongs to this file alone; otherwise a neighbour would be reported
            // as well.
            data[1048576 + 3] = char(data[1048576 + 3] ^ 1);
        }
        QVERIFY(writeFileAt(copy + QLatin1Char('/') + files[i].path, data));
    }
    r = PieceCheck::run(localFiles(copy, files), metadata.pieceLength(), metadata.pieceHashes());
    QVERIFY(!r.ok);
    QCOMPARE(r.badPieces, 1);
    // badFiles holds positions in the list that was passed in, not names.
    QCOMPARE(r.badFiles, QList<int>{big});

    // A missing file fails every piece it touches.
    QFile::remove(copy + QLatin1Char('/') + files.last().path);
    r = PieceCheck::run(localFiles(copy, files), metadata.pieceLength(), metadata.pieceHashes());
    // Only contains is asked for: the .pak copy is still damaged, and a piece of the missing file
    // may reach into the file before it and make that one bad too.
    QVERIFY(r.badFiles.contains(int(files.size()) - 1));
}

void TestHttpDialog::wholePathFromDetailsToDownloaded()
{
    const QString game = seeds.folder("good") + QLatin1Char('/') + gameName;
    publishTorrent(QStringLiteral("whole.torrent"),
                   makeTorrent(game, {seeds.url("good"), seeds.url("good2")}));
    auto entry = makeEntry(QStringLiteral("whole.torrent"));
    QVERIFY(!entry->httpDownloadMode());
    QVERIFY(openDetails(entry.get()));
    QVERIFY(entry->isTorrentContentFetched());
    QCOMPARE(labelText(dialogOf(entry.get()), "productNameLabel"), QStringLiteral("Gra Ćma"));
    // Opening the details is what puts the entry into HTTP mode; the check before openDetails
    // shows that it was off. Finishing the download turns it off again.
    QVERIFY(entry->httpDownloadMode());

    QStringList lines;
    // Records the status line at each change, since the checking phase can be over before a wait
    // that polls would notice it. The order of the phases is then read from the positions in this
    // list.
    connect(entry.get(), &GameEntry::statusChanged, this,
            [&] { lines << entry->statusLine(); });
    downloadedGames.clear();
    pressStart(entry.get());
    QCOMPARE(chooserCalls, 1);
    QCOMPARE(entry->savePath(), target);
    QVERIFY(QTest::qWaitFor([&] { return entry->isDownloaded(); }, 60000));
    QCOMPARE(downloadedGames, QStringList{QStringLiteral("Gra Ćma")});
    // The files were checked (the entry showed it) before the game counted as downloaded.
    const qsizetype checking = lines.indexOf(QRegularExpression(QStringLiteral("^sprawdzanie danych \\d+%$")));
    QVERIFY2(checking >= 0, qPrintable(lines.join(QLatin1Char('|'))));
    QVERIFY(lines.indexOf(QStringLiteral("pobrano")) > checking);
    QVERIFY(lines.indexOf(QRegularExpression(QStringLiteral("^pobieranie \\d+%$"))) < checking);
    QCOMPARE(statusOf(entry.get()), QStringLiteral("pobrano"));
    QCOMPARE(entry->actionButtonText(), QStringLiteral("instaluj"));
    QVERIFY(!entry->httpDownloadMode());
    QVERIFY(!dialogOf(entry.get())->isVisible());
    for (const QString &rel : {QStringLiteral("/data/świat.pak"), QStringLiteral("/setup.exe"),
                               QStringLiteral("/readme.txt")})
        QCOMPARE(readFileAt(target + QLatin1Char('/') + gameName + rel), readFileAt(game + rel));
}

void TestHttpDialog::hybridTorrentWithPaddingArrives()
{
    // libtorrent's default torrent is a hybrid (v1 + v2) whose v1 file list aligns every
    // file to a piece with padding entries (".pad/<n>", attr "p"); an executable file has
    // attr "x". The padding is never asked for nor written, the piece check counts it as
    // zeros, and the figures leave it out.
    const QString name = QStringLiteral("Gra Hybryda");
    const QString game = seeds.folder("good") + QLatin1Char('/') + name;
    const QStringList rels{QStringLiteral("/data/świat.pak"), QStringLiteral("/bin/start.sh"),
                           QStringLiteral("/readme.txt")};
    // None of the three sizes is a multiple of the 16384-byte piece, so a file followed by another
    // needs padding. For example, 1048576 + 4097 is 64 pieces and 4097 bytes, so 12287 padding
    // bytes fill the 65th. The last file in the list needs none, hence at least two pads below.
    QVERIFY(writeFileAt(game + rels[0], randomData(1048576 + 4097, 31)));
    QVERIFY(writeFileAt(game + rels[1], randomData(5000, 32)));
    QVERIFY(writeFileAt(game + rels[2], randomData(777, 33)));
    QFile script(game + rels[1]);
    // The permission is set before the torrent is made, because the torrent is where the
    // executable mark comes from; HTTP does not carry it.
    QVERIFY(script.setPermissions(script.permissions() | QFileDevice::ExeOwner));
    const QByteArray torrent = makeTorrent(game, {seeds.url("good"), seeds.url("good2")}, 16384,
                                           TorrentKind::Hybrid);
    TorrentMetadata metadata;
    QVERIFY(metadata.parse(torrent));
    int pads = 0;
    for (const auto &e : metadata.entries())
        pads += e.padding && e.path.startsWith(QStringLiteral(".pad/")) ? 1 : 0;
    QVERIFY2(pads >= 2, "the torrent has padding entries");
    qint64 realTotal = 0;
    for (const DownloadFile &f : metadata.fileList())
        realTotal += f.size;
    QCOMPARE(metadata.fileList().size(), 3);
    // 1058450 bytes, without padding. The transfer's own total is compared with the same sum at
    // the end.
    QCOMPARE(realTotal, 1048576 + 4097 + 5000 + 777);

    publishTorrent(QStringLiteral("hybrid.torrent"), torrent);
    // No failure box is expected. The two answers are there so that an unexpected box is closed
    // and ends the wait at once, instead of holding the test in the box's event loop.
    BoxAnswer noSeed(QStringLiteral("noHttpSeedBox"), QStringLiteral("OK"));
    BoxAnswer badData(QStringLiteral("badHttpDataBox"), QStringLiteral("OK"));
    auto entry = makeEntry(QStringLiteral("hybrid.torrent"));
    QVERIFY(openDetails(entry.get()));
    pressStart(entry.get());
    QVERIFY(QTest::qWaitFor(
        [&] { return entry->isDownloaded() || noSeed.seen > 0 || badData.seen > 0; }, 60000));
    QCOMPARE(noSeed.seen, 0);
    QCOMPARE(badData.seen, 0);
    QCOMPARE(statusOf(entry.get()), QStringLiteral("pobrano"));
    for (const char *seed : {"good", "good2"}) {
        for (const WebSeeds::Request &r : seeds.requests(QLatin1String(seed)))
            QVERIFY2(!r.uri.contains(QStringLiteral("/.pad")), qPrintable(r.uri));
    }
    QVERIFY(!QFileInfo::exists(target + QLatin1Char('/') + name + QStringLiteral("/.pad")));
    for (const QString &rel : rels)
        QCOMPARE(readFileAt(target + QLatin1Char('/') + name + rel), readFileAt(game + rel));
    // The executable bit has to arrive for the script and stay off for the readme, so setting it
    // on every file would fail here.
    QVERIFY(QFileInfo(target + QLatin1Char('/') + name + rels[1]).permissions()
            & QFileDevice::ExeOwner);
    QVERIFY(!(QFileInfo(target + QLatin1Char('/') + name + rels[2]).permissions()
              & QFileDevice::ExeOwner));
    const HttpDownloadState state = entry->httpDownloadState();
    QCOMPARE(state.fileTotal, 3);
    QCOMPARE(state.fileCurrent, 3);
    QCOMPARE(qint64(state.bytesTotalGlobal), realTotal);
    QCOMPARE(labelText(dialogOf(entry.get()), "downloadedFilesLabel"), QStringLiteral("3 z 3"));
}

void TestHttpDialog::symbolicLinkEntryIsRefused()
{
    // A link entry (attr "l") names a target of the torrent's choosing: the torrent is
    // refused with a box, nothing is asked for and nothing is written.
    const QString game = seeds.folder("damaged") + QStringLiteral("/Gra Link");
    QVERIFY(writeFileAt(game + QStringLiteral("/readme.txt"), randomData(777, 34)));
    QDir().mkpath(game + QStringLiteral("/bin"));
    // The link target is relative to the link's own folder, so it points at the game's readme.txt.
    QVERIFY(QFile::link(QStringLiteral("../readme.txt"), game + QStringLiteral("/bin/link")));
    const QByteArray torrent =
        makeTorrent(game, {seeds.url("good")}, 16384, TorrentKind::HybridWithLinks);
    // Makes sure that the torrent really holds a link entry. If the link had been stored as a
    // plain file, the refusal would not be tested.
    QVERIFY(torrent.contains("symlink path"));
    publishTorrent(QStringLiteral("link.torrent"), torrent);
    BoxAnswer refused(QStringLiteral("torrentRefusedBox"), QStringLiteral("OK"));
    auto entry = makeEntry(QStringLiteral("link.torrent"));
    QVERIFY(openDetails(entry.get()));
    // Cleared after the details are open, so that the requests checked below can only come from
    // pressing Start.
    seeds.clearLogs();
    pressStart(entry.get());
    // No wait is needed: the torrent is refused within the click itself, and the box has been
    // answered when pressStart returns.
    QCOMPARE(refused.seen, 1);
    QVERIFY(!entry->httpTransfer()->downloadManager()->isRunning());
    QVERIFY(seeds.requests("good").isEmpty());
    QVERIFY(QDir(target).isEmpty());
    QVERIFY(!entry->isDownloaded());
}

void TestHttpDialog::pauseRestartResume()
{
    const QString game = seeds.folder("good") + QLatin1Char('/') + gameName;
    // First run from the slow seed only, so that there is time to pause.
    publishTorrent(QStringLiteral("resume.torrent"), makeTorrent(game, {seeds.url("slow")}));
    auto first = makeEntry(QStringLiteral("resume.torrent"));
    QVERIFY(openDetails(first.get()));
    pressStart(first.get());
    DownloadManager *m = first->httpTransfer()->downloadManager();
    // 600000 of 2197935 bytes is well into the download but far from its end, so the pause finds
    // unfinished work.
    QVERIFY(QTest::qWaitFor([&] { return first->httpDownloadState().bytesReceivedGlobal > 600000; }, 60000));
    child<QPushButton>(dialogOf(first.get()), "stopDownloadButton")->click();
    QVERIFY(!m->isRunning());
    QVERIFY(!first->isDownloaded());
    // Taken after the pause and handed to the second entry below, as the library would keep it
    // over a restart.
    const HttpDownloadState saved = first->httpDownloadState();
    QVERIFY(saved.isPaused);
    QVERIFY(QTest::qWaitFor([&] { return child<QPushButton>(dialogOf(first.get()), "startDownloadButton")->isVisible(); }, 5000));
    const QString savePath = first->savePath();
    // Destroys the entry with its transfer and dialog, so the file sizes read next are final. The
    // manager pointer m is invalid from here on.
    first.reset();

    // What is on disk now, per file.
    QHash<QString, qint64> partial;
    // QFileInfo gives size 0 for a file that does not exist, so a file the first run never reached
    // counts as having nothing on disk.
    for (const QString &rel : {QStringLiteral("data/świat.pak"), QStringLiteral("setup.exe"),
                               QStringLiteral("readme.txt")})
        partial.insert(rel, QFileInfo(target + QLatin1Char('/') + gameName + QLatin1Char('/') + rel).size());

    // The restart: the entry comes back from the library in HTTP mode, paused, with the saved
    // percentage; its torrent now names the fast seeds.
    publishTorrent(QStringLiteral("resume.torrent"),
                   makeTorrent(game, {seeds.url("good"), seeds.url("good2")}));
    seeds.clearLogs();
    auto second = makeEntry(QStringLiteral("resume.torrent"));
    second->setSavePath(savePath);
    second->setHttpMode(true);
    second->setHttpDownloadState(saved);
    second->showHttpTransferState();
    // Rounds half up, the same way as the status line, from the saved totals alone; the torrent
    // has not been fetched at this point.
    const int percent = int(100.0 * double(saved.bytesReceivedGlobal) / double(saved.bytesTotalGlobal) + 0.5);
    QCOMPARE(statusOf(second.get()), QStringLiteral("pauza %1%").arg(percent));
    // The torrent's content is not part of the restored state. Opening the details fetches it
    // again, and that is how the new seeds come into use.
    QVERIFY(!second->isTorrentContentFetched());

    QVERIFY(openDetails(second.get()));
    QCOMPARE(child<QPushButton>(dialogOf(second.get()), "startDownloadButton")->text(),
             QStringLiteral("Wznów pobieranie"));
    pressStart(second.get());
    // The count is still the 1 from the first run, as init resets it only between tests.
    QCOMPARE(chooserCalls, 1); // the folder is known: no chooser this time
    QVERIFY(QTest::qWaitFor([&] { return second->isDownloaded(); }, 60000));
    QCOMPARE(statusOf(second.get()), QStringLiteral("pobrano"));

    // Each partial file cost at most 128 KiB again; complete ones cost nothing.
    QHash<QString, qint64> served;
    for (const char *seed : {"good", "good2"}) {
        for (const WebSeeds::Request &r : seeds.requests(QLatin1String(seed))) {
            if (r.uri.endsWith(QLatin1String(".torrent")))
                continue;
            // Cuts the URI down to the path inside the game, to match the keys of partial. In
            // "/x/Gra Ćma/data/świat.pak", section 0 is the empty text before the first slash, 1
            // is "x", 2 is the game's folder, and the rest from 3 on is "data/świat.pak".
            const QString rel = r.uri.section(QLatin1Char('/'), 3);
            served[rel] += r.bytesSent;
        }
    }
    // A resumed file may fetch again up to 131072 bytes that are already on disk. With 700000 of
    // 2197157 bytes there... the limit is the missing part plus that overlap, summed over both
    // seeds, so a restart from zero would exceed it for a file that had more than the overlap.
    for (auto it = partial.cbegin(); it != partial.cend(); ++it) {
        const QString rel = it.key();
        const qint64 size = QFileInfo(game + QLatin1Char('/') + rel).size();
        QCOMPARE(readFileAt(target + QLatin1Char('/') + gameName + QLatin1Char('/') + rel),
                 readFileAt(game + QLatin1Char('/') + rel));
        // A complete file must not be asked for again; value() gives 0 when no request for it was
        // logged.
        if (it.value() == size)
            QCOMPARE(served.value(rel), 0);
        else
            QVERIFY2(served.value(rel) <= size - it.value() + 131072, qPrintable(rel));
    }
}

void TestHttpDialog::damagedSeedIsReplacedByAnother()
{
    // The "damaged" seed has the big file with one byte changed (same size): the piece check
    // finds it, and the file is fetched again from the start from the other seed.
    const QString game = seeds.folder("good") + QLatin1Char('/') + gameName;
    const QString bad = seeds.folder("damaged") + QLatin1Char('/') + gameName;
    for (const QString &rel : {QStringLiteral("/data/świat.pak"), QStringLiteral("/setup.exe"),
                               QStringLiteral("/readme.txt")}) {
        QByteArray data = readFileAt(game + rel);
        if (rel.endsWith(QStringLiteral(".pak")))
            data[500000] = char(data[500000] ^ 0x55);
        QVERIFY(writeFileAt(bad + rel, data));
    }
    publishTorrent(QStringLiteral("damaged.torrent"),
                   makeTorrent(game, {seeds.url("damaged"), seeds.url("good")}));
    auto entry = makeEntry(QStringLiteral("damaged.torrent"));
    QVERIFY(openDetails(entry.get()));
    // The draw takes the damaged seed first.
    DownloadManager *m = entry->httpTransfer()->downloadManager();
    // Looks for a generator seed whose first bounded(2u) is 0, the position of the "damaged" URL
    // in the torrent's list of two. This holds only while the manager's first draw is made the
    // same way; another draw order would need another probe. It has to be set before Start.
    for (quint32 s = 0;; ++s) {
        QRandomGenerator probe(s);
        if (probe.bounded(2u) == 0) {
            m->setRandomSeed(s);
            break;
        }
    }
    pressStart(entry.get());
    QVERIFY(QTest::qWaitFor([&] { return entry->isDownloaded(); }, 60000));
    QCOMPARE(readFileAt(target + QLatin1Char('/') + gameName + QStringLiteral("/data/świat.pak")),
             readFileAt(game + QStringLiteral("/data/świat.pak")));
    bool refetched = false;
    // A range of "bytes=0-" means that the file was asked for from its first byte. Resuming behind
    // the bad bytes would keep the damage.
    for (const WebSeeds::Request &r : seeds.requests("good"))
        refetched |= r.uri.endsWith(QStringLiteral("świat.pak")) && r.range == QLatin1String("bytes=0-");
    QVERIFY(refetched);
    // Confirms the premise: had the damaged seed never served the file, the test would pass
    // without any replacement.
    bool fromDamaged = false;
    for (const WebSeeds::Request &r : seeds.requests("damaged"))
        fromDamaged |= r.uri.endsWith(QStringLiteral("świat.pak"));
    QVERIFY(fromDamaged);
}

void TestHttpDialog::noSeedGivesMatchingData()
{
    const QString game = seeds.folder("good") + QLatin1Char('/') + gameName;
    const QString bad = seeds.folder("damaged") + QLatin1Char('/') + gameName;
    QByteArray data = readFileAt(game + QStringLiteral("/readme.txt"));
    data[10] = char(data[10] ^ 1);
    QVERIFY(writeFileAt(bad + QStringLiteral("/readme.txt"), data));
    // The other two files are copied again in their good form, because another test leaves a
    // damaged .pak in this folder. Only readme.txt differs here, and the torrent names no other
    // seed to get it from.
    QVERIFY(writeFileAt(bad + QStringLiteral("/setup.exe"), readFileAt(game + QStringLiteral("/setup.exe"))));
    QVERIFY(writeFileAt(bad + QStringLiteral("/data/świat.pak"), readFileAt(game + QStringLiteral("/data/świat.pak"))));
    publishTorrent(QStringLiteral("allbad.torrent"), makeTorrent(game, {seeds.url("damaged")}));

    BoxAnswer answer(QStringLiteral("badHttpDataBox"), QStringLiteral("OK"));
    auto entry = makeEntry(QStringLiteral("allbad.torrent"));
    QVERIFY(openDetails(entry.get()));
    pressStart(entry.get());
    QVERIFY(QTest::qWaitFor([&] { return answer.seen > 0; }, 60000));
    // Leaves time for a second box to appear; the count at the end must still be 1. The entry
    // stays in HTTP mode and paused, so the download can be started again later.
    QTest::qWait(200);
    QVERIFY(!entry->isDownloaded());
    QVERIFY(entry->httpDownloadMode());
    QVERIFY(entry->httpDownloadState().isPaused);
    QVERIFY(statusOf(entry.get()).startsWith(QStringLiteral("pauza")));
    QCOMPARE(answer.seen, 1);
}

void TestHttpDialog::everySeedFailsShowsNoSeedBox()
{
    // The first file is on no seed; the second is on the slow one and takes many seconds.
    // While the box is open the manager goes on with the second file; OK stops it.
    const QString name = QStringLiteral("Gra Brak");
    // The source lies outside the seed folders, so the torrent can describe a file that no seed
    // has. Only the second file is then copied to where the "slow" seed finds it.
    const QString source = work.filePath(QStringLiteral("brak/") + name);
    QVERIFY(writeFileAt(source + QStringLiteral("/a.bin"), randomData(4 * 1048576, 41)));
    QVERIFY(writeFileAt(source + QStringLiteral("/b.bin"), randomData(4 * 1048576, 42)));
    const QByteArray torrent = makeTorrent(source, {seeds.url("missing"), seeds.url("slow")});
    TorrentMetadata metadata;
    QVERIFY(metadata.parse(torrent));
    QCOMPARE(metadata.fileList().size(), 2);
    // Which file comes first is read from the torrent and not assumed from the names, since the
    // transfer follows the torrent's order.
    const QString lacking = metadata.fileList().at(0).path;
    const QString second = metadata.fileList().at(1).path;
    const QString served = seeds.folder("good") + QLatin1Char('/') + name;
    QVERIFY(writeFileAt(served + QLatin1Char('/') + second,
                        readFileAt(source + QLatin1Char('/') + second)));
    publishTorrent(QStringLiteral("missing.torrent"), torrent);

    BoxAnswer answer(QStringLiteral("noHttpSeedBox"), QStringLiteral("OK"));
    auto entry = makeEntry(QStringLiteral("missing.torrent"));
    QVERIFY(openDetails(entry.get()));
    DownloadManager *manager = entry->httpTransfer()->downloadManager();
    pressStart(entry.get());
    QVERIFY(QTest::qWaitFor([&] { return answer.seen > 0; }, 60000));
    // Confirming the box stopped the transfer: the second file is never asked for.
    QVERIFY(!manager->isRunning());
    // A stop that only took effect for a moment would show here: after half a second the manager
    // must still be idle.
    QTest::qWait(500);
    QVERIFY(!manager->isRunning());
    for (const WebSeeds::Request &r : seeds.requests("slow"))
        QVERIFY2(!r.uri.endsWith(second), qPrintable(r.uri));
    QVERIFY(!QFileInfo::exists(target + QLatin1Char('/') + name + QLatin1Char('/') + second));
    QVERIFY(!entry->isDownloaded());
    QCOMPARE(answer.seen, 1);
    // The entry says why instead of showing progress; the dialog names the file.
    QCOMPARE(entry->httpTransfer()->stopReason(), HttpTransfer::StopReason::NoSeed);
    // The stop reason takes the place of "pauza" in the status line, while the form's own label
    // gives the cause in words.
    QCOMPARE(statusOf(entry.get()), QStringLiteral("błąd 0%"));
    QCOMPARE(child<QLabel>(entry->form(), "statusLabel")->text(),
             QStringLiteral("żaden serwer nie ma pliku"));
    QVERIFY(labelText(dialogOf(entry.get()), "stopReasonLabel").contains(lacking));

    // A torrent without web seeds: the box at once, nothing queued.
    const QString game = seeds.folder("good") + QLatin1Char('/') + gameName;
    publishTorrent(QStringLiteral("noseeds.torrent"), makeTorrent(game, {}));
    auto bare = makeEntry(QStringLiteral("noseeds.torrent"));
    QVERIFY(openDetails(bare.get()));
    // The same BoxAnswer is still active, so the count goes on from its earlier value. It must
    // rise by exactly one within the click, since without seeds there is nothing to wait for.
    const int before = answer.seen;
    pressStart(bare.get());
    QCOMPARE(answer.seen, before + 1);
    QVERIFY(!bare->httpTransfer()->downloadManager()->isRunning());
}

void TestHttpDialog::failedTorrentFetchIsAskedAgain()
{
    // Not there yet (404), then a page that is not a torrent: each press says so and leaves the
    // entry unfetched; once the torrent is served, the next press opens the details.
    BoxAnswer answer(QStringLiteral("torrentFetchBox"), QStringLiteral("OK"));
    auto entry = makeEntry(QStringLiteral("late.torrent"));
    // Clicked directly and not through openDetails, which would wait 30 seconds for a dialog that
    // does not come.
    child<QPushButton>(entry->form(), "httpDownloadButton")->click();
    QVERIFY(QTest::qWaitFor([&] { return answer.seen == 1; }, 30000));
    QVERIFY(!entry->isTorrentContentFetched());

    publishTorrent(QStringLiteral("late.torrent"), QByteArrayLiteral("<html>busy</html>"));
    child<QPushButton>(entry->form(), "httpDownloadButton")->click();
    QVERIFY(QTest::qWaitFor([&] { return answer.seen == 2; }, 30000));
    QVERIFY(!entry->isTorrentContentFetched());

    // Larger than any torrent: the fetch ends at the limit and the box says why.
    publishTorrent(QStringLiteral("late.torrent"),
                   randomData(TorrentMetadata::maxTorrentFileSize + 1048576, 51));
    child<QPushButton>(entry->form(), "httpDownloadButton")->click();
    QVERIFY(QTest::qWaitFor([&] { return answer.seen == 3; }, 30000));
    QVERIFY2(answer.lastText.contains(QStringLiteral("32 MiB")), qPrintable(answer.lastText));
    QVERIFY(!entry->isTorrentContentFetched());

    const QString game = seeds.folder("good") + QLatin1Char('/') + gameName;
    publishTorrent(QStringLiteral("late.torrent"), makeTorrent(game, {seeds.url("good")}));
    QVERIFY(openDetails(entry.get()));
    QVERIFY(entry->isTorrentContentFetched());
    // The successful fetch must not raise another box.
    QCOMPARE(answer.seen, 3);
}

void TestHttpDialog::everySeedExcludedStaysIdle()
{
    // Every web seed is on the excluded host: no box and nothing fetched; the dialog is idle
    // and the entry says that no seed has the files instead of showing progress.
    const QString game = seeds.folder("good") + QLatin1Char('/') + gameName;
    publishTorrent(QStringLiteral("excluded.torrent"), makeTorrent(game, {seeds.url("excluded")}));
    BoxAnswer any(QStringLiteral("noHttpSeedBox"), QStringLiteral("OK"));
    auto entry = makeEntry(QStringLiteral("excluded.torrent"));
    // Set before Start, because the seeds are chosen when the transfer begins.
    entry->httpTransfer()->downloadManager()->setExcludedSeedHost(QStringLiteral("127.0.0.9"));
    QVERIFY(openDetails(entry.get()));
    pressStart(entry.get());
    // The absence of a box cannot be waited for, so the test gives one 300 ms to appear.
    QTest::qWait(300);
    QCOMPARE(any.seen, 0);
    QVERIFY(!entry->httpTransfer()->downloadManager()->isRunning());
    QCOMPARE(entry->httpTransfer()->stopReason(), HttpTransfer::StopReason::NoSeed);
    QCOMPARE(statusOf(entry.get()), QStringLiteral("błąd 0%"));
    QCOMPARE(child<QLabel>(entry->form(), "statusLabel")->text(),
             QStringLiteral("żaden serwer nie ma pliku"));
    QVERIFY(child<QPushButton>(dialogOf(entry.get()), "startDownloadButton")->isVisible());
    QVERIFY(seeds.requests("excluded").isEmpty());
    QVERIFY(!entry->isDownloaded());
}

void TestHttpDialog::cancelRemovesOnlyTheGamesFiles()
{
    // A single-file game in a folder that holds other files: only the game's file goes.
    const QString single = seeds.folder("good") + QStringLiteral("/jeden plik.exe");
    QVERIFY(writeFileAt(single, randomData(300000, 21)));
    // The slow seed leaves time to cancel while the file is still incomplete.
    publishTorrent(QStringLiteral("single.torrent"), makeTorrent(single, {seeds.url("slow")}));
    QVERIFY(writeFileAt(target + QStringLiteral("/other.doc"), "keep me"));
    QVERIFY(writeFileAt(target + QStringLiteral("/sub/also.txt"), "keep me too"));

    auto entry = makeEntry(QStringLiteral("single.torrent"));
    QVERIFY(openDetails(entry.get()));
    pressStart(entry.get());
    // Waits only until the file exists, so the cancel meets a running transfer with a partial file
    // on disk.
    QVERIFY(QTest::qWaitFor([&] { return QFileInfo::exists(target + QStringLiteral("/jeden plik.exe")); }, 30000));

    // "Anuluj" in the box changes nothing.
    BoxAnswer no(QStringLiteral("httpCancelBox"), QStringLiteral("Anuluj"));
    child<QPushButton>(dialogOf(entry.get()), "cancelDownloadButton")->click();
    QCOMPARE(no.seen, 1);
    QVERIFY(entry->httpDownloadMode());
    QVERIFY(QFileInfo::exists(target + QStringLiteral("/jeden plik.exe")));
    // Without this, the timer that presses "Anuluj" could answer the next box before the one that
    // presses "Tak".
    no.stop();

    BoxAnswer yes(QStringLiteral("httpCancelBox"), QStringLiteral("Tak"));
    child<QPushButton>(dialogOf(entry.get()), "cancelDownloadButton")->click();
    QCOMPARE(yes.seen, 1);
    yes.stop();
    QVERIFY(!QFileInfo::exists(target + QStringLiteral("/jeden plik.exe")));
    QCOMPARE(readFileAt(target + QStringLiteral("/other.doc")), QByteArray("keep me"));
    QCOMPARE(readFileAt(target + QStringLiteral("/sub/also.txt")), QByteArray("keep me too"));
    QVERIFY(!entry->httpDownloadMode());
    // Cancelling also forgets the chosen folder, so the entry is back to the state makeEntry gave
    // it.
    QCOMPARE(entry->savePath(), GameRecord::notDownloadedMarker);
    QCOMPARE(statusOf(entry.get()), QStringLiteral("nie pobrano"));
    QCOMPARE(entry->actionButtonText(), QStringLiteral("pobierz"));
    QVERIFY(!dialogOf(entry.get())->isVisible());

    // A multi-file game: its files go, and the folders that this leaves empty; a save the
    // user keeps in the game's folder stays, and so does that folder.
    const QString game = seeds.folder("good") + QLatin1Char('/') + gameName;
    publishTorrent(QStringLiteral("multi.torrent"), makeTorrent(game, {seeds.url("good")}));
    const QString installed = target + QLatin1Char('/') + gameName;
    // Written before the download starts, so the game's folder already exists and holds something
    // that is not in the torrent.
    QVERIFY(writeFileAt(installed + QStringLiteral("/saves/slot1.sav"), "my save"));
    auto multi = makeEntry(QStringLiteral("multi.torrent"));
    QVERIFY(openDetails(multi.get()));
    pressStart(multi.get());
    QVERIFY(QTest::qWaitFor([&] { return multi->isDownloaded(); }, 60000));
    // Downloaded games are not cancelled here; start again to have a transfer to cancel.
    multi->setHttpMode(true);
    // Together with the HTTP mode set above, this makes the finished entry count as a transfer
    // again; its files are complete on disk.
    multi->setDownloaded(false);
    BoxAnswer yes2(QStringLiteral("httpCancelBox"), QStringLiteral("Tak"));
    child<QPushButton>(dialogOf(multi.get()), "cancelDownloadButton")->click();
    QCOMPARE(yes2.seen, 1);
    yes2.stop();
    for (const char *rel : {"/data/świat.pak", "/setup.exe", "/readme.txt"})
        QVERIFY2(!QFileInfo::exists(installed + QString::fromUtf8(rel)), rel);
    // The data folder held only the game's .pak, so it goes as well. The game's folder stays
    // because saves/slot1.sav is still in it.
    QVERIFY(!QFileInfo::exists(installed + QStringLiteral("/data")));
    QCOMPARE(readFileAt(installed + QStringLiteral("/saves/slot1.sav")), QByteArray("my save"));
    QCOMPARE(readFileAt(target + QStringLiteral("/other.doc")), QByteArray("keep me"));

    // After a restart, before any Start: the game's partial files still go; a game folder
    // that holds nothing else goes with them.
    QVERIFY(QFile::remove(installed + QStringLiteral("/saves/slot1.sav")));
    QVERIFY(QDir().rmdir(installed + QStringLiteral("/saves")));
    QVERIFY(writeFileAt(installed + QStringLiteral("/setup.exe"), "part"));
    QVERIFY(writeFileAt(installed + QStringLiteral("/data/świat.pak"), "part"));
    auto restored = makeEntry(QStringLiteral("multi.torrent"));
    restored->setSavePath(target);
    restored->setHttpMode(true);
    // Cancel needs the list of files to remove, and after a restart that list comes from the
    // torrent fetched here. Start is never pressed.
    QVERIFY(openDetails(restored.get()));
    BoxAnswer yes3(QStringLiteral("httpCancelBox"), QStringLiteral("Tak"));
    child<QPushButton>(dialogOf(restored.get()), "cancelDownloadButton")->click();
    QCOMPARE(yes3.seen, 1);
    yes3.stop();
    QVERIFY(!QFileInfo::exists(installed));
    QCOMPARE(readFileAt(target + QStringLiteral("/other.doc")), QByteArray("keep me"));
    QCOMPARE(readFileAt(target + QStringLiteral("/sub/also.txt")), QByteArray("keep me too"));

    // A torrent whose top folder is "..": nothing outside the chosen folder is touched, and
    // the chosen folder is not removed either.
    const QString inner = target + QStringLiteral("/inner");
    QVERIFY(writeFileAt(inner + QStringLiteral("/x.bin"), "data"));
    // Bencoded by hand: one file x.bin of 4 bytes under the name "..", with twenty letters in
    // place of a real piece hash, since nothing is downloaded. A bencoded string starts with its
    // length in bytes; size() counts QString units, which is the same number only because the URL
    // is plain ASCII.
    publishTorrent(QStringLiteral("dotdot.torrent"),
                   QByteArray("d8:url-listl") + QByteArray::number(seeds.url("good").size()) + ':'
                       + seeds.url("good").toUtf8()
                       + "e4:infod5:filesld6:lengthi4e4:pathl5:x.bineee4:name2:.."
                         "12:piece lengthi16384e6:pieces20:aaaaaaaaaaaaaaaaaaaaee");
    auto dotdot = makeEntry(QStringLiteral("dotdot.torrent"));
    // Joined to this folder, the torrent's name would lead to target, where other.doc lies. Cancel
    // must leave both folders' files alone and still take the entry out of HTTP mode.
    dotdot->setSavePath(inner);
    dotdot->setHttpMode(true);
    QVERIFY(openDetails(dotdot.get()));
    BoxAnswer yes4(QStringLiteral("httpCancelBox"), QStringLiteral("Tak"));
    child<QPushButton>(dialogOf(dotdot.get()), "cancelDownloadButton")->click();
    QCOMPARE(yes4.seen, 1);
    yes4.stop();
    QCOMPARE(readFileAt(inner + QStringLiteral("/x.bin")), QByteArray("data"));
    QCOMPARE(readFileAt(target + QStringLiteral("/other.doc")), QByteArray("keep me"));
    QVERIFY(!dotdot->httpDownloadMode());
}

void TestHttpDialog::cancelThatCannotRemoveSaysSo()
{
    // A file of the game cannot be removed (a folder of someone else's stands at its path):
    // the box and the console say so, the files that could go went, and the entry keeps its
    // folder and its transfer, paused, instead of forgetting them as if all went.
    const QString game = seeds.folder("good") + QLatin1Char('/') + gameName;
    publishTorrent(QStringLiteral("stuck.torrent"), makeTorrent(game, {seeds.url("good")}));
    const QString installed = target + QLatin1Char('/') + gameName;
    QVERIFY(writeFileAt(installed + QStringLiteral("/data/świat.pak"), "part"));
    // A folder at the path of setup.exe cannot be removed as a file, and the file inside it keeps
    // it from being removed as an empty folder. This gives a failure that does not depend on
    // permissions or the user running the test.
    QVERIFY(writeFileAt(installed + QStringLiteral("/setup.exe/inside.txt"), "not the game's"));
    auto entry = makeEntry(QStringLiteral("stuck.torrent"));
    entry->setSavePath(target);
    entry->setHttpMode(true);
    HttpDownloadState saved;
    saved.bytesReceivedGlobal = 4;
    saved.bytesTotalGlobal = 100;
    saved.downloadLocation = target;
    entry->setHttpDownloadState(saved);
    QVERIFY(openDetails(entry.get()));
    // Cleared after the details are open, so the single line expected below comes from the cancel.
    consoleLines.clear();

    BoxAnswer yes(QStringLiteral("httpCancelBox"), QStringLiteral("Tak"));
    // Both answers are active at once because the second box opens within the same click, after
    // the first is confirmed. They look for different object names, so they do not compete.
    BoxAnswer failed(QStringLiteral("httpRemovalFailedBox"), QStringLiteral("OK"));
    child<QPushButton>(dialogOf(entry.get()), "cancelDownloadButton")->click();
    QCOMPARE(yes.seen, 1);
    QCOMPARE(failed.seen, 1);
    QVERIFY2(failed.lastText.startsWith(QStringLiteral("Nie udało się usunąć plików gry \"Gra Ćma\"")),
             qPrintable(failed.lastText));
    QVERIFY2(failed.lastText.contains(QDir::toNativeSeparators(installed + QStringLiteral("/setup.exe"))),
             qPrintable(failed.lastText));
    QCOMPARE(consoleLines.size(), 1);
    QVERIFY2(consoleLines.first().startsWith(QStringLiteral("Nie udało się usunąć plików gry - Gra Ćma")),
             qPrintable(consoleLines.first()));
    // One file that cannot be removed does not end the removal: the .pak goes, and the text names
    // setup.exe as what is left.
    QVERIFY(!QFileInfo::exists(installed + QStringLiteral("/data/świat.pak")));
    QCOMPARE(readFileAt(installed + QStringLiteral("/setup.exe/inside.txt")), QByteArray("not the game's"));
    QCOMPARE(entry->savePath(), target);
    QVERIFY(entry->httpDownloadMode());
    QVERIFY2(statusOf(entry.get()).startsWith(QStringLiteral("pauza")), qPrintable(statusOf(entry.get())));
    QVERIFY(dialogOf(entry.get())->isVisible());

    // Once the obstacle is gone, the next cancel removes the rest and resets the entry.
    QVERIFY(QDir(installed + QStringLiteral("/setup.exe")).removeRecursively());
    child<QPushButton>(dialogOf(entry.get()), "cancelDownloadButton")->click();
    // The two answers are still running, so the counts continue. None of the game's files exist
    // any more, readme.txt never did, and the failure count stays at 1: a file that is already
    // missing is not a failed removal.
    QCOMPARE(yes.seen, 2);
    QCOMPARE(failed.seen, 1);
    QVERIFY(!QFileInfo::exists(installed));
    QCOMPARE(entry->savePath(), GameRecord::notDownloadedMarker);
    QVERIFY(!entry->httpDownloadMode());
    QCOMPARE(statusOf(entry.get()), QStringLiteral("nie pobrano"));
}

// For a program linked with Qt Widgets this macro creates a QApplication, which the dialogs need.
// The .moc include below is required because the Q_OBJECT class is declared in a .cpp file.
QTEST_MAIN(TestHttpDialog)
#include "tst_httpdialog.moc"
