#include "httpsender.h"

#include "tlstrust.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

HttpSender::HttpSender(const QUrl &url, QObject *parent)
    : QObject(parent)
    , manager(new QNetworkAccessManager(this))
{
    connect(manager, &QNetworkAccessManager::finished, this, &HttpSender::responceReceived);

    if (url.scheme() != QLatin1String("https")) {
        error = QStringLiteral("Refusing to fetch the update page without TLS: ") + url.toString();
        // The caller connects after construction: report on the next turn of the loop.
        QMetaObject::invokeMethod(this, &HttpSender::responceFailed, Qt::QueuedConnection);
        return;
    }
    QNetworkRequest request(url);
    // Never follow a redirect from https to plain http.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::NoLessSafeRedirectPolicy);
    waitForTrustedCertificates();
    reply = manager->get(request);
}

void HttpSender::responceReceived(QNetworkReply *pReply)
{
    pReply->deleteLater();
    if (pReply == reply)
        reply = nullptr;
    if (pReply->error() != QNetworkReply::NoError) {
        error = pReply->errorString();
        emit responceFailed();
        return;
    }
    body = pReply->readAll();
    emit responceSuccess();
}
