/*
 * Prepares and sends the shop's requests and ties each reply to its handler. get() and post() both
 * build the request with make(), which cleans the URL and applies the limits, and pass the reply
 * to bind(), which watches it under the same limits and arranges its deletion.
 */
#include "shoprequest.h"

#include <QList>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QUrl>

namespace ShopRequest {

namespace {

QNetworkReply *bind(QNetworkReply *reply, const RequestLimits &limits, QObject *context,
                    Handler handler)
{
    RequestRules::watch(reply, limits);
    // With context as the receiver, Qt drops this connection when context dies, so the handler
    // never runs for an owner that is gone.
    QObject::connect(reply, &QNetworkReply::finished, context,
                     [reply, handler = std::move(handler)]() {
                         handler(reply);
                         // Deferred, because this code runs inside the reply's own signal and
                         // deleting it at once would destroy the sender while it is still
                         // emitting.
                         reply->deleteLater();
                     });
    // Without a live context nobody handles the reply; still release it.
    QObject::connect(context, &QObject::destroyed, reply, &QObject::deleteLater);
    return reply;
}

} // namespace

RequestLimits limits(qint64 maxBytes)
{
    RequestLimits limits;
    limits.maxBytes = maxBytes;
    limits.followRedirects = false;
    return limits;
}

QString cleanUrl(const QString &url)
{
    QString cleaned = url;
    // Turns an address copied from markup back into a plain one: "?a=1&amp;b=2" becomes
    // "?a=1&b=2".
    cleaned.remove(QStringLiteral("amp;"));
    return cleaned;
}

QNetworkRequest make(const QString &url, const RequestLimits &limits)
{
    QNetworkRequest request(QUrl(cleanUrl(url)));
    request.setHeader(QNetworkRequest::UserAgentHeader, QByteArray(userAgent));
    RequestRules::apply(request, limits);
    return request;
}

QNetworkReply *get(QNetworkAccessManager *manager, const QString &url,
                   const RequestLimits &limits, QObject *context, Handler handler)
{
    return bind(manager->get(make(url, limits)), limits, context, std::move(handler));
}

QNetworkReply *post(QNetworkAccessManager *manager, const QString &url, const QByteArray &body,
                    const RequestLimits &limits, QObject *context, Handler handler)
{
    QNetworkRequest request = make(url, limits);
    request.setHeader(QNetworkRequest::ContentTypeHeader,
                      QByteArrayLiteral("application/x-www-form-urlencoded"));
    return bind(manager->post(request, body), limits, context, std::move(handler));
}

QString postTrace(const QString &url, const QByteArray &body)
{
    QList<QByteArray> fields = body.split('&');
    for (QByteArray &field : fields) {
        const qsizetype equals = field.indexOf('=');
        const QByteArray name = field.left(equals < 0 ? field.size() : equals);
        // The name is decoded before comparing, so an encoded spelling such as "pass%77ord" is
        // caught too. "email=a&password=b" is traced as "email=a&password=".
        if (QByteArray::fromPercentEncoding(name) == "password")
            field = name + '=';
    }
    return QStringLiteral("Wysylam post na ") + url + QStringLiteral(", data: ")
        + QString::fromUtf8(fields.join('&'));
}

} // namespace ShopRequest
