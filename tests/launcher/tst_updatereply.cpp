/*
 * Checks UpdateReply::parse and downloadPercent against tables of inputs and expected results,
 * with plain byte arrays and numbers in place of a network reply. Qt Test runs a _data slot first
 * to fill the table, then calls the slot of the same name once per row. QFETCH finds a column by
 * name and type, so both must agree with addColumn in the matching _data slot.
 */
#include "updatereply.h"

#include <QtTest>

// The update page's reply format and the download percentage.
class TestUpdateReply : public QObject
{
    Q_OBJECT
private slots:
    void parse_data();
    void parse();
    void percent_data();
    void percent();
};

namespace {
// Forty lower-case characters; the length rows below cut it to 39 or extend it to 41.
const QByteArray digest = "0beec7b5ea3f0fdbc95d0dd47f3c5bc275da8a33";
}

void TestUpdateReply::parse_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<QString>("expectedDigest");
    QTest::addColumn<QUrl>("expectedUrl");

    const QUrl url(QStringLiteral("https://127.0.0.1:1/files/VyxDownloader"));
    QTest::newRow("digest and address") << digest + "|" + url.toEncoded() << true << QString::fromLatin1(digest) << url;
    // Hexadecimal digits in either case: the digest is taken as digests are computed.
    QTest::newRow("upper-case digest") << digest.toUpper() + "|" + url.toEncoded() << true
                                       << QString::fromLatin1(digest) << url;
    QTest::newRow("line end after the address") << digest + "|" + url.toEncoded() + "\n" << true
                                                << QString::fromLatin1(digest) << url;
    // Trimming and lower-casing must both happen here, since the expected digest is the lower-case
    // one.
    QTest::newRow("blanks and CRLF around the reply")
            << " \t" + digest.toUpper() + "|" + url.toEncoded() + " \r\n\r\n" << true
            << QString::fromLatin1(digest) << url;
    // An empty address is valid as long as the separator is there, and yields an empty QUrl; the
    // bare digest further down is refused.
    QTest::newRow("empty address and a line end") << digest + "|\n" << true << QString::fromLatin1(digest) << QUrl();
    QTest::newRow("empty address") << digest + "|" << true << QString::fromLatin1(digest) << QUrl();
    QTest::newRow("address with blanks is taken leniently")
            << digest + "|https://127.0.0.1:1/a b" << true << QString::fromLatin1(digest)
            << QUrl(QStringLiteral("https://127.0.0.1:1/a%20b"));
    QTest::newRow("three fields") << digest + "|" + url.toEncoded() + "|x" << false << QString() << QUrl();
    QTest::newRow("no separator") << digest << false << QString() << QUrl();
    QTest::newRow("empty reply") << QByteArray() << false << QString() << QUrl();
    QTest::newRow("39 characters") << digest.left(39) + "|" + url.toEncoded() << false << QString() << QUrl();
    // The added 0 is itself a hexadecimal digit, so only the length makes this digest wrong.
    QTest::newRow("41 characters") << digest + "0|" + url.toEncoded() << false << QString() << QUrl();
    // Only the whitespace around the reply goes; inside, it is part of a field.
    QTest::newRow("line end before the separator") << digest + "\n|" + url.toEncoded() << false << QString() << QUrl();
    QTest::newRow("only whitespace") << QByteArray(" \r\n") << false << QString() << QUrl();
}

void TestUpdateReply::parse()
{
    QFETCH(QByteArray, body);
    QFETCH(bool, valid);
    QFETCH(QString, expectedDigest);
    QFETCH(QUrl, expectedUrl);

    const UpdateReply reply = UpdateReply::parse(body);
    QCOMPARE(reply.valid, valid);
    // Rows for refused replies leave the other two columns empty, and these are not compared.
    if (valid) {
        QCOMPARE(reply.serverFileSha1, expectedDigest);
        QCOMPARE(reply.downloadUrl, expectedUrl);
    }
}

void TestUpdateReply::percent_data()
{
    QTest::addColumn<qint64>("received");
    QTest::addColumn<qint64>("total");
    QTest::addColumn<int>("percent");

    // Rounded to the nearest whole number: 1 of 3 is 33.3 and gives 33, 2 of 3 is 66.7 and gives
    // 67.
    QTest::newRow("1 of 3") << qint64(1) << qint64(3) << 33;
    QTest::newRow("1 of 2") << qint64(1) << qint64(2) << 50;
    QTest::newRow("2 of 3") << qint64(2) << qint64(3) << 67;
    QTest::newRow("none yet") << qint64(0) << qint64(3) << 0;
    QTest::newRow("all") << qint64(3) << qint64(3) << 100;
    // 99.999998 rounds up, so 100 can appear before the last byte has arrived.
    QTest::newRow("50 MB client, one byte short") << qint64(52428799) << qint64(52428800) << 100;
    // -1 means that there is no percentage, whether the total is unknown or zero.
    QTest::newRow("total unknown") << qint64(10) << qint64(-1) << -1;
    QTest::newRow("total zero") << qint64(0) << qint64(0) << -1;
}

void TestUpdateReply::percent()
{
    QFETCH(qint64, received);
    QFETCH(qint64, total);
    QFETCH(int, percent);
    QCOMPARE(downloadPercent(received, total), percent);
}

QTEST_APPLESS_MAIN(TestUpdateReply)
#include "tst_updatereply.moc"
