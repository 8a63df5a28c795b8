#pragma once

#include <QNetworkReply>
#include <QString>
#include <QtGlobal>

class QNetworkRequest;

// The rules every network request of both programs follows, in one place:
//  - progress: a request that moves fewer than `floorBytes` (sent or received) in any window
//    of `stallMs` is aborted: a server that accepts and never answers, sends its headers and
//    goes silent, or trickles a byte a second ends within one window. 30 s is long enough for
//    a slow line and a busy server to answer (a 56 kbit/s line still moves 200 KiB in it) and
//    short enough that a user who watches a frozen figure is told before he gives up;
//  - size: an answer that declares or sends more than `maxBytes` is aborted (negative: no
//    bound, for downloads whose size the caller checks itself);
//  - redirects: followed only where the caller allows it, at most `maxRedirects`, and only
//    to http(s), never from https down to http;
//  - error statuses: an answer with a status of 400 or more is aborted as soon as its
//    headers are in, so an endless error page is never read.
// Each client names the limits that differ from these where it makes its requests.
struct RequestLimits {
    int stallMs = 30000;
    qint64 floorBytes = 1024;
    qint64 maxBytes = 4 * 1024 * 1024;
    bool followRedirects = true;
    int maxRedirects = 5;
    bool abortOnErrorStatus = true;
};

namespace RequestRules {

// Why a request watched by `watch` was ended by the rules.
enum class Failure { None, Stalled, TooLarge, ErrorStatus };

// Sets the redirect policy of the limits on a request; call before sending it.
void apply(QNetworkRequest &request, const RequestLimits &limits);

// Watches a reply sent with `apply`'s request: aborts it when it breaks one of the limits and
// records why (`failure`). The watch lives and dies with the reply.
void watch(QNetworkReply *reply, const RequestLimits &limits);

// Why the rules ended the reply; None when they did not (it may still have failed otherwise).
Failure failure(const QNetworkReply *reply);

// The HTTP status the reply carried, 0 before its headers or without one.
int status(const QNetworkReply *reply);

// A line for the debug output and the user's console saying how the request ended:
// "stalled", "too large", "HTTP 503", or Qt's own error text.
QString describe(const QNetworkReply *reply);

} // namespace RequestRules
