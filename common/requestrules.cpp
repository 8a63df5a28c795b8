/*
 * Puts a set of limits on a request before it is sent and enforces them while the reply runs.
 * apply() writes the redirect and timeout settings into the request; watch() then attaches an
 * object to the reply that listens to the reply's signals and to a timer of its own. A broken
 * limit is stored as a dynamic property on the reply, which is then aborted. failure() and
 * describe() read that property back, so the reason travels with the reply itself.
 */
#include "requestrules.h"

#include <QNetworkRequest>
#include <QPointer>
#include <QTimer>

namespace RequestRules {

namespace {

constexpr char failureProperty[] = "requestRulesFailure";

// Lives as the reply's child: counts what moves and ends the reply when it breaks a limit.
class Watch : public QObject {
public:
    Watch(QNetworkReply *reply, const RequestLimits &limits)
        : QObject(reply)
        , m_reply(reply)
        , m_limits(limits)
    {
        connect(reply, &QNetworkReply::downloadProgress, this,
                [this](qint64 received, qint64) {
                    m_received = received;
                    if (m_limits.maxBytes >= 0 && received > m_limits.maxBytes)
                        end(Failure::TooLarge);
                });
        connect(reply, &QNetworkReply::uploadProgress, this,
                [this](qint64 sent, qint64) { m_sent = sent; });
        connect(reply, &QNetworkReply::metaDataChanged, this, &Watch::judgeHeaders);
        // The watch lives until the reply is deleted, which can be well after it finished, so the
        // timer has to be stopped here.
        connect(reply, &QNetworkReply::finished, this, [this] { m_timer.stop(); });
        // A stallMs of 0 or less leaves the timer unstarted and so switches the stall check off.
        // The first window opens here, so time spent connecting counts too.
        if (m_limits.stallMs > 0) {
            m_timer.setInterval(m_limits.stallMs);
            connect(&m_timer, &QTimer::timeout, this, &Watch::judgeProgress);
            m_timer.start();
        }
    }

private:
    void judgeHeaders()
    {
        if (m_reply->isFinished())
            return;
        const int code = status(m_reply);
        if (m_limits.abortOnErrorStatus && code >= 400) {
            end(Failure::ErrorStatus);
            return;
        }
        const QVariant length = m_reply->header(QNetworkRequest::ContentLengthHeader);
        // A declared length over the limit ends the reply before its body has come in. Without a
        // Content-Length, only the count kept by the downloadProgress handler limits the size.
        if (m_limits.maxBytes >= 0 && length.isValid() && length.toLongLong() > m_limits.maxBytes
            && !isRedirect(code))
            end(Failure::TooLarge);
    }

    void judgeProgress()
    {
        // Both counters are running totals, so the difference from the last look is what moved in
        // this window. With the default floor of 1024, totals of 5000 and then 5900 give 900 and
        // end the reply as stalled.
        const qint64 moved = m_received + m_sent;
        if (moved - m_movedAtLastLook < m_limits.floorBytes)
            end(Failure::Stalled);
        m_movedAtLastLook = moved;
    }

    static bool isRedirect(int code) { return code >= 300 && code < 400; }

    void end(Failure why)
    {
        m_timer.stop();
        if (m_reply->isFinished())
            return;
        // Must come before abort(), which emits finished(): a slot connected to that signal may
        // already ask failure() for the reason.
        m_reply->setProperty(failureProperty, int(why));
        m_reply->abort();
    }

    QNetworkReply *m_reply;
    RequestLimits m_limits;
    QTimer m_timer;
    qint64 m_received = 0;
    qint64 m_sent = 0;
    qint64 m_movedAtLastLook = 0;
};

} // namespace

void apply(QNetworkRequest &request, const RequestLimits &limits)
{
    if (limits.followRedirects) {
        // Qt follows only http and https targets; this policy also refuses https -> http.
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                             QNetworkRequest::NoLessSafeRedirectPolicy);
        request.setMaximumRedirectsAllowed(limits.maxRedirects);
    } else {
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                             QNetworkRequest::ManualRedirectPolicy);
    }
    // The rules' own watch replaces Qt's transfer timeout, which a trickle never trips.
    request.setTransferTimeout(0);
}

void watch(QNetworkReply *reply, const RequestLimits &limits)
{
    if (reply && !reply->isFinished())
        new Watch(reply, limits);
}

Failure failure(const QNetworkReply *reply)
{
    // A reply that was never marked has no such property and yields an invalid QVariant, which is
    // how None is told apart from a recorded reason.
    const QVariant value = reply ? reply->property(failureProperty) : QVariant();
    return value.isValid() ? Failure(value.toInt()) : Failure::None;
}

int status(const QNetworkReply *reply)
{
    return reply ? reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() : 0;
}

QString describe(const QNetworkReply *reply)
{
    switch (failure(reply)) {
    case Failure::Stalled:
        return QStringLiteral("stalled");
    case Failure::TooLarge:
        return QStringLiteral("too large");
    case Failure::ErrorStatus:
        return QStringLiteral("HTTP %1").arg(status(reply));
    case Failure::None:
        break;
    }
    if (!reply)
        return QString();
    if (reply->error() == QNetworkReply::NoError) {
        const int code = status(reply);
        return code >= 400 ? QStringLiteral("HTTP %1").arg(code) : QString();
    }
    return reply->errorString();
}

} // namespace RequestRules
