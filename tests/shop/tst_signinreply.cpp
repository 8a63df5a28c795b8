/*
 * Feeds hand-written XML bodies to SignInReply::read() and compares the result. At the top level
 * the reply is read by place: child one is the status, four the user, five the games and six the
 * limits, while the fields of a game are found by name. game() and reply() build a full body in
 * that shape; the rows about short or damaged bodies write their own.
 */
#include "shop/signinreply.h"

#include <QtTest>

Q_DECLARE_METATYPE(TorrentLimits)

char *toString(const TorrentLimits &l)
{
    // Same order as the braces in the rows, so the usual limits print as 20000/4/200/8.
    return QTest::toString(QString("%1/%2/%3/%4").arg(l.uploadRateLimit).arg(l.maxUploads)
                               .arg(l.maxConnections).arg(l.maxHalfOpenConnections));
}

char *toString(const CatalogueGame &g)
{
    return QTest::toString(QStringList{g.name, g.image, g.url, g.torrent, g.installPath,
                                       g.gameExe, g.regPath}.join(" | "));
}

namespace {

// Both arguments go into the XML unescaped, so they must hold no bare & or <. game("a", "t") gives
// the registry path HKLM\Soft\a.
QString game(const QString &name, const QString &torrent)
{
    return "<game><name>" + name + "</name><image>http://img/" + name
        + ".jpg</image><url>http://site/" + name + "</url><torrent>" + torrent
        + "</torrent><install_path>setup.exe</install_path><game_exe>game.exe -x</game_exe>"
          "<reg_path>HKLM\\Soft\\" + name + "</reg_path></game>";
}

// These four numbers are repeated as full in readsByPosition_data(); change both together.
const QString limits = "<limits><upload_rate_limit>20000</upload_rate_limit><max_uploads>4"
                       "</max_uploads><max_connections>200</max_connections>"
                       "<max_half_open_connections>8</max_half_open_connections></limits>";

// lim replaces the whole limits element, tags included. The empty x element holds the third place;
// without it user, games and limits would each move up one and be read as something else.
QString reply(const QString &status, const QString &games, const QString &lim = limits)
{
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?><response><status>" + status
        + "</status><message>ok</message><x/><user><id>4711</id></user><games>" + games
        + "</games>" + lim + "</response>";
}

} // namespace

class TestSignInReply : public QObject
{
    Q_OBJECT
private slots:
    void readsByPosition_data();
    void readsByPosition();
    void gameFields();
    void signedInAccount_data();
    void signedInAccount();
};

void TestSignInReply::signedInAccount_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("mail");
    QTest::newRow("mail") << "<id>1</id><mail>a@b.pl</mail>" << "a@b.pl";
    // Spaces around the address are dropped, unlike those around a status.
    QTest::newRow("email") << "<id>1</id><email> a@b.pl </email>" << "a@b.pl";
    // mail wins over email even when email stands first in the document.
    QTest::newRow("mail before email") << "<email>x@b.pl</email><mail>a@b.pl</mail>" << "a@b.pl";
    QTest::newRow("none") << "<id>1</id>" << "";
}

// The account the shop names in the fourth child, which the client compares with the one it
// asked for.
void TestSignInReply::signedInAccount()
{
    QFETCH(QString, user);
    QFETCH(QString, mail);
    const SignInReply read =
        SignInReply::read("<r><s>1010</s><m/><x/><u>" + user + "</u><g/><l/></r>");
    QCOMPARE(read.mail, mail);
}

void TestSignInReply::readsByPosition_data()
{
    QTest::addColumn<QString>("body");
    QTest::addColumn<QString>("status");
    QTest::addColumn<int>("userId");
    QTest::addColumn<TorrentLimits>("limits");
    QTest::addColumn<int>("gameCount");

    const TorrentLimits full{20000, 4, 200, 8};
    const TorrentLimits zero{};
    const QString twoGames = game("a", "http://t/a") + game("b", "http://t/b");

    QTest::newRow("signed in") << reply("1010", twoGames) << "1010" << 4711 << full << 2;
    QTest::newRow("refused") << reply("1002", "") << "1002" << 4711 << full << 0;

    QString pretty = reply("1010", twoGames);
    // Puts whitespace text between neighbouring tags but leaves texts such as 1010 alone. A reader
    // that counted text nodes as children would look for the user in the wrong place.
    pretty.replace("><", ">\n   \t<");
    QTest::newRow("whitespace between elements does not count")
        << pretty << "1010" << 4711 << full << 2;

    QTest::newRow("element names are not examined")
        << "<a><b>1010</b><c/><d/><e><id>5</id></e><f>" + game("a", "t") + "</f><g>"
               "<upload_rate_limit>1</upload_rate_limit><max_uploads>2</max_uploads>"
               "<max_connections>3</max_connections>"
               "<max_half_open_connections>4</max_half_open_connections></g></a>"
        << "1010" << 5 << TorrentLimits{1, 2, 3, 4} << 1;

    // body is the first child here, so a reader that kept what it had before the parse error would
    // report "Server Error" as the status.
    QTest::newRow("not xml") << "<html><body>Server Error" << "" << 0 << zero << 0;
    QTest::newRow("plain text") << "1010" << "" << 0 << zero << 0;
    QTest::newRow("empty body") << "" << "" << 0 << zero << 0;
    QTest::newRow("status only") << "<r><s>1010</s></r>" << "1010" << 0 << zero << 0;
    QTest::newRow("five children: no limits")
        << "<r><s>1010</s><m/><x/><u><id>9</id></u><g>" + game("a", "t") + "</g></r>"
        << "1010" << 9 << zero << 1;
    QTest::newRow("limits missing inside the sixth child")
        << reply("1010", "", "<limits/>") << "1010" << 4711 << zero << 0;
    // "fast" and the empty text are no numbers, 12.5 is not whole and 99999999999 does not fit 32
    // bits; each counts as absent, not as 12 or a wrapped value.
    QTest::newRow("non-numeric and empty limits")
        << reply("1010", "",
                 "<l><upload_rate_limit>fast</upload_rate_limit><max_uploads></max_uploads>"
                 "<max_connections>12.5</max_connections>"
                 "<max_half_open_connections>99999999999</max_half_open_connections></l>")
        << "1010" << 4711 << zero << 0;
    QTest::newRow("non-numeric user id")
        << "<r><s>1010</s><m/><x/><u><id>abc</id></u><g/><l/></r>" << "1010" << 0 << zero << 0;
    // Text of nested elements is joined in document order: 10 inside b and 10 after it give 1010.
    QTest::newRow("status is the whole text of the first child")
        << "<r><s><b>10</b>10</s></r>" << "1010" << 0 << zero << 0;
    QTest::newRow("status surrounded by spaces is another status")
        << "<r><s> 1010 </s></r>" << " 1010 " << 0 << zero << 0;
}

void TestSignInReply::readsByPosition()
{
    QFETCH(QString, body);
    const SignInReply read = SignInReply::read(body);
    QTEST(read.status, "status");
    QTEST(read.userId, "userId");
    QTEST(read.limits, "limits");
    // QTEST needs the same type on both sides, and the column is int.
    QTEST(int(read.games.size()), "gameCount");
}

void TestSignInReply::gameFields()
{
    // Fields by name in any order, the first element of a name, a missing one empty,
    // document order kept, entities decoded ("&amp;amp;" stays "&amp;" for the URL rule).
    const QString games =
        "<game><reg_path>HKLM\\Soft\\W</reg_path><name>Wiedźmin &amp; Co</name>"
        "<torrent>http://shop/t/w.torrent?a=1&amp;amp;b=2</torrent>"
        "<image>http://static.shop/w.jpg</image><url>http://shop/w</url>"
        "<install_path>W/setup.exe</install_path><game_exe>w.exe -fullscreen</game_exe></game>"
        "<game><torrent>first</torrent><name>Only</name><torrent>second</torrent></game>"
        "<game><name>No torrent</name></game>";
    const SignInReply read = SignInReply::read(reply("1010", "\n  " + games + "\n"));
    // QCOMPARE leaves the function on a mismatch, so at(0) to at(2) below are in range.
    QCOMPARE(read.games.size(), 3);
    QCOMPARE(read.games.at(0),
             (CatalogueGame{"Wiedźmin & Co", "http://static.shop/w.jpg", "http://shop/w",
                            "http://shop/t/w.torrent?a=1&amp;b=2", "W/setup.exe",
                            "w.exe -fullscreen", "HKLM\\Soft\\W"}));
    QCOMPARE(read.games.at(1), (CatalogueGame{"Only", "", "", "first", "", "", ""}));
    // A game without a torrent stays in the list with an empty field.
    QCOMPARE(read.games.at(2), (CatalogueGame{"No torrent", "", "", "", "", "", ""}));
}

QTEST_GUILESS_MAIN(TestSignInReply)
#include "tst_signinreply.moc"
