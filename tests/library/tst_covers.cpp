#include "library/listelement.h"
#include "shop/requestthrottle.h"

#include <QBuffer>
#include <QImage>
#include <QLabel>
#include <QNetworkAccessManager>
#include <QPainter>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QtTest>

namespace {

QByteArray png(const QImage &image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

QImage filled(int width, int height, QColor left, QColor right)
{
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
//   anything else     404
class CoverServer : public QObject {
    Q_OBJECT
public:
    QStringList paths;
    QList<QByteArray> userAgents;

    bool start()
    {
        connect(&m_server, &QTcpServer::newConnection, this, &CoverServer::accept);
        return m_server.listen(QHostAddress::LocalHost);
    }
    QString url(const QString &path) const
    {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(m_server.serverPort()).arg(path);
    }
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
        QByteArray &buffer = m_buffers[socket];
        buffer += socket->readAll();
        const qsizetype end = buffer.indexOf("\r\n\r\n");
        if (end < 0)
            return;
        const QList<QByteArray> lines = buffer.left(end).split('\n');
        m_buffers.remove(socket);
        const QString path = QString::fromLatin1(lines.first().split(' ').value(1));
        paths << path;
        for (const QByteArray &line : lines) {
            if (line.toLower().startsWith("user-agent:"))
                userAgents << line.mid(11).trimmed();
        }

        if (path == "/cover.png")
            reply(socket, "200 OK", "image/png", png(filled(68, 96, Qt::red, Qt::blue)));
        else if (path == "/square.png")
            reply(socket, "200 OK", "image/png", png(filled(100, 100, Qt::green, Qt::yellow)));
        else if (path == "/slow.png")
            QTimer::singleShot(400, socket, [this, socket] {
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
        else
            reply(socket, "404 Not Found", "text/plain", "no such cover");
    }

    static void reply(QTcpSocket *socket, const QByteArray &status, const QByteArray &type,
                      const QByteArray &body, const QByteArray &extraHeaders = {})
    {
        socket->write("HTTP/1.1 " + status + "\r\nContent-Type: " + type
                      + "\r\nContent-Length: " + QByteArray::number(body.size())
                      + "\r\nConnection: close\r\n" + extraHeaders + "\r\n" + body);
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

private:
    QImage coverOf(ListElement &entry) const
    {
        return entry.form()->findChild<QLabel *>("cover")->pixmap().toImage();
    }
    void load(ListElement &entry, const QString &path)
    {
        entry.setCoverPath(m_server.url(path));
        QTRY_VERIFY_WITH_TIMEOUT(!entry.isCoverLoading(), 10000);
    }

    CoverServer m_server;
    QNetworkAccessManager m_network;
};

void TestCovers::initTestCase()
{
    QVERIFY(m_server.start());
}

void TestCovers::coverOfTheRightSizeIsShownAsItIs()
{
    ListElement entry(nullptr, &m_network);
    load(entry, "/cover.png");
    const QImage cover = coverOf(entry);
    QCOMPARE(cover.size(), QSize(68, 96));
    // Unscaled: the colour edge stays sharp between columns 33 and 34.
    QCOMPARE(cover.pixelColor(33, 50), QColor(Qt::red));
    QCOMPARE(cover.pixelColor(34, 50), QColor(Qt::blue));
    QCOMPARE(m_server.userAgents.last(),
             QByteArray("Mozilla/5.0 (X11; U; Linux i686; pl; rv:1.9.1.7) Gecko/20091221 Firefox/3.5.7"));
}

void TestCovers::otherSizesAreStretched()
{
    ListElement entry(nullptr, &m_network);
    load(entry, "/square.png");
    const QImage cover = coverOf(entry);
    QCOMPARE(cover.size(), QSize(68, 96));
    QCOMPARE(cover.pixelColor(5, 90), QColor(Qt::green));
    QCOMPARE(cover.pixelColor(62, 5), QColor(Qt::yellow));
}

void TestCovers::oneRedirectIsFollowed()
{
    ListElement entry(nullptr, &m_network);
    const int before = m_server.count("/cover.png");
    load(entry, "/once");
    QCOMPARE(m_server.count("/cover.png"), before + 1);
    QCOMPARE(coverOf(entry).size(), QSize(68, 96));
    QCOMPARE(coverOf(entry).pixelColor(10, 10), QColor(Qt::red));
}

void TestCovers::endlessRedirectsStopAfterFive()
{
    ListElement entry(nullptr, &m_network);
    load(entry, "/cover.png");
    const QImage before = coverOf(entry);

    load(entry, "/loop/0");
    // The first request and five redirects; nothing after.
    QCOMPARE(m_server.count("/loop/"), 6);
    QTest::qWait(300);
    QCOMPARE(m_server.count("/loop/"), 6);
    QCOMPARE(coverOf(entry), before);
}

void TestCovers::failedRequestLeavesTheCover()
{
    ListElement entry(nullptr, &m_network);
    load(entry, "/cover.png");
    const QImage before = coverOf(entry);
    load(entry, "/missing.png");
    QVERIFY(m_server.paths.contains("/missing.png"));
    QCOMPARE(coverOf(entry), before);

    ListElement fresh(nullptr, &m_network);
    load(fresh, "/missing.png");
    QVERIFY(coverOf(fresh).isNull());
}

void TestCovers::dataThatIsNoImageEmptiesTheCover()
{
    ListElement entry(nullptr, &m_network);
    load(entry, "/cover.png");
    QVERIFY(!coverOf(entry).isNull());
    load(entry, "/text");
    QVERIFY(coverOf(entry).isNull());
}

void TestCovers::onlyTheLatestCoverPathCounts()
{
    ListElement entry(nullptr, &m_network);
    entry.setCoverPath(m_server.url("/slow.png"));
    entry.setCoverPath(m_server.url("/cover.png"));
    QCOMPARE(entry.coverPath(), m_server.url("/cover.png"));
    QTRY_VERIFY_WITH_TIMEOUT(!entry.isCoverLoading(), 10000);
    const int slowBefore = m_server.count("/slow.png");
    QVERIFY(slowBefore >= 1);
    QTest::qWait(800); // the slow reply arrives meanwhile and must change nothing
    QCOMPARE(coverOf(entry).pixelColor(10, 10), QColor(Qt::red));
}

// The entry keeps the cover as sent while it has no form; a form built later, or again after
// it was dropped, shows it.
void TestCovers::coverOutlivesItsForm()
{
    ListElement entry(nullptr, &m_network);
    load(entry, "/cover.png");
    QVERIFY(!entry.hasForm());
    QVERIFY(!entry.coverData().isEmpty());
    const QImage first = coverOf(entry);
    QCOMPARE(first.pixelColor(33, 50), QColor(Qt::red));

    entry.dropForm();
    QVERIFY(!entry.hasForm());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(entry.findChildren<QLabel *>().isEmpty());
    QCOMPARE(coverOf(entry), first);
}

void TestCovers::manyCoversAreFetchedAFewAtATime()
{
    QNetworkAccessManager network;
    std::vector<std::unique_ptr<ListElement>> entries;
    const int before = m_server.count("/cover.png");
    for (int i = 0; i < 20; ++i) {
        entries.push_back(std::make_unique<ListElement>(nullptr, &network));
        entries.back()->setCoverPath(m_server.url("/cover.png"));
    }
    RequestThrottle *throttle = RequestThrottle::of(&network);
    QCOMPARE(throttle->running(), RequestThrottle::maxRunning);
    QCOMPARE(throttle->waiting(), 20 - RequestThrottle::maxRunning);
    QVERIFY(std::all_of(entries.cbegin(), entries.cend(),
                        [](const auto &entry) { return entry->isCoverLoading(); }));
    // An entry gone while waiting sends nothing.
    entries.back().reset();
    QTRY_VERIFY_WITH_TIMEOUT(std::none_of(entries.cbegin(), entries.cend() - 1,
                                          [](const auto &entry) { return entry->isCoverLoading(); }),
                             10000);
    QTRY_COMPARE(throttle->running(), 0);
    QCOMPARE(m_server.count("/cover.png"), before + 19);
    QCOMPARE(coverOf(*entries.front()).pixelColor(33, 50), QColor(Qt::red));
}

QTEST_MAIN(TestCovers)
#include "tst_covers.moc"
