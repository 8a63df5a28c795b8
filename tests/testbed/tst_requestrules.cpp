/*
 * Runs real network requests under RequestRules against a HostileServer in the same process and
 * checks how each one ends. A table pairs a server behaviour with the expected failure kind,
 * whether Qt reports an error, and the description. Each case starts its own server, applies the
 * limits, sends the request, watches the reply and waits for it to finish before comparing. A
 * separate test checks that slow but steady data is let through.
 */
#include "hostileserver.h"
#include "requestrules.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSignalSpy>
#include <QSslConfiguration>
#include <QTest>

using Behaviour = HostileServer::Behaviour;
using Failure = RequestRules::Failure;

// The request rules against servers that misbehave: each request ends, and says why.
class RequestRulesTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QSslConfiguration config = QSslConfiguration::defaultConfiguration();
        // This replaces the default CA list, so requests using the default configuration trust the
        // demo CA and no other. It has to be in place before the first TLS request.
        config.setCaCertificates(QSslCertificate::fromPath(HostileServer::caFile()));
        QSslConfiguration::setDefaultConfiguration(config);
    }

    void endsEveryBadAnswer_data()
    {
        QTest::addColumn<Behaviour>("behaviour");
        QTest::addColumn<bool>("tls");
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<int>("failure");
        QTest::addColumn<bool>("failed");
        QTest::addColumn<QString>("description");

        const QByteArray small = "HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nhello";
        // Declares 100 MiB but carries four bytes, so TooLarge has to come from the declared
        // length and not from counting the body.
        const QByteArray huge = "HTTP/1.1 200 OK\r\nContent-Length: 104857600\r\n\r\n0123";
        const QByteArray toFtp = "HTTP/1.1 302 Found\r\nLocation: ftp://127.0.0.1/x\r\n"
                                 "Content-Length: 0\r\n\r\n";
        QTest::newRow("silent") << Behaviour::Silent << false << QByteArray()
                                << int(Failure::Stalled) << true << "stalled";
        QTest::newRow("silent over tls") << Behaviour::Silent << true << QByteArray()
                                         << int(Failure::Stalled) << true << "stalled";
        QTest::newRow("headers then silence") << Behaviour::HeadersThenSilence << false
                                              << QByteArray() << int(Failure::Stalled) << true
                                              << "stalled";
        // A byte each second falls inside the 1500 ms stall window, yet Stalled is expected: with
        // the default floorBytes, so thin a flow does not count as progress.
        // steadyProgressIsNoStall() lowers that floor.
        QTest::newRow("trickle") << Behaviour::Trickle << true << QByteArray()
                                 << int(Failure::Stalled) << true << "stalled";
        QTest::newRow("endless body") << Behaviour::EndlessBody << false << QByteArray()
                                      << int(Failure::TooLarge) << true << "too large";
        // The body is endless here too, but the row expects the status to be reported and not the
        // size.
        QTest::newRow("endless error body") << Behaviour::EndlessErrorBody << true
                                            << QByteArray() << int(Failure::ErrorStatus) << true
                                            << "HTTP 503";
        QTest::newRow("declared too large") << Behaviour::Answer << false << huge
                                            << int(Failure::TooLarge) << true << "too large";
        // None together with an error means that Qt itself reports the fault and the rules claim
        // nothing. The declared 1 MiB equals maxBytes, so a length exactly at the limit must not
        // count as too large.
        QTest::newRow("length that lies") << Behaviour::LyingLength << false << QByteArray()
                                          << int(Failure::None) << true << QString();
        QTest::newRow("redirect to ftp") << Behaviour::Answer << false << toFtp
                                         << int(Failure::None) << true << QString();
        QTest::newRow("plain answer") << Behaviour::Answer << true << small
                                      << int(Failure::None) << false << QString();
    }

    void endsEveryBadAnswer()
    {
        QFETCH(Behaviour, behaviour);
        QFETCH(bool, tls);
        QFETCH(QByteArray, answer);
        QFETCH(int, failure);
        QFETCH(bool, failed);
        QFETCH(QString, description);

        HostileServer server(behaviour, tls);
        server.setAnswer(answer);
        QVERIFY(server.port());

        RequestLimits limits;
        limits.stallMs = 1500;
        limits.maxBytes = 1024 * 1024;
        QNetworkAccessManager manager;
        QNetworkRequest request(server.url(QStringLiteral("/file")));
        // get() copies the request, so the limits must be applied first; watch() needs the reply
        // and so follows.
        RequestRules::apply(request, limits);
        QNetworkReply *reply = manager.get(request);
        RequestRules::watch(reply, limits);
        QSignalSpy finished(reply, &QNetworkReply::finished);
        // Waiting turns the event loop that the server and the client share. The 120 seconds are a
        // ceiling, far above the 1500 ms stall limit.
        QVERIFY(finished.wait(120000));

        QCOMPARE(int(RequestRules::failure(reply)), failure);
        QCOMPARE(reply->error() != QNetworkReply::NoError, failed);
        if (!description.isEmpty())
            QCOMPARE(RequestRules::describe(reply), description);
        else if (failed)
            QVERIFY(!RequestRules::describe(reply).isEmpty());
        // Twice the limit, 2 MiB, leaves room for data that was buffered before the cut took
        // effect.
        if (behaviour == Behaviour::EndlessErrorBody || behaviour == Behaviour::EndlessBody)
            QVERIFY2(reply->bytesAvailable() + 0 <= 2 * limits.maxBytes,
                     "the endless body was not cut off");
        if (behaviour == Behaviour::Answer && !failed)
            QCOMPARE(reply->readAll(), QByteArray("hello"));
        delete reply;
    }

    // A slow line that keeps moving is not a stall.
    void steadyProgressIsNoStall()
    {
        HostileServer server(Behaviour::Trickle);
        // Four bytes at one a second take about four seconds, well past stallMs as a whole, but
        // each gap is shorter than it. With floorBytes at 1, each byte is enough to count as
        // progress.
        server.setDeclaredBytes(4);
        RequestLimits limits;
        limits.stallMs = 1500;
        limits.floorBytes = 1;
        QNetworkAccessManager manager;
        QNetworkRequest request(server.url());
        RequestRules::apply(request, limits);
        QNetworkReply *reply = manager.get(request);
        RequestRules::watch(reply, limits);
        QSignalSpy finished(reply, &QNetworkReply::finished);
        QVERIFY(finished.wait(120000));
        QCOMPARE(int(RequestRules::failure(reply)), int(Failure::None));
        QCOMPARE(reply->error(), QNetworkReply::NoError);
        QCOMPARE(reply->readAll(), QByteArray("tttt"));
        delete reply;
    }
};

QTEST_GUILESS_MAIN(RequestRulesTest)
#include "tst_requestrules.moc"
