/*
 * Builds a small closed download world under one root folder and answers the message boxes that
 * come up in it. Each game is written as random files in the seed folder, made into a torrent,
 * allowed on the tracker and copied to the shop; the catalogue and the account are then written
 * from the same game map. Seeders serve the very files that finished downloads are later compared
 * with, so the seed folder must stay unchanged. The shop and the tracker have to be up before a
 * game is made.
 */
#include "transferbed.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QMessageBox>
#include <QTest>

bool TransferBed::setUp(const QString &root, QString *error, bool testGames)
{
    m_root = root;
    if (!m_shop.setUp(root + QStringLiteral("/shop"), error))
        return false;
    if (!m_swarm.startTracker(root + QStringLiteral("/tracker"))) {
        *error = QStringLiteral("opentracker did not start");
        return false;
    }
    // Peers only: no web seeds in the torrents the shop serves.
    m_shop.writeOptions(QJsonObject{{QStringLiteral("seed_urls"), QJsonArray()}});
    if (!testGames) {
        writeCatalogue();
        return true;
    }
    const QList<Game> games{
        makeGame(QStringLiteral("alfa"), QStringLiteral("Alfa Centauri"),
                 {{QStringLiteral("Alfa Centauri.bin"), 6 * 1024 * 1024 + 1234}}, 11, error),
        makeGame(QStringLiteral("zolw"), QStringLiteral("Żółw i Łódź"),
                 {{QStringLiteral("Żółw Łódź/gra.bin"), 5 * 1024 * 1024},
                  {QStringLiteral("Żółw Łódź/dane/mapa źdźbła.dat"), 1024 * 1024 + 77},
                  {QStringLiteral("Żółw Łódź/czytaj.txt"), 300}},
                 12, error),
        makeGame(QStringLiteral("wielka1"), QStringLiteral("Wielka Gra Pierwsza"),
                 {{QStringLiteral("Wielka Gra 1/dane.bin"), 16 * 1024 * 1024}}, 13, error),
        makeGame(QStringLiteral("wielka2"), QStringLiteral("Wielka Gra Druga"),
                 {{QStringLiteral("Wielka Gra 2/dane.bin"), 16 * 1024 * 1024}}, 14, error),
    };
    // All four games are built before this check, so after several failures the error text is that
    // of the last one.
    for (const Game &game : games) {
        if (game.hashHex.isEmpty())
            return false;
        m_games.insert(game.id, game);
    }
    // A game made for macOS (its registry path begins with "MAC" after the blanks).
    m_games[QStringLiteral("zolw")].regPath = QStringLiteral("  MAC Żółw Łódź.app");
    // Written last, since the catalogue takes its registry paths from the game map changed just
    // above.
    writeCatalogue();
    return true;
}

// Puts the game in the map but leaves the catalogue as it was: the shop lists it only after the
// next writeCatalogue(). An id already in the map is replaced.
bool TransferBed::addGame(const QString &id, const QString &title,
                          const QMap<QString, qint64> &files, quint32 seed, QString *error)
{
    const Game game = makeGame(id, title, files, seed, error);
    if (game.hashHex.isEmpty())
        return false;
    m_games.insert(id, game);
    return true;
}

// Failure is told by an empty hashHex, which callers test before they store the game. The file map
// must not be empty, as the torrent's name comes from its first path.
TransferBed::Game TransferBed::makeGame(const QString &id, const QString &title,
                                        const QMap<QString, qint64> &files, quint32 seed,
                                        QString *error)
{
    Game game;
    game.id = id;
    game.title = title;
    // Each file gets the next seed, in the map's sorted order and not the order written by the
    // caller. For "zolw", starting at 12, czytaj.txt gets 12, mapa źdźbła.dat 13 and gra.bin 14.
    for (auto it = files.cbegin(); it != files.cend(); ++it) {
        if (!writeFile(seedDir() + QLatin1Char('/') + it.key(), randomBytes(it.value(), seed++))) {
            *error = QStringLiteral("cannot write ") + it.key();
            return {};
        }
        game.files << it.key();
    }
    // "Żółw Łódź/gra.bin" gives "Żółw Łódź", a bare file name gives itself. Only the first path is
    // looked at, so all files of a game must share one top folder.
    game.name = game.files.first().section(QLatin1Char('/'), 0, 0);
    const QString torrents = m_root + QStringLiteral("/torrents");
    QDir().mkpath(torrents);
    game.torrentFile = torrents + QLatin1Char('/') + id + QStringLiteral(".torrent");
    game.hashHex = m_swarm.makeTorrent(seedDir() + QLatin1Char('/') + game.name, game.torrentFile);
    if (game.hashHex.isEmpty() || !m_swarm.allow(game.hashHex)) {
        *error = QStringLiteral("no torrent of ") + id;
        return {};
    }
    const QString served = m_shop.dataDir() + QStringLiteral("/torrents/") + id
                           + QStringLiteral(".torrent");
    // QFile::copy() does not overwrite, so a torrent already there under this id would make the
    // copy fail.
    QFile::remove(served);
    if (!QFile::copy(game.torrentFile, served)) {
        *error = QStringLiteral("cannot give the shop ") + served;
        return {};
    }
    return game;
}

// Starts from nothing on each call: a game left out of "only" loses both its catalogue entry and
// its place in the account. The extras are added whatever "only" says.
void TransferBed::writeCatalogue(const QList<Extra> &extras, const QStringList &only,
                                 int bulkGames)
{
    QJsonArray catalogue;
    QStringList ids;
    int page = 201;
    // Catalogue and owned ids grow together, so the account owns exactly the entries listed. Page
    // numbers follow the map's order without gaps: alfa 201, wielka1 202, wielka2 203, zolw 204.
    auto add = [&](const QString &id, const QString &title, const QString &torrent,
                   const QString &regPath = QString()) {
        catalogue.append(QJsonObject{
            {QStringLiteral("id"), id},
            {QStringLiteral("game_id"), page},
            {QStringLiteral("name"), title},
            {QStringLiteral("image"), QStringLiteral("/images/covers/kurier.png")},
            {QStringLiteral("url"), QStringLiteral("/games/%1").arg(page)},
            {QStringLiteral("torrent"), torrent},
            // The installer at the top of the download: its folder is there once the game is.
            {QStringLiteral("install_path"), QStringLiteral("setup.exe")},
            {QStringLiteral("game_exe"), QStringLiteral("bin\\gra")},
            {QStringLiteral("reg_path"),
             regPath.isEmpty() ? QStringLiteral("HKEY_CURRENT_USER\\Software\\Corvane Test\\") + id
                               : regPath},
            {QStringLiteral("description"), title}});
        ids << id;
        ++page;
    };
    for (const Game &game : std::as_const(m_games)) {
        if (only.isEmpty() || only.contains(game.id))
            add(game.id, game.title,
                QStringLiteral("/torrents/") + game.id + QStringLiteral(".torrent"), game.regPath);
    }
    for (const Extra &extra : extras)
        add(extra.id, extra.title, extra.torrentPath);
    m_shop.writeCatalogue(catalogue);
    QJsonObject account = DemoShop::account(email, password, 1001, ids, DemoShop::demoLimits());
    if (bulkGames > 0)
        account.insert(QStringLiteral("bulk_games"), bulkGames);
    m_shop.writeAccounts(QJsonArray{account});
}

// Gives the seeder's number for stopSeeder(), or -1 when it did not start or the tracker did not
// list it. The id must be that of a game already in the bed.
int TransferBed::seed(const QString &id, const QString &address, qint64 uploadLimit)
{
    const Game &game = m_games[id];
    TestBed::SeedOptions options;
    options.tcpOnly = true;
    options.uploadLimit = uploadLimit;
    const int seeder = m_swarm.startSeeder(TestBed::Seeder::Libtorrent, address, game.torrentFile,
                                           seedDir(), options);
    if (seeder < 0 || !m_swarm.waitForSeeder(game.hashHex, address))
        return -1;
    return seeder;
}

// Stops at the first file that differs and names it; "difference" is left alone on success. Other
// files in saveDir go unnoticed.
bool TransferBed::sameFiles(const QString &id, const QString &saveDir, QString *difference) const
{
    for (const QString &file : game(id).files) {
        const QByteArray mine = fileDigest(saveDir + QLatin1Char('/') + file);
        // Without the test for empty, two empty digests would count as equal files.
        if (mine.isEmpty() || mine != fileDigest(seedDir() + QLatin1Char('/') + file)) {
            *difference = file;
            return false;
        }
    }
    return true;
}

BoxAnswer::BoxAnswer(QString buttonText, bool tryEscape)
    : m_button(std::move(buttonText)), m_tryEscape(tryEscape)
{
    connect(&m_timer, &QTimer::timeout, this, &BoxAnswer::look);
    // A modal box runs its own event loop, in which this timer still fires; that is how a box can
    // be answered while the code that opened it is blocked.
    m_timer.start(20);
}

void BoxAnswer::look()
{
    auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
    if (!box)
        return;
    // Stopped before anything is pressed, so that events handled during the answer cannot start a
    // second look, and a later box is left alone.
    m_timer.stop();
    seen = true;
    title = box->windowTitle();
    text = box->text();
    objectName = box->objectName();
    parentName = box->parentWidget() ? box->parentWidget()->objectName() : QString();
    QAbstractButton *wanted = nullptr;
    const QList<QAbstractButton *> all = box->buttons();
    // In the order they are laid out, left to right.
    QList<QAbstractButton *> ordered = all;
    std::sort(ordered.begin(), ordered.end(), [](QAbstractButton *a, QAbstractButton *b) {
        return a->mapToGlobal(QPoint()).x() < b->mapToGlobal(QPoint()).x();
    });
    for (QAbstractButton *button : std::as_const(ordered)) {
        // "&Tak" is kept and compared as "Tak".
        const QString plain = QString(button->text()).remove(QLatin1Char('&'));
        buttons << plain;
        if (plain == m_button)
            wanted = button;
    }
    if (m_tryEscape) {
        QTest::keyClick(box, Qt::Key_Escape);
        survivedEscape = box->isVisible();
        // Escape has already closed the box, so there is nothing left to click.
        if (!survivedEscape)
            return;
    }
    // With no matching button the box is still closed, or the code waiting for it would never go
    // on.
    if (wanted)
        wanted->click();
    else
        box->done(-1);
}

