// GameTransfers driven on its own, without a main window: a game list on a plain widget, a
// torrent session on loopback without network services, torrent files fetched from file://
// addresses through the request conventions.

#include "hostileserver.h"
#include "testbed.h"
#include "transfersrig.h"
#include "torrent/resumefile.h"

#include "library/gamelist.h"
#include "library/gamerecord.h"
#include "../common/entryview.h"
#include "library/gameentry.h"
#include "mainwindow/gametransfers.h"
#include "torrent/torrentsession.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QMessageBox>
#include <QTimer>
#include <QNetworkAccessManager>
#include <QPushButton>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <QtTest>

#include <memory>

namespace {

const QString account = QStringLiteral("gracz@example.com");

} // namespace

class GameTransfersTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void buttonTextDecides_data();
    void buttonTextDecides();
    void cancelledChooserChangesNothing();
    void restoredEntryFetchesItsTorrent();
    void replyFindsEntryWhoseAddressHadEscapedAmpersands();
    void failedRestoresWaitOnTheirEntries();
    void completionIsAnnouncedOnce();
    void cancelActsOnWhatTheTorrentIsNow_data();
    void cancelActsOnWhatTheTorrentIsNow();
    void filesThatCannotBeDeletedAreReported_data();
    void filesThatCannotBeDeletedAreReported();
    void usersOwnFilesInTheGameFolderStay_data();
    void usersOwnFilesInTheGameFolderStay();
    void torrentFileFromABadServer_data();
    void torrentFileFromABadServer();

private:
    GameEntry *addEntry(const QString &title, const QString &torrentUrl);
    GameEntry *addRestored(const QString &title, const QString &torrentUrl);
    // Starts the download of the entry into chosenFolder and waits until its torrent is in
    // the session.
    bool startIntoFolder(GameEntry *e);

    QTemporaryDir dir;
    TestBed bed;
    QString torrentFile;
    QByteArray hashHex;
    std::unique_ptr<TransfersRig> rig;
    QStringList requested;
    QStringList chooserCaptions;
    QString chosenFolder;
    QList<GameEntry *> installed, launched;
};

void GameTransfersTest::initTestCase()
{
    QVERIFY(dir.isValid());
    // A folder with ampersands in its name, so that the file address needs them.
    const QString data = dir.filePath(QStringLiteral("dane/Gra & Spółka"));
    QVERIFY(writeFile(data + QStringLiteral("/gra.bin"), randomBytes(300000, 5)));
    torrentFile = dir.filePath(QStringLiteral("Gra & Spółka.torrent"));
    hashHex = bed.makeTorrent(data, torrentFile);
    QVERIFY(!hashHex.isEmpty());
}

void GameTransfersTest::init()
{
    rig = std::make_unique<TransfersRig>(account, dir.filePath(QStringLiteral("cache/konto")));
    rig->transfers->setDefaultDirectory([] { return QStringLiteral("/domyslny"); });
    rig->transfers->setDirectoryChooser([this](QWidget *, const QString &caption, const QString &) {
        chooserCaptions << caption;
        return chosenFolder;
    });
    rig->transfers->setInstaller([this](GameEntry *e) { installed << e; });
    rig->transfers->setLauncher([this](GameEntry *e) { launched << e; });
    requested.clear();
    chooserCaptions.clear();
    installed.clear();
    launched.clear();
    chosenFolder = dir.filePath(QStringLiteral("pobrane"));
}

void GameTransfersTest::cleanup()
{
    rig.reset();
}

GameEntry *GameTransfersTest::addEntry(const QString &title, const QString &torrentUrl)
{
    GameRecord record;
    record.gameTitle = title;
    record.torrentUrl = torrentUrl;
    record.user = account;
    return rig->games->addGameEntry(record, std::nullopt);
}

void GameTransfersTest::buttonTextDecides_data()
{
    QTest::addColumn<QString>("buttonText");
    QTest::addColumn<QString>("outcome"); // chooser, install, launch, nothing
    QTest::newRow("pobierz") << "pobierz" << "chooser";
    QTest::newRow("instaluj") << "instaluj" << "install";
    QTest::newRow("uruchom") << "uruchom" << "launch";
    QTest::newRow("the form's initial text") << "prosze czekać" << "nothing";
    QTest::newRow("waiting for the library") << "proszę czekać" << "nothing";
    QTest::newRow("pauza without a torrent") << "pauza" << "nothing";
}

void GameTransfersTest::buttonTextDecides()
{
    QFETCH(QString, buttonText);
    QFETCH(QString, outcome);
    QStringList lines;
    rig->transfers->setConsole([&](const QString &line) { lines << line; });
    rig->transfers->setTorrentRequest([this](const QString &url) { requested << url; });
    chosenFolder.clear(); // the chooser is cancelled: only whether it was asked counts
    GameEntry *e = addEntry(QStringLiteral("Gra"), QStringLiteral("http://127.0.0.1:1/t.torrent"));
    e->setActionButton(buttonText, true);

    rig->transfers->actionClicked(e);
    QCOMPARE(lines, QStringList{QStringLiteral("Przycisk nacisniety - ") + buttonText});
    QCOMPARE(chooserCaptions.size(), outcome == QLatin1String("chooser") ? 1 : 0);
    QCOMPARE(installed.size(), outcome == QLatin1String("install") ? 1 : 0);
    QCOMPARE(launched.size(), outcome == QLatin1String("launch") ? 1 : 0);
    QVERIFY(requested.isEmpty());
    QVERIFY(rig->session->torrents().isEmpty());
}

void GameTransfersTest::cancelledChooserChangesNothing()
{
    rig->transfers->setTorrentRequest([this](const QString &url) { requested << url; });
    GameEntry *e = addEntry(QStringLiteral("Gra"), QStringLiteral("http://127.0.0.1:1/t.torrent"));
    chosenFolder.clear();
    rig->transfers->actionClicked(e);
    QCOMPARE(chooserCaptions, QStringList{QStringLiteral("Prosze wybrac katalog docelowy.")});
    QCOMPARE(e->savePath(), GameRecord::notDownloadedMarker);
    QVERIFY(requested.isEmpty());

    chosenFolder = dir.filePath(QStringLiteral("pobrane"));
    rig->transfers->actionClicked(e);
    QCOMPARE(e->savePath(), chosenFolder);
    QCOMPARE(requested, QStringList{e->torrentUrl()});
}

void GameTransfersTest::restoredEntryFetchesItsTorrent()
{
    rig->transfers->setTorrentRequest([this](const QString &url) { requested << url; });
    GameRecord record;
    record.gameTitle = QStringLiteral("Przerwana");
    record.torrentUrl = QStringLiteral("http://127.0.0.1:1/przerwana.torrent");
    record.user = account;
    record.savePath = dir.filePath(QStringLiteral("pobrane"));
    record.torrentName = QStringLiteral("Przerwana");
    rig->games->addGameEntry(record, std::nullopt);
    QCOMPARE(requested, QStringList{record.torrentUrl});
    // Another account's unfinished download is not fetched.
    record.user = QStringLiteral("ktos@example.com");
    record.torrentUrl = QStringLiteral("http://127.0.0.1:1/cudza.torrent");
    rig->games->addGameEntry(record, std::nullopt);
    QCOMPARE(requested.size(), 1);
}

void GameTransfersTest::replyFindsEntryWhoseAddressHadEscapedAmpersands()
{
    // The catalogue's address carries "&amp;"; the request leaves out every "amp;", so the reply's
    // address is not the stored one.
    const QString stored = QUrl::fromLocalFile(torrentFile).toString().replace(
        QStringLiteral("&"), QStringLiteral("&amp;"));
    addEntry(QStringLiteral("Inna"), QStringLiteral("http://127.0.0.1:1/inna.torrent"));
    GameEntry *e = addEntry(QStringLiteral("Gra & Spółka"), stored);
    rig->transfers->actionClicked(e);
    QTRY_VERIFY_WITH_TIMEOUT(!rig->session->torrents().isEmpty(), 10000);
    QCOMPARE(e->infoHash().toHex(), hashHex);
    QCOMPARE(e->torrentName(), QStringLiteral("Gra & Spółka"));
    QVERIFY(e->isTorrentContentFetched());
    QCOMPARE(rig->session->status(e->infoHash())->savePath, chosenFolder);

    // Once the library has looked at its files, a refresh shows it with its cancel button.
    QTRY_VERIFY_WITH_TIMEOUT(
        [&] {
            rig->transfers->refresh();
            return viewOf(e)->form()->findChild<QPushButton *>("cancelAndDeleteBtn")->isVisibleTo(viewOf(e));
        }(),
        10000);
    QVERIFY(viewOf(e)->form()->findChild<QLabel *>("statusText")->text() != QLatin1String("nie pobrano"));
}

namespace {

QString statusOf(GameEntry *e)
{
    return viewOf(e)->form()->findChild<QLabel *>("statusText")->text();
}

bool cancelShown(GameEntry *e)
{
    return viewOf(e)->form()->findChild<QPushButton *>("cancelAndDeleteBtn")->isVisibleTo(viewOf(e));
}

} // namespace

GameEntry *GameTransfersTest::addRestored(const QString &title, const QString &torrentUrl)
{
    GameRecord record;
    record.gameTitle = title;
    record.torrentUrl = torrentUrl;
    record.user = account;
    record.savePath = dir.filePath(QStringLiteral("pobrane"));
    record.torrentName = title;
    return rig->games->addGameEntry(record, std::nullopt);
}

bool GameTransfersTest::startIntoFolder(GameEntry *e)
{
    rig->transfers->actionClicked(e);
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 10000) {
        if (rig->session->contains(e->infoHash()))
            return true;
        QTest::qWait(20);
    }
    return false;
}

void GameTransfersTest::failedRestoresWaitOnTheirEntries()
{
    // After sign-in three unfinished games come back whose torrent files cannot be had: two are
    // gone from the server, one answers with a page instead of a torrent.
    const QString missingOne = dir.filePath(QStringLiteral("serwer/pierwsza.torrent"));
    const QString missingTwo = dir.filePath(QStringLiteral("serwer/druga.torrent"));
    const QString page = dir.filePath(QStringLiteral("serwer/strona.torrent"));
    QVERIFY(writeFile(page, "<html><body>Strona gry</body></html>"));
    QFile::remove(missingOne);
    QFile::remove(missingTwo);
    QStringList lines;
    rig->transfers->setConsole([&](const QString &line) { lines << line; });
    auto watcher = std::make_unique<ModalBoxes>(QStringLiteral("OK"));
    ModalBoxes &boxes = *watcher;

    GameEntry *one = addRestored(QStringLiteral("Pierwsza"), QUrl::fromLocalFile(missingOne).toString());
    GameEntry *two = addRestored(QStringLiteral("Druga"), QUrl::fromLocalFile(missingTwo).toString());
    GameEntry *three = addRestored(QStringLiteral("Strona"), QUrl::fromLocalFile(page).toString());
    const QList<GameEntry *> failed{one, two, three};
    for (GameEntry *e : failed)
        QTRY_COMPARE_WITH_TIMEOUT(statusOf(e), QStringLiteral("plik gry niedostępny"), 10000);

    // No box at all: the entries and the console say it, once per game.
    QTest::qWait(200);
    QCOMPARE(boxes.titles, QStringList());
    for (GameEntry *e : failed) {
        QCOMPARE(lines.filter(e->gameTitle()).size(), 1);
        QCOMPARE(e->actionButtonText(), QStringLiteral("ponów"));
        QVERIFY(viewOf(e)->form()->findChild<QPushButton *>("pushButton")->isEnabled());
    }
    QVERIFY(rig->session->torrents().isEmpty());

    // The refresh loop leaves them as they are, cancel button included.
    for (int i = 0; i < 10; ++i)
        rig->transfers->refresh();
    for (GameEntry *e : failed) {
        QCOMPARE(statusOf(e), QStringLiteral("plik gry niedostępny"));
        QVERIFY(cancelShown(e));
    }

    // "ponów" once the server has the file again: the download goes on.
    QVERIFY(QFile::copy(torrentFile, missingOne));
    rig->transfers->actionClicked(one);
    QTRY_VERIFY_WITH_TIMEOUT(rig->session->contains(one->infoHash()), 10000);
    QCOMPARE(one->infoHash().toHex(), hashHex);
    QCOMPARE(boxes.titles, QStringList());

    // "ponów" pressed by the user while the file is still missing: now a box tells him.
    rig->transfers->actionClicked(two);
    QTRY_COMPARE_WITH_TIMEOUT(boxes.titles, QStringList{QStringLiteral("Błąd serwera")}, 10000);
    QCOMPARE(statusOf(two), QStringLiteral("plik gry niedostępny"));

    // Cancel gives the game up: it can be downloaded anew.
    watcher.reset();
    ModalBoxes cancelBox(QStringLiteral("Tak"));
    rig->transfers->cancelClicked(three);
    QCOMPARE(statusOf(three), QStringLiteral("nie pobrano"));
    QCOMPARE(three->actionButtonText(), QStringLiteral("pobierz"));
    QCOMPARE(three->savePath(), GameRecord::notDownloadedMarker);
    rig->transfers->refresh();
    QVERIFY(!cancelShown(three));
}

void GameTransfersTest::completionIsAnnouncedOnce()
{
    // The game's files are already there: the torrent completes once they are checked.
    QDir(chosenFolder).removeRecursively();
    QVERIFY(QDir().mkpath(chosenFolder + QStringLiteral("/Gra & Spółka")));
    QVERIFY(QFile::copy(dir.filePath(QStringLiteral("dane/Gra & Spółka/gra.bin")),
                        chosenFolder + QStringLiteral("/Gra & Spółka/gra.bin")));
    GameEntry *e = addEntry(QStringLiteral("Gra & Spółka"), QUrl::fromLocalFile(torrentFile).toString());
    QSignalSpy downloaded(rig->transfers.get(), &GameTransfers::gameDownloaded);
    const QString accountDir = dir.filePath(QStringLiteral("cache/konto"));
    QVERIFY(QDir().mkpath(accountDir));
    QVERIFY(startIntoFolder(e));
    QTRY_VERIFY_WITH_TIMEOUT(rig->session->status(e->infoHash())->state == TorrentState::Seeding, 10000);
    // The check wrote the torrent's resume file.
    const QString resume = ResumeFile::path(accountDir, QStringLiteral("Gra & Spółka"), e->infoHash());
    QTRY_VERIFY_WITH_TIMEOUT((rig->session->processAlerts(), QFile::exists(resume)), 10000);
    QCOMPARE(downloaded.count(), 0);
    for (int i = 0; i < 3; ++i)
        rig->transfers->refresh();
    QCOMPARE(downloaded.count(), 1);
    QCOMPARE(downloaded.first().first().toString(), QStringLiteral("Gra & Spółka"));
    QCOMPARE(statusOf(e), QStringLiteral("pobrano"));
    // Until the saved library says the game is downloaded, a restart needs the resume file:
    // it stays, handed to whoever saves the library.
    QVERIFY(!rig->session->contains(e->infoHash()));
    QVERIFY(QFile::exists(resume));
    QCOMPARE(rig->transfers->takeFinishedResumeFiles(), QStringList{resume});
    QVERIFY(rig->transfers->takeFinishedResumeFiles().isEmpty());
    QFile::remove(resume);
    QDir(chosenFolder).removeRecursively();
}

void GameTransfersTest::cancelActsOnWhatTheTorrentIsNow_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<bool>("ticksBehindTheBox"); // the refresh loop sees it complete meanwhile
    QTest::addColumn<bool>("filesStay");
    QTest::addColumn<QString>("status");
    const QString purge = QStringLiteral("Tak (usuń także ściągnięte pliki z dysku)");
    QTest::newRow("completed meanwhile, Tak") << "Tak" << true << true << "pobrano";
    QTest::newRow("completed meanwhile, files to go") << purge << true << false << "nie pobrano";
    QTest::newRow("completed, not yet seen, Tak") << "Tak" << false << true << "pobrano";
    QTest::newRow("completed, not yet seen, files to go") << purge << false << false << "nie pobrano";
}

void GameTransfersTest::cancelActsOnWhatTheTorrentIsNow()
{
    QFETCH(QString, button);
    QFETCH(bool, ticksBehindTheBox);
    QFETCH(bool, filesStay);
    QFETCH(QString, status);

    // The game's files are already in the chosen folder: the torrent completes as soon as the
    // library has checked them. Another file of the user sits beside them.
    QDir(chosenFolder).removeRecursively();
    const QString game = chosenFolder + QStringLiteral("/Gra & Spółka/gra.bin");
    QVERIFY(QDir().mkpath(chosenFolder + QStringLiteral("/Gra & Spółka")));
    QVERIFY(QFile::copy(dir.filePath(QStringLiteral("dane/Gra & Spółka/gra.bin")), game));
    const QString mine = chosenFolder + QStringLiteral("/moje.txt");
    QVERIFY(writeFile(mine, "moje"));

    GameEntry *e = addEntry(QStringLiteral("Gra & Spółka"), QUrl::fromLocalFile(torrentFile).toString());
    QVERIFY(startIntoFolder(e));
    QTRY_VERIFY_WITH_TIMEOUT(rig->session->status(e->infoHash())->state == TorrentState::Seeding, 10000);

    ModalBoxes box(button, [&] {
        if (ticksBehindTheBox) {
            // The refresh loop runs behind the box and finishes the download.
            rig->transfers->refresh();
            QVERIFY(e->isDownloaded());
            QVERIFY(!rig->session->contains(e->infoHash()));
        }
    });
    rig->transfers->cancelClicked(e);
    QCOMPARE(box.texts, QStringList{QStringLiteral("Czy na pewno chcesz anulować ten torrent?")});
    for (int i = 0; i < 3; ++i)
        rig->transfers->refresh();

    QCOMPARE(statusOf(e), status);
    QCOMPARE(e->isDownloaded(), filesStay);
    QCOMPARE(e->savePath(), filesStay ? chosenFolder : GameRecord::notDownloadedMarker);
    QVERIFY(!rig->session->contains(e->infoHash()));
    if (filesStay)
        QVERIFY(QFile::exists(game));
    else
        QTRY_VERIFY_WITH_TIMEOUT(!QFile::exists(game), 10000);
    // Exactly its files: the game's folder goes with them, the user's own file stays.
    QTRY_COMPARE_WITH_TIMEOUT(QFileInfo::exists(chosenFolder + QStringLiteral("/Gra & Spółka")),
                              filesStay, 10000);
    QVERIFY(QFile::exists(mine));
    QCOMPARE(box.titles.size(), 1); // no failure to report
    QDir(chosenFolder).removeRecursively();
}

void GameTransfersTest::filesThatCannotBeDeletedAreReported_data()
{
    QTest::addColumn<bool>("completedMeanwhile"); // else still in the session: the library deletes
    QTest::newRow("completed meanwhile") << true;
    QTest::newRow("still in the session") << false;
}

void GameTransfersTest::filesThatCannotBeDeletedAreReported()
{
    QFETCH(bool, completedMeanwhile);
    QDir(chosenFolder).removeRecursively();
    const QString game = chosenFolder + QStringLiteral("/Gra & Spółka/gra.bin");
    QVERIFY(QDir().mkpath(chosenFolder + QStringLiteral("/Gra & Spółka")));
    if (completedMeanwhile)
        QVERIFY(QFile::copy(dir.filePath(QStringLiteral("dane/Gra & Spółka/gra.bin")), game));
    else // where the game's file belongs stands a folder with something in it
        QVERIFY(writeFile(game + QStringLiteral("/inne.txt"), "inne"));
    QStringList lines;
    rig->transfers->setConsole([&](const QString &line) { lines << line; });
    // A title from the shop that holds markup is shown as it stands.
    const QString title = QStringLiteral("<b>Gra</b> & <img src=x> Spółka");
    GameEntry *e = addEntry(title, QUrl::fromLocalFile(torrentFile).toString());
    QVERIFY(startIntoFolder(e));
    if (completedMeanwhile)
        QTRY_VERIFY_WITH_TIMEOUT(rig->session->status(e->infoHash())->state == TorrentState::Seeding, 10000);

    ModalBoxes boxes(QStringLiteral("Tak (usuń także ściągnięte pliki z dysku)"), [&] {
        if (!completedMeanwhile)
            return;
        rig->transfers->refresh();
        QVERIFY(e->isDownloaded());
        // Behind the client's back the game's file became a folder with something in it.
        QVERIFY(QFile::remove(game));
        QVERIFY(writeFile(game + QStringLiteral("/inne.txt"), "inne"));
    });
    rig->transfers->cancelClicked(e);
    // The library's failure comes with a later refresh.
    QTRY_VERIFY_WITH_TIMEOUT(
        [&] {
            rig->transfers->refresh();
            return boxes.titles.size() == 2;
        }(),
        10000);
    QCOMPARE(boxes.texts.at(1).section(QLatin1Char('\n'), 0, 0),
             QStringLiteral("Nie udało się usunąć plików gry \"") + title + QStringLiteral("\"."));
    QCOMPARE(boxes.formats.at(1), Qt::PlainText);
    QCOMPARE(lines.filter(QStringLiteral("Nie udało się usunąć plików gry - ") + title).size(), 1);
    QVERIFY(QFileInfo(game).isDir());
    QDir(chosenFolder).removeRecursively();
}

void GameTransfersTest::usersOwnFilesInTheGameFolderStay_data()
{
    QTest::addColumn<bool>("completedMeanwhile"); // else still in the session: the library deletes
    QTest::newRow("completed meanwhile") << true;
    QTest::newRow("still in the session") << false;
}

// Cancel with deletion while the user's saves sit in the game's folder: the game's files go,
// his stay, and he is told just that (the library reports the folder it could not remove as a
// failure).
void GameTransfersTest::usersOwnFilesInTheGameFolderStay()
{
    QFETCH(bool, completedMeanwhile);
    QDir(chosenFolder).removeRecursively();
    const QString folder = chosenFolder + QStringLiteral("/Gra & Spółka");
    const QString game = folder + QStringLiteral("/gra.bin");
    const QString save = folder + QStringLiteral("/zapisy/slot 1.sav");
    QVERIFY(QDir().mkpath(folder));
    QVERIFY(QFile::copy(dir.filePath(QStringLiteral("dane/Gra & Spółka/gra.bin")), game));
    QVERIFY(writeFile(save, "moje"));
    QStringList lines;
    rig->transfers->setConsole([&](const QString &line) { lines << line; });
    const QString title = QStringLiteral("Gra & Spółka");
    GameEntry *e = addEntry(title, QUrl::fromLocalFile(torrentFile).toString());
    QVERIFY(startIntoFolder(e));
    QTRY_VERIFY_WITH_TIMEOUT(rig->session->status(e->infoHash())->state == TorrentState::Seeding, 10000);

    ModalBoxes boxes(QStringLiteral("Tak (usuń także ściągnięte pliki z dysku)"), [&] {
        if (completedMeanwhile)
            rig->transfers->refresh();
    });
    rig->transfers->cancelClicked(e);
    QTRY_VERIFY_WITH_TIMEOUT(
        [&] {
            rig->transfers->refresh();
            return boxes.titles.size() == 2;
        }(),
        10000);
    QCOMPARE(boxes.texts.at(1).section(QLatin1Char('\n'), 0, 0),
             QStringLiteral("Pliki gry \"") + title
                 + QStringLiteral("\" zostały usunięte. Inne pliki w jej folderze (na przykład "
                                  "zapisane stany gry) zostały na dysku."));
    QCOMPARE(boxes.formats.at(1), Qt::PlainText);
    QVERIFY(lines.filter(QStringLiteral("Nie udało się usunąć")).isEmpty());
    QCOMPARE(lines.filter(QStringLiteral("Pliki gry usunięte, inne pliki w jej folderze zostały - ")
                          + title).size(), 1);
    QVERIFY(!QFileInfo::exists(game));
    QVERIFY(QFileInfo::exists(save));
    QCOMPARE(statusOf(e), QStringLiteral("nie pobrano"));
    for (int i = 0; i < 3; ++i)
        rig->transfers->refresh();
    QCOMPARE(boxes.titles.size(), 2);
    QDir(chosenFolder).removeRecursively();
}

using Behaviour = HostileServer::Behaviour;
Q_DECLARE_METATYPE(HostileServer::Behaviour)

void GameTransfersTest::torrentFileFromABadServer_data()
{
    QTest::addColumn<Behaviour>("behaviour");
    QTest::addColumn<QString>("reason"); // empty: Qt's own text
    QTest::newRow("silent") << Behaviour::Silent << "stalled";
    QTest::newRow("headers then silence") << Behaviour::HeadersThenSilence << "stalled";
    QTest::newRow("trickle") << Behaviour::Trickle << "stalled";
    QTest::newRow("endless body") << Behaviour::EndlessBody << "too large";
    QTest::newRow("endless error body") << Behaviour::EndlessErrorBody << "HTTP 503";
    QTest::newRow("length that lies") << Behaviour::LyingLength << "";
}

// A restored download whose torrent file comes from a bad server: the fetch ends and the
// entry waits with "ponów", the console saying why.
void GameTransfersTest::torrentFileFromABadServer()
{
    QFETCH(Behaviour, behaviour);
    QFETCH(QString, reason);
    HostileServer server(behaviour);
    rig->transfers->setStallMs(1500);
    QStringList lines;
    rig->transfers->setConsole([&](const QString &line) { lines << line; });
    GameEntry *e = addRestored(QStringLiteral("Zła"), server.url(QStringLiteral("/zla.torrent")).toString());
    QTRY_COMPARE_WITH_TIMEOUT(statusOf(e), QStringLiteral("plik gry niedostępny"), 60000);
    QCOMPARE(e->actionButtonText(), QStringLiteral("ponów"));
    const QStringList failed = lines.filter(QStringLiteral("Nie udało się pobrać pliku gry - Zła: "));
    QCOMPARE(failed.size(), 1);
    if (!reason.isEmpty())
        QCOMPARE(failed.first(), QStringLiteral("Nie udało się pobrać pliku gry - Zła: ") + reason);
    else
        QVERIFY(!failed.first().endsWith(QStringLiteral(": ")));
    QVERIFY(rig->session->torrents().isEmpty());
}

QTEST_MAIN(GameTransfersTest)
#include "tst_gametransfers.moc"
