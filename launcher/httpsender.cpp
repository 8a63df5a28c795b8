/*
 * Fetches the update page with one GET sent from the constructor and reports through a signal. An
 * address without https sends nothing and queues the failure; otherwise the manager's finished
 * signal leads to responceReceived(), which judges the reply and stores either the error or the
 * body. Status, error and body are filled in before the signal goes out, so a connected slot can
 * read them at once.
 */
#include "httpsender.h"

#include "tlstrust.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

HttpSender::HttpSender(const QUrl &url, const RequestLimits &limits, QObject *parent)
    : QObject(parent)
    , manager(new QNetworkAccessManager(this))
{
    connect(manager, &QNetworkAccessManager::finished, this, &HttpSender::responceReceived);

    if (url.scheme() != QLatin1String("https")) {
        error = QStringLiteral("Refusing to fetch the update page without TLS: ") + url.toString();
        why = UpdateFailure::NoConnection;
        // The caller connects after construction: report on the next turn of the loop.
        QMetaObject::invokeMethod(this, &HttpSender::responceFailed, Qt::QueuedConnection);
        return;
    }
    QNetworkRequest request(url);
    // The rules never follow a redirect from https down to plain http.
    RequestRules::apply(request, limits);
    waitForTrustedCertificates();
    reply = manager->get(request);
    RequestRules::watch(reply, limits);
}

void HttpSender::responceReceived(QNetworkReply *pReply)
{
    pReply->deleteLater();
    if (pReply != reply)
        return;
    reply = nullptr;
    status = RequestRules::status(pReply);
    // The size is taken before readAll() empties the reply, after which bytesAvailable() would
    // give 0.
    why = requestFailure(pReply, pReply->bytesAvailable());
    if (why != UpdateFailure::None) {
        error = RequestRules::describe(pReply);
        emit responceFailed();
        return;
    }
    body = pReply->readAll();
    emit responceSuccess();
}
