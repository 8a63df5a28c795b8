#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QUrl>

class QNetworkAccessManager;
class QNetworkReply;

// Fetches the update page. The request goes out from the constructor; the outcome is
// one of the two signals. Only "https" URLs are fetched, with the default certificate
// verification: the page names the digest that every new client is checked against.
class HttpSender : public QObject
{
    Q_OBJECT
public:
    HttpSender(const QUrl &url, QObject *parent);

    const QByteArray &receivedData() const { return body; }
    const QString &errorText() const { return error; }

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
};
