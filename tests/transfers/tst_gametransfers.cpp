// GameTransfers driven on its own, without a main window: a game list on a plain widget, a
// torrent session on loopback without network services, torrent files fetched from file://
// addresses through the request conventions.

#include "testbed.h"

#include "library/gamelist.h"
#include "library/gamerecord.h"
#include "library/listelement.h"
#include "mainwindow/gametransfers.h"
#include "torrent/torrentsession.h"

#include <QDir>
#include <QLabel>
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

private:
    ListElement *addEntry(const QString &title, const QString &torrentUrl);

    QTemporaryDir dir;
    TestBed bed;
    QString torrentFile;
    QByteArray hashHex;
    std::unique_ptr<QWidget> content;
    QVBoxLayout *layout = nullptr;
    std::unique_ptr<GameList> games;
    std::unique_ptr<TorrentSession> session;
    std::unique_ptr<QNetworkAccessManager> network;
    std::unique_ptr<GameTransfers> transfers;
    QStringList requested;
    QStringList chooserCaptions;
    QString chosenFolder;
    QList<ListElement *> installed, launched;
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
    content = std::make_unique<QWidget>();
    layout = new QVBoxLayout(content.get());
    games = std::make_unique<GameList>(content.get(), layout, nullptr);
    games->setAccountEmailProvider([] { return account; });
    TorrentSessionOptions options;
    options.listenInterfaces = QStringLiteral("127.0.0.1:0");
    options.networkServices = false;
    session = std::make_unique<TorrentSession>(options);
    network = std::make_unique<QNetworkAccessManager>();
    transfers = std::make_unique<GameTransfers>(session.get(), games.get(), network.get(),
                                                content.get());
    transfers->setAccountDirectory([this] { return dir.filePath(QStringLiteral("cache/konto")); });
    transfers->setDefaultDirectory([] { return QStringLiteral("/domyslny"); });
    transfers->setDirectoryChooser([this](QWidget *, const QString &caption, const QString &) {
        chooserCaptions << caption;
        return chosenFolder;
    });
    transfers->setInstaller([this](ListElement *e) { installed << e; });
    transfers->setLauncher([this](ListElement *e) { launched << e; });
    requested.clear();
    chooserCaptions.clear();
    installed.clear();
    launched.clear();
    chosenFolder = dir.filePath(QStringLiteral("pobrane"));
}

void GameTransfersTest::cleanup()
{
    transfers.reset();
    network.reset();
    session.reset();
    games.reset();
    content.reset();
}

ListElement *GameTransfersTest::addEntry(const QString &title, const QString &torrentUrl)
{
    GameRecord record;
    record.gameTitle = title;
    record.torrentUrl = torrentUrl;
    record.user = account;
    return games->addGameEntry(record, std::nullopt);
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
    transfers->setConsole([&](const QString &line) { lines << line; });
    transfers->setTorrentRequest([this](const QString &url) { requested << url; });
    chosenFolder.clear(); // the chooser is cancelled: only whether it was asked counts
    ListElement *e = addEntry(QStringLiteral("Gra"), QStringLiteral("http://127.0.0.1:1/t.torrent"));
    e->setActionButton(buttonText, true);

    transfers->actionClicked(e);
    QCOMPARE(lines, QStringList{QStringLiteral("Przycisk nacisniety - ") + buttonText});
    QCOMPARE(chooserCaptions.size(), outcome == QLatin1String("chooser") ? 1 : 0);
    QCOMPARE(installed.size(), outcome == QLatin1String("install") ? 1 : 0);
    QCOMPARE(launched.size(), outcome == QLatin1String("launch") ? 1 : 0);
    QVERIFY(requested.isEmpty());
    QVERIFY(session->torrents().isEmpty());
}

void GameTransfersTest::cancelledChooserChangesNothing()
{
    transfers->setTorrentRequest([this](const QString &url) { requested << url; });
    ListElement *e = addEntry(QStringLiteral("Gra"), QStringLiteral("http://127.0.0.1:1/t.torrent"));
    chosenFolder.clear();
    transfers->actionClicked(e);
    QCOMPARE(chooserCaptions, QStringList{QStringLiteral("Prosze wybrac katalog docelowy.")});
    QCOMPARE(e->savePath(), GameRecord::notDownloadedMarker);
    QVERIFY(requested.isEmpty());

    chosenFolder = dir.filePath(QStringLiteral("pobrane"));
    transfers->actionClicked(e);
    QCOMPARE(e->savePath(), chosenFolder);
    QCOMPARE(requested, QStringList{e->torrentUrl()});
}

void GameTransfersTest::restoredEntryFetchesItsTorrent()
{
    transfers->setTorrentRequest([this](const QString &url) { requested << url; });
    GameRecord record;
    record.gameTitle = QStringLiteral("Przerwana");
    record.torrentUrl = QStringLiteral("http://127.0.0.1:1/przerwana.torrent");
    record.user = account;
    record.savePath = dir.filePath(QStringLiteral("pobrane"));
    record.torrentName = QStringLiteral("Przerwana");
    games->addGameEntry(record, std::nullopt);
    QCOMPARE(requested, QStringList{record.torrentUrl});
    // Another account's unfinished download is not fetched.
    record.user = QStringLiteral("ktos@example.com");
    record.torrentUrl = QStringLiteral("http://127.0.0.1:1/cudza.torrent");
    games->addGameEntry(record, std::nullopt);
    QCOMPARE(requested.size(), 1);
}

void GameTransfersTest::replyFindsEntryWhoseAddressHadEscapedAmpersands()
{
    // The catalogue's address carries "&amp;"; the request leaves out every "amp;", so the reply's
    // address is not the stored one.
    const QString stored = QUrl::fromLocalFile(torrentFile).toString().replace(
        QStringLiteral("&"), QStringLiteral("&amp;"));
    addEntry(QStringLiteral("Inna"), QStringLiteral("http://127.0.0.1:1/inna.torrent"));
    ListElement *e = addEntry(QStringLiteral("Gra & Spółka"), stored);
    transfers->actionClicked(e);
    QTRY_VERIFY_WITH_TIMEOUT(!session->torrents().isEmpty(), 10000);
    QCOMPARE(e->infoHash().toHex(), hashHex);
    QCOMPARE(e->torrentName(), QStringLiteral("Gra & Spółka"));
    QVERIFY(e->isTorrentContentFetched());
    QCOMPARE(session->status(e->infoHash())->savePath, chosenFolder);

    // Once the library has looked at its files, a refresh shows it with its cancel button.
    QTRY_VERIFY_WITH_TIMEOUT(
        [&] {
            transfers->refresh();
            return e->findChild<QPushButton *>("cancelAndDeleteBtn")->isVisibleTo(e);
        }(),
        10000);
    QVERIFY(e->findChild<QLabel *>("statusText")->text() != QLatin1String("nie pobrano"));
}

QTEST_MAIN(GameTransfersTest)
#include "tst_gametransfers.moc"
