// The torrent reader: bencode decoding and the metadata HTTP mode takes from a torrent.
#include "http/bencodedecoder.h"
#include "http/downloadmanager.h"
#include "http/torrentmetadata.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QCryptographicHash>
#include <QtTest>

// Checks the decoder and the metadata class against three kinds of input: bencode written by hand,
// torrents built by small helpers, and torrents read from disk. The helpers in the unnamed
// namespace build bencode text or the values expected from it, and difference() sets a parse
// result against what a Python process running libtorrent reports for the same bytes. Test
// functions paired with a _data slot run once for each row that slot adds. Objects under test are
// locals of the test functions, so the tests can run in any order. The declaration below lets a
// Dictionary be held in a QVariant.
Q_DECLARE_METATYPE(Dictionary)

namespace {

// A file that cannot be opened gives an empty array. The decoder rejects empty content, so a
// missing corpus file shows up as a failed parse in the calling test.
QByteArray corpusFile(const char *name)
{
    QFile file(QStringLiteral(SOURCE_DIR "/tests/http/corpus/") + QLatin1String(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Builds the expected value of a nested dictionary. The Dictionary goes into the variant as its
// own type, which is how the decoder's result is wrapped before the comparison.
QVariant dict(std::initializer_list<std::pair<QByteArray, QVariant>> pairs)
{
    Dictionary d;
    for (const auto &[k, v] : pairs)
        d.insert(k, v);
    return QVariant::fromValue(d);
}

QVariant list(std::initializer_list<QVariant> items)
{
    // The inner conversion makes one QVariantList of the items, so list({}) is an empty list and
    // not an invalid variant.
    return QVariant(QList<QVariant>(items));
}

// Writes a bencoded string. The prefix counts bytes, not characters: "G" becomes "1:G", while a
// single two-byte UTF-8 letter gets the prefix 2.
QByteArray str(const QByteArray &s)
{
    return QByteArray::number(s.size()) + ':' + s;
}

// One entry of a "files" list; no path list at all when `path` holds the one element "-".
QByteArray file(qint64 length, const QList<QByteArray> &path, const QByteArray &attr = {})
{
    // The keys go out in the sorted order bencode asks for: attr, length, path. For example,
    // file(5, {"a"}) gives "d6:lengthi5e4:pathl1:aee".
    QByteArray out = "d";
    if (!attr.isEmpty())
        out += "4:attr" + str(attr);
    out += "6:lengthi" + QByteArray::number(length) + 'e';
    // The marker {"-"} leaves the path key out, while an empty `path` still writes the key with an
    // empty list, "4:pathle". The two are separate cases for the reader.
    if (path != QList<QByteArray>{"-"}) {
        out += "4:pathl";
        for (const QByteArray &part : path)
            out += str(part);
        out += 'e';
    }
    return out + 'e';
}

// A multi-file torrent of these entries; pieces: the number of piece hashes (-1: as the
// files need), or the raw "pieces" length when rawPieces is set.
QByteArray multi(const QList<QByteArray> &files, const QByteArray &name = "G",
                 qint64 pieceLength = 16384, int pieces = -1, int rawPieces = -1)
{
    // The sizes are read back from the encoded entries, so callers state each length once, in
    // file(). The offset 9 skips "6:lengthi", and the digits run up to the next 'e'. A negative
    // length counts as 0, which keeps the piece count from going below what the other files need.
    qint64 total = 0;
    for (const QByteArray &f : files) {
        const qsizetype at = f.indexOf("6:lengthi") + 9;
        total += qMax<qint64>(0, f.mid(at, f.indexOf('e', at) - at).toLongLong());
    }
    // Rounds up to whole pieces: 40000 bytes at 16384 give (40000 + 16383) / 16384 = 3. A total of
    // 0 gives no pieces. With a piece length of 0 or less the division is skipped and one hash is
    // written, so the row's single oddity stays the piece length.
    if (pieces < 0)
        pieces = pieceLength > 0 ? int((total + pieceLength - 1) / pieceLength) : 1;
    QByteArray out = "d4:infod5:filesl" + files.join() + 'e';
    // isNull, not isEmpty: QByteArray() leaves the name key out, while "" writes it as "4:name0:".
    // Rows for a missing and for an empty name depend on the difference.
    if (!name.isNull())
        out += "4:name" + str(name);
    // A negative piece length drops the key altogether; 0 is still written, as a value for the
    // reader to judge.
    if (pieceLength >= 0)
        out += "12:piece lengthi" + QByteArray::number(pieceLength) + 'e';
    // A piece hash is 20 bytes of SHA-1, here just filler, since no file data is ever checked
    // against it. rawPieces sets the byte length directly, so 21 makes a string that is no whole
    // number of hashes.
    out += "6:pieces" + str(QByteArray(rawPieces >= 0 ? rawPieces : pieces * 20, 'h'));
    // The first 'e' closes the info dictionary and the second the torrent. Tests that add a key
    // after info, or cut info out for hashing, count on that single last byte.
    return out + "ee";
}

// A torrent of one file, with the length directly in info and no "files" list. It carries one
// piece hash whatever the length, which fits sizes from 1 to 16384; the rows with size 0 or a
// negative size are there to be refused.
QByteArray single(qint64 length, const QByteArray &name)
{
    return "d4:infod6:lengthi" + QByteArray::number(length) + "e4:name" + str(name)
        + "12:piece lengthi16384e6:pieces" + str(QByteArray(20, 'h')) + "ee";
}

// What libtorrent's own reader (Debian's python3-libtorrent, tests/http/libtorrentreads.py)
// makes of each torrent file: one JSON object each, empty on failure.
QList<QJsonObject> libtorrentReads(const QStringList &paths, QString *error)
{
    // One process reads all the files, which saves starting Python for each torrent. Its output
    // must hold one line per path in the order given, because callers match results to torrents by
    // index.
    QProcess py;
    py.start(QStringLiteral("/usr/bin/python3"),
             QStringList{QStringLiteral(SOURCE_DIR "/tests/http/libtorrentreads.py")} + paths);
    // A process that does not start, runs over two minutes or exits with an error gives an empty
    // list. Callers notice it when they compare the list's size with the number of paths, and
    // print `error`.
    if (!py.waitForFinished(120000) || py.exitCode() != 0) {
        *error = QString::fromUtf8(py.readAllStandardError());
        return {};
    }
    QList<QJsonObject> out;
    const QList<QByteArray> lines = py.readAllStandardOutput().split('\n');
    for (const QByteArray &line : lines) {
        // The newline after the last object leaves an empty piece in the split, which must not
        // count as a result. A line that is not a JSON object still adds an empty object, so the
        // indexes stay in step.
        if (!line.isEmpty())
            out << QJsonDocument::fromJson(line).object();
    }
    return out;
}

// A seed URL as a server sees it: a URL without a path asks for "/".
QString normalSeed(const QString &url)
{
    QUrl u(url);
    if (u.path().isEmpty())
        u.setPath(QStringLiteral("/"));
    return QUrl::fromPercentEncoding(u.toString(QUrl::FullyEncoded).toUtf8());
}

// How this reader's result differs from libtorrent's; empty when it does not. libtorrent
// lists links and version 2 only torrents, which HTTP mode refuses with the reason shown.
QString difference(const QByteArray &torrent, const QJsonObject &reference)
{
    // A refusal can take two forms: parse() returns false, or it returns true and refusal() holds
    // a reason. Both count as agreement when libtorrent refuses the torrent too.
    TorrentMetadata metadata;
    const bool parsed = metadata.parse(torrent);
    const QString refusal = metadata.refusal();
    if (reference.value(QLatin1String("refused")).toBool()) {
        if (parsed && refusal.isEmpty())
            return QStringLiteral("libtorrent refuses it (%1), this reader does not")
                .arg(reference.value(QLatin1String("why")).toString());
        return QString();
    }
    QStringList theirs;
    // Set when at least one of libtorrent's files is a link. It is needed further down to decide
    // whether this reader's refusal is an expected one.
    bool links = false;
    const QJsonArray files = reference.value(QLatin1String("files")).toArray();
    for (const QJsonValue &value : files) {
        // The fields by position are path, size, padding, executable, link. The first four go into
        // one text line per file, built in the same form as for this reader's entries below.
        const QJsonArray f = value.toArray();
        links = links || f[4].toBool();
        // A padding file's name is never used: only its place in the layout matters.
        theirs << QStringLiteral("%1 %2%3%4")
                      .arg(f[2].toBool() ? QString() : f[0].toString())
                      .arg(qint64(f[1].toDouble()))
                      .arg(f[2].toBool() ? QStringLiteral(" pad") : QString(),
                           f[3].toBool() ? QStringLiteral(" x") : QString());
    }
    // From here on libtorrent has accepted the torrent, so a failed parse is a difference.
    if (!parsed)
        return QStringLiteral("this reader cannot parse it");
    if (!refusal.isEmpty()) {
        // A refusal is excused when two things agree: libtorrent's result shows the cause, and the
        // message names that same cause. A link refusal on a torrent without links is therefore
        // still reported, and so is a refusal for another reason.
        if (links && refusal.contains(QStringLiteral("dowiązanie")))
            return QString();
        if (!reference.value(QLatin1String("v1")).toBool()
            && refusal.contains(QStringLiteral("wersji 2")))
            return QString();
        return QStringLiteral("this reader refuses it: ") + refusal;
    }
    QStringList ours;
    for (const TorrentMetadata::TorrentFileEntry &e : metadata.entries()) {
        // libtorrent's paths start with the torrent's top folder, while this reader keeps it apart
        // in name(). A single-file torrent has an empty name(), and its path is compared as it
        // stands.
        const QString path = metadata.name().isEmpty() ? e.path : metadata.name() + '/' + e.path;
        ours << QStringLiteral("%1 %2%3%4")
                    .arg(e.padding ? QString() : path)
                    .arg(e.length)
                    .arg(e.padding ? QStringLiteral(" pad") : QString(),
                         e.executable ? QStringLiteral(" x") : QString());
        // Whatever the names, every path stays inside the game's folder.
        if (!e.padding
            && DownloadManager::localPath(QStringLiteral("/games"), metadata.name(), e.path).isEmpty())
            return QStringLiteral("path outside the folder: ") + e.path;
    }
    // The lists are compared in order, because the order of the files decides which bytes each
    // piece covers.
    if (ours != theirs)
        return QStringLiteral("files\n  ours:       %1\n  libtorrent: %2")
            .arg(ours.join(QLatin1String(" | ")), theirs.join(QLatin1String(" | ")));
    // Seeds are compared in order as well, after both sides went through normalSeed(), so a
    // difference in percent-encoding or a missing "/" path does not count.
    QStringList seeds;
    for (const QJsonValue &seed : reference.value(QLatin1String("seeds")).toArray())
        seeds << normalSeed(seed.toString());
    QStringList ourSeeds;
    for (const QString &seed : metadata.seedUrls())
        ourSeeds << normalSeed(seed);
    if (ourSeeds != seeds)
        return QStringLiteral("seeds\n  ours:       %1\n  libtorrent: %2")
            .arg(ourSeeds.join(QLatin1Char(' ')), seeds.join(QLatin1Char(' ')));
    return QString();
}

// Takes a qint64 so that the variant holds a 64-bit integer even when an int literal is passed.
QVariant num(qint64 n)
{
    return QVariant(n);
}

// A QVariant made straight from a char pointer would hold a QString, not the raw bytes. The text
// ends at its first zero byte, so values with a zero inside are built with an explicit length
// instead.
QVariant bytes(const char *b)
{
    return QVariant(QByteArray(b));
}

} // namespace

class TestTorrentMetadata : public QObject {
    Q_OBJECT

private slots:
    // Qt Test runs the private slots as tests in the order declared. A slot ending in _data is not
    // a test itself: it fills the table for the slot of the same name without the suffix.
    void decoding_data();
    void decoding();
    void nestingIsBounded();
    void extraction_data();
    void extraction();
    void webSeedsAsBep19ReadsThem_data();
    void webSeedsAsBep19ReadsThem();
    void fileAttributes();
    void agreesWithLibtorrent();
    void agreesWithLibtorrentOnOddTorrents();
    void folderWithoutANameIsNamedByInfoHash();
    void v2OnlyTorrentIsRefusedWithAReason();
    void realTorrents();
    void parseClearsEarlierResult();
};

void TestTorrentMetadata::decoding_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QVariant>("expected"); // the top-level dictionary when ok

    QTest::newRow("empty content") << QByteArray() << false << QVariant();
    // The end of the content closes an open dictionary just as an 'e' does.
    QTest::newRow("d alone is an empty dictionary") << QByteArray("d") << true << dict({});
    QTest::newRow("de") << QByteArray("de") << true << dict({});
    QTest::newRow("not a dictionary") << QByteArray("li1ee") << false << QVariant();
    QTest::newRow("last value of a key wins")
        << QByteArray("d3:fooi42e3:fooi7ee") << true << dict({{"foo", num(7)}});
    QTest::newRow("i-0e is 0") << QByteArray("d1:ai-0ee") << true << dict({{"a", num(0)}});
    QTest::newRow("negative") << QByteArray("d1:ai-42ee") << true << dict({{"a", num(-42)}});
    // At most one minus sign is accepted, and at least one digit must follow it, which the next
    // two rows check without a digit.
    QTest::newRow("i--5e is no integer") << QByteArray("d1:ai--5ee") << false << QVariant();
    QTest::newRow("ie is no integer") << QByteArray("d1:aiee") << false << QVariant();
    QTest::newRow("i-e is no integer") << QByteArray("d1:ai-ee") << false << QVariant();
    // Digits must be followed by 'e' or by the end of the content; another byte there fails the
    // whole parse, not just this value.
    QTest::newRow("i12x fails the parse") << QByteArray("d1:ai12xe") << false << QVariant();
    QTest::newRow("64-bit integer")
        << QByteArray("d1:ai9223372036854775807ee") << true
        << dict({{"a", num(std::numeric_limits<qint64>::max())}});
    // No overflow check: the value wraps, and nothing is read past the content.
    QTest::newRow("huge integer wraps")
        << QByteArray("d1:ai18446744073709551617ee") << true << dict({{"a", num(1)}});
    // After the pair a = 1 a key should start with a digit. The 'i' found there ends the
    // dictionary without an error, and what was read so far is kept.
    QTest::newRow("integer key ends the dictionary")
        << QByteArray("d1:ai1ei2ee") << true << dict({{"a", num(1)}});
    QTest::newRow("trailing bytes ignored")
        << QByteArray("d1:a1:bexyz garbage") << true << dict({{"a", bytes("b")}});
    QTest::newRow("nested kinds")
        << QByteArray("d4:listli1e2:xyd1:k0:ee4:dictd1:zlee1:ni-3ee") << true
        << dict({{"list", list({num(1), bytes("xy"), dict({{"k", bytes("")}})})},
                 {"dict", dict({{"z", list({})}})},
                 {"n", num(-3)}});
    // The literal is split before "e" because that letter is a hex digit and would otherwise
    // become part of the \x01 escape. The explicit length is needed to get past the zero byte
    // inside the value.
    QTest::newRow("binary bytes kept raw")
        << QByteArray("d1:b3:\x00\xff\x01" "e", 11) << true
        << dict({{"b", QVariant(QByteArray("\x00\xff\x01", 3))}});
    QTest::newRow("string length past the end") << QByteArray("d1:a5:abc") << false << QVariant();
    // The number does not fit in 64 bits. Even wrapped around it would be 7766279631452241919, far
    // more than the one byte left, so the row must fail either way.
    QTest::newRow("huge string length")
        << QByteArray("d1:a99999999999999999999:x") << false << QVariant();
    QTest::newRow("string length without colon") << QByteArray("d1:a3xabce") << false << QVariant();
    QTest::newRow("string digits to the end") << QByteArray("d1:a12") << false << QVariant();
    QTest::newRow("key length past the end") << QByteArray("d9:ab") << false << QVariant();
    QTest::newRow("content ends after a pair")
        << QByteArray("d1:ai5e") << true << dict({{"a", num(5)}});
    // Content cut off inside a number still gives a value, 56 here, and the dictionary closes with
    // it. The two rows with nothing after "i" or "i-" fail because no digit was read.
    QTest::newRow("content ends inside an integer's digits")
        << QByteArray("d1:ai56") << true << dict({{"a", num(56)}});
    QTest::newRow("content ends after i") << QByteArray("d1:ai") << false << QVariant();
    QTest::newRow("content ends after i-") << QByteArray("d1:ai-") << false << QVariant();
    // Once a list has an element, the end of the content closes it.
    QTest::newRow("list ends with the content")
        << QByteArray("d1:ali1ei2e") << true << dict({{"a", list({num(1), num(2)})}});
    // A list with no element yet is not closed by the end of the content, unlike the list in the
    // row above and the dictionary in the row below. Changing how the end is detected can easily
    // shift one of these three.
    QTest::newRow("empty list at the very end meets the zero byte")
        << QByteArray("d1:al") << false << QVariant();
    QTest::newRow("dictionary at the very end is empty")
        << QByteArray("d1:ad") << true << dict({{"a", dict({})}});
    QTest::newRow("value missing") << QByteArray("d1:a") << false << QVariant();
    QTest::newRow("value of no kind") << QByteArray("d1:axe") << false << QVariant();
    // The explicit length of 7 keeps the zero byte and the 'e' after it. A zero byte where a list
    // item should start is a value of no kind, even though more content follows.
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
    // fromRawData copies nothing, so `content` has to outlive `exact`; it does, being declared
    // earlier in the same function.
    const QByteArray exact = QByteArray::fromRawData(content.constData(), content.size());
    QCOMPARE(decoder.parse(exact), ok);
    // The dictionary is compared for accepted content only; what a failed parse leaves in the
    // decoder is not fixed by this test.
    if (ok)
        QCOMPARE(QVariant::fromValue(decoder.dictionary()), expected);
}

void TestTorrentMetadata::nestingIsBounded()
{
    // Deep nesting fails instead of running the stack out; shallow nesting still decodes.
    BencodeDecoder decoder;
    const int deep = 100000;
    // Both deep inputs are well formed, with an 'e' for every opening letter, so depth is the one
    // reason they can fail. The first nests lists, the second dictionaries, since a limit kept in
    // one branch of the decoder would not cover the other.
    QVERIFY(!decoder.parse("d1:a" + QByteArray(deep, 'l') + QByteArray(deep, 'e') + "e"));
    QVERIFY(!decoder.parse(QByteArray("d1:a").repeated(deep) + "i1e" + QByteArray(deep, 'e')));
    const int shallow = 50;
    // Uses the same decoder after two failures, so it also shows that a depth reached in a failed
    // parse does not carry over to the next one.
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
    // Without an info key the parse fails, and the seeds come back empty although the torrent has
    // a url-list.
    QTest::newRow("no info") << QByteArray("d8:url-listl5:http:ee") << false << QString()
                             << QStringList() << QList<qint64>() << QStringList();
    // The top folder goes to name() and is not part of the paths; the parts of each path list are
    // joined with "/".
    QTest::newRow("multi-file, paths joined in torrent order")
        << QByteArray("d4:infod5:filesld6:lengthi10e4:pathl4:data4:maps5:x.pakeed6:lengthi3e"
                      "4:pathl9:setup.exeeee4:name7:My Game12:piece lengthi16384e6:pieces20:"
                      "hhhhhhhhhhhhhhhhhhhhe8:url-listl16:http://s1/games/15:http://s2/gamesee")
        << true << QStringLiteral("My Game") << QStringList{"data/maps/x.pak", "setup.exe"}
        << QList<qint64>{10, 3} << QStringList{"http://s1/games/", "http://s2/games/"};
    // For a single-file torrent name() is empty and the torrent's name becomes the path of its one
    // file.
    QTest::newRow("single-file: a seed naming the file stays whole")
        << QByteArray("d4:infod6:lengthi5e4:name9:setup.exe12:piece lengthi16384e6:pieces20:"
                      "hhhhhhhhhhhhhhhhhhhhe8:url-listl35:http://seed.example/games/setup.exeee")
        << true << QString() << QStringList{"setup.exe"} << QList<qint64>{5}
        << QStringList{"http://seed.example/games/setup.exe"};
    QTest::newRow("url-list as one string is one seed")
        << QByteArray("d4:infod6:lengthi5e4:name1:a12:piece lengthi16384e6:pieces20:"
                      "hhhhhhhhhhhhhhhhhhhhe8:url-list9:http://s/e")
        << true << QString() << QStringList{"a"} << QList<qint64>{5} << QStringList{"http://s/"};
    // An info value that is not a dictionary still counts as present: the parse succeeds with no
    // files, and the seeds are read.
    QTest::newRow("info of another kind has no files")
        << QByteArray("d4:infoi1e8:url-listl9:http://s/ee") << true << QString() << QStringList()
        << QList<qint64>() << QStringList{"http://s/"};
    // The literal is broken after \x99 because the 'e' that follows is a hex digit and would be
    // taken into the escape. The lengths 8 and 6 count UTF-8 bytes, for names of six and three
    // letters.
    QTest::newRow("UTF-8 names")
        << QByteArray("d4:infod5:filesld6:lengthi1e4:pathl8:\xc5\x9bwiat\xc4\x99"
                      "eee4:name6:\xc5\xbc\xc3\xb3\xc5\x82"
                      "12:piece lengthi16384e6:pieces20:hhhhhhhhhhhhhhhhhhhhee")
        << true << QStringLiteral("żół") << QStringList{QStringLiteral("światę")}
        << QList<qint64>{1} << QStringList();
    QTest::newRow("trailing bytes change nothing")
        << QByteArray("d4:infod6:lengthi5e4:name1:a12:piece lengthi16384e6:pieces20:"
                      "hhhhhhhhhhhhhhhhhhhhee trailing d4:infod6:lengthi9eee")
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
    // The checks below run for failed parses too, so a rejected torrent must leave name, files and
    // seeds empty.
    QCOMPARE(metadata.parse(torrent), ok);
    QCOMPARE(metadata.name(), name);
    const QList<DownloadFile> files = metadata.fileList();
    QStringList gotPaths;
    QList<qint64> gotSizes;
    for (const DownloadFile &file : files) {
        gotPaths << file.path;
        gotSizes << file.size;
        // The offset is 0 for later files as well: setup.exe, which follows 10 bytes of x.pak in
        // the torrent, still has 0. It does not hold the file's position in the torrent.
        QCOMPARE(file.offset, 0);
    }
    QCOMPARE(gotPaths, paths);
    QCOMPARE(gotSizes, sizes);
    QCOMPARE(metadata.seedUrls(), seeds);
}

void TestTorrentMetadata::webSeedsAsBep19ReadsThem_data()
{
    QTest::addColumn<QByteArray>("torrent");
    QTest::addColumn<QByteArray>("urlList"); // bencoded: a list, or one string
    QTest::addColumn<QStringList>("requested"); // what each seed is asked for, first file

    const QByteArray seedFile = single(5, "seed");
    // The name holds a space, a non-ASCII letter, "#" and "?". Left unencoded, the last two would
    // start a fragment or a query and cut the file name short.
    const QByteArray game = single(5, "Gra \xc5\xbc #1?.exe");
    // The test asks for the first file, so these rows expect the path "data/x y.pak". The second
    // file makes sure that a URL cannot stand for the whole torrent's one file.
    const QByteArray folders = multi({file(5, {"data", "x y.pak"}), file(5, {"b"})}, "Gra");
    const QByteArray oneFile = multi({file(5, {"a"})}, "Gra");
    // A file named like the seed's host: the host is never touched.
    QTest::newRow("file URL keeps its host")
        << seedFile << QByteArray("l30:http://seed.example/files/seede")
        << QStringList{"http://seed.example/files/seed"};
    QTest::newRow("folder URL gets the name")
        << seedFile << QByteArray("l26:http://seed.example/files/e")
        << QStringList{"http://seed.example/files/seed"};
    // The URL does not end in a slash, so it is the file itself and neither the name nor its
    // ".exe" is added. Encoding it a second time would turn "%20" into "%2520".
    QTest::newRow("encoded file URL is not encoded again")
        << game << "l" + str("http://s/gry/Gra%20%C5%BC%20%231%3F") + "e"
        << QStringList{"http://s/gry/Gra%20%C5%BC%20%231%3F"};
    QTest::newRow("folder URL gets the name encoded")
        << game << QByteArray("l13:http://s/gry/e")
        << QStringList{"http://s/gry/Gra%20%C5%BC%20%231%3F.exe"};
    QTest::newRow("URL not encoded in the torrent")
        << game << "l" + str("http://s/gry/Gra \xc5\xbc.exe") + "e"
        << QStringList{"http://s/gry/Gra%20%C5%BC.exe"};
    QTest::newRow("one string instead of a list")
        << seedFile << QByteArray("26:http://seed.example/files/")
        << QStringList{"http://seed.example/files/seed"};
    // A URL with no path at all counts as a folder, so the name follows after a slash that the
    // torrent does not give.
    QTest::newRow("server without a path")
        << seedFile << QByteArray("l13:http://s:8080e") << QStringList{"http://s:8080/seed"};
    QTest::newRow("multi-file: folder URL")
        << folders << QByteArray("l9:http://s/e") << QStringList{"http://s/Gra/data/x%20y.pak"};
    // With two files in the torrent the URL can only be a folder, so the missing slash is put in
    // before the name.
    QTest::newRow("multi-file: folder URL without its slash")
        << folders << QByteArray("l10:http://s/ge") << QStringList{"http://s/g/Gra/data/x%20y.pak"};
    // With just one file, a URL without a closing slash is taken as that file, even though its
    // last part, "a.7z", matches neither the folder nor the file "a".
    QTest::newRow("a folder's one file named by the URL")
        << oneFile << QByteArray("l15:http://s/g/a.7ze") << QStringList{"http://s/g/a.7z"};
    // The list holds an empty string, an integer, a URL, a nested list and the same URL again. One
    // seed is left, and the URL inside the nested list is not picked up.
    QTest::newRow("empty, repeated and odd items skipped")
        << seedFile << QByteArray("l0:i5e9:http://a/l9:http://b/e9:http://a/e")
        << QStringList{"http://a/seed"};
}

void TestTorrentMetadata::webSeedsAsBep19ReadsThem()
{
    QFETCH(QByteArray, torrent);
    QFETCH(QByteArray, urlList);
    QFETCH(QStringList, requested);

    TorrentMetadata metadata;
    // Takes off the 'e' that closes the torrent, adds the url-list key after info and closes the
    // dictionary again, so one torrent can serve several rows.
    QVERIFY(metadata.parse(torrent.left(torrent.size() - 1) + "8:url-list" + urlList + "e"));
    QVERIFY(metadata.refusal().isEmpty());
    QStringList urls;
    // Goes the whole way from a stored seed to the request: seedUrls() gives the base, and
    // fileUrl() decides whether the folder name and the path are added to it.
    for (const QString &seed : metadata.seedUrls())
        urls << TorrentMetadata::fileUrl(seed, metadata.name(), metadata.fileList().first().path)
                    .toString(QUrl::FullyEncoded);
    QCOMPARE(urls, requested);
}

void TestTorrentMetadata::fileAttributes()
{
    // "p": padding, left out of the files to fetch but kept in the layout the pieces cover;
    // "x": executable; "h": an ordinary file; "l": a link, which HTTP mode refuses.
    TorrentMetadata metadata;
    // The padding of 11 bytes brings the 5 bytes of "a" up to 16, so "b" starts on a piece
    // boundary. The total of 5 + 11 + 3 = 19 bytes takes two pieces of 16, hence 40 bytes of
    // hashes; without the padding, 8 bytes would need just one.
    QVERIFY(metadata.parse("d4:infod5:filesl"
                           "d4:attr1:x6:lengthi5e4:pathl1:aee"
                           "d4:attr1:p6:lengthi11e4:pathl4:.pad2:11ee"
                           "d4:attr1:h6:lengthi3e4:pathl1:bee"
                           "e4:name1:G12:piece lengthi16e6:pieces40:"
                           "0123456789012345678901234567890123456789ee"));
    QCOMPARE(metadata.fileList(),
             (QList<DownloadFile>{{QStringLiteral("a"), 5, 0, true}, {QStringLiteral("b"), 3, 0}}));
    // entries() keeps the padding that fileList() leaves out, so an index into one list does not
    // fit the other.
    const auto entries = metadata.entries();
    QCOMPARE(entries.size(), 3);
    QVERIFY(!entries[0].padding && entries[1].padding && !entries[2].padding);
    QCOMPARE(entries[1].length, 11);
    QVERIFY(metadata.refusal().isEmpty());

    QVERIFY(metadata.parse("d4:infod5:filesl"
                           "d4:attr2:xl6:lengthi0e4:pathl4:linke12:symlink pathl2:..1:bee"
                           "d6:lengthi3e4:pathl1:bee"
                           "e4:name1:G12:piece lengthi16384e6:pieces20:aaaaaaaaaaaaaaaaaaaaee"));
    // The torrent parses without an error, and the link is reported through refusal(). Callers
    // have to look at both.
    QVERIFY(metadata.refusal().contains(QStringLiteral("link")));

    // A single file carries its attributes in the info dictionary.
    QVERIFY(metadata.parse("d4:infod4:attr1:x6:lengthi5e4:name5:setup12:piece lengthi16384e"
                           "6:pieces20:aaaaaaaaaaaaaaaaaaaaee"));
    QVERIFY(metadata.refusal().isEmpty());
    QVERIFY(metadata.fileList().first().executable);
}

void TestTorrentMetadata::agreesWithLibtorrent()
{
    // Torrents that libtorrent 2.0 refuses are refused here; where it mends names, the files
    // are laid out as it lays them out (so HTTP mode writes them where torrent mode would).
    const QList<QPair<const char *, QByteArray>> rows{
        {"plain", multi({file(5, {"a"}), file(7, {"d", "b.txt"})})},
        {"empty file among others", multi({file(0, {"a"}), file(7, {"b"})})},
        {"negative size", multi({file(-5, {"a"}), file(10, {"b"})})},
        {"every file empty", multi({file(0, {"a"}), file(0, {"b"})})},
        {"single of size 0", single(0, "a")},
        {"single of negative size", single(-3, "a")},
        {"no piece length", multi({file(5, {"a"})}, "G", -1)},
        {"piece length 0", multi({file(5, {"a"})}, "G", 0)},
        {"pieces not a multiple of 20", multi({file(5, {"a"})}, "G", 16384, -1, 21)},
        {"too many pieces", multi({file(5, {"a"})}, "G", 16384, 2)},
        {"too few pieces", multi({file(40000, {"a"})}, "G", 16384, 2)},
        {"no path list", multi({file(5, {"-"})})},
        {"empty path list", multi({file(5, {})})},
        {"no name", multi({file(5, {"a"})}, QByteArray())},
        {"empty name", multi({file(5, {"a"})}, "")},
        {"../../bar", multi({file(5, {"..", "..", "bar"})})},
        {"/foobar", multi({file(5, {"/foobar"})})},
        {"abc/../../def", multi({file(5, {"abc", "..", "..", "def"})})},
        {"only ..", multi({file(5, {".."})})},
        {". component", multi({file(5, {".", "a"})})},
        {"empty component", multi({file(5, {"", "a"})})},
        {"trailing empty component", multi({file(5, {"a", ""})})},
        {"backslash and slash", multi({file(5, {"a\\b"}), file(5, {"c/d"})})},
        {"control character", multi({file(5, {"a\x01" "b"})})},
        {"not UTF-8", multi({file(5, {"a\xff\xfe" "b"})})},
        {"UTF-8 kept", multi({file(5, {"\xc5\xbc\xc3\xb3\xc5\x82w.txt"})})},
        {"long name", multi({file(5, {QByteArray(300, 'x')})})},
        {"long name with extension", multi({file(5, {QByteArray(300, 'x') + ".txt"})})},
        {"two of one name", multi({file(5, {"a.txt"}), file(5, {"a.txt"})})},
        {"three of one name", multi({file(5, {"a.txt"}), file(5, {"a.txt"}), file(5, {"a.txt"})})},
        {"names differing in case", multi({file(5, {"A.txt"}), file(5, {"a.txt"})})},
        {"renamed onto a name taken", multi({file(5, {"a.txt"}), file(5, {"a.1.txt"}), file(5, {"a.txt"})})},
        {"no extension", multi({file(5, {"a"}), file(5, {"a"})})},
        {"dot in a folder only", multi({file(5, {"a.b", "c"}), file(5, {"A.B"})})},
        {"file named like a folder", multi({file(5, {"a"}), file(5, {"a", "b"})})},
        {"in a folder", multi({file(5, {"d", "a"}), file(5, {"d", "a"})})},
        {"padding keeps its name", multi({file(3, {".pad", "3"}, "p"), file(5, {"x"}), file(3, {".pad", "3"}, "p")})},
        {"name with a slash", multi({file(5, {"a"})}, "a/b")},
        {"single name with a slash", single(5, "a/b")},
        {"single name with a backslash", single(5, "a\\b")},
        {"single name ..", single(5, "..")},
        {"single name .", single(5, ".")},
        {"single absolute", single(5, "/x")},
    };
    // The directory and the torrents in it are deleted when the test function returns, after the
    // Python process has finished with them.
    QTemporaryDir dir;
    QStringList paths;
    for (int i = 0; i < rows.size(); ++i) {
        // Files are named by row index, so row titles such as "../../bar" never reach the file
        // system. `f` is closed at the end of each turn, which puts the data on disk before Python
        // reads it.
        paths << dir.filePath(QString::number(i));
        QFile f(paths.last());
        QVERIFY(f.open(QIODevice::WriteOnly) && f.write(rows[i].second) == rows[i].second.size());
    }
    QString error;
    const QList<QJsonObject> reference = libtorrentReads(paths, &error);
    // Must come before the loop, which indexes `reference` by row; a shorter list would be read
    // past its end.
    QVERIFY2(reference.size() == rows.size(), qPrintable(error));
    // Differences are gathered over all rows and reported together, so one run shows every row
    // that disagrees.
    QStringList differences;
    int refused = 0;
    for (int i = 0; i < rows.size(); ++i) {
        refused += reference[i].value(QLatin1String("refused")).toBool();
        const QString d = difference(rows[i].second, reference[i]);
        if (!d.isEmpty())
            differences << QLatin1String(rows[i].first) + QLatin1String(": ") + d;
    }
    QVERIFY2(differences.isEmpty(), qPrintable(differences.join(QLatin1Char('\n'))));
    // Guards the comparison itself: if libtorrent accepted nearly everything, the rows meant to be
    // refused would no longer test a refusal.
    QVERIFY(refused >= 10);
}

void TestTorrentMetadata::agreesWithLibtorrentOnOddTorrents()
{
    // Torrents of every odd kind, written by hand in bencode (tests/http/oddtorrents.py).
    QTemporaryDir dir;
    QProcess make;
    // The script writes its torrents into the directory given as its argument; the test then takes
    // whatever *.torrent files it finds there.
    make.start(QStringLiteral("/usr/bin/python3"),
               {QStringLiteral(SOURCE_DIR "/tests/http/oddtorrents.py"), dir.path()});
    QVERIFY(make.waitForFinished(60000) && make.exitCode() == 0);
    QStringList paths;
    // Sorting by name gives the reports a fixed order. The same `paths` list goes to
    // libtorrentReads() and to the loop, which keeps files and results paired.
    const QFileInfoList found = QDir(dir.path()).entryInfoList({QStringLiteral("*.torrent")},
                                                               QDir::Files, QDir::Name);
    for (const QFileInfo &file : found)
        paths << file.filePath();
    // A generator that wrote few files or none would otherwise let the test pass with nothing
    // compared.
    QVERIFY2(paths.size() > 150, qPrintable(QString::number(paths.size())));
    QString error;
    const QList<QJsonObject> reference = libtorrentReads(paths, &error);
    QVERIFY2(reference.size() == paths.size(), qPrintable(error));
    QStringList differences;
    QSet<QString> kinds;
    for (int i = 0; i < paths.size(); ++i) {
        QFile file(paths[i]);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QString d = difference(file.readAll(), reference[i]);
        if (!d.isEmpty())
            differences << QFileInfo(paths[i]).baseName() + QLatin1String(": ") + d;
        // The kind is the part of the file name before the first "-". The set is checked at the
        // end, so a kind that the script stops writing, or writes under another prefix, fails the
        // test.
        kinds << QFileInfo(paths[i]).baseName().section(QLatin1Char('-'), 0, 0);
    }
    QVERIFY2(differences.isEmpty(), qPrintable(QStringLiteral("%1 of %2 differ:\n%3")
                                                   .arg(differences.size())
                                                   .arg(paths.size())
                                                   .arg(differences.join(QLatin1Char('\n')))));
    // Every kind of odd torrent was there to compare.
    for (const char *kind : {"names", "dup", "pad", "link", "refused", "accepted", "v2", "seeds"})
        QVERIFY2(kinds.contains(QLatin1String(kind)), kind);
}

void TestTorrentMetadata::folderWithoutANameIsNamedByInfoHash()
{
    // A top folder whose name mends to nothing ("." or "..", only separators or characters
    // that change the writing direction) is named after the info hash, as libtorrent names it.
    for (const QByteArray &name : {QByteArray("."), QByteArray(".."), QByteArray("/\\"),
                                   QByteArray("\xe2\x80\xae")}) {
        const QByteArray torrent = multi({file(5, {"a"})}, name);
        // The info hash is the SHA-1 of the info value exactly as it is encoded. "d4:info" takes 7
        // bytes in front and the closing 'e' one at the end, so the value is size - 8 bytes long.
        const QByteArray info = torrent.mid(7, torrent.size() - 8); // "d4:info" ... "e"
        TorrentMetadata metadata;
        QVERIFY(metadata.parse(torrent));
        QVERIFY(metadata.refusal().isEmpty());
        // The expected folder name is the hash as 40 lowercase hex digits.
        QCOMPARE(metadata.name(),
                 QString::fromLatin1(QCryptographicHash::hash(info, QCryptographicHash::Sha1).toHex()));
        QCOMPARE(metadata.fileList().first().path, QStringLiteral("a"));
    }
}

void TestTorrentMetadata::v2OnlyTorrentIsRefusedWithAReason()
{
    TorrentMetadata metadata;
    // This torrent has a "file tree" and none of "files", "length" or "pieces" at the places where
    // version 1 keeps them. The parse succeeds with an empty file list, so the reason in refusal()
    // is what tells it from a torrent with nothing in it.
    QVERIFY(metadata.parse("d4:infod9:file treed1:ad0:d6:lengthi5e11:pieces root32:"
                           "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaeee12:meta versioni2e4:name1:G"
                           "12:piece lengthi16384eee"));
    QVERIFY(metadata.fileList().isEmpty());
    QVERIFY2(metadata.refusal().contains(QStringLiteral("wersji 2")), qPrintable(metadata.refusal()));
}

void TestTorrentMetadata::realTorrents()
{
    // Torrents written by libtorrent (tests/http/corpus, made with tools/testbed).
    TorrentMetadata multi;
    // The local variables `multi` and `single` hide the helper functions of the same names in this
    // function.
    QVERIFY(multi.parse(corpusFile("multi-webseeds.torrent")));
    QCOMPARE(multi.fileForm(), TorrentMetadata::FileForm::MultiFile);
    QCOMPARE(multi.name(), QStringLiteral("Gra Żółć"));
    QStringList paths;
    qint64 total = 0;
    for (const DownloadFile &file : multi.fileList()) {
        paths << file.path;
        total += file.size;
    }
    // Sorted before the comparison, so this test does not depend on the order in which the corpus
    // file lists its files.
    paths.sort();
    QCOMPARE(paths, (QStringList{QStringLiteral("data/mapy/świat.pak"), "empty.txt", "setup.exe"}));
    QCOMPARE(total, 71000);
    QCOMPARE(multi.pieceLength(), 16384);
    // 71000 bytes in pieces of 16384 give (71000 + 16383) / 16384 = 5 hashes.
    QCOMPARE(multi.pieceHashes().size(), (total + 16383) / 16384);
    // The seeds keep the percent-encoding written in the torrent; "%C5%BC" is not decoded on the
    // way.
    QCOMPARE(multi.seedUrls(), (QStringList{"http://127.0.0.1:8080/seed/",
                                            QStringLiteral("http://seed2.example/g%C5%BC/")}));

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
    // A version 2 only torrent gives an empty file list, so finding the one file here shows that
    // the version 1 fields were used.
    QCOMPARE(hybrid.fileList().size(), 1);
    QCOMPARE(hybrid.fileList().first().path, QStringLiteral("x.bin"));
    QCOMPARE(hybrid.fileList().first().size, 100);
}

void TestTorrentMetadata::parseClearsEarlierResult()
{
    TorrentMetadata metadata;
    QVERIFY(metadata.parse(corpusFile("multi-webseeds.torrent")));
    // Valid bencode, but without info, so the parse fails after the decoder has succeeded. The
    // results of the first torrent must be gone in that case too, or a caller could go on with
    // files and seeds of another torrent.
    QVERIFY(!metadata.parse("d3:fooi1ee"));
    QVERIFY(metadata.fileList().isEmpty());
    QVERIFY(metadata.seedUrls().isEmpty());
    QVERIFY(metadata.name().isEmpty());
    QVERIFY(metadata.pieceHashes().isEmpty());
}

// Makes a main() with a QCoreApplication, so no display is needed. The .moc include after it is
// required because a class with Q_OBJECT is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestTorrentMetadata)
#include "tst_torrentmetadata.moc"
