#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <memory>

// The local demo shop (tools/demoshop/shop.py) as a test fixture: its own data directory, served
// on the client's shop port (the build's shop host), over HTTP and TLS on that one port.
class DemoShop
{
public:
    // The demo account with the password that needs proper form encoding.
    static inline const QString email = QStringLiteral("gracz@example.com");
    static inline const QString password = QStringLiteral("Haslo&Demo=1+%ż");

    // The build's shop host when it is on loopback; 0 otherwise.
    static int shopPort();
    // The CA the client build trusts and the shop's default certificate.
    static QString defaultCertDir();
    // Makes a CA of its own (not trusted by the client) with a server certificate in dir.
    static bool makeUntrustedCa(const QString &dir, QString *error);

    DemoShop() = default;
    ~DemoShop();
    DemoShop(const DemoShop &) = delete;
    DemoShop &operator=(const DemoShop &) = delete;

    // Makes the data directory (accounts, catalogue, options, images, demo games).
    bool setUp(const QString &dataDir, QString *error);
    QString dataDir() const { return data; }

    // Serves in the foreground process until stop(); waits until it listens.
    bool start(QString *error, const QString &certDir = defaultCertDir());
    void stop();
    bool isRunning() const;
    // Refuses every connection for the given time, then listens again by itself. Returns once
    // connections are refused.
    bool refuse(int seconds, QString *error);

    // The data files, read again by the shop whenever they change.
    static QJsonObject account(const QString &email, const QString &password, int userId,
                               const QStringList &gameIds, const QJsonObject &limits);
    static QJsonObject demoLimits();
    void writeAccounts(const QJsonArray &accounts) const;
    // The demo accounts of the set-up.
    void writeDefaultAccounts() const;
    void writeOptions(const QJsonObject &changes) const;
    QJsonArray catalogue() const;
    void writeCatalogue(const QJsonArray &games) const;
    // Back to what setUp() made.
    void restoreDefaults() const;

    // The request log (one line per answered request).
    QString log() const;
    // Sign-in and refresh requests answered since markLog().
    int loginRequests() const;
    void markLog();

private:
    void writeJson(const QString &name, const QJsonObject &value) const;
    QJsonObject readJson(const QString &name) const;

    QString data;
    QByteArray defaultAccounts;
    QByteArray defaultOptions;
    QByteArray defaultCatalogue;
    qsizetype logMark = 0;
    std::unique_ptr<QProcess> server;
};
