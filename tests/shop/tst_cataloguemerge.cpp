/*
 * Checks how the shop's game list is merged into the games the client already keeps, both at
 * sign-in and on a refresh. The merge works through the callbacks of CatalogueMerge::Target, which
 * look up a torrent, add an entry, update fields and report a line. FakeList supplies them over a
 * plain QList and records the calls, and the cases compare its entries and lines afterwards. Both
 * merges add unknown games at the end, but only a refresh changes the fields of listed ones.
 */
#include "shop/cataloguemerge.h"
#include "library/gamelist.h"

#include <QtTest>

namespace {

const QString shopHost = QStringLiteral("shop.test:8443");
const QString email = QStringLiteral("me@example.com");

// Builds a shop game whose fields follow from its name. The suffix goes into the fields other than
// name and torrent, so the same name and torrent with "-v2" give the same game with changed
// details. The image address contains "static." so that a refresh has something to drop.
CatalogueGame game(const QString &name, const QString &torrent, const QString &suffix = {})
{
    return CatalogueGame{name,
                         "http://static.img/" + name + suffix + ".jpg",
                         "http://" + shopHost + "/game/" + name + suffix,
                         torrent,
                         name + "/setup" + suffix + ".exe",
                         name + ".exe" + suffix,
                         "HKLM\\" + name + suffix};
}

GameRecord saved(const QString &title, const QString &torrent, const QString &user)
{
    GameRecord r;
    r.gameTitle = title;
    r.coverPath = "cover-" + title;
    r.gameSite = "site-" + title;
    r.torrentUrl = torrent;
    r.user = user;
    r.savePath = "/games/" + title;
    r.torrentName = title + "-torrent";
    r.setupPath = "setup-" + title;
    r.gameExe = "exe-" + title;
    r.regPath = "reg-" + title;
    r.isDownloaded = true;
    return r;
}

QString url(const QString &file)
{
    return "http://" + shopHost + "/torrents/" + file;
}

// A list of game entries as the main window keeps it: identity by CatalogueGames's rule, updates
// applied to the first entry of that identity.
struct FakeList {
    QList<GameRecord> entries;
    QStringList lines;   // "+title" added, "=title" already listed
    QList<QList<CatalogueFieldUpdate>> updateCalls;

    int find(const QString &torrentUrl) const
    {
        for (int i = 0; i < entries.size(); ++i)
            if (GameList::sameGame(entries[i].torrentUrl, torrentUrl, shopHost))
                return i;
        return -1;
    }

    // The callbacks hold a pointer to this list, so it must outlive the returned Target. They work
    // on the live entries: a game just added is found by the next lookup.
    CatalogueMerge::Target target()
    {
        return CatalogueMerge::Target{
            [this](const QString &t) { return find(t) >= 0; },
            [this](const GameRecord &r) { entries.append(r); },
            [this](const QString &t, const QList<CatalogueFieldUpdate> &updates) {
                updateCalls.append(updates);
                // Needs a listed torrent: find() gives -1 otherwise, which is no valid index. The
                // merge may therefore update only what the first callback reports as listed.
                GameRecord &r = entries[find(t)];
                for (const CatalogueFieldUpdate &u : updates) {
                    // Torrent address, user, save path and download state have no case here, so an
                    // update cannot reach them, and an entry keeps its identity through it.
                    switch (u.field) {
                    case CatalogueField::CoverPath: r.coverPath = u.value; break;
                    case CatalogueField::GameTitle: r.gameTitle = u.value; break;
                    case CatalogueField::GameSite: r.gameSite = u.value; break;
                    case CatalogueField::SetupPath: r.setupPath = u.value; break;
                    case CatalogueField::RegPath: r.regPath = u.value; break;
                    case CatalogueField::GameExe: r.gameExe = u.value; break;
                    }
                }
            },
            [this](bool listed, const QString &title) { lines.append((listed ? "=" : "+") + title); },
        };
    }
};

QStringList titles(const QList<GameRecord> &entries)
{
    QStringList out;
    for (const GameRecord &r : entries)
        out << r.gameTitle + "@" + r.user;
    return out;
}

} // namespace

using CatalogueGames = QList<CatalogueGame>;
using RecordList = QList<GameRecord>;
// QTest keeps column values by their metatype, and these declarations let the two list types be
// used in addColumn and QFETCH.
Q_DECLARE_METATYPE(CatalogueGames)
Q_DECLARE_METATYPE(RecordList)

class TestCatalogueMerge : public QObject
{
    Q_OBJECT
private slots:
    void merge_data();
    void merge();
    void newEntryFields();
    void refreshUpdatesListedGameInOrder();
};

void TestCatalogueMerge::merge_data()
{
    QTest::addColumn<bool>("refresh");
    QTest::addColumn<RecordList>("before");
    QTest::addColumn<CatalogueGames>("games");
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QStringList>("after");

    const CatalogueGames ab{game("A", url("a.torrent")), game("B", url("b.torrent"))};
    // Each row runs for both merges; where their results differ, the expected value is chosen by
    // refresh.
    for (bool refresh : {false, true}) {
        const QByteArray v = refresh ? "refresh: " : "sign-in: ";
        QTest::newRow(v + "empty list gets every game")
            << refresh << RecordList{} << ab << QStringList{"+A", "+B"}
            << QStringList{"A@" + email, "B@" + email};
        QTest::newRow(v + "empty reply changes nothing")
            << refresh << RecordList{saved("S", url("s"), email)} << CatalogueGames{}
            << QStringList{} << QStringList{"S@" + email};
        // The lookup goes by torrent and not by user, so A is neither added again for this account
        // nor moved to it.
        QTest::newRow(v + "game of another account counts as listed")
            << refresh << RecordList{saved("A", url("a.torrent"), "other@example.com")} << ab
            << QStringList{"=A", "+B"} << QStringList{"A@other@example.com", "B@" + email};
        QTest::newRow(v + "address differing in the shop host only")
            << refresh << RecordList{saved("A", "http:///torrents/a.torrent", email)} << ab
            << QStringList{"=A", "+B"} << QStringList{"A@" + email, "B@" + email};
        // A2 has the torrent of A, which was added a moment before, so the lookup must see entries
        // made during the same merge.
        QTest::newRow(v + "duplicates in one reply give one entry")
            << refresh << RecordList{}
            << CatalogueGames{game("A", url("a.torrent")), game("A2", url("a.torrent")),
                        game("B", url("b.torrent"))}
            << QStringList{"+A", "=A2", "+B"}
            // A refresh sets the second one's fields on the entry the first one made.
            << QStringList{(refresh ? "A2@" : "A@") + email, "B@" + email};
        // An empty torrent address matches another empty one, so Y counts as the X just added.
        QTest::newRow(v + "games without torrent: the first one only")
            << refresh << RecordList{}
            << CatalogueGames{game("X", ""), game("Y", ""), game("B", url("b.torrent"))}
            << QStringList{"+X", "=Y", "+B"}
            << QStringList{(refresh ? "Y@" : "X@") + email, "B@" + email};
        QTest::newRow(v + "a game the shop dropped stays")
            << refresh << RecordList{saved("Old", url("old.torrent"), email)}
            << CatalogueGames{game("B", url("b.torrent"))} << QStringList{"+B"}
            << QStringList{"Old@" + email, "B@" + email};
    }
}

void TestCatalogueMerge::merge()
{
    QFETCH(bool, refresh);
    QFETCH(RecordList, before);
    QFETCH(CatalogueGames, games);

    FakeList list{before, {}, {}};
    if (refresh)
        CatalogueMerge::mergeRefresh(games, email, list.target());
    else
        CatalogueMerge::mergeAtSignIn(games, email, list.target());

    QTEST(list.lines, "lines");
    QTEST(titles(list.entries), "after");
    // The sign-in merge never touches a listed entry; the entries listed before keep their
    // place in front.
    if (!refresh)
        QVERIFY(list.updateCalls.isEmpty());
    // New entries go to the end, so index i still means the same game as in before.
    for (int i = 0; i < before.size(); ++i) {
        QCOMPARE(list.entries[i].torrentUrl, before[i].torrentUrl);
        QCOMPARE(list.entries[i].user, before[i].user);
        QCOMPARE(list.entries[i].savePath, before[i].savePath);
        QCOMPARE(list.entries[i].isDownloaded, before[i].isDownloaded);
        QCOMPARE(list.entries[i].torrentName, before[i].torrentName);
        if (!refresh)
            QCOMPARE(list.entries[i].coverPath, before[i].coverPath);
    }
}

void TestCatalogueMerge::newEntryFields()
{
    const CatalogueGame g = game("Gra", url("gra.torrent"));
    for (bool refresh : {false, true}) {
        FakeList list;
        if (refresh)
            CatalogueMerge::mergeRefresh({g}, email, list.target());
        else
            CatalogueMerge::mergeAtSignIn({g}, email, list.target());
        QCOMPARE(list.entries.size(), 1);
        const GameRecord &r = list.entries.first();
        QCOMPARE(r.gameTitle, g.name);
        // Only a refresh drops "static." from the cover address.
        QCOMPARE(r.coverPath, refresh ? QString("http://img/Gra.jpg") : g.image);
        QCOMPARE(r.gameSite, g.url);
        QCOMPARE(r.torrentUrl, g.torrent);
        QCOMPARE(r.user, email);
        // A new entry gets this fixed text as its save path, while torrentName and the two flags
        // start empty or false.
        QCOMPARE(r.savePath, QString("-|niepobrane|-"));
        QCOMPARE(r.torrentName, QString());
        QCOMPARE(r.setupPath, g.installPath);
        QCOMPARE(r.gameExe, g.gameExe);
        QCOMPARE(r.regPath, g.regPath);
        QCOMPARE(r.isDownloaded, false);
        QCOMPARE(r.httpDownloadMode, false);
    }
}

void TestCatalogueMerge::refreshUpdatesListedGameInOrder()
{
    // The entry belongs to another account and has the full torrent address; the reply below names
    // the same torrent without a host.
    FakeList list{{saved("A", url("a.torrent"), "other@example.com")}, {}, {}};
    CatalogueGame changed = game("A-new", "http:///torrents/a.torrent", "-v2");
    // "static." occurs twice and both are dropped: static.cdn.static.img becomes cdn.img.
    changed.image = "http://static.cdn.static.img/a.jpg";
    CatalogueMerge::mergeRefresh({changed}, email, list.target());

    // All changed fields of a game must arrive in a single call, not one call per field.
    QCOMPARE(list.updateCalls.size(), 1);
    const QList<CatalogueFieldUpdate> expected{
        {CatalogueField::CoverPath, "http://cdn.img/a.jpg"},
        {CatalogueField::GameTitle, "A-new"},
        {CatalogueField::GameSite, changed.url},
        {CatalogueField::SetupPath, changed.installPath},
        {CatalogueField::RegPath, changed.regPath},
        {CatalogueField::GameExe, changed.gameExe},
    };
    // Comparing the lists includes their order, so the cover must come first and the game's exe
    // last.
    QCOMPARE(list.updateCalls.first(), expected);

    const GameRecord &r = list.entries.first();
    // The match does not replace the stored address with the one from the reply that has no host.
    QCOMPARE(r.torrentUrl, url("a.torrent"));
    QCOMPARE(r.user, QString("other@example.com"));
    QCOMPARE(r.savePath, QString("/games/A"));
    QCOMPARE(r.isDownloaded, true);
    // The line carries the reply's title, not the old A.
    QCOMPARE(list.lines, QStringList{"=A-new"});
}

QTEST_GUILESS_MAIN(TestCatalogueMerge)
#include "tst_cataloguemerge.moc"
