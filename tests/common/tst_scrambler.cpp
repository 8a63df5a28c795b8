#include "scrambler.h"

#include <QtTest>

using namespace Scrambler;

class TestScrambler : public QObject
{
    Q_OBJECT
private slots:
    void vectors_data();
    void vectors();
    void unscrambleGivesUpOnMalformedText_data();
    void unscrambleGivesUpOnMalformedText();
    void bytesRoundTripAndHideText();
    void randomStartRoundTrip();
};

// Key sequence: 0x5A, 0x77, 0x94, ... (start 0x5A, step 0x1D).
void TestScrambler::vectors_data()
{
    QTest::addColumn<QString>("plain");
    QTest::addColumn<QString>("scrambled");
    QTest::newRow("empty") << "" << "";
    // 'a'^0x5A=0x3b, 'b'^0x77=0x15, 'c'^0x94=0xf7
    QTest::newRow("abc") << "abc" << "3b15f7";
    // 0x00 ^ 0x5A, then 0xFF ^ 0x77 (Latin-1 y-umlaut)
    QTest::newRow("latin1") << QString(QChar(0)) + QChar(0xFF) << "5a88";
}

void TestScrambler::vectors()
{
    QFETCH(QString, plain);
    QFETCH(QString, scrambled);
    QCOMPARE(scrambleText(plain), scrambled);
    QCOMPARE(unscrambleText(scrambled), plain);
}

void TestScrambler::unscrambleGivesUpOnMalformedText_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("odd length") << "abc";
    QTest::newRow("upper-case hex") << "3B15F7";
    QTest::newRow("not hex") << "http://shop/game.torrent";
    QTest::newRow("one bad pair") << "3b15zz";
}

void TestScrambler::unscrambleGivesUpOnMalformedText()
{
    QFETCH(QString, text);
    QCOMPARE(unscrambleText(text), text);
}

void TestScrambler::bytesRoundTripAndHideText()
{
    const QByteArray body = QByteArrayLiteral("<?xml version=\"1.0\"?><root><status>1010</status></root>");
    const QByteArray scrambled = scrambleBytes(body);
    QCOMPARE(scrambled.size(), body.size());
    QVERIFY(!scrambled.contains("status"));
    QCOMPARE(scrambleBytes(scrambled), body);

    const QString url = QStringLiteral("http://127.0.0.1:18443/torrents/game.torrent?a=1&b=2");
    QCOMPARE(scrambleText(url).size(), url.size() * 2);
    QCOMPARE(unscrambleText(scrambleText(url)), url);
}

void TestScrambler::randomStartRoundTrip()
{
    const QByteArray payload = QStringLiteral("zażółć|1|2").toUtf8();
    for (int start = randomStartMin; start <= randomStartMax; ++start) {
        const QString text = scrambleWithStart(payload, quint8(start));
        QCOMPARE(text.left(2), QString::number(start, 16));
        bool ok = false;
        QCOMPARE(unscrambleWithStart(text, &ok), payload);
        QVERIFY(ok);
    }
    bool ok = true;
    QVERIFY(unscrambleWithStart(QStringLiteral("zz"), &ok).isEmpty());
    QVERIFY(!ok);
}

QTEST_APPLESS_MAIN(TestScrambler)
#include "tst_scrambler.moc"
