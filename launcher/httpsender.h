#pragma once

#include "requestrules.h"
#include "updatefailure.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QUrl>

class QNetworkAccessManager;
class QNetworkReply;

// Fetches the update page. The request goes out from the constructor; the outcome is
// one of the two signals. Only "https" URLs are fetched, with the default certificate
// verification: the page names the digest that every new client is checked against.
// The request follows `limits` (the request rules): it cannot wait or read forever.
class HttpSender : public QObject
{
    Q_OBJECT
public:
    HttpSender(const QUrl &url, const RequestLimits &limits, QObject *parent);

    const QByteArray &receivedData() const { return body; }
    const QString &errorText() const { return error; }
    // Why the request failed; None after responceSuccess().
    UpdateFailure failure() const { return why; }
    // The HTTP status of the answer, 0 without one.
    int httpStatus() const { return status; }

signals:
    void responceSuccess();
    void responceFailed();

private slots:
    void responceReceived(QNetworkReply *pReply);

private:
    QNetworkAccessManager *manager = nullptr;
    QNetworkReply *reply = nullptr;
    QByteArray body;
    QString error;
    UpdateFailure why = UpdateFailure::None;
    int status = 0;
};
