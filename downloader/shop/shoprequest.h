#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

class QNetworkAccessManager;
class QNetworkReply;
class QNetworkRequest;
class QObject;

// The client's request conventions, in one place: every "amp;" is removed from the URL,
// "User-Agent" has a fixed browser value, redirects are not followed automatically, and
// each reply goes to the handler of the request that made it (never to a later request's).
namespace ShopRequest {

inline constexpr char userAgent[] =
    "Mozilla/5.0 (X11; U; Linux i686; pl; rv:1.9.1.7) Gecko/20091221 Firefox/3.5.7";

using Handler = std::function<void(QNetworkReply *)>;

QString cleanUrl(const QString &url);
QNetworkRequest make(const QString &url);

// The handler runs once, when the reply has finished, unless context is gone by then.
// The reply is deleted after the handler returns.
QNetworkReply *get(QNetworkAccessManager *manager, const QString &url, QObject *context,
                   Handler handler);
// Body sent as application/x-www-form-urlencoded.
QNetworkReply *post(QNetworkAccessManager *manager, const QString &url, const QByteArray &body,
                    QObject *context, Handler handler);

// The debug line of a form post: "Wysylam post na " + URL + ", data: " + body, with the value
// of every "password" field left out, so the debug output never carries the password.
QString postTrace(const QString &url, const QByteArray &body);

} // namespace ShopRequest
