// Status reports and bug reports against the demo shop as the report server, over real TLS:
// the shop unscrambles each payload with the client's step and start range, splits its fields
// and writes them (the e-mail masked, with its digest) to reports.log, which these tests read.
// The shop listens on the build's report host, so the program runs in a network namespace of
// its own (tests/signin/own-loopback.sh).

#include "../settings/isolatedhome.h"
#include "../settings/messagelog.h"
#include "demoshop.h"
#include "hostileserver.h"
#include "modalanswer.h"

#include "reporting/reportdialog.h"
#include "reporting/reportingservice.h"
#include "reporting/systeminfo.h"
#include "scrambler.h"
#include "tlstrust.h"

#include <QCryptographicHash>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>
#include <QTcpSocket>
#include <QTimer>

namespace {

// Gives the highest resident memory this process has had so far, as the Linux kernel reports it.
// The figure never falls while the process runs, so the difference of two readings is the growth
// of the peak. Without such a line the result is -1.
qint64 peakResidentKiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        // A line such as "VmHWM:   51200 kB" loses its six-character label, then the padding, and
        // the first of the remaining words, 51200, is the number.
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toLongLong();
    }
    return -1;
}

// Hashes the UTF-8 bytes and writes lower-case hex, the form in which bugReportFields() finds the
// digest of the address in the log.
QString sha256(const QString &text)
{
    return QString::fromLatin1(
        QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha256).toHex());
}

} // namespace

class ReportingTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void gameIdOfSiteAddress_data();
    void gameIdOfSiteAddress();
    void windowsVersionCodes_data();
    void windowsVersionCodes();
    void payloadLengthAndStart();
    void statusReportOfTwoGames();
    void nothingDownloadingSendsNothing_data();
    void nothingDownloadingSendsNothing();
    void bugReportFields_data();
    void bugReportFields();
    void failedBugReport_data();
    void failedBugReport();
    void hugeReplyKeepsMemoryBounded();
    void reportToABadServer_data();
    void reportToABadServer();
    void statusReportLeavesPendingBugReplyAlone();
    void reportGoesOverTls();

    void dialogTextLimit_data();
    void dialogTextLimit();
    void dialogSendsEmptyText();
    void dialogOneReportPerPress();
    void dialogFailedSendKeepsText();
    void dialogStaysUsableWhileReplyHangs();
    void dialogClosedAnyWayRestartsTimer_data();
    void dialogClosedAnyWayRestartsTimer();

private:
    // A plain TCP connection is enough to tell whether the port accepts again; no TLS handshake is
    // made. The socket closes when the function returns.
    static bool shopListens()
    {
        QTcpSocket socket;
        socket.connectToHost(QStringLiteral("127.0.0.1"), quint16(DemoShop::shopPort()));
        return socket.waitForConnected(1000);
    }
    // The reports that the shop received since init().
    QList<QJsonObject> reports() const;
    bool waitForReports(int count, int timeoutMs = 30000) const;
    void setUpService(ReportingService &service, const QString &email = QStringLiteral("gracz@example.com"));

    // Comes before the shop, so it is destroyed after the server whose files it holds.
    QTemporaryDir root;
    DemoShop shop;
    // Shared by the services of all cases and longer-lived than each of them. The cases see what a
    // service or dialog does to it by its interval and whether it runs.
    QTimer reportTimer;
    // Size of reports.log in bytes when the case began. reports() starts reading there, so the
    // reports of earlier cases stay in the file without being counted.
    qsizetype reportsMark = 0;
};

void ReportingTest::initTestCase()
{
    MessageLog::install(false);
    QVERIFY(DemoShop::shopPort() > 0);
    QString error;
    QVERIFY2(shop.setUp(root.filePath(QStringLiteral("shop")), &error), qPrintable(error));
    QVERIFY2(shop.start(&error), qPrintable(error));
}

// Every case gets the shop in its normal mode, an empty view of the log and a stopped timer with
// the first interval.
void ReportingTest::init()
{
    // A case that took the server down leaves it refusing for a while: wait until it is back.
    QTRY_VERIFY_WITH_TIMEOUT(shopListens(), 30000);
    shop.restoreDefaults();
    QFile log(shop.dataDir() + QStringLiteral("/reports.log"));
    reportsMark = log.exists() ? log.size() : 0;
    // An earlier case may have left the timer running, or with the longer interval that follows a
    // sent status report.
    reportTimer.stop();
    reportTimer.setInterval(ReportingService::firstIntervalMs);
}

void ReportingTest::cleanupTestCase()
{
    shop.stop();
}

// Reads the file again on each call, which lets waitForReports() use it for polling. Each line is
// one JSON object; the empty piece after the last line break is skipped. A missing file means no
// reports yet.
QList<QJsonObject> ReportingTest::reports() const
{
    QFile log(shop.dataDir() + QStringLiteral("/reports.log"));
    QList<QJsonObject> out;
    if (!log.open(QIODevice::ReadOnly))
        return out;
    log.seek(reportsMark);
    for (const QByteArray &line : log.readAll().split('\n')) {
        if (!line.trimmed().isEmpty())
            out << QJsonDocument::fromJson(line).object();
    }
    return out;
}

// Waits with qWait and not with a sleep, because the requests need this thread's event loop to get
// sent at all. True means at least that many reports, so a case that needs an exact number has to
// check the size itself.
bool ReportingTest::waitForReports(int count, int timeoutMs) const
{
    QDeadlineTimer deadline(timeoutMs);
    while (reports().size() < count && !deadline.hasExpired())
        QTest::qWait(50);
    return reports().size() >= count;
}

// Gives the service all it needs to report as account 1001: address, account and timer. Cases that
// want another server or a shorter timeout change those afterwards.
void ReportingTest::setUpService(ReportingService &service, const QString &email)
{
    service.setReportUrl(ReportingService::defaultReportUrl());
    service.setUserId(1001);
    // The address is captured by value, because the service asks for it later, when the reference
    // passed in may be gone.
    service.setAccountEmail([email] { return email; });
    service.setReportTimer(&reportTimer);
}

// The id is what follows the last slash, read as a number. Whatever cannot be read that way counts
// as 0.
void ReportingTest::gameIdOfSiteAddress_data()
{
    QTest::addColumn<QString>("site");
    QTest::addColumn<int>("id");
    QTest::newRow("number") << "http://sklep/games/5123" << 5123;
    // Nothing follows the last slash, so the result is 0 and not the 5123 before it.
    QTest::newRow("ends in a slash") << "http://sklep/games/5123/" << 0;
    QTest::newRow("not a number") << "http://sklep/games/saper" << 0;
    // Without a slash the whole text is taken as the number.
    QTest::newRow("no slash") << "77" << 77;
    QTest::newRow("empty") << "" << 0;
}

void ReportingTest::gameIdOfSiteAddress()
{
    QFETCH(QString, site);
    QFETCH(int, id);
    QCOMPARE(ReportingService::gameIdOf(site), id);
    ReportingService service;
    service.setGameSpeed(site, QStringLiteral("tytuł"), 4800);
    // The rates are kept by id alone; neither the address nor the title is part of the key. An
    // address without a number is stored too, under id 0.
    QCOMPARE(service.gameSpeeds(), (QMap<int, qint64>{{id, 4800}}));
}

// Within the 6.x rows the code rises by 16 with each minor version: 6.0 gives 128, 6.1 gives 144
// and 6.3 gives 176. A version outside the table's known ones gives 0.
void ReportingTest::windowsVersionCodes_data()
{
    QTest::addColumn<int>("major");
    QTest::addColumn<int>("minor");
    QTest::addColumn<int>("build");
    QTest::addColumn<int>("code");
    QTest::newRow("XP") << 5 << 1 << 2600 << 48;
    QTest::newRow("Vista") << 6 << 0 << 6000 << 128;
    QTest::newRow("7") << 6 << 1 << 7601 << 144;
    QTest::newRow("8") << 6 << 2 << 9200 << 160;
    QTest::newRow("8.1") << 6 << 3 << 9600 << 176;
    QTest::newRow("10") << 10 << 0 << 19045 << 192;
    // Windows 11 calls itself 10.0: the report server knows it as Windows 10.
    QTest::newRow("11") << 10 << 0 << 22631 << 192;
    QTest::newRow("2000") << 5 << 0 << 2195 << 0;
}

void ReportingTest::windowsVersionCodes()
{
    QFETCH(int, major);
    QFETCH(int, minor);
    QFETCH(int, build);
    QFETCH(int, code);
    QCOMPARE(SystemInfo::windowsVersionCode(major, minor, build), code);
}

// Scrambles one record with many seeds and checks the form of each payload, then turns it back
// with the counterpart the server side uses.
void ReportingTest::payloadLengthAndStart()
{
    ReportingService service;
    // The address has letters that take two bytes in UTF-8, so a length counted in characters
    // would not fit. The record is 64 bytes long, which makes a payload of 2 * 64 + 2 = 130
    // digits.
    const QByteArray record = QStringLiteral("app_signature[-##-]VYX[-####-]user_name[-##-]żółw@example.com").toUtf8();
    QSet<int> starts;
    // Seeds counted from 0 make the run repeatable: a failing seed fails again next time.
    for (quint32 seed = 0; seed < 200; ++seed) {
        service.setRandomSeed(seed);
        const QString payload = service.scramblePayload(record);
        QCOMPARE(payload.size(), 2 * record.size() + 2);
        QVERIFY(QRegularExpression(QStringLiteral("^[0-9a-f]+$")).match(payload).hasMatch());
        // The first two hex digits carry the start value, and the receiver needs them to undo the
        // rest.
        const int start = payload.left(2).toInt(nullptr, 16);
        QVERIFY(start >= Scrambler::randomStartMin && start <= Scrambler::randomStartMax);
        starts << start;
        QCOMPARE(Scrambler::unscrambleWithStart(payload), record);
    }
    // The start is drawn, not fixed.
    QVERIFY(starts.size() > 20);
}

// Calls the timer's slot directly instead of waiting for a tick, then checks the report as the
// shop understood it and the timer's next interval.
void ReportingTest::statusReportOfTwoGames()
{
    ReportingService service;
    setUpService(service);
    // The timer has to be running beforehand: the case checks at its end that sending has changed
    // the interval and left the timer active.
    reportTimer.start();
    // The refresh tick's list, in the order of the entries: not the order of the ids.
    service.setGameSpeeds({{QStringLiteral("http://sklep/games/205"), QStringLiteral("B"), 51200},
                           {QStringLiteral("http://sklep/games/101"), QStringLiteral("A"), 1048576},
                           {QStringLiteral("http://sklep/games/150"), QStringLiteral("C"), 0}});
    service.reportTimerTimeout();
    QVERIFY(waitForReports(1));
    const QJsonObject report = reports().first();
    QVERIFY2(!report.contains(QStringLiteral("error")), qPrintable(report.value("error").toString()));
    QCOMPARE(report.value("kind").toString(), QStringLiteral("automatic"));
    // The order is compared through a list of its own, because a QJsonObject sorts its keys and
    // does not keep the order in which the fields were sent.
    QCOMPARE(report.value("field_order").toArray(),
             QJsonArray({"app_signature", "win_version", "win_bit", "user_id", "user_name", "content"}));
    const QJsonObject fields = report.value("fields").toObject();
    QCOMPARE(fields.value("app_signature").toString(), QStringLiteral("VYX"));
    QCOMPARE(fields.value("win_version").toString(), QStringLiteral("0"));
    // Names such as "x86_64" and "arm64" contain "64", while "i386" does not.
    QCOMPARE(fields.value("win_bit").toString(),
             QSysInfo::currentCpuArchitecture().contains(QLatin1String("64")) ? QStringLiteral("64")
                                                                              : QStringLiteral("32"));
    QCOMPARE(fields.value("user_id").toString(), QStringLiteral("1001"));
    QCOMPARE(fields.value("user_name").toString(), QStringLiteral("g***@example.com"));
    // Sorted by id, so 101 comes before 205 although it was set later. Game 150 has a rate of 0
    // and is left out. Each value is the id, a hyphen and the rate.
    QCOMPARE(report.value("content").toArray(),
             QJsonArray({QJsonArray{"dspeed", "101-1048576"}, QJsonArray{"dspeed", "205-51200"}}));
    // The same content as raw text: one separator stands between name and value, and a longer one
    // between the entries.
    QCOMPARE(fields.value("content").toString(),
             QStringLiteral("dspeed(-::-)101-1048576(-::::-)dspeed(-::-)205-51200"));
    // The next one comes after 420 s and a random part below 180 s.
    QVERIFY(reportTimer.interval() >= 420000 && reportTimer.interval() < 600000);
    QVERIFY(reportTimer.isActive());
    // The rates stay until the refresh tick replaces them.
    QCOMPARE(service.gameSpeeds().size(), 3);
    // Leaves time for a second report that should not come, then counts once more.
    QTest::qWait(500);
    QCOMPARE(reports().size(), 1);
}

void ReportingTest::nothingDownloadingSendsNothing_data()
{
    QTest::addColumn<QList<GameSpeed>>("speeds");
    QTest::newRow("no game") << QList<GameSpeed>{};
    QTest::newRow("every rate 0") << QList<GameSpeed>{{QStringLiteral("http://s/games/1"), QString(), 0},
                                                     {QStringLiteral("http://s/games/2"), QString(), 0}};
}

// With no game loading, the tick must run and still send nothing. The log message proves that the
// slot was entered, so a quiet shop is not just the result of a call that never happened.
void ReportingTest::nothingDownloadingSendsNothing()
{
    QFETCH(QList<GameSpeed>, speeds);
    ReportingService service;
    setUpService(service);
    // Something downloaded earlier; the last refresh tick says nothing downloads now.
    service.setGameSpeeds({{QStringLiteral("http://s/games/9"), QString(), 1000}});
    // The second list has to replace the first one whole. If the 1000 of game 9 survived, a report
    // would go out.
    service.setGameSpeeds(speeds);
    const qsizetype first = MessageLog::count();
    service.reportTimerTimeout();
    QVERIFY(MessageLog::since(first).contains(QStringLiteral("void ReportingService::reportTimerTimeout()")));
    QCOMPARE(service.pendingReplies(), 0);
    // The interval changes only after a report was sent, so here it is still the first one.
    QCOMPARE(reportTimer.interval(), ReportingService::firstIntervalMs);
    QTest::qWait(500);
    QCOMPARE(reports().size(), 0);
}

// Each row gives the text typed and the text that must arrive. They differ only for the empty
// text, which is sent as "-".
void ReportingTest::bugReportFields_data()
{
    QTest::addColumn<QString>("email");
    QTest::addColumn<QString>("description");
    QTest::addColumn<QString>("sentDescription");
    QTest::newRow("empty text") << "gracz@example.com" << "" << "-";
    // Line breaks, "&", "=" and "%" have a meaning in form data, so this row would show a missing
    // or doubled encoding.
    QTest::newRow("text with lines") << "gracz@example.com" << "Gra nie działa\r\nlinia 2 & 3 = 5%"
                                     << "Gra nie działa\r\nlinia 2 & 3 = 5%";
    // The emoji lies outside the basic plane: two units in a QString, four bytes in UTF-8.
    QTest::newRow("non-ASCII e-mail") << "żółta.łódź@przykład.pl" << "ąęśćźż 😀" << "ąęśćźż 😀";
}

void ReportingTest::bugReportFields()
{
    QFETCH(QString, email);
    QFETCH(QString, description);
    QFETCH(QString, sentDescription);
    ReportingService service;
    setUpService(service, email);
    // A rate is set on purpose: a bug report has to leave its content field empty even while a
    // game is loading.
    service.setGameSpeeds({{QStringLiteral("http://s/games/3"), QString(), 1000}});
    QSignalSpy success(&service, &ReportingService::responceSuccess);
    QSignalSpy failure(&service, &ReportingService::responceFailed);
    service.clearLog();
    service.setDescription(description);
    // With false the service sends a bug report; the status report is the one sent by
    // reportTimerTimeout().
    service.sendReport(false);
    QVERIFY(success.wait(30000));
    QCOMPARE(failure.size(), 0);
    QCOMPARE(service.receivedData(), QByteArray("OK"));
    QCOMPARE(reports().size(), 1);
    const QJsonObject report = reports().first();
    // If the shop could not read the payload, its own error text says more than a failed
    // comparison of the kind.
    if (report.value("kind").toString() != QLatin1String("bug"))
        QFAIL(qPrintable(report.value("error").toString()));
    QCOMPARE(report.value("field_order").toArray(),
             QJsonArray({"app_signature", "win_version", "win_bit", "user_id", "user_name",
                         "description", "content"}));
    const QJsonObject fields = report.value("fields").toObject();
    QCOMPARE(fields.value("description").toString(), sentDescription);
    QCOMPARE(fields.value("content").toString(), QString());
    QCOMPARE(report.value("content").toArray(), QJsonArray());
    // The address arrived byte for byte (the log keeps only its digest and a masked form).
    QCOMPARE(report.value("user_name_sha256").toString(), sha256(email));
    QCOMPARE(fields.value("user_name").toString(), email.left(1) + "***" + email.mid(email.indexOf('@')));
    // The service builds the record again from its unchanged state, and its UTF-8 length has to
    // match what the shop counted after unscrambling.
    QCOMPARE(report.value("bytes").toInt(), service.reportRecord(false).toUtf8().size());
    // Two hex digits for each byte, and two more for the start value.
    QCOMPARE(report.value("digits").toInt(), 2 * report.value("bytes").toInt() + 2);
}

void ReportingTest::failedBugReport_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("server down") << "down";
    QTest::newRow("server error") << "error";
}

// Covers two kinds of failure, no connection at all and an answer with an error. Both must end in
// responceFailed with a text to show, and with no reply left pending.
void ReportingTest::failedBugReport()
{
    QFETCH(QString, how);
    ReportingService service;
    setUpService(service);
    QSignalSpy success(&service, &ReportingService::responceSuccess);
    QSignalSpy failure(&service, &ReportingService::responceFailed);
    QString error;
    if (how == QLatin1String("down"))
        QVERIFY2(shop.refuse(5, &error), qPrintable(error));
    else
        shop.writeOptions({{QStringLiteral("report_mode"), QStringLiteral("error")}});
    service.sendReport(false);
    QVERIFY(failure.wait(30000));
    QCOMPARE(success.size(), 0);
    QVERIFY(!service.errorText().isEmpty());
    QCOMPARE(service.pendingReplies(), 0);
}

void ReportingTest::hugeReplyKeepsMemoryBounded()
{
    constexpr qint64 replyBytes = 256LL * 1024 * 1024;
    shop.writeOptions({{QStringLiteral("report_mode"), QStringLiteral("huge")},
                       {QStringLiteral("report_reply_bytes"), double(replyBytes)}});
    ReportingService service;
    setUpService(service);
    QSignalSpy success(&service, &ReportingService::responceSuccess);
    QSignalSpy failure(&service, &ReportingService::responceFailed);
    // Read before sending, so the memory used by earlier cases is not charged to this reply.
    const qint64 before = peakResidentKiB();
    service.sendReport(false);
    // The wait is long because the whole reply may have to pass through TLS. Either signal ends
    // it, so a failure shows at once and not after four minutes.
    QTRY_VERIFY_WITH_TIMEOUT(!success.isEmpty() || !failure.isEmpty(), 240000);
    QCOMPARE(failure.size(), 0);
    // A reply that is too long still counts as a success; only its first maxReplyBytes are kept.
    QCOMPARE(service.receivedData().size(), ReportingService::maxReplyBytes);
    const qint64 growthKiB = peakResidentKiB() - before;
    qInfo("peak memory grew by %lld KiB for a reply of %lld MiB", growthKiB, replyBytes >> 20);
    // Far less than the reply: it was never held whole.
    QVERIFY2(growthKiB < 64 * 1024, qPrintable(QString::number(growthKiB)));
}

using Behaviour = HostileServer::Behaviour;
// Makes the enum known to QVariant, which the columns of a data table and QFETCH need.
Q_DECLARE_METATYPE(HostileServer::Behaviour)

void ReportingTest::reportToABadServer_data()
{
    QTest::addColumn<Behaviour>("behaviour");
    QTest::addColumn<bool>("received"); // else failed
    QTest::addColumn<QString>("error");  // empty: Qt's own text
    QTest::newRow("silent") << Behaviour::Silent << false << "stalled";
    QTest::newRow("headers then silence") << Behaviour::HeadersThenSilence << false << "stalled";
    QTest::newRow("trickle") << Behaviour::Trickle << false << "stalled";
    // The reply is not read beyond its first part; the report has arrived.
    QTest::newRow("endless body") << Behaviour::EndlessBody << true << "";
    // The status alone decides here: an error answer fails although its body never ends, and the
    // text names the code.
    QTest::newRow("endless error body") << Behaviour::EndlessErrorBody << false << "HTTP 503";
    QTest::newRow("length that lies") << Behaviour::LyingLength << false << "";
}

// A bug report and a status report to a server that misbehaves: both end, the bug report in
// one of its two signals with what happened.
void ReportingTest::reportToABadServer()
{
    QFETCH(Behaviour, behaviour);
    QFETCH(bool, received);
    QFETCH(QString, error);
    // Short enough that a whole body would fit what a report reads of its reply.
    HostileServer server(behaviour, true);
    server.setPrefixBytes(4096);
    // The declared length is four times the prefix: 16384 bytes against 4096.
    server.setDeclaredBytes(16 * 1024);
    ReportingService service;
    setUpService(service);
    // Replaces the shop's address set by setUpService() but keeps the path the client really asks
    // for.
    service.setReportUrl(server.url(ReportingService::reportPath).toString());
    // Keeps the rows that end as "stalled" short: each has to wait for this timeout.
    service.setReplyTimeout(1500);
    QSignalSpy success(&service, &ReportingService::responceSuccess);
    QSignalSpy failure(&service, &ReportingService::responceFailed);
    service.sendReport(false);
    service.setGameSpeeds({{QStringLiteral("http://s/games/7"), QString(), 2048}});
    service.reportTimerTimeout();
    // No event loop has run since the two calls, so neither request can have finished yet.
    QCOMPARE(service.pendingReplies(), 2);
    // Waits for the sum of both signals, since the row decides which of them comes. The status
    // report adds to neither.
    QTRY_COMPARE_WITH_TIMEOUT(success.size() + failure.size(), 1, 60000);
    QCOMPARE(success.size(), received ? 1 : 0);
    if (received) {
        QCOMPARE(service.receivedData().size(), ReportingService::maxReplyBytes);
    } else if (!error.isEmpty()) {
        QCOMPARE(service.errorText(), error);
    } else {
        // Qt words this message itself and the words may change with its version, so only its
        // presence is checked.
        QVERIFY(!service.errorText().isEmpty());
    }
    // The status report's request has ended too.
    QTRY_COMPARE_WITH_TIMEOUT(service.pendingReplies(), 0, 60000);
    // Checked again after the status report has ended too: its end must not be reported as a
    // second result of the bug report.
    QCOMPARE(success.size() + failure.size(), 1);
}

// Both requests are under way together, and the answer to the status report must neither end nor
// replace the wait for the bug report's answer.
void ReportingTest::statusReportLeavesPendingBugReplyAlone()
{
    // The bug report's answer takes its time; a status report goes out meanwhile.
    shop.writeOptions({{QStringLiteral("report_delay_ms"), 2000}});
    ReportingService service;
    setUpService(service);
    QSignalSpy success(&service, &ReportingService::responceSuccess);
    service.sendReport(false);
    service.setGameSpeeds({{QStringLiteral("http://s/games/7"), QString(), 2048}});
    service.reportTimerTimeout();
    QVERIFY(success.wait(30000));
    QVERIFY(waitForReports(2));
    // Leaves time for a second success signal, which the reply to the status report would cause if
    // it were mistaken for a bug report's.
    QTest::qWait(500);
    QCOMPARE(success.size(), 1);
}

void ReportingTest::reportGoesOverTls()
{
    QVERIFY(ReportingService::defaultReportUrl().startsWith(QLatin1String("https://")));
    QVERIFY(ReportingService::defaultReportUrl().endsWith(QLatin1String("/report/addFromLumoDownloader")));
    ReportingService service;
    setUpService(service);
    QSignalSpy success(&service, &ReportingService::responceSuccess);
    service.sendReport(false);
    QVERIFY(success.wait(30000));
    // The shop may write its log line a moment after the client has the reply, so the check is
    // repeated.
    QTRY_VERIFY(shop.log().contains(QStringLiteral("https POST /report/addFromLumoDownloader 200")));
}

// ---- the bug report dialog

void ReportingTest::dialogTextLimit_data()
{
    // The limit counts characters, while QString counts UTF-16 units, and a character outside the
    // basic plane takes two. The rows therefore cut the expected text by units and give the
    // counter in characters.
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("kept");
    QTest::addColumn<QString>("counter");
    const QString a700 = QString(700, QLatin1Char('a'));
    QTest::newRow("700 pasted") << a700 << a700.left(600) << "600/600";
    QTest::newRow("600") << a700.left(600) << a700.left(600) << "600/600";
    QTest::newRow("empty") << "" << "" << "0/600";
    QString emoji;
    for (int i = 0; i < 601; ++i)
        emoji += QString::fromUcs4(U"😀");
    // The 601 emoji are 1202 units long. The first 600 of them, 1200 units, are kept.
    QTest::newRow("601 outside the basic plane") << emoji << emoji.left(1200) << "600/600";
    // After 599 letters come two pairs, 603 units in all. The 600th character is the first pair,
    // so 601 units stay; a cut at 600 units would split that pair.
    const QString mixed = QString(599, QLatin1Char('x')) + QString::fromUcs4(U"𝄞😀");
    QTest::newRow("cut right before a pair") << mixed << mixed.left(601) << "600/600";
    // These 600 units are only 300 characters, so nothing is cut. A limit on units would show 600
    // here.
    QTest::newRow("300 outside the basic plane") << emoji.left(600) << emoji.left(600) << "300/600";
}

void ReportingTest::dialogTextLimit()
{
    QFETCH(QString, text);
    QFETCH(QString, kept);
    QFETCH(QString, counter);
    ReportDialog dialog;
    auto *editor = dialog.findChild<QTextEdit *>(QStringLiteral("textBrowser"));
    editor->setFocus();
    // Inserted in one piece, like a paste, so the dialog has to shorten the text after the fact
    // and cannot rely on refusing single keys.
    editor->insertPlainText(text);
    QCOMPARE(editor->toPlainText(), kept);
    QCOMPARE(dialog.findChild<QLabel *>(QStringLiteral("charsLeftCounter"))->text(), counter);
    // No half of a pair is left at the end.
    QVERIFY(kept.isEmpty() || !kept.back().isHighSurrogate());
}

// Follows a send from the button to the thank-you box, the closed dialog and the running timer,
// with the text left empty.
void ReportingTest::dialogSendsEmptyText()
{
    ReportingService service;
    setUpService(service);
    ReportDialog dialog;
    dialog.setReportingService(&service);
    dialog.show();
    QSignalSpy success(&service, &ReportingService::responceSuccess);
    // Has to exist before the press: the box opens as soon as the reply arrives, and nothing else
    // here would close it.
    ModalAnswer answer(QStringLiteral("OK"));
    QTest::mouseClick(dialog.findChild<QPushButton *>(QStringLiteral("sendReportButton")), Qt::LeftButton);
    QVERIFY(success.wait(30000));
    QTRY_COMPARE(answer.seen.size(), 1);
    const ModalAnswer::Seen &box = answer.seen.first();
    QCOMPARE(box.title, QStringLiteral("Downloader"));
    QCOMPARE(box.text, QStringLiteral("Dziękujemy za przesłanie zgłoszenia!"));
    QCOMPARE(box.buttons, QStringList{QStringLiteral("OK")});
    QCOMPARE(box.icon, QMessageBox::Information);
    QVERIFY(!box.hasParent);
    QTRY_VERIFY(!dialog.isVisible());
    // init() stopped the timer and this case never starts it, so it was the dialog that did.
    QVERIFY(reportTimer.isActive());
    // value(0) gives an empty object if there is no report, so the comparison fails with a message
    // where first() would stop the program.
    const QJsonObject fields = reports().value(0).value("fields").toObject();
    QCOMPARE(fields.value("description").toString(), QStringLiteral("-"));
    QCOMPARE(fields.value("content").toString(), QString());
    QTest::qWait(500);
    QCOMPARE(answer.seen.size(), 1);
}

// One report per press: while one is on its way the button is disabled, and a second press
// sends nothing.
void ReportingTest::dialogOneReportPerPress()
{
    ReportingService service;
    setUpService(service);
    ReportDialog dialog;
    dialog.setReportingService(&service);
    dialog.show();
    auto *editor = dialog.findChild<QTextEdit *>(QStringLiteral("textBrowser"));
    editor->setPlainText(QStringLiteral("Nie startuje"));
    auto *send = dialog.findChild<QPushButton *>(QStringLiteral("sendReportButton"));
    ModalAnswer answer(QStringLiteral("OK"));
    // The answer takes its time: the second press comes while the first report is on its way.
    shop.writeOptions({{QStringLiteral("report_delay_ms"), 1000}});
    QTest::mouseClick(send, Qt::LeftButton);
    // The button is disabled within the click itself, before the event loop runs again, which
    // leaves no gap for a second press.
    QVERIFY(!send->isEnabled());
    QTest::mouseClick(send, Qt::LeftButton);
    // Tried a second way, because click() does not pass through a mouse event. Qt ignores both on
    // a disabled button.
    send->click();
    QCOMPARE(service.pendingReplies(), 1);
    QTRY_COMPARE_WITH_TIMEOUT(answer.seen.size(), 1, 30000);
    QVERIFY(waitForReports(1));
    QCOMPARE(reports().at(0).value("fields").toObject().value("description").toString(),
             QStringLiteral("Nie startuje"));
    // Longer than the delay of 1000 ms, so an extra report would have been answered and its box
    // seen by now.
    QTest::qWait(1500);
    QCOMPARE(answer.seen.size(), 1);
    QCOMPARE(reports().size(), 1);
    // A sent text is cleared, so the next press cannot send it again by accident.
    QCOMPARE(editor->toPlainText(), QString());
    QVERIFY(send->isEnabled());
}

// A failed send must not cost the user the text: the dialog stays open, the text stays in it, and
// the button works again for another try.
void ReportingTest::dialogFailedSendKeepsText()
{
    ReportingService service;
    setUpService(service);
    ReportDialog dialog;
    dialog.setReportingService(&service);
    dialog.show();
    auto *editor = dialog.findChild<QTextEdit *>(QStringLiteral("textBrowser"));
    editor->setPlainText(QStringLiteral("Błąd przy instalacji"));
    auto *send = dialog.findChild<QPushButton *>(QStringLiteral("sendReportButton"));
    QSignalSpy failure(&service, &ReportingService::responceFailed);
    QString error;
    QVERIFY2(shop.refuse(3, &error), qPrintable(error));
    ModalAnswer answer(QStringLiteral("OK"));
    QTest::mouseClick(send, Qt::LeftButton);
    QVERIFY(!send->isEnabled());
    // The failure is told, in a box of its own.
    QTRY_COMPARE_WITH_TIMEOUT(answer.seen.size(), 1, 30000);
    QCOMPARE(failure.size(), 1);
    QCOMPARE(answer.seen.first().objectName, QStringLiteral("reportFailedBox"));
    QCOMPARE(answer.seen.first().icon, QMessageBox::Warning);
    QVERIFY2(answer.seen.first().text.startsWith(QStringLiteral("Nie udało się wysłać zgłoszenia.")),
             qPrintable(answer.seen.first().text));
    // The box carries the reason given by the service, not only the general sentence.
    QVERIFY(answer.seen.first().text.contains(service.errorText()));
    QVERIFY(dialog.isVisible());
    QCOMPARE(editor->toPlainText(), QStringLiteral("Błąd przy instalacji"));
    QVERIFY(send->isEnabled());

    // The server is back: a second press sends.
    QSignalSpy success(&service, &ReportingService::responceSuccess);
    QDeadlineTimer deadline(60000);
    // The server may still refuse the first presses. Each of those ends in a failure box, which
    // the answerer closes, so the loop can press again until one report gets through.
    while (success.isEmpty() && !deadline.hasExpired()) {
        QTest::mouseClick(send, Qt::LeftButton);
        QVERIFY(success.wait(2000) || failure.size() >= 1);
    }
    // Only the last box is compared, because any number of failure boxes may come before it.
    QTRY_VERIFY(!answer.seen.isEmpty()
                && answer.seen.last().text == QStringLiteral("Dziękujemy za przesłanie zgłoszenia!"));
    QCOMPARE(reports().last().value("fields").toObject().value("description").toString(),
             QStringLiteral("Błąd przy instalacji"));
}

void ReportingTest::dialogStaysUsableWhileReplyHangs()
{
    shop.writeOptions({{QStringLiteral("report_mode"), QStringLiteral("silent")}});
    ReportingService service;
    setUpService(service);
    // Long enough to type while the reply is pending, and short enough for the case to wait for
    // the failure.
    service.setReplyTimeout(3000);
    ReportDialog dialog;
    dialog.setReportingService(&service);
    dialog.show();
    auto *editor = dialog.findChild<QTextEdit *>(QStringLiteral("textBrowser"));
    QSignalSpy failure(&service, &ReportingService::responceFailed);
    ModalAnswer answer(QStringLiteral("OK"));
    QTest::mouseClick(dialog.findChild<QPushButton *>(QStringLiteral("sendReportButton")), Qt::LeftButton);
    // While no answer comes the user types on and may close the dialog.
    editor->setFocus();
    QTest::keyClicks(editor, QStringLiteral("dalej"));
    QCOMPARE(editor->toPlainText(), QStringLiteral("dalej"));
    // Shows that the typing above really happened while the request was still open.
    QCOMPARE(service.pendingReplies(), 1);
    // A reply that never comes ends as a failure instead of waiting for ever.
    QTRY_COMPARE_WITH_TIMEOUT(failure.size(), 1, 30000);
    QCOMPARE(service.pendingReplies(), 0);
    QTRY_COMPARE(answer.seen.size(), 1);
    // As after any failed send, the dialog stays until the user closes it.
    QVERIFY(dialog.isVisible());
    QTest::mouseClick(dialog.findChild<QPushButton *>(QStringLiteral("closeReportDialogButton")), Qt::LeftButton);
    QVERIFY(!dialog.isVisible());
    QVERIFY(reportTimer.isActive());
}

void ReportingTest::dialogClosedAnyWayRestartsTimer_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("Zamknij") << "Zamknij";
    QTest::newRow("Escape") << "Escape";
    QTest::newRow("window closed") << "window closed";
}

// Whichever way the dialog goes, the status reports have to resume. If one way did not restart the
// timer, they would stay off after the dialog was closed.
void ReportingTest::dialogClosedAnyWayRestartsTimer()
{
    QFETCH(QString, how);
    ReportingService service;
    setUpService(service);
    ReportDialog dialog;
    dialog.setReportingService(&service);
    // Opened twice: a way of closing that works only once would show on the second round.
    for (int round = 0; round < 2; ++round) {
        // Stopped by hand before each round, so a timer that runs afterwards was started by the
        // closing of the dialog.
        reportTimer.stop();
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        if (how == QLatin1String("Zamknij")) {
            QTest::mouseClick(dialog.findChild<QPushButton *>(QStringLiteral("closeReportDialogButton")),
                              Qt::LeftButton);
        } else if (how == QLatin1String("Escape")) {
            auto *editor = dialog.findChild<QTextEdit *>(QStringLiteral("textBrowser"));
            editor->setFocus();
            // The key goes to the editor, which has the focus while a user types, so it has to
            // travel from there up to the dialog.
            QTest::keyClick(editor, Qt::Key_Escape);
        } else {
            // Goes through the close event, as the window manager's close button does; false would
            // mean that the dialog refused.
            QVERIFY(dialog.close());
        }
        QVERIFY(!dialog.isVisible());
        QVERIFY2(reportTimer.isActive(), qPrintable(QStringLiteral("round %1").arg(round)));
        QCOMPARE(reportTimer.interval(), ReportingService::firstIntervalMs);
    }
}

// The home is set up before the application object and lives until the tests are done. The
// certificates are installed before any case opens a TLS connection to the shop.
int main(int argc, char *argv[])
{
    IsolatedHome home;
    QApplication application(argc, argv);
    installTrustedCertificates();
    ReportingTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_reporting.moc"
