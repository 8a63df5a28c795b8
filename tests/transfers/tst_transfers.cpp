// The download path of the client through its real main window: sign in at the demo shop over
// TLS, "pobierz", the folder, the torrent file from the shop, the transfer from libtorrent
// seeders found through an opentracker, the entry's states on the refresh tick, pause and
// resume, cancel with and without the files, resume data at close and the restore at the next
// sign-in, and the two failures of fetching a torrent. Everything listens on loopback; the
// shop takes the build's fixed shop port, so the program runs in a network namespace of its
// own (tests/signin/own-loopback.sh). HOME is throw-away and no keyring is reachable.

#include "../settings/isolatedhome.h"
#include "../settings/messagelog.h"
#include "transferbed.h"

#include "app/mapplication.h"
#include "library/gamelist.h"
#include "library/gamerecord.h"
#include "../common/entryview.h"
#include "library/gameentry.h"
#include "mainwindow/completionnotices.h"
#include "mainwindow/gametransfers.h"
#include "mainwindow/mainwindow.h"
#include "settings/settingsstore.h"
#include "shop/accountcache.h"
#include "tlstrust.h"
#include "torrent/resumefile.h"
#include "torrent/torrentsession.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMutex>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <memory>

namespace {

QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

const QString downloadingLine = QStringLiteral("^pobieranie \\d{1,3}%$");
const QString pausedLine = QStringLiteral("^pauza \\d{1,3}%$");
// "%.1f kB/s" or "%.1f MB/s", a blank, and the remaining time when the rate is above 0.
const QString speedLine = QStringLiteral("^\\d+\\.\\d (kB|MB)/s (\\d+:\\d\\d:\\d\\d)?$");

} // namespace

class TransfersTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void downloadToCompletion_data();
    void downloadToCompletion();
    void folderChooserStartsInTheDefaultFolder();
    void torrentFetchFails_data();
    void torrentFetchFails();
    void bodyThatIsNotATorrent();
    void pauseAndResume();
    void cancel_data();
    void cancel();
    void closeAndRestore();

private:
    void signIn();
    void deleteWindow();
    GameEntry *entry(const QString &title) const;
    static QString status(GameEntry *e) { return viewOf(e)->form()->findChild<QLabel *>("statusText")->text(); }
    static QString speed(GameEntry *e) { return viewOf(e)->form()->findChild<QLabel *>("statusLabel")->text(); }
    static int percent(GameEntry *e) { return viewOf(e)->form()->findChild<QProgressBar *>("progressBar")->value(); }
    static bool cancelShown(GameEntry *e)
    {
        return viewOf(e)->form()->findChild<QPushButton *>("cancelAndDeleteBtn")->isVisibleTo(viewOf(e));
    }
    static void press(GameEntry *e) { viewOf(e)->form()->findChild<QPushButton *>("pushButton")->click(); }
    static void pressCancel(GameEntry *e)
    {
        viewOf(e)->form()->findChild<QPushButton *>("cancelAndDeleteBtn")->click();
    }
    QString console() const { return window->findChild<QPlainTextEdit *>("console")->toPlainText(); }
    TorrentSession *session() const { return window->gameTransfers()->session(); }
    // The folder chooser answers with folder and notes how it was asked.
    void chooseFolder(const QString &folder);
    // Waits for the refresh tick after now.
    bool nextTick();
    QString nextSeederAddress() { return QStringLiteral("127.0.5.%1").arg(++seederCount); }
    QString work(const QString &path) const { return workDir->filePath(path); }
    // Starts downloading the game into folder and waits until it is on its way.
    GameEntry *startDownload(const QString &id, const QString &folder);

    QTemporaryDir root;
    TransferBed bed;
    std::unique_ptr<QTemporaryDir> workDir;
    QString previousDir;
    MainWindow *window = nullptr;
    QList<int> caseSeeders;
    QMap<QString, int> slowSeeders;
    int seederCount = 0;
    qsizetype firstMessage = 0;
    struct ChooserCall {
        QWidget *parent;
        QString caption;
        QString startDir;
    };
    QList<ChooserCall> chooserCalls;
};

void TransfersTest::initTestCase()
{
    if (DemoShop::shopPort() == 0)
        QSKIP("the build's shop host is not on loopback");
    MessageLog::install(qEnvironmentVariableIsSet("TRANSFERS_VERBOSE"));
    QVERIFY(root.isValid());
    QString error;
    QVERIFY2(bed.setUp(root.path(), &error), qPrintable(error));
    QVERIFY2(bed.shop().start(&error), qPrintable(error));
    // The big games come slowly (about a minute each), so a case can watch, pause and cancel
    // them while they run.
    for (const QString id : {QStringLiteral("wielka1"), QStringLiteral("wielka2")}) {
        const int seeder = bed.seed(id, nextSeederAddress(), 256 * 1024);
        QVERIFY2(seeder >= 0, qPrintable(id));
        slowSeeders.insert(id, seeder);
    }
}

void TransfersTest::init()
{
    bed.writeCatalogue();
    workDir = std::make_unique<QTemporaryDir>();
    QVERIFY(workDir->isValid());
    previousDir = QDir::currentPath();
    QVERIFY(QDir::setCurrent(workDir->path()));
    QFile::remove(SettingsStore().fileName());
    chooserCalls.clear();
    bed.shop().markLog();
    firstMessage = MessageLog::count();
}

void TransfersTest::cleanup()
{
    deleteWindow();
    for (int seeder : std::as_const(caseSeeders))
        bed.stopSeeder(seeder);
    caseSeeders.clear();
    QDir::setCurrent(previousDir);
    workDir.reset();
}

void TransfersTest::cleanupTestCase()
{
    MessageLog::uninstall();
    bed.shop().stop();
}

void TransfersTest::deleteWindow()
{
    delete window;
    window = nullptr;
}

void TransfersTest::signIn()
{
    window = new MainWindow;
    window->show();
    window->findChild<QLineEdit *>("mLogin")->setText(TransferBed::email);
    window->findChild<QLineEdit *>("mPass")->setText(TransferBed::password);
    window->findChild<QPushButton *>("logBtn")->click();
    const qsizetype games = bed.shop().catalogue().size();
    QTRY_COMPARE_WITH_TIMEOUT(window->gameList()->entriesByCreation().size(), games, 30000);
}

GameEntry *TransfersTest::entry(const QString &title) const
{
    const QList<GameEntry *> entries = window->gameList()->entriesByCreation();
    for (GameEntry *e : entries) {
        if (e->gameTitle() == title)
            return e;
    }
    return nullptr;
}

void TransfersTest::chooseFolder(const QString &folder)
{
    window->gameTransfers()->setDirectoryChooser(
        [this, folder](QWidget *parent, const QString &caption, const QString &startDir) {
            chooserCalls.append({parent, caption, startDir});
            return folder;
        });
}

bool TransfersTest::nextTick()
{
    QSignalSpy tick(window->findChild<QTimer *>("refreshTimer"), &QTimer::timeout);
    return tick.wait(5000);
}

GameEntry *TransfersTest::startDownload(const QString &id, const QString &folder)
{
    GameEntry *e = entry(bed.game(id).title);
    if (!e)
        return nullptr;
    QDir().mkpath(folder);
    chooseFolder(folder);
    press(e);
    const bool downloading = QTest::qWaitFor(
        [&] { return QRegularExpression(downloadingLine).match(status(e)).hasMatch(); }, 60000);
    return downloading ? e : nullptr;
}

// ---------------------------------------------------------------------------------------------

void TransfersTest::downloadToCompletion_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<bool>("otherPlatform");
    QTest::newRow("one file") << "alfa" << false;
    QTest::newRow("folder with non-ASCII names, a macOS game") << "zolw" << true;
}

void TransfersTest::downloadToCompletion()
{
    QFETCH(QString, id);
    QFETCH(bool, otherPlatform);
    const TransferBed::Game &game = bed.game(id);
    // Slow enough to be seen downloading for a few ticks.
    const int seeder = bed.seed(id, nextSeederAddress(), 1536 * 1024);
    QVERIFY(seeder >= 0);
    caseSeeders << seeder;

    signIn();
    GameEntry *e = entry(game.title);
    QVERIFY(e);
    QCOMPARE(status(e), QStringLiteral("nie pobrano"));
    QCOMPARE(e->actionButtonText(), QStringLiteral("pobierz"));
    // The saved download limit (none saved: 4096 kB/s) and the sign-in reply's limits reached
    // the session through the spin boxes.
    QCOMPARE(session()->downloadLimit(), 4096 * 1024);
    QCOMPARE(session()->uploadLimit(), 20 * 1024);
    QCOMPARE(session()->maxUploads(), 4);
    QCOMPARE(session()->maxConnections(), 200);

    // What each refresh tick left on the entry and the panel.
    QStringList lines, speeds, downloadPanel;
    connect(window->findChild<QTimer *>("refreshTimer"), &QTimer::timeout, this, [&] {
        lines << status(e);
        speeds << speed(e);
        downloadPanel << window->findChild<QLabel *>("currentDownload")->text();
    });

    const QString folder = work(QStringLiteral("Gry"));
    QVERIFY(QDir().mkpath(folder));
    chooseFolder(folder);
    press(e);
    QVERIFY(console().contains(QStringLiteral(">> Przycisk nacisniety - pobierz")));
    QCOMPARE(chooserCalls.size(), 1);
    QCOMPARE(chooserCalls.first().parent, static_cast<QWidget *>(window));
    QCOMPARE(chooserCalls.first().caption, QStringLiteral("Prosze wybrac katalog docelowy."));
    QCOMPARE(e->savePath(), folder);
    // The window waits in the tray: the finished download is told there, once.
    QSignalSpy told(window->findChild<CompletionNotices *>("completionNotices"),
                    &CompletionNotices::messageDue);
    window->findChild<QAction *>("minimizeAction")->trigger();

    QTRY_COMPARE_WITH_TIMEOUT(status(e), QStringLiteral("pobrano"), 120000);
    QTest::qWait(1500);
    QCOMPARE(told.count(), 1);
    QCOMPARE(told.first().first().toString(), game.title);
    // The torrent came from the shop, and it was added as the entry's.
    QVERIFY(bed.shop().log().contains(QStringLiteral("/torrents/") + id + QStringLiteral(".torrent")));
    QCOMPARE(e->infoHash().toHex(), game.hashHex);
    QCOMPARE(e->torrentName(), game.name);
    QVERIFY(e->isTorrentContentFetched());
    QVERIFY(!e->torrentContent().isEmpty());
    const QStringList debug = MessageLog::since(firstMessage);
    QVERIFY(debug.contains(QStringLiteral("addTorrentToSession [") + e->torrentUrl() + QLatin1Char(']')));
    QVERIFY(debug.contains(QStringLiteral("ustawiam hash")));
    QVERIFY(debug.contains(AccountCache::accountCacheDir(TransferBed::email)
                           + QStringLiteral("/.fastresume")));

    // Downloading was shown with its percentage and speed, and the panel's download rate.
    const QRegularExpression downloading(downloadingLine);
    bool sawDownloading = false;
    for (int i = 0; i < lines.size(); ++i) {
        if (!downloading.match(lines[i]).hasMatch())
            continue;
        sawDownloading = true;
        QVERIFY2(QRegularExpression(speedLine).match(speeds[i]).hasMatch(), qPrintable(speeds[i]));
    }
    QVERIFY2(sawDownloading, qPrintable(lines.join(QLatin1Char('|'))));
    const QRegularExpression payload(QStringLiteral("payload_download_rate: (\\d+\\.\\d\\d)KB/s"));
    bool sawRate = false;
    for (const QString &panel : std::as_const(downloadPanel)) {
        const QRegularExpressionMatch m = payload.match(panel);
        sawRate = sawRate || (m.hasMatch() && m.captured(1).toDouble() > 0);
    }
    QVERIFY(sawRate);

    // Completed: "instaluj", downloaded, no cancel, and the torrent left the session at once.
    QCOMPARE(e->actionButtonText(), QStringLiteral("instaluj"));
    QVERIFY(viewOf(e)->form()->findChild<QPushButton *>("pushButton")->isEnabled());
    QVERIFY(!cancelShown(e));
    QVERIFY(e->isDownloaded());
    QVERIFY(!session()->contains(e->infoHash()));
    QVERIFY(session()->torrents().isEmpty());
    QString difference;
    QVERIFY2(bed.sameFiles(id, folder, &difference), qPrintable(difference));

    // A game for the other platform shows where it installs instead of its buttons, also after
    // the every-tenth-tick pass over the entries without a torrent.
    auto platformNotice = [e] {
        return viewOf(e)->form()->findChild<QWidget *>("operatingSystemInfoCont")->isVisibleTo(viewOf(e))
            && !viewOf(e)->form()->findChild<QWidget *>("buttonsCont")->isVisibleTo(viewOf(e));
    };
    QCOMPARE(platformNotice(), otherPlatform);
    const int tenth = (window->gameTransfers()->tickCount() / 10 + 1) * 10;
    QTRY_VERIFY_WITH_TIMEOUT(window->gameTransfers()->tickCount() > tenth, 15000);
    QCOMPARE(platformNotice(), otherPlatform);
    if (otherPlatform) {
        QCOMPARE(viewOf(e)->form()->findChild<QLabel *>("operatingSystemInfo")->text(), QStringLiteral("Mac OS X"));
        return;
    }

    // "instaluj" runs the installer; this game has none, so the box says so, and the entry stays
    // downloaded on later ticks.
    BoxAnswer answer(QStringLiteral("OK"));
    press(e);
    QVERIFY(answer.seen);
    QCOMPARE(answer.text, QStringLiteral("Nie można uruchomić instalatora"));
    QVERIFY(nextTick());
    QCOMPARE(status(e), QStringLiteral("pobrano"));
    QCOMPARE(e->actionButtonText(), QStringLiteral("instaluj"));
    QVERIFY(console().contains(QStringLiteral(">> Przycisk nacisniety - instaluj")));
}

void TransfersTest::folderChooserStartsInTheDefaultFolder()
{
    signIn();
    GameEntry *e = entry(bed.game(QStringLiteral("wielka2")).title);
    QVERIFY(e);
    window->gameTransfers()->setDirectoryChooser(&GameTransfers::askForDirectory);
    const QString target = work(QStringLiteral("Wybrany"));
    QVERIFY(QDir().mkpath(target));

    // The toolkit's own chooser, answered by a timer: first cancelled, then a folder chosen.
    QString title, startDir;
    bool accept = false;
    QTimer answer;
    connect(&answer, &QTimer::timeout, this, [&] {
        auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        answer.stop();
        title = dialog->windowTitle();
        startDir = dialog->directory().absolutePath();
        if (accept) {
            dialog->setDirectory(target);
            static_cast<QDialog *>(dialog)->accept();
        } else {
            dialog->reject();
        }
    });
    answer.start(20);
    press(e);
    QCOMPARE(title, QStringLiteral("Prosze wybrac katalog docelowy."));
    // No saved options: the default folder is the home folder.
    QCOMPARE(startDir, QDir(QDir::homePath()).absolutePath());
    QVERIFY(nextTick());
    QCOMPARE(e->savePath(), GameRecord::notDownloadedMarker);
    QCOMPARE(status(e), QStringLiteral("nie pobrano"));
    QVERIFY(!bed.shop().log().contains(QStringLiteral("/torrents/wielka2.torrent")));

    accept = true;
    answer.start(20);
    press(e);
    QCOMPARE(QDir(e->savePath()).absolutePath(), QDir(target).absolutePath());
    QTRY_VERIFY_WITH_TIMEOUT(session()->contains(e->infoHash()), 30000);
}

void TransfersTest::torrentFetchFails_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("shop refuses connections") << "refused";
    QTest::newRow("torrent not on the server") << "404";
}

void TransfersTest::torrentFetchFails()
{
    QFETCH(QString, how);
    bed.writeCatalogue({{QStringLiteral("brak"), QStringLiteral("Brakujący Plik"),
                         QStringLiteral("/torrents/brak.torrent")}});
    signIn();
    const QString title = how == QLatin1String("404") ? QStringLiteral("Brakujący Plik")
                                                      : bed.game(QStringLiteral("alfa")).title;
    GameEntry *e = entry(title);
    QVERIFY(e);
    if (how == QLatin1String("refused")) {
        QString error;
        QVERIFY2(bed.shop().refuse(6, &error), qPrintable(error));
    }
    const QString folder = work(QStringLiteral("Gry"));
    QVERIFY(QDir().mkpath(folder));
    chooseFolder(folder);
    BoxAnswer answer(QStringLiteral("OK"));
    press(e);
    QTRY_VERIFY_WITH_TIMEOUT(answer.seen, 30000);
    QCOMPARE(answer.title, QStringLiteral("Błąd serwera"));
    QVERIFY2(answer.text.startsWith(QStringLiteral("Serwer gier nie odpowiada. Sprobuj za chwile.\n")),
             qPrintable(answer.text));
    // The reply's error text follows the line feed.
    QVERIFY(answer.text.section(QLatin1Char('\n'), 1).size() > 0);
    QCOMPARE(answer.parentName, QStringLiteral("MainWindow"));
    QCOMPARE(answer.buttons, QStringList{QStringLiteral("OK")});

    // The entry keeps the chosen folder and still offers "pobierz"; nothing was added.
    QVERIFY(nextTick());
    QCOMPARE(e->savePath(), folder);
    QCOMPARE(status(e), QStringLiteral("nie pobrano"));
    QCOMPARE(e->actionButtonText(), QStringLiteral("pobierz"));
    QVERIFY(e->torrentName().isEmpty());
    QVERIFY(session()->torrents().isEmpty());

    if (how == QLatin1String("refused")) {
        // Back to listening before the next case.
        QTRY_VERIFY_WITH_TIMEOUT(
            [] {
                QTcpSocket probe;
                probe.connectToHost(QStringLiteral("127.0.0.1"), quint16(DemoShop::shopPort()));
                return probe.waitForConnected(1000);
            }(),
            30000);
    }
}

void TransfersTest::bodyThatIsNotATorrent()
{
    // The shop answers 200 with its HTML game page.
    bed.writeCatalogue({{QStringLiteral("strona"), QStringLiteral("Strona Zamiast Gry"),
                         QStringLiteral("/games/101")}});
    signIn();
    GameEntry *e = entry(QStringLiteral("Strona Zamiast Gry"));
    QVERIFY(e);
    const QString folder = work(QStringLiteral("Gry"));
    QVERIFY(QDir().mkpath(folder));
    chooseFolder(folder);
    BoxAnswer answer(QStringLiteral("OK"));
    press(e);
    QTRY_VERIFY_WITH_TIMEOUT(answer.seen, 30000);
    QCOMPARE(answer.title, QStringLiteral("Blad!"));
    QCOMPARE(answer.text, QStringLiteral("Plik gry na serwerze jest uszkodzony. Prosze skontaktowac "
                                         "się z biurem obslugi klienta"));
    // Nothing was added, and the client goes on.
    QVERIFY(nextTick());
    QVERIFY(session()->torrents().isEmpty());
    QCOMPARE(e->infoHash(), QByteArray(20, '\0'));
    QVERIFY(e->torrentName().isEmpty());
    QVERIFY(!e->isTorrentContentFetched());
    QCOMPARE(status(e), QStringLiteral("nie pobrano"));
    QCOMPARE(e->actionButtonText(), QStringLiteral("pobierz"));

    // Another game still downloads.
    const TransferBed::Game &alfa = bed.game(QStringLiteral("alfa"));
    const int seeder = bed.seed(alfa.id, nextSeederAddress());
    QVERIFY(seeder >= 0);
    caseSeeders << seeder;
    GameEntry *other = entry(alfa.title);
    press(other);
    QTRY_COMPARE_WITH_TIMEOUT(status(other), QStringLiteral("pobrano"), 60000);
}

void TransfersTest::pauseAndResume()
{
    signIn();
    GameEntry *e = startDownload(QStringLiteral("wielka1"), work(QStringLiteral("Gry")));
    QVERIFY(e);
    QCOMPARE(e->actionButtonText(), QStringLiteral("pauza"));
    QVERIFY(cancelShown(e));

    press(e);
    QVERIFY(console().contains(QStringLiteral(">> Przycisk nacisniety - pauza")));
    // The very next tick shows the pause.
    QVERIFY(nextTick());
    QVERIFY2(QRegularExpression(pausedLine).match(status(e)).hasMatch(), qPrintable(status(e)));
    QCOMPARE(e->actionButtonText(), QStringLiteral("wznów"));
    QCOMPARE(speed(e), QString());
    QVERIFY(cancelShown(e));
    // It stays paused: once what was under way is written, nothing arrives for a while, and
    // the library does not resume it.
    QTest::qWait(1000);
    const qint64 done = session()->status(e->infoHash())->totalWantedDone;
    QTest::qWait(3000);
    QVERIFY(QRegularExpression(pausedLine).match(status(e)).hasMatch());
    QCOMPARE(session()->status(e->infoHash())->totalWantedDone, done);

    press(e);
    QVERIFY(nextTick());
    QVERIFY2(QRegularExpression(downloadingLine).match(status(e)).hasMatch(), qPrintable(status(e)));
    QCOMPARE(e->actionButtonText(), QStringLiteral("pauza"));
    QTRY_VERIFY_WITH_TIMEOUT(session()->status(e->infoHash())->totalWantedDone > done, 30000);
}

void TransfersTest::cancel_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<bool>("cancelled");
    QTest::addColumn<bool>("filesKept");
    QTest::newRow("Tak: files stay") << "Tak" << true << true;
    QTest::newRow("second button: files go")
        << "Tak (usuń także ściągnięte pliki z dysku)" << true << false;
    QTest::newRow("Anuluj: nothing changes") << "Anuluj" << false << true;
}

void TransfersTest::cancel()
{
    QFETCH(QString, button);
    QFETCH(bool, cancelled);
    QFETCH(bool, filesKept);
    signIn();
    const QString folder = work(QStringLiteral("Gry"));
    GameEntry *e = startDownload(QStringLiteral("wielka2"), folder);
    QVERIFY(e);
    const QString file = folder + QStringLiteral("/Wielka Gra 2/dane.bin");
    QTRY_VERIFY_WITH_TIMEOUT(percent(e) >= 1, 30000);
    QVERIFY(QFile::exists(file));
    QVERIFY(cancelShown(e));
    const QByteArray hash = e->infoHash();

    BoxAnswer answer(button, true);
    pressCancel(e);
    QVERIFY(answer.seen);
    QVERIFY(console().contains(QStringLiteral(">> Przycisk 'cancelAndDelete' nacisniety")));
    QCOMPARE(answer.title, QStringLiteral("Downloader"));
    QCOMPARE(answer.text, QStringLiteral("Czy na pewno chcesz anulować ten torrent?"));
    QCOMPARE(answer.buttons, (QStringList{QStringLiteral("Tak"),
                                          QStringLiteral("Tak (usuń także ściągnięte pliki z dysku)"),
                                          QStringLiteral("Anuluj")}));
    QVERIFY2(answer.survivedEscape, "the box has no escape button");

    QVERIFY(nextTick());
    QVERIFY(nextTick());
    if (cancelled) {
        QCOMPARE(status(e), QStringLiteral("nie pobrano"));
        QCOMPARE(e->actionButtonText(), QStringLiteral("pobierz"));
        QVERIFY(!cancelShown(e));
        QCOMPARE(e->savePath(), GameRecord::notDownloadedMarker);
        QVERIFY(!e->isDownloaded());
        QVERIFY(!session()->contains(hash));
        // The entry keeps its hash and torrent name.
        QCOMPARE(e->infoHash(), hash);
        QCOMPARE(e->torrentName(), QStringLiteral("Wielka Gra 2"));
    } else {
        QVERIFY(QRegularExpression(downloadingLine).match(status(e)).hasMatch());
        QCOMPARE(e->actionButtonText(), QStringLiteral("pauza"));
        QVERIFY(cancelShown(e));
        QCOMPARE(e->savePath(), folder);
        QVERIFY(session()->contains(hash));
    }
    if (filesKept)
        QVERIFY(QFile::exists(file));
    else
        QTRY_VERIFY_WITH_TIMEOUT(!QFile::exists(file), 30000);
    QVERIFY(MessageLog::since(firstMessage)
                .contains(button == QLatin1String("Tak")      ? QStringLiteral("yes but don't delete files")
                          : button == QLatin1String("Anuluj") ? QStringLiteral("cancel")
                                                              : QStringLiteral("yes and delete files")));
}

void TransfersTest::closeAndRestore()
{
    const QString folder = work(QStringLiteral("Gry"));
    const TransferBed::Game &one = bed.game(QStringLiteral("wielka1"));
    const TransferBed::Game &two = bed.game(QStringLiteral("wielka2"));
    signIn();
    GameEntry *first = startDownload(one.id, folder);
    QVERIFY(first);
    GameEntry *second = startDownload(two.id, folder);
    QVERIFY(second);
    QTRY_VERIFY_WITH_TIMEOUT(percent(first) >= 2 && percent(second) >= 2, 60000);

    // Closing the window writes one resume file per running download, named after the torrent.
    window->close();
    const QString account = AccountCache::accountCacheDir(TransferBed::email);
    const QString resumeOne = ResumeFile::path(account, one.name, QByteArray::fromHex(one.hashHex));
    const QString resumeTwo = ResumeFile::path(account, two.name, QByteArray::fromHex(two.hashHex));
    QVERIFY(QFile::exists(resumeOne));
    QVERIFY(QFile::exists(resumeTwo));
    QCOMPARE(QDir(account).entryList(QDir::Files).size(), 2);
    QVERIFY(session()->isSessionPaused());
    deleteWindow();

    // A byte of a piece the resume data counts as done is changed behind the client's back:
    // only a check of the files would find it and fetch the piece again.
    const QByteArray pieces = bencodedValue(readAll(resumeOne), "pieces");
    const qint64 pieceLength = bencodedValue(readAll(one.torrentFile), "piece length").toLongLong();
    QVERIFY(pieceLength > 0);
    qsizetype donePiece = -1;
    for (qsizetype i = 0; i < pieces.size() && donePiece < 0; ++i) {
        if (pieces.at(i) & 1)
            donePiece = i;
    }
    QVERIFY2(donePiece >= 0, "the resume data holds no finished piece");
    const QString file = folder + QLatin1Char('/') + one.files.first();
    const qint64 changedAt = donePiece * pieceLength + 7;
    {
        QFile game(file);
        QVERIFY(game.open(QIODevice::ReadWrite));
        QVERIFY(game.seek(changedAt));
        const char original = game.read(1).at(0);
        QVERIFY(game.seek(changedAt));
        QCOMPARE(game.write(QByteArray(1, char(original ^ 0x5a))), 1);
    }

    // Fast seeders now, so that the rest arrives quickly.
    for (const QString &id : {one.id, two.id}) {
        const int seeder = bed.seed(id, nextSeederAddress());
        QVERIFY(seeder >= 0);
        caseSeeders << seeder;
    }

    // The next sign-in restores both entries from the settings and adds both torrents again
    // with their resume data.
    bed.shop().markLog();
    signIn();
    first = entry(one.title);
    second = entry(two.title);
    QVERIFY(first && second);
    QTRY_VERIFY_WITH_TIMEOUT(session()->contains(first->infoHash())
                                 || status(first) == QLatin1String("pobrano"),
                             30000);
    QVERIFY(bed.shop().log().contains(QStringLiteral("/torrents/wielka1.torrent")));
    QVERIFY(bed.shop().log().contains(QStringLiteral("/torrents/wielka2.torrent")));
    // A finished game's resume file goes only once the saved library says the game is
    // downloaded: a kill in between would restore the download without it and check the game.
    const auto savedAsDownloaded = [](const QString &title) {
        const QList<SavedGame> library = SettingsStore().readLibrary();
        return std::any_of(library.cbegin(), library.cend(), [&title](const SavedGame &game) {
            return game.record.gameTitle == title && game.record.isDownloaded;
        });
    };
    QTRY_COMPARE_WITH_TIMEOUT(status(first), QStringLiteral("pobrano"), 120000);
    if (!QFile::exists(resumeOne))
        QVERIFY(savedAsDownloaded(one.title));
    QTRY_COMPARE_WITH_TIMEOUT(status(second), QStringLiteral("pobrano"), 120000);
    if (!QFile::exists(resumeTwo))
        QVERIFY(savedAsDownloaded(two.title));
    QCOMPARE(first->savePath(), folder);
    QVERIFY(first->isDownloaded() && second->isDownloaded());
    QTRY_VERIFY_WITH_TIMEOUT(!QFile::exists(resumeOne) && !QFile::exists(resumeTwo), 15000);
    QVERIFY(savedAsDownloaded(one.title) && savedAsDownloaded(two.title));

    QString difference;
    QVERIFY2(bed.sameFiles(two.id, folder, &difference), qPrintable(difference));
    // The changed byte is still there: the first game continued from its resume data without a
    // check of its files. Every other byte is the seeder's.
    const QByteArray mine = readAll(file);
    const QByteArray theirs = readAll(bed.seedDir() + QLatin1Char('/') + one.files.first());
    QCOMPARE(mine.size(), theirs.size());
    QVERIFY(mine.at(changedAt) != theirs.at(changedAt));
    QByteArray restored = mine;
    restored[changedAt] = theirs.at(changedAt);
    QVERIFY(restored == theirs);
}

int main(int argc, char *argv[])
{
    IsolatedHome home;
    // No keyring: the password store fails at once and remembers nothing.
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/corvane-bus");
    // The application's exception guard shows the error box of a torrent that is not one.
    MApplication application(argc, argv);
    installTrustedCertificates();
    TransfersTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_transfers.moc"
