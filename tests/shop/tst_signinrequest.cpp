/*
 * Checks three parts of a sign-in request: the addresses made from an edition, the form body made
 * from e-mail and password, and the trace line about the post. The body is tested by round trip:
 * SignInForm encodes, decodeForm() decodes as a server would, and the fields must equal the input.
 * The tests only build strings and send nothing.
 */
#include "shop/shopaddress.h"
#include "shop/shoprequest.h"
#include "shop/signinform.h"

#include <QtTest>

// Decodes an application/x-www-form-urlencoded body the way a web server does:
// "+" is a space, %XX a byte, the bytes UTF-8.
static QMap<QString, QString> decodeForm(const QByteArray &body)
{
    QMap<QString, QString> fields;
    // Splits before decoding, so an encoded & (%26) inside a value stays in its field.
    for (QByteArray pair : body.split('&')) {
        // Must come before percent-decoding: a%2Bb+c becomes a%2Bb c and then a+b c. The other way
        // round the real plus would turn into a space.
        pair.replace('+', ' ');
        const qsizetype eq = pair.indexOf('=');
        fields.insert(QString::fromUtf8(QByteArray::fromPercentEncoding(pair.left(eq))),
                      QString::fromUtf8(QByteArray::fromPercentEncoding(pair.mid(eq + 1))));
    }
    return fields;
}

class TestSignInRequest : public QObject
{
    Q_OBJECT
private slots:
    void shopAddresses_data();
    void shopAddresses();
    void formBodyReachesServerUnchanged_data();
    void formBodyReachesServerUnchanged();
    void postTraceLeavesPasswordOut_data();
    void postTraceLeavesPasswordOut();
};

void TestSignInRequest::shopAddresses_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<bool>("known");
    for (const char *code : {"pl", "en", "cz", "ru"})
        QTest::newRow(code) << code << true;
    QTest::newRow("de") << "de" << false;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("upper case PL") << "PL" << false;
}

void TestSignInRequest::shopAddresses()
{
    QFETCH(QString, code);
    QFETCH(bool, known);
    const Edition edition = editionFor(code);
    // An unknown code must give empty addresses, not a scheme with no host behind it.
    if (!known) {
        QVERIFY(ShopAddress::shopBaseUrl(edition).isEmpty());
        QVERIFY(ShopAddress::shopSiteUrl(edition).isEmpty());
        QVERIFY(ShopAddress::loginUrl(edition).isEmpty());
        QVERIFY(ShopAddress::bannerPageUrl(edition).isEmpty());
        return;
    }
    const QString host = edition.shopHost;
    QVERIFY(!host.isEmpty());
    QCOMPARE(ShopAddress::shopBaseUrl(edition), "http://" + host);
    QCOMPARE(ShopAddress::shopSiteUrl(edition), "http://" + host + "/");
    // Of the four addresses only this one, which receives the password, is https.
    QCOMPARE(ShopAddress::loginUrl(edition), "https://" + host + "/lumo/Login.aspx");
    QCOMPARE(ShopAddress::bannerPageUrl(edition), "http://" + host + "/lumo/Banner.aspx");
}

void TestSignInRequest::formBodyReachesServerUnchanged_data()
{
    QTest::addColumn<QString>("email");
    QTest::addColumn<QString>("password");
    QTest::newRow("plain") << "jan@example.com" << "secret";
    // Sent unescaped, this would make an extra pair, and the second password would replace the
    // first in decodeForm().
    QTest::newRow("ampersand and equals") << "jan@example.com" << "a&password=b";
    QTest::newRow("plus is not a space") << "jan+shop@example.com" << "a+b c";
    // Input that already looks encoded is encoded again: 100%25%zz% travels as 100%2525%25zz%25.
    QTest::newRow("percent stays percent") << "jan@example.com" << "100%25%zz%";
    QTest::newRow("polish letters") << "józef@przykład.pl" << "zażółć gęślą jaźń";
    QTest::newRow("cyrillic and emoji") << "user@example.ru" << QString::fromUtf8("пароль\xF0\x9F\x94\x91");
    QTest::newRow("empty fields") << "" << "";
    QTest::newRow("quotes semicolons newline") << "a@b.c" << "x\"y';z\r\nw";
}

void TestSignInRequest::formBodyReachesServerUnchanged()
{
    QFETCH(QString, email);
    QFETCH(QString, password);
    const QByteArray body = SignInForm::loginPostData(email, password);

    QVERIFY(body.startsWith("email="));
    QCOMPARE(body.count('&'), 1);
    // Allows the bytes that need no escape, plus %, = and & as syntax. A raw space, plus or
    // non-ASCII byte fails.
    for (char c : body) {
        const bool plain = QByteArrayView("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"
                                          "0123456789-._~%=&").contains(c);
        QVERIFY2(plain, body.constData());
    }
    const QMap<QString, QString> fields = decodeForm(body);
    QCOMPARE(fields.size(), 2);
    QCOMPARE(fields.value("email"), email);
    QCOMPARE(fields.value("password"), password);
}

void TestSignInRequest::postTraceLeavesPasswordOut_data()
{
    QTest::addColumn<QString>("password");
    QTest::newRow("plain") << "verysecret";
    QTest::newRow("encoded characters") << "p&=+% zażółć";
    QTest::newRow("looks like a field") << "x&password=leak";
}

void TestSignInRequest::postTraceLeavesPasswordOut()
{
    QFETCH(QString, password);
    const QString url = "https://shop.test/lumo/Login.aspx";
    const QByteArray body = SignInForm::loginPostData("jan.k@example.com", password);
    const QString trace = ShopRequest::postTrace(url, body);

    // The trace keeps the encoded e-mail (@ as %40) and ends right after password=.
    QCOMPARE(trace, "Wysylam post na " + url + ", data: email=jan.k%40example.com&password=");
    // The body carries the encoded form, so both spellings must be missing from the trace.
    const QByteArray encoded = password.toUtf8().toPercentEncoding();
    QVERIFY(!trace.contains(password));
    QVERIFY(!trace.contains(QString::fromLatin1(encoded)));
}

QTEST_GUILESS_MAIN(TestSignInRequest)
#include "tst_signinrequest.moc"
