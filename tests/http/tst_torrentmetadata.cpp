// The torrent reader: bencode decoding and the metadata HTTP mode takes from a torrent.
#include "http/bencodedecoder.h"
#include "http/torrentmetadata.h"

#include <QtTest>

Q_DECLARE_METATYPE(Dictionary)

namespace {

QByteArray corpusFile(const char *name)
{
    QFile file(QStringLiteral(SOURCE_DIR "/tests/http/corpus/") + QLatin1String(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QVariant dict(std::initializer_list<std::pair<QByteArray, QVariant>> pairs)
{
    Dictionary d;
    for (const auto &[k, v] : pairs)
        d.insert(k, v);
    return QVariant::fromValue(d);
}

QVariant list(std::initializer_list<QVariant> items)
{
    return QVariant(QList<QVariant>(items));
}

QVariant num(qint64 n)
{
    return QVariant(n);
}

QVariant bytes(const char *b)
{
    return QVariant(QByteArray(b));
}

} // namespace

class TestTorrentMetadata : public QObject {
    Q_OBJECT

private slots:
    void decoding_data();
    void decoding();
    void nestingIsBounded();
    void extraction_data();
    void extraction();
    void fileAttributes();
    void realTorrents();
    void parseClearsEarlierResult();
};

void TestTorrentMetadata::decoding_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QVariant>("expected"); // the top-level dictionary when ok

    QTest::newRow("empty content") << QByteArray() << false << QVariant();
    QTest::newRow("d alone is an empty dictionary") << QByteArray("d") << true << dict({});
    QTest::newRow("de") << QByteArray("de") << true << dict({});
    QTest::newRow("not a dictionary") << QByteArray("li1ee") << false << QVariant();
    QTest::newRow("last value of a key wins")
        << QByteArray("d3:fooi42e3:fooi7ee") << true << dict({{"foo", num(7)}});
    QTest::newRow("i-0e is 0") << QByteArray("d1:ai-0ee") << true << dict({{"a", num(0)}});
    QTest::newRow("negative") << QByteArray("d1:ai-42ee") << true << dict({{"a", num(-42)}});
    QTest::newRow("i--5e is no integer") << QByteArray("d1:ai--5ee") << false << QVariant();
    QTest::newRow("ie is no integer") << QByteArray("d1:aiee") << false << QVariant();
    QTest::newRow("i-e is no integer") << QByteArray("d1:ai-ee") << false << QVariant();
    QTest::newRow("i12x fails the parse") << QByteArray("d1:ai12xe") << false << QVariant();
    QTest::newRow("64-bit integer")
        << QByteArray("d1:ai9223372036854775807ee") << true
        << dict({{"a", num(std::numeric_limits<qint64>::max())}});
    // No overflow check: the value wraps, and nothing is read past the content.
    QTest::newRow("huge integer wraps")
        << QByteArray("d1:ai18446744073709551617ee") << true << dict({{"a", num(1)}});
    QTest::newRow("integer key ends the dictionary")
        << QByteArray("d1:ai1ei2ee") << true << dict({{"a", num(1)}});
    QTest::newRow("trailing bytes ignored")
        << QByteArray("d1:a1:bexyz garbage") << true << dict({{"a", bytes("b")}});
    QTest::newRow("nested kinds")
        << QByteArray("d4:listli1e2:xyd1:k0:ee4:dictd1:zlee1:ni-3ee") << true
        << dict({{"list", list({num(1), bytes("xy"), dict({{"k", bytes("")}})})},
                 {"dict", dict({{"z", list({})}})},
                 {"n", num(-3)}});
    QTest::newRow("binary bytes kept raw")
        << QByteArray("d1:b3:\x00\xff\x01" "e", 11) << true
        << dict({{"b", QVariant(QByteArray("\x00\xff\x01", 3))}});
    QTest::newRow("string length past the end") << QByteArray("d1:a5:abc") << false << QVariant();
    QTest::newRow("huge string length")
        << QByteArray("d1:a99999999999999999999:x") << false << QVariant();
    QTest::newRow("string length without colon") << QByteArray("d1:a3xabce") << false << QVariant();
    QTest::newRow("string digits to the end") << QByteArray("d1:a12") << false << QVariant();
    QTest::newRow("key length past the end") << QByteArray("d9:ab") << false << QVariant();
    QTest::newRow("content ends after a pair")
        << QByteArray("d1:ai5e") << true << dict({{"a", num(5)}});
    QTest::newRow("content ends inside an integer's digits")
        << QByteArray("d1:ai56") << true << dict({{"a", num(56)}});
    QTest::newRow("content ends after i") << QByteArray("d1:ai") << false << QVariant();
    QTest::newRow("content ends after i-") << QByteArray("d1:ai-") << false << QVariant();
    QTest::newRow("list ends with the content")
        << QByteArray("d1:ali1ei2e") << true << dict({{"a", list({num(1), num(2)})}});
    QTest::newRow("empty list at the very end meets the zero byte")
        << QByteArray("d1:al") << false << QVariant();
    QTest::newRow("dictionary at the very end is empty")
        << QByteArray("d1:ad") << true << dict({{"a", dict({})}});
    QTest::newRow("value missing") << QByteArray("d1:a") << false << QVariant();
    QTest::newRow("value of no kind") << QByteArray("d1:axe") << false << QVariant();
    QTest::newRow("zero byte inside is no terminator")
        << QByteArray("d1:al\0e", 7) << false << QVariant();
}

void TestTorrentMetadata::decoding()
{
    QFETCH(QByteArray, content);
    QFETCH(bool, ok);
    QFETCH(QVariant, expected);

    // Read from a buffer that holds exactly the content: AddressSanitizer builds would see
    // any read past it (the fuzz target does the same).
    BencodeDecoder decoder;
    const QByteArray exact = QByteArray::fromRawData(content.constData(), content.size());
    QCOMPARE(decoder.parse(exact), ok);
    if (ok)
        QCOMPARE(QVariant::fromValue(decoder.dictionary()), expected);
}

void TestTorrentMetadata::nestingIsBounded()
{
    // Deep nesting fails instead of running the stack out; shallow nesting still decodes.
    BencodeDecoder decoder;
    const int deep = 100000;
    QVERIFY(!decoder.parse("d1:a" + QByteArray(deep, 'l') + QByteArray(deep, 'e') + "e"));
    QVERIFY(!decoder.parse(QByteArray("d1:a").repeated(deep) + "i1e" + QByteArray(deep, 'e')));
    const int shallow = 50;
    QVERIFY(decoder.parse("d1:a" + QByteArray(shallow, 'l') + QByteArray(shallow, 'e') + "e"));
}

void TestTorrentMetadata::extraction_data()
{
    QTest::addColumn<QByteArray>("torrent");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("paths");
    QTest::addColumn<QList<qint64>>("sizes");
    QTest::addColumn<QStringList>("seeds");

    QTest::newRow("empty") << QByteArray() << false << QString() << QStringList()
                           << QList<qint64>() << QStringList();
    QTest::newRow("no info") << QByteArray("d8:url-listl5:http:ee") << false << QString()
                             << QStringList() << QList<qint64>() << QStringList();
    QTest::newRow("multi-file, paths joined in torrent order")
        << QByteArray("d4:infod5:filesld6:lengthi10e4:pathl4:data4:maps5:x.pakeed6:lengthi3e"
                      "4:pathl9:setup.exeeee4:name7:My Gamee8:url-listl16:http://s1/games/"
                      "16:http://s2/games/ee")
        << true << QStringLiteral("My Game") << QStringList{"data/maps/x.pak", "setup.exe"}
        << QList<qint64>{10, 3} << QStringList{"http://s1/games/", "http://s2/games/"};
    QTest::newRow("single-file: the file's name leaves the seed URL")
        << QByteArray("d4:infod6:lengthi5e4:name9:setup.exee8:url-listl"
                      "35:http://seed.example/games/setup.exeee")
        << true << QString() << QStringList{"setup.exe"} << QList<qint64>{5}
        << QStringList{"http://seed.example/games/"};
    QTest::newRow("url-list as one string gives no seed")
        << QByteArray("d4:infod6:lengthi5e4:name1:ae8:url-list9:http://s/e") << true << QString()
        << QStringList{"a"} << QList<qint64>{5} << QStringList();
    QTest::newRow("info of another kind has no files")
        << QByteArray("d4:infoi1e8:url-listl9:http://s/ee") << true << QString() << QStringList()
        << QList<qint64>() << QStringList{"http://s/"};
    QTest::newRow("UTF-8 names")
        << QByteArray("d4:infod5:filesld6:lengthi1e4:pathl8:\xc5\x9bwiat\xc4\x99"
                      "eee4:name6:\xc5\xbc\xc3\xb3\xc5\x82"
                      "ee")
        << true << QStringLiteral("żół") << QStringList{QStringLiteral("światę")}
        << QList<qint64>{1} << QStringList();
    QTest::newRow("trailing bytes change nothing")
        << QByteArray("d4:infod6:lengthi5e4:name1:aee trailing d4:infod6:lengthi9eee")
        << true << QString() << QStringList{"a"} << QList<qint64>{5} << QStringList();
}

void TestTorrentMetadata::extraction()
{
    QFETCH(QByteArray, torrent);
    QFETCH(bool, ok);
    QFETCH(QString, name);
    QFETCH(QStringList, paths);
    QFETCH(QList<qint64>, sizes);
    QFETCH(QStringList, seeds);

    TorrentMetadata metadata;
    QCOMPARE(metadata.parse(torrent), ok);
    QCOMPARE(metadata.name(), name);
    const QList<DownloadFile> files = metadata.fileList();
    QStringList gotPaths;
    QList<qint64> gotSizes;
    for (const DownloadFile &file : files) {
        gotPaths << file.path;
        gotSizes << file.size;
        QCOMPARE(file.offset, 0);
    }
    QCOMPARE(gotPaths, paths);
    QCOMPARE(gotSizes, sizes);
    QCOMPARE(metadata.seedUrls(), seeds);
}

void TestTorrentMetadata::fileAttributes()
{
    // "p": padding, left out of the files to fetch but kept in the layout the pieces cover;
    // "x": executable; "h": an ordinary file; "l": a link, which HTTP mode refuses.
    TorrentMetadata metadata;
    QVERIFY(metadata.parse("d4:infod5:filesl"
                           "d4:attr1:x6:lengthi5e4:pathl1:aee"
                           "d4:attr1:p6:lengthi11e4:pathl4:.pad2:11ee"
                           "d4:attr1:h6:lengthi3e4:pathl1:bee"
                           "e4:name1:Ge12:piece lengthi16ee"));
    QCOMPARE(metadata.fileList(),
             (QList<DownloadFile>{{QStringLiteral("a"), 5, 0, true}, {QStringLiteral("b"), 3, 0}}));
    const auto entries = metadata.entries();
    QCOMPARE(entries.size(), 3);
    QVERIFY(!entries[0].padding && entries[1].padding && !entries[2].padding);
    QCOMPARE(entries[1].length, 11);
    QVERIFY(metadata.refusal().isEmpty());

    QVERIFY(metadata.parse("d4:infod5:filesl"
                           "d4:attr2:xl6:lengthi0e4:pathl4:link12:symlink pathl2:..1:beee"
                           "d6:lengthi3e4:pathl1:bee"
                           "e4:name1:Gee"));
    QVERIFY(metadata.refusal().contains(QStringLiteral("link")));

    // A single file carries its attributes in the info dictionary.
    QVERIFY(metadata.parse("d4:infod4:attr1:x6:lengthi5e4:name5:setupee"));
    QVERIFY(metadata.fileList().first().executable);
}

void TestTorrentMetadata::realTorrents()
{
    // Torrents written by libtorrent (tests/http/corpus, made with tools/testbed).
    TorrentMetadata multi;
    QVERIFY(multi.parse(corpusFile("multi-webseeds.torrent")));
    QCOMPARE(multi.fileForm(), TorrentMetadata::FileForm::MultiFile);
    QCOMPARE(multi.name(), QStringLiteral("Gra Żółć"));
    QStringList paths;
    qint64 total = 0;
    for (const DownloadFile &file : multi.fileList()) {
        paths << file.path;
        total += file.size;
    }
    paths.sort();
    QCOMPARE(paths, (QStringList{QStringLiteral("data/mapy/świat.pak"), "empty.txt", "setup.exe"}));
    QCOMPARE(total, 71000);
    QCOMPARE(multi.pieceLength(), 16384);
    QCOMPARE(multi.pieceHashes().size(), (total + 16383) / 16384);
    QCOMPARE(multi.seedUrls(), (QStringList{"http://127.0.0.1:8080/seed/",
                                            QStringLiteral("http://seed2.example/gż/")}));

    TorrentMetadata single;
    QVERIFY(single.parse(corpusFile("single-webseeds.torrent")));
    QCOMPARE(single.fileForm(), TorrentMetadata::FileForm::SingleFile);
    QCOMPARE(single.name(), QString());
    QCOMPARE(single.fileList(),
             (QList<DownloadFile>{{QStringLiteral("instalator ąę.exe"), 40000, 0}}));
    QCOMPARE(single.pieceHashes().size(), 3);

    // A hybrid torrent carries v1 fields beside the v2 ones.
    TorrentMetadata hybrid;
    QVERIFY(hybrid.parse(corpusFile("hybrid.torrent")));
    QCOMPARE(hybrid.name(), QStringLiteral("one"));
    QCOMPARE(hybrid.fileList().size(), 1);
    QCOMPARE(hybrid.fileList().first().path, QStringLiteral("x.bin"));
    QCOMPARE(hybrid.fileList().first().size, 100);
}

void TestTorrentMetadata::parseClearsEarlierResult()
{
    TorrentMetadata metadata;
    QVERIFY(metadata.parse(corpusFile("multi-webseeds.torrent")));
    QVERIFY(!metadata.parse("d3:fooi1ee"));
    QVERIFY(metadata.fileList().isEmpty());
    QVERIFY(metadata.seedUrls().isEmpty());
    QVERIFY(metadata.name().isEmpty());
    QVERIFY(metadata.pieceHashes().isEmpty());
}

QTEST_GUILESS_MAIN(TestTorrentMetadata)
#include "tst_torrentmetadata.moc"
