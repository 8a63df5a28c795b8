/*
 * Checks two rules for addresses meant for the browser. ShopAddress::shopPageUrl turns a path into
 * a URL that must keep the shop's scheme, host and port whatever the path contains; its rows run
 * against two editions, one of them with a host that has no port. ShopAddress::isWebPage accepts
 * an address only if its scheme is http or https and it names a host. An unknown edition gives an
 * empty URL.
 */
#include "shop/shopaddress.h"

#include <QtTest>

// Addresses built from what the shop's pages and replies say: a path from the banner page stays
// on the shop's host, and only web pages go to the browser.
class TestShopAddress : public QObject
{
    Q_OBJECT
private slots:
    void shopPageStaysOnShopHost_data();
    void shopPageStaysOnShopHost();
    void unknownEditionHasNoShopPage();
    void onlyWebPagesOpen_data();
    void onlyWebPagesOpen();
};

namespace {

// A shop host without a port: a path glued to it can move the host itself
// ("sklep.example.pl" + ".evil.example" is another host).
Edition shopWithoutPort()
{
    Edition edition = editionFor(QStringLiteral("pl"));
    edition.shopHost = QStringLiteral("sklep.example.pl");
    return edition;
}

} // namespace

void TestShopAddress::shopPageStaysOnShopHost_data()
{
    QTest::addColumn<bool>("withPort");   // the build's host (with a port) or one without
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("wantedPath");
    QTest::addColumn<QString>("wantedQuery");
    QTest::addColumn<QString>("wantedFragment");

    for (const bool withPort : {true, false}) {
        const QByteArray tag = withPort ? "build's host: " : "host without port: ";
        // Puts the host's tag before the name, so the two runs of a row can be told apart in the
        // output.
        auto row = [&](const char *name) -> QTestData & { return QTest::newRow(tag + name); };
        row("demo shop's link") << withPort << "/games/101" << "/games/101" << "" << "";
        // The HTML entity for the ampersand is not decoded: the query keeps the text as the page
        // has it.
        row("query") << withPort << "/promo/lato-2024?id=5&amp;x=1" << "/promo/lato-2024"
                     << "id=5&amp;x=1" << "";
        row("fragment") << withPort << "/promo?a=1#dol" << "/promo" << "a=1" << "dol";
        row("non-ASCII") << withPort << "/gry/łódź" << "/gry/łódź" << "" << "";
        // Escapes already in the path are kept as escapes. If the percent sign were escaped again,
        // decoding would give dwa%20s and not a blank.
        row("escaped blank") << withPort << "/gry/dwa%20s%C5%82owa" << "/gry/dwa słowa" << ""
                             << "";
        row("empty path") << withPort << "" << "/" << "" << "";
        row("no leading slash") << withPort << "games/101" << "/games/101" << "" << "";
        // Glued straight to the host, this would make the shop's name the user info and the text
        // after @ the host. With a slash in front it is only a path.
        row("user info") << withPort << "@evil.example/x" << "/@evil.example/x" << "" << "";
        row("user info and port") << withPort << ":80@evil.example:8080/x"
                                  << "/:80@evil.example:8080/x" << "" << "";
        // Without the added slash the host would become sklep.example.pl.evil.example.
        row("host continued") << withPort << ".evil.example/x" << "/.evil.example/x" << ""
                              << "";
        row("port") << withPort << ":8080/x" << "/:8080/x" << "" << "";
        // It starts with a slash already, so none is added. The double slash must stay part of the
        // path; resolved as a relative reference it would name a new host.
        row("scheme-relative") << withPort << "//evil.example/x" << "//evil.example/x" << ""
                               << "";
        // Browsers read a backslash in an http address like a slash, so this is another form of
        // the row above. The slash in front again keeps it in the path.
        row("backslashes") << withPort << "\\\\evil.example\\x" << "/\\\\evil.example\\x" << ""
                           << "";
        row("slash and backslash") << withPort << "/\\evil.example/x" << "/\\evil.example/x"
                                   << "" << "";
        // The part from the ? on becomes the query; the scheme and host before it are mere path
        // text.
        row("absolute address") << withPort << "http://evil.example/x?y=1"
                                << "/http://evil.example/x" << "y=1" << "";
        row("other scheme") << withPort << "javascript:alert(1)" << "/javascript:alert(1)" << ""
                            << "";
        row("query holding an address") << withPort << "?next=http://evil.example/" << "/"
                                        << "next=http://evil.example/" << "";
    }
}

void TestShopAddress::shopPageStaysOnShopHost()
{
    QFETCH(bool, withPort);
    QFETCH(QString, path);
    const Edition edition = withPort ? currentEdition() : shopWithoutPort();
    const QUrl base(ShopAddress::shopBaseUrl(edition));
    // With an empty base host, the host comparisons below could pass on two empty strings.
    QVERIFY(base.isValid() && !base.host().isEmpty());

    const QUrl url = ShopAddress::shopPageUrl(path, edition);
    QVERIFY2(url.isValid(), qPrintable(url.errorString()));
    QCOMPARE(url.scheme(), QStringLiteral("http"));
    QCOMPARE(url.host(), base.host());
    // For the host without a port both sides are -1, so a port taken from the path would show up
    // here.
    QCOMPARE(url.port(), base.port());
    QCOMPARE(url.userInfo(), QString());
    QTEST(url.path(QUrl::FullyDecoded), "wantedPath");
    QTEST(url.query(QUrl::FullyDecoded), "wantedQuery");
    QTEST(url.fragment(QUrl::FullyDecoded), "wantedFragment");
    // What the browser gets: the shop's address, then the path.
    const QString sent = url.toString(QUrl::FullyEncoded);
    QVERIFY2(sent.startsWith(base.toString(QUrl::FullyEncoded) + QLatin1Char('/')),
             qPrintable(sent));
    // Parsed anew from the text, because a reader of that text has no access to the parts held in
    // the first QUrl.
    QVERIFY2(QUrl(sent).host() == base.host(), qPrintable(sent));
}

void TestShopAddress::unknownEditionHasNoShopPage()
{
    // The result must be empty and not an address without a host, so a caller can test it with
    // isEmpty().
    QVERIFY(ShopAddress::shopPageUrl(QStringLiteral("/games/101"), editionFor(QStringLiteral("de")))
                .isEmpty());
}

void TestShopAddress::onlyWebPagesOpen_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("opens");

    QTest::newRow("https") << "https://sklep.example/gra/wiedzmin?x=1&y=2" << true;
    QTest::newRow("http with port") << "http://127.0.0.1:18443/games/101" << true;
    // QUrl lowercases the scheme when it parses, so HTTPS is seen as https.
    QTest::newRow("scheme in capitals") << "HTTPS://Sklep.Example/gra" << true;
    QTest::newRow("file") << "file:///etc/passwd" << false;
    QTest::newRow("file on a server") << "file://server/share/setup.exe" << false;
    QTest::newRow("UNC path") << "\\\\server\\share\\setup.exe" << false;
    QTest::newRow("UNC path, forward slashes") << "//server/share/setup.exe" << false;
    // QUrl reads the drive letter as a scheme, and c is not a web one.
    QTest::newRow("drive path") << "C:\\Windows\\System32\\calc.exe" << false;
    QTest::newRow("local path") << "/usr/bin/xterm" << false;
    QTest::newRow("relative path") << "games/101" << false;
    QTest::newRow("custom protocol handler") << "steam://run/10" << false;
    QTest::newRow("handler without slashes") << "ms-settings:privacy" << false;
    QTest::newRow("javascript") << "javascript:alert(1)" << false;
    QTest::newRow("ftp") << "ftp://sklep.example/gra" << false;
    QTest::newRow("smb") << "smb://server/share" << false;
    // The scheme alone is not enough: three slashes leave the host empty, and /etc/passwd is only
    // the path.
    QTest::newRow("http without host") << "http:///etc/passwd" << false;
    QTest::newRow("http with backslashes, no host") << "http:\\\\server\\share" << false;
    QTest::newRow("empty") << "" << false;
}

void TestShopAddress::onlyWebPagesOpen()
{
    QFETCH(QString, address);
    QTEST(ShopAddress::isWebPage(QUrl(address)), "opens");
}

QTEST_GUILESS_MAIN(TestShopAddress)
#include "tst_shopaddress.moc"
