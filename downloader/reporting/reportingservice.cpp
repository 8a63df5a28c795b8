/*
 * Assembles a text record from system, account and speed data, scrambles it, posts it and routes
 * each reply by the kind of report it answers. Both kinds share the log: the timer path refills it
 * from the speed map before sending, while a bug report sends whatever log and description were
 * set beforehand. m_bodies ties the network steps together: a request's entry is its reply buffer
 * and also the sign that the reply still needs reading. The entry is made right after posting and
 * leaves when the reply is handled.
 */
#include "reportingservice.h"

#include "systeminfo.h"

#include "buildsettings.h"
#include "requestrules.h"
#include "scrambler.h"

#include <QDebug>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTime>
#include <QTimer>
#include <QUrl>

namespace {

// Two levels of nesting: the first pair separates fields and their names, the second pair the log
// entries inside the "content" field.
const QString fieldSeparator = QStringLiteral("[-####-]");
const QString nameSeparator = QStringLiteral("[-##-]");
const QString entrySeparator = QStringLiteral("(-::::-)");
const QString keySeparator = QStringLiteral("(-::-)");
// Set on a reply that was cut off after maxReplyBytes: its end is not an error.
constexpr char cutOffProperty[] = "reportReplyCutOff";

} // namespace

// m_reportUrl starts empty, so this address takes effect only when it is passed to setReportUrl.
QString ReportingService::defaultReportUrl()
{
    return QStringLiteral(REPORT_SCHEME) + QStringLiteral("://") + QStringLiteral(REPORT_HOST)
           + reportPath;
}

ReportingService::ReportingService(QObject *parent)
    : QObject(parent), m_manager(new QNetworkAccessManager(this)),
      // Seeded as the client always seeded its generator: from the clock's milliseconds.
      m_random(quint32(QTime::currentTime().msec()))
{
    m_manager->setObjectName(QStringLiteral("reportManager"));
}

ReportingService::~ReportingService()
{
    // Replies still on their way must not reach a half-destroyed service.
    const QList<QNetworkReply *> replies = m_bodies.keys();
    m_bodies.clear();
    for (QNetworkReply *reply : replies) {
        // abort() emits finished, which would run the handler on this object, so the connections
        // go first.
        reply->disconnect(this);
        reply->abort();
    }
}

void ReportingService::setReportTimer(QTimer *timer)
{
    // Drops only the connections to this service; the old timer itself is neither stopped nor
    // deleted. A null timer just detaches.
    if (m_reportTimer)
        disconnect(m_reportTimer, nullptr, this, nullptr);
    m_reportTimer = timer;
    if (timer)
        connect(timer, &QTimer::timeout, this, &ReportingService::reportTimerTimeout);
}

int ReportingService::gameIdOf(const QString &siteUrl)
{
    // "/game/123" gives 123. Without a slash lastIndexOf returns -1 and the whole text is tried;
    // after a trailing slash the tail is empty and the result is 0.
    const QString tail = siteUrl.mid(siteUrl.lastIndexOf(QLatin1Char('/')) + 1);
    bool ok = false;
    const int id = tail.toInt(&ok, 10);
    return ok ? id : 0;
}

void ReportingService::setGameSpeed(const QString &siteUrl, const QString &title, qint64 rate)
{
    Q_UNUSED(title);
    // Games with the same number share one entry and the last rate wins; that includes all those
    // whose address yields 0.
    m_gameSpeeds.insert(gameIdOf(siteUrl), rate);
}

void ReportingService::setGameSpeeds(const QList<GameSpeed> &speeds)
{
    clearGameSpeeds();
    for (const GameSpeed &speed : speeds)
        setGameSpeed(speed.gameSite, speed.gameTitle, speed.downloadRate);
}

void ReportingService::addLogEntry(const QString &key, const QString &value)
{
    m_log.append(key + keySeparator + value);
}

QString ReportingService::reportRecord(bool automatic) const
{
    QStringList fields;
    auto field = [&fields](const char *name, const QString &value) {
        fields.append(QLatin1String(name) + nameSeparator + value);
    };
    field("app_signature", appSignature);
    field("win_version", QString::number(SystemInfo::currentWindowsVersionCode()));
    field("win_bit", SystemInfo::operatingSystemBits());
    field("user_id", QString::number(m_userId));
    // The address is asked for each time a record is built, so it is the current one.
    field("user_name", m_accountEmail ? m_accountEmail() : QString());
    if (!automatic)
        field("description", m_description.isEmpty() ? QStringLiteral("-") : m_description);
    // Rates of 2048 for game 123 and 512 for game 130 become
    // "dspeed(-::-)123-2048(-::::-)dspeed(-::-)130-512".
    field("content", m_log.join(entrySeparator));
    return fields.join(fieldSeparator);
}

QString ReportingService::scramblePayload(const QByteArray &bytes)
{
    // bounded() excludes its upper end; the + 1 lets randomStartMax itself be drawn.
    const auto start = quint8(m_random.bounded(int(Scrambler::randomStartMin),
                                               int(Scrambler::randomStartMax) + 1));
    return Scrambler::scrambleWithStart(bytes, start);
}

void ReportingService::sendReport(bool automatic)
{
    const QString record = reportRecord(automatic);
    const QByteArray bytes = record.toUtf8();
    const QString payload = scramblePayload(bytes);
    qDebug().noquote() << QStringLiteral("Sending report to: ") + m_reportUrl;
    qDebug().noquote() << record;
    qDebug() << bytes;
    qDebug().noquote() << payload;

    // A reply without progress for replyTimeoutMs fails, as does an error status, at once. Its
    // size is bounded here, not by the rules: the first maxReplyBytes count and a longer reply
    // is cut off there, received (drain).
    RequestLimits limits;
    limits.stallMs = m_replyTimeoutMs;
    limits.maxBytes = -1;
    QNetworkRequest request{QUrl(m_reportUrl)};
    request.setHeader(QNetworkRequest::ContentTypeHeader,
                      QByteArrayLiteral("application/x-www-form-urlencoded"));
    RequestRules::apply(request, limits);
    // The hexadecimal digits need no form encoding.
    QNetworkReply *reply = m_manager->post(request, QByteArrayLiteral("payload=") + payload.toLatin1());
    // Limits what Qt holds unread, so a fast server cannot fill memory between two drains.
    reply->setReadBufferSize(maxReplyBytes);
    RequestRules::watch(reply, limits);
    // Must be in place before data arrives: drain ignores a reply that has no entry.
    m_bodies.insert(reply, QByteArray());
    connect(reply, &QNetworkReply::readyRead, this, [this, reply] { drain(reply); });
    connect(reply, &QNetworkReply::finished, this, [this, reply, automatic] {
        if (!automatic) {
            responceReceived(reply);
            return;
        }
        // The reply to a status report is not read.
        m_bodies.remove(reply);
        // The reply is still emitting finished here, so it must not be deleted directly.
        reply->deleteLater();
    });
}

void ReportingService::drain(QNetworkReply *reply)
{
    auto body = m_bodies.find(reply);
    if (body == m_bodies.end())
        return;
    // With 60000 bytes kept, at most 5536 more are read, which makes 65536.
    const qsizetype room = maxReplyBytes - body->size();
    if (room > 0)
        body->append(reply->read(room));
    // A body longer than what is kept is not fetched to its end: nothing reads the rest, and
    // the network layer would hold all of it in memory on its way.
    if (body->size() >= maxReplyBytes && reply->bytesAvailable() > 0) {
        // Set before abort(), because the finished handler looks at it. That handler also removes
        // the entry, so body must not be used after the abort.
        reply->setProperty(cutOffProperty, true);
        reply->abort();  // finishes the reply
    }
}

void ReportingService::responceReceived(QNetworkReply *pReply)
{
    if (!pReply)
        return;
    // A reply cut off by drain carries the error of its own abort, so the mark is checked before
    // the error.
    const bool cutOff = pReply->property(cutOffProperty).toBool();
    if (!cutOff && pReply->error() != QNetworkReply::NoError) {
        m_bodies.remove(pReply);
        // Stored before the signal goes out: the report dialog reads errorText() in its failure
        // slot.
        m_errorText = RequestRules::describe(pReply);
        qDebug().noquote() << QStringLiteral("receivedError: ");
        qDebug().noquote() << m_errorText;
        pReply->deleteLater();
        emit responceFailed();
        return;
    }
    // Fetches what arrived since the last readyRead. It has to come before take(), which removes
    // the entry that drain needs.
    if (!cutOff)
        drain(pReply);
    m_receivedData = m_bodies.take(pReply);
    qDebug().noquote() << QStringLiteral("receivedData: ");
    qDebug().noquote() << QString::fromUtf8(m_receivedData);
    qDebug().noquote() << QStringLiteral("=======================");
    pReply->deleteLater();
    // Emitted last, with the state settled: the report dialog answers with a message box that runs
    // its own event loop, during which the service may be called again.
    emit responceSuccess();
}

void ReportingService::reportTimerTimeout()
{
    qDebug().noquote() << QStringLiteral("void ReportingService::reportTimerTimeout()");
    // sendReport leaves the log filled, so the entries of the previous tick are still there.
    clearLog();
    bool logged = false;
    for (auto it = m_gameSpeeds.cbegin(); it != m_gameSpeeds.cend(); ++it) {
        qDebug().noquote() << QString::number(it.key()) + QStringLiteral(": ")
                                  + QString::number(it.value());
        if (it.value() != 0) {
            addLogEntry(QStringLiteral("dspeed"),
                        QString::number(it.key()) + QLatin1Char('-') + QString::number(it.value()));
            logged = true;
        }
    }
    // With every rate at 0 the tick sends nothing and the timer keeps its interval.
    if (!logged)
        return;
    sendReport(true);
    // Gives 420000 to 599999 ms, that is 7 to just under 10 minutes; a draw of 60000 makes it 8
    // minutes.
    if (m_reportTimer)
        m_reportTimer->setInterval(baseIntervalMs + int(m_random.bounded(randomIntervalMs)));
}
