#pragma once

#include "requestrules.h"

#include <QByteArray>
#include <QString>

#include <functional>

class QNetworkAccessManager;
class QNetworkReply;
class QNetworkRequest;
class QObject;

// The client's request conventions, in one place: every "amp;" is removed from the URL,
// "User-Agent" has a fixed browser value, each request follows the request rules with the
// limits its caller names (RequestRules), and each reply goes to the handler of the request
// that made it (never to a later request's).
namespace ShopRequest {

inline constexpr char userAgent[] =
    "Mozilla/5.0 (X11; U; Linux i686; pl; rv:1.9.1.7) Gecko/20091221 Firefox/3.5.7";

using Handler = std::function<void(QNetworkReply *)>;

// The limits of the shop's requests before a caller names its own: the rules' defaults, but
// redirects are not followed (a shop page answers where it is asked).
RequestLimits limits(qint64 maxBytes);

QString cleanUrl(const QString &url);
QNetworkRequest make(const QString &url, const RequestLimits &limits);

// The handler runs once, when the reply has finished (also when the rules ended it: see
// RequestRules::failure), unless context is gone by then. The reply is deleted after the
// handler returns.
QNetworkReply *get(QNetworkAccessManager *manager, const QString &url,
                   const RequestLimits &limits, QObject *context, Handler handler);
// Body sent as application/x-www-form-urlencoded.
QNetworkReply *post(QNetworkAccessManager *manager, const QString &url, const QByteArray &body,
                    const RequestLimits &limits, QObject *context, Handler handler);

// The debug line of a form post: "Wysylam post na " + URL + ", data: " + body, with the value
// of every "password" field left out, so the debug output never carries the password.
QString postTrace(const QString &url, const QByteArray &body);

} // namespace ShopRequest
