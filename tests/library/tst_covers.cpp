/*
 * Drives the fetching of covers and torrent files for game entries over loopback HTTP, from the
 * address given to an entry up to the picture in its label. A test sets the address, EntryRequests
 * (told of the entry by watch()) sends the request through a QNetworkAccessManager, and the test
 * runs the event loop until isCoverLoading() turns false or one of the entry's signals arrives.
 * The simple cases share one server, one manager and one EntryRequests, so the server's log of
 * paths grows over the run and some counts are compared with a value taken earlier. Cases with a
 * misbehaving server or a look at the throttle build their own manager and requests.
 * initTestCase() has to start the shared server first, because url() reads its port.
 */
#include "hostileserver.h"
#include "http/httptransfer.h"
#include "http/torrentmetadata.h"
#include "library/gameentry.h"
#include "library/listelement.h"
#include "shop/entryrequests.h"
#include "shop/requestthrottle.h"

#include <QBuffer>
#include <QImage>
#include <QLabel>
#include <QNetworkAccessManager>
#include <QPainter>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

namespace {

// A bencoded torrent of one 5-byte file, which fits in a single piece of 16384 bytes, so there is
// one 20-byte hash; it is filler that no test here compares with file data. The number before a
// colon is the length of the string after it, so a changed name needs a changed prefix, as in
// 5:a.bin.
const QByteArray smallTorrent = "d4:infod6:lengthi5e4:name5:a.bin12:piece lengthi16384e"
                                "6:pieces20:aaaaaaaaaaaaaaaaaaaaee";

// A game entry whose requests go through requests, with the widget that shows it.
struct CoverEntry : GameEntry {
    // The base and the view are built before this body runs, so the entry is complete when it is
    // handed over for watching.
    explicit CoverEntry(EntryRequests &requests) { requests.watch(this); }
    // As a member of the derived struct the view is destroyed before the GameEntry base it points
    // to.
    ListElement view{this};
};

// PNG is lossless, so the colours painted by filled() arrive unchanged and the tests can compare
// pixels for equality.
QByteArray png(const QImage &image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// The right half takes what integer division leaves over, so an odd width loses no column. A width
// of 68 gives columns 0 to 33 to the left colour and 34 to 67 to the right one.
QImage filled(int width, int height, QColor left, QColor right)
{
    // A new QImage has undefined pixels; the two rectangles below together cover the whole area.
    QImage image(width, height, QImage::Format_RGB32);
    QPainter painter(&image);
    painter.fillRect(0, 0, width / 2, height, left);
    painter.fillRect(width / 2, 0, width - width / 2, height, right);
    return image;
}

} // namespace

// A small HTTP/1.1 server on loopback answering one request per connection:
//   /cover.png        68 x 96, red left half, blue right half
//   /square.png       100 x 100, green left half, yellow right half
//   /slow.png         the square after 400 ms
//   /once             302 to /cover.png (relative Location)
//   /loop/N           302 to /loop/N+1 (absolute Location), endlessly
//   /text             200, text/plain
//   /game.torrent     a small torrent file
//   /huge.torrent     says it is larger than any torrent file
//   anything else     404
class CoverServer : public QObject {
    Q_OBJECT
public:
    QStringList paths;
    // Only a request that carries the header adds to this list, so its indexes need not match
    // those of paths.
    QList<QByteArray> userAgents;

    // Connects before listening, so that no connection can come in unheard. No port is given, so
    // the system picks a free one, which url() reads later.
    bool start()
    {
        connect(&m_server, &QTcpServer::newConnection, this, &CoverServer::accept);
        return m_server.listen(QHostAddress::LocalHost);
    }
    QString url(const QString &path) const
    {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(m_server.serverPort()).arg(path);
    }
    // Counts by the start of the path, so "/loop/" gathers /loop/0, /loop/1 and the rest.
    int count(const QString &prefix) const
    {
        return int(std::count_if(paths.begin(), paths.end(),
                                 [&](const QString &p) { return p.startsWith(prefix); }));
    }

private:
    void accept()
    {
        while (QTcpSocket *socket = m_server.nextPendingConnection()) {
            connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            connect(socket, &QTcpSocket::readyRead, this, [this, socket] { read(socket); });
        }
    }

    void read(QTcpSocket *socket)
    {
        // This reference dies with the remove() below; lines is a copy taken before that.
        QByteArray &buffer = m_buffers[socket];
        buffer += socket->readAll();
        // The blank line ends the request headers. Until it has come, the part received stays in
        // m_buffers and the next readyRead adds to it.
        const qsizetype end = buffer.indexOf("\r\n\r\n");
        if (end < 0)
            return;
        const QList<QByteArray> lines = buffer.left(end).split('\n');
        m_buffers.remove(socket);
        // The path is the second word of the first line: "GET /cover.png HTTP/1.1" gives
        // /cover.png. A line without a second word gives an empty path, which ends in the 404
        // branch.
        const QString path = QString::fromLatin1(lines.first().split(' ').value(1));
        paths << path;
        for (const QByteArray &line : lines) {
            // Header names may come in any letter case. "user-agent:" has 11 characters, hence
            // mid(11), and trimmed() also takes off the carriage return left by splitting at line
            // feeds.
            if (line.toLower().startsWith("user-agent:"))
                userAgents << line.mid(11).trimmed();
        }

        if (path == "/cover.png")
            reply(socket, "200 OK", "image/png", png(filled(68, 96, Qt::red, Qt::blue)));
        else if (path == "/square.png")
            reply(socket, "200 OK", "image/png", png(filled(100, 100, Qt::green, Qt::yellow)));
        else if (path == "/slow.png")
            QTimer::singleShot(400, socket, [this, socket] {
                // The socket is the timer's context object, so if the client hangs up and the
                // socket is deleted within the 400 ms, this does not run.
                reply(socket, "200 OK", "image/png", png(filled(100, 100, Qt::green, Qt::yellow)));
            });
        else if (path == "/once")
            reply(socket, "302 Found", "text/html", "moved", "Location: /cover.png\r\n");
        else if (path.startsWith("/loop/"))
            reply(socket, "302 Found", "text/html", "moved",
                  "Location: " + url("/loop/" + QString::number(path.mid(6).toInt() + 1)).toLatin1()
                      + "\r\n");
        else if (path == "/text")
            reply(socket, "200 OK", "text/plain", "this is not an image");
        else if (path == "/game.torrent")
            reply(socket, "200 OK", "application/x-bittorrent", smallTorrent);
        else if (path == "/huge.torrent") {
            // Written by hand because reply() states the true length of its body. The length
            // announced here is one byte over the limit while only the small torrent follows, so
            // it is the header that gives the size away.
            socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/x-bittorrent\r\n"
                          "Content-Length: "
                          + QByteArray::number(TorrentMetadata::maxTorrentFileSize + 1)
                          + "\r\nConnection: close\r\n\r\n" + smallTorrent);
            socket->disconnectFromHost();
        }
        else
            reply(socket, "404 Not Found", "text/plain", "no such cover");
    }

    // extraHeaders must end with its own line break, because the break that closes the headers
    // follows it directly.
    static void reply(QTcpSocket *socket, const QByteArray &status, const QByteArray &type,
                      const QByteArray &body, const QByteArray &extraHeaders = {})
    {
        socket->write("HTTP/1.1 " + status + "\r\nContent-Type: " + type
                      + "\r\nContent-Length: " + QByteArray::number(body.size())
                      + "\r\nConnection: close\r\n" + extraHeaders + "\r\n" + body);
        // Closes only after the written data has gone out, so the answer is not cut short.
        socket->disconnectFromHost();
    }

    QTcpServer m_server;
    QHash<QTcpSocket *, QByteArray> m_buffers;
};

class TestCovers : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void coverOfTheRightSizeIsShownAsItIs();
    void otherSizesAreStretched();
    void oneRedirectIsFollowed();
    void endlessRedirectsStopAfterFive();
    void failedRequestLeavesTheCover();
    void dataThatIsNoImageEmptiesTheCover();
    void onlyTheLatestCoverPathCounts();
    void coverOutlivesItsForm();
    void manyCoversAreFetchedAFewAtATime();
    void torrentFileForTheDetails_data();
    void torrentFileForTheDetails();
    void badServers_data();
    // QtTest finds a test's table by the test's name with _data added, so sharing one table takes
    // a forwarding slot for each test.
    void coverFromABadServer_data() { badServers_data(); }
    void coverFromABadServer();
    void torrentFileFromABadServer_data() { badServers_data(); }
    void torrentFileFromABadServer();
    void coverRedirectOnlyToTheWeb();

private:
    // Asking for the form builds it if there is none, so a check of hasForm() has to come before
    // this call. A label without a picture gives a null image.
    QImage coverOf(CoverEntry &entry) const
    {
        return entry.view.form()->findChild<QLabel *>("cover")->pixmap().toImage();
    }
    // Returns alike after success and failure; the caller checks the outcome. On a time-out the
    // macro marks the test as failed but leaves only this function, and the caller goes on.
    void load(CoverEntry &entry, const QString &path)
    {
        entry.setCoverPath(m_server.url(path));
        QTRY_VERIFY_WITH_TIMEOUT(!m_requests.isCoverLoading(&entry), 10000);
    }

    CoverServer m_server;
    QNetworkAccessManager m_network;
    // Declared after the manager it points to, so it is destroyed first.
    EntryRequests m_requests{&m_network};
};

void TestCovers::initTestCase()
{
    // A failure here keeps QtTest from running the tests, which would otherwise each wait for a
    // server that is not there.
    QVERIFY(m_server.start());
}

void TestCovers::coverOfTheRightSizeIsShownAsItIs()
{
    CoverEntry entry(m_requests);
    load(entry, "/cover.png");
    const QImage cover = coverOf(entry);
    QCOMPARE(cover.size(), QSize(68, 96));
    // Unscaled: the colour edge stays sharp between columns 33 and 34.
    QCOMPARE(cover.pixelColor(33, 50), QColor(Qt::red));
    QCOMPARE(cover.pixelColor(34, 50), QColor(Qt::blue));
    QCOMPARE(m_server.userAgents.last(),
             QByteArray("Mozilla/5.0 (X11; U; Linux i686; pl; rv:1.9.1.7) Gecko/20091221 Firefox/3.5.7"));
}

// The 100 x 100 picture shrinks to 68% in width and 96% in height, which moves its colour edge
// from column 50 to 34. Both sample points lie far from that edge, where smoothing cannot mix the
// colours. Keeping the proportions would give 68 x 68, with no row 90.
void TestCovers::otherSizesAreStretched()
{
    CoverEntry entry(m_requests);
    load(entry, "/square.png");
    const QImage cover = coverOf(entry);
    QCOMPARE(cover.size(), QSize(68, 96));
    QCOMPARE(cover.pixelColor(5, 90), QColor(Qt::green));
    QCOMPARE(cover.pixelColor(62, 5), QColor(Qt::yellow));
}

void TestCovers::oneRedirectIsFollowed()
{
    CoverEntry entry(m_requests);
    // Other tests ask the shared server for this path too, so only the difference counts.
    const int before = m_server.count("/cover.png");
    load(entry, "/once");
    QCOMPARE(m_server.count("/cover.png"), before + 1);
    QCOMPARE(coverOf(entry).size(), QSize(68, 96));
    QCOMPARE(coverOf(entry).pixelColor(10, 10), QColor(Qt::red));
}

void TestCovers::endlessRedirectsStopAfterFive()
{
    CoverEntry entry(m_requests);
    load(entry, "/cover.png");
    const QImage before = coverOf(entry);

    // The server sees /loop/0 to /loop/5; the redirect to /loop/6 would be the sixth and is not
    // followed.
    load(entry, "/loop/0");
    // The first request and five redirects; nothing after.
    QCOMPARE(m_server.count("/loop/"), 6);
    // Gives a request sent late the time to show up in the count.
    QTest::qWait(300);
    QCOMPARE(m_server.count("/loop/"), 6);
    QCOMPARE(coverOf(entry), before);
}

void TestCovers::failedRequestLeavesTheCover()
{
    CoverEntry entry(m_requests);
    load(entry, "/cover.png");
    const QImage before = coverOf(entry);
    load(entry, "/missing.png");
    // Without this check the cover could be unchanged merely because nothing was sent.
    QVERIFY(m_server.paths.contains("/missing.png"));
    QCOMPARE(coverOf(entry), before);

    CoverEntry fresh(m_requests);
    load(fresh, "/missing.png");
    QVERIFY(coverOf(fresh).isNull());
}

// A successful answer replaces the cover even when its body is no picture, unlike the 404 above,
// which leaves the old one.
void TestCovers::dataThatIsNoImageEmptiesTheCover()
{
    CoverEntry entry(m_requests);
    load(entry, "/cover.png");
    QVERIFY(!coverOf(entry).isNull());
    load(entry, "/text");
    QVERIFY(coverOf(entry).isNull());
}

void TestCovers::onlyTheLatestCoverPathCounts()
{
    CoverEntry entry(m_requests);
    entry.setCoverPath(m_server.url("/slow.png"));
    entry.setCoverPath(m_server.url("/cover.png"));
    QCOMPARE(entry.coverPath(), m_server.url("/cover.png"));
    QTRY_VERIFY_WITH_TIMEOUT(!m_requests.isCoverLoading(&entry), 10000);
    const int slowBefore = m_server.count("/slow.png");
    // Shows that the slow request did reach the server, so there is a late answer to ignore.
    QVERIFY(slowBefore >= 1);
    QTest::qWait(800); // the slow reply arrives meanwhile and must change nothing
    // The slow picture is green at this point, so red means that it did not get in.
    QCOMPARE(coverOf(entry).pixelColor(10, 10), QColor(Qt::red));
}

// The entry keeps the cover as sent while it has no form; a form built later, or again after
// it was dropped, shows it.
void TestCovers::coverOutlivesItsForm()
{
    CoverEntry entry(m_requests);
    load(entry, "/cover.png");
    QVERIFY(!entry.view.hasForm());
    QVERIFY(!entry.coverData().isEmpty());
    const QImage first = coverOf(entry);
    QCOMPARE(first.pixelColor(33, 50), QColor(Qt::red));

    entry.view.dropForm();
    QVERIFY(!entry.view.hasForm());
    // A widget given to deleteLater() is still found as a child until this event is delivered.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(entry.view.findChildren<QLabel *>().isEmpty());
    QCOMPARE(coverOf(entry), first);
}

void TestCovers::manyCoversAreFetchedAFewAtATime()
{
    // The throttle is looked up by manager, so a manager of its own keeps other tests' requests
    // out of the counts below.
    QNetworkAccessManager network;
    EntryRequests requests(&network);
    std::vector<std::unique_ptr<CoverEntry>> entries;
    const int before = m_server.count("/cover.png");
    for (int i = 0; i < 20; ++i) {
        entries.push_back(std::make_unique<CoverEntry>(requests));
        entries.back()->setCoverPath(m_server.url("/cover.png"));
    }
    RequestThrottle *throttle = RequestThrottle::of(&network);
    // No events have run since the first setCoverPath(), so nothing can have finished: the first
    // maxRunning requests are under way and the rest wait.
    QCOMPARE(throttle->running(), RequestThrottle::maxRunning);
    QCOMPARE(throttle->waiting(), 20 - RequestThrottle::maxRunning);
    QVERIFY(std::all_of(entries.cbegin(), entries.cend(),
                        [&requests](const auto &entry) { return requests.isCoverLoading(entry.get()); }));
    // An entry gone while waiting sends nothing.
    entries.back().reset();
    // The last pointer is null since the reset above, hence cend() - 1.
    QTRY_VERIFY_WITH_TIMEOUT(std::none_of(entries.cbegin(), entries.cend() - 1,
                                          [&requests](const auto &entry) { return requests.isCoverLoading(entry.get()); }),
                             10000);
    QTRY_COMPARE(throttle->running(), 0);
    QCOMPARE(m_server.count("/cover.png"), before + 19);
    QCOMPARE(coverOf(*entries.front()).pixelColor(33, 50), QColor(Qt::red));
}

void TestCovers::torrentFileForTheDetails_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("fetched");
    QTest::addColumn<QString>("message"); // a part of the failure's text
    QTest::newRow("torrent file") << "/game.torrent" << true << "";
    QTest::newRow("larger than any torrent") << "/huge.torrent" << false << "większy niż 32 MiB";
    QTest::newRow("not a torrent") << "/text" << false << "Nie można pobrać pliku torrent";
    QTest::newRow("missing") << "/missing.torrent" << false << "Nie można pobrać pliku torrent";
}

// "Szczegóły" without the torrent at hand: the entry's requests fetch it and open the details,
// or say why not and leave the entry to ask again. No widget takes part.
void TestCovers::torrentFileForTheDetails()
{
    QFETCH(QString, path);
    QFETCH(bool, fetched);
    QFETCH(QString, message);
    GameEntry entry;
    m_requests.watch(&entry);
    entry.setTorrentUrl(m_server.url(path));
    QSignalSpy details(&entry, &GameEntry::httpDetailsRequested);
    QSignalSpy failed(&entry, &GameEntry::torrentFileFailed);
    entry.openHttpDetails();
    // Waits for either signal; the sum must be exactly 1, so success and failure together would
    // not pass.
    QTRY_COMPARE_WITH_TIMEOUT(details.count() + failed.count(), 1, 10000);
    QCOMPARE(entry.isTorrentContentFetched(), fetched);
    QCOMPARE(entry.httpDownloadMode(), fetched);
    if (fetched) {
        QCOMPARE(details.count(), 1);
        QCOMPARE(entry.torrentContent(), smallTorrent);
        QCOMPARE(entry.httpTransfer()->torrentData(), smallTorrent);
        return;
    }
    // The signal carries a title first and the explaining text second.
    QCOMPARE(failed.at(0).at(0).toString(), QStringLiteral("Błąd serwera"));
    QVERIFY2(failed.at(0).at(1).toString().contains(message),
             qPrintable(failed.at(0).at(1).toString()));
    QVERIFY(entry.torrentContent().isEmpty());
}

using Behaviour = HostileServer::Behaviour;
// Lets Behaviour travel inside the QVariant cells of a test table; addColumn() and QFETCH need it.
Q_DECLARE_METATYPE(HostileServer::Behaviour)

void TestCovers::badServers_data()
{
    QTest::addColumn<Behaviour>("behaviour");
    QTest::addColumn<bool>("tooLarge"); // the torrent file's failure names its size
    QTest::newRow("silent") << Behaviour::Silent << false;
    QTest::newRow("headers then silence") << Behaviour::HeadersThenSilence << false;
    QTest::newRow("trickle") << Behaviour::Trickle << false;
    QTest::newRow("endless body") << Behaviour::EndlessBody << true;
    // The same endless stream under an error status is reported as an ordinary failure, not as a
    // file too large.
    QTest::newRow("endless error body") << Behaviour::EndlessErrorBody << false;
    QTest::newRow("length that lies") << Behaviour::LyingLength << false;
}

// A cover from a server that never finishes properly: the request ends and the entry keeps
// the cover it had (none), ready to ask again.
void TestCovers::coverFromABadServer()
{
    QFETCH(Behaviour, behaviour);
    HostileServer server(behaviour);
    server.setDeclaredBytes(256 * 1024);
    QNetworkAccessManager network;
    EntryRequests requests(&network);
    requests.setStallMs(1500);
    CoverEntry entry(requests);
    entry.setCoverPath(server.url(QStringLiteral("/cover.png")).toString());
    // Loading starts within setCoverPath(); if it did not, the wait below would pass before any
    // request began.
    QVERIFY(requests.isCoverLoading(&entry));
    QTRY_VERIFY_WITH_TIMEOUT(!requests.isCoverLoading(&entry), 60000);
    QVERIFY(coverOf(entry).isNull());
    QVERIFY(entry.coverData().isEmpty());
    // A request that ends badly has to give its place back, or later covers would have one fewer
    // to run in.
    QCOMPARE(RequestThrottle::of(&network)->running(), 0);
}

// "Szczegóły" with a bad server: the fetch ends, the entry says it failed (and why, for a
// body larger than any torrent file) and asks again on the next press.
void TestCovers::torrentFileFromABadServer()
{
    QFETCH(Behaviour, behaviour);
    QFETCH(bool, tooLarge);
    HostileServer server(behaviour);
    QNetworkAccessManager network;
    EntryRequests requests(&network);
    requests.setStallMs(1500);
    GameEntry entry;
    requests.watch(&entry);
    entry.setTorrentUrl(server.url(QStringLiteral("/game.torrent")).toString());
    QSignalSpy details(&entry, &GameEntry::httpDetailsRequested);
    QSignalSpy failed(&entry, &GameEntry::torrentFileFailed);
    entry.openHttpDetails();
    QTRY_COMPARE_WITH_TIMEOUT(failed.count(), 1, 60000);
    QCOMPARE(details.count(), 0);
    const QString text = failed.at(0).at(1).toString();
    QVERIFY2(text.contains(tooLarge ? QStringLiteral("większy niż 32 MiB")
                                    : QStringLiteral("Nie można pobrać pliku torrent")),
             qPrintable(text));
    QVERIFY(!entry.isTorrentContentFetched());
    // The limit is 32 MiB; twice that leaves room for data already on its way when the client
    // hangs up.
    if (tooLarge)
        QVERIFY(server.bodyBytesSent() < 64 * 1024 * 1024);
}

// A redirect of a cover to anything but the web (a local file here) is not followed.
void TestCovers::coverRedirectOnlyToTheWeb()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString local = dir.filePath(QStringLiteral("local.png"));
    // The local file is a valid cover, so following the redirect would fill the entry and fail the
    // checks below.
    QVERIFY(filled(68, 96, Qt::red, Qt::blue).save(local, "PNG"));
    HostileServer server(Behaviour::Answer);
    server.setAnswer("HTTP/1.1 302 Found\r\nLocation: " + QUrl::fromLocalFile(local).toEncoded()
                     + "\r\nContent-Length: 0\r\n\r\n");
    QNetworkAccessManager network;
    EntryRequests requests(&network);
    CoverEntry entry(requests);
    entry.setCoverPath(server.url(QStringLiteral("/cover.png")).toString());
    QTRY_VERIFY_WITH_TIMEOUT(!requests.isCoverLoading(&entry), 30000);
    QVERIFY(entry.coverData().isEmpty());
    QVERIFY(coverOf(entry).isNull());
}

// The Q_OBJECT classes live in this source file, so the moc output is included after them.
QTEST_MAIN(TestCovers)
#include "tst_covers.moc"
