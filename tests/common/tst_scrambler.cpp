/*
 * Checks a scrambler that XORs bytes with a running key and stores text as lower-case hexadecimal.
 * Fixed vectors pin the stored form, malformed text must come back unchanged, and round trips
 * cover bytes, many alphabets and the variant that writes its start value in front.
 */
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
    void textRoundTrip_data();
    void textRoundTrip();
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
    // Outside Latin-1: the UTF-8 bytes (0xC5 0xBA) under the marker.
    QTest::newRow("utf-8") << "ź" << "~9fcd";
}

void TestScrambler::vectors()
{
    QFETCH(QString, plain);
    QFETCH(QString, scrambled);
    // Both directions are held to fixed text, since a round trip alone would also pass with a
    // changed format. The marker uses up no key byte: for "ź", 0xC5^0x5A is 0x9f and 0xBA^0x77 is
    // 0xcd.
    QCOMPARE(scrambleText(plain), scrambled);
    QCOMPARE(unscrambleText(scrambled), plain);
}

void TestScrambler::unscrambleGivesUpOnMalformedText_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("odd length") << "abc";
    QTest::newRow("upper-case hex") << "3B15F7";
    QTest::newRow("not hex") << "http://shop/game.torrent";
    // One bad pair gives up the whole text: the good pairs before it are not decoded either.
    QTest::newRow("one bad pair") << "3b15zz";
    QTest::newRow("marker, odd length") << "~9fc";
    QTest::newRow("marker, not hex") << "~http://shop/game.torrent";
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
    // XOR with the same key bytes undoes itself, so one function serves both directions.
    QCOMPARE(scrambleBytes(scrambled), body);

}

// Addresses, titles and paths as the shop and the user give them: every one comes back whole,
// and none can be read in the stored form.
void TestScrambler::textRoundTrip_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("ASCII address") << "http://127.0.0.1:18443/torrents/game.torrent?a=1&b=2";
    QTest::newRow("Polish address") << "http://sklep.test/torrenty/Źdźbło żółwia.torrent";
    QTest::newRow("Polish title") << "Zażółć gęślą jaźń";
    QTest::newRow("Czech address") << "http://obchod.test/hry/Příliš žluťoučký kůň úpěl ďábelské ódy.torrent";
    QTest::newRow("Russian address") << "http://магазин.test/игры/Съешь же ещё этих мягких булок.torrent";
    QTest::newRow("Windows path") << "C:\\Gry\\Łódź\\Ёлка.exe";
    QTest::newRow("outside the basic plane") << QString::fromUcs4(U"http://s.test/𝄞😀.torrent");
    // These letters fit in Latin-1, so they take the form without the marker, one byte each.
    QTest::newRow("Latin-1 letters only") << "http://s.test/Café à la carte.torrent";
    QTest::newRow("markup") << "<b>Gra</b> & <img src=x>";
}

void TestScrambler::textRoundTrip()
{
    QFETCH(QString, text);
    const QString scrambled = scrambleText(text);
    QCOMPARE(unscrambleText(scrambled), text);
    // Not merely written out in hexadecimal.
    QVERIFY(!scrambled.contains(QString::fromLatin1(text.toUtf8().toHex())));
}

void TestScrambler::randomStartRoundTrip()
{
    const QByteArray payload = QStringLiteral("zażółć|1|2").toUtf8();
    // The counter is an int because a quint8 would wrap round and loop for ever if the upper bound
    // were 255.
    for (int start = randomStartMin; start <= randomStartMax; ++start) {
        const QString text = scrambleWithStart(payload, quint8(start));
        // QString::number adds no leading zero, so this holds only while the range starts at 0x10
        // or above: 15 would give "f".
        QCOMPARE(text.left(2), QString::number(start, 16));
        bool ok = false;
        QCOMPARE(unscrambleWithStart(text, &ok), payload);
        QVERIFY(ok);
    }
    // Set to true first, so that the false below must come from the call.
    bool ok = true;
    QVERIFY(unscrambleWithStart(QStringLiteral("zz"), &ok).isEmpty());
    QVERIFY(!ok);
}

QTEST_APPLESS_MAIN(TestScrambler)
#include "tst_scrambler.moc"
