/*
 * Runs the Python demo shop as a child process and steers it through files in its data directory.
 * setUp() comes first: it names that directory, has the script fill it and keeps the bytes of the
 * three JSON files, from which writeDefaultAccounts(), writeOptions() and restoreDefaults() later
 * work. start() then launches the server and waits for its ready file, and stop() ends it.
 * Sign-ins are counted in the text of the log after the place set by markLog().
 */
#include "demoshop.h"

#include "edition.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QSaveFile>
#include <QTcpSocket>
#include <QThread>
#include <QUrl>

namespace {

const QString python = QStringLiteral("/usr/bin/python3");

QString shopScript()
{
    return QStringLiteral(SOURCE_DIR "/tools/demoshop/shop.py");
}

bool runTool(const QString &program, const QStringList &arguments, QString *error)
{
    QProcess tool;
    tool.setProcessChannelMode(QProcess::MergedChannels);
    tool.start(program, arguments);
    // The wait also fails when the program could not be started. An exit code means something only
    // after a normal exit, so a crash is tested first.
    if (!tool.waitForFinished(120000) || tool.exitStatus() != QProcess::NormalExit
        || tool.exitCode() != 0) {
        if (error)
            *error = program + QLatin1Char(' ') + arguments.join(QLatin1Char(' ')) + QLatin1String(": ")
                + QString::fromUtf8(tool.readAll());
        return false;
    }
    return true;
}

// A missing file and an empty one both give empty bytes; start() relies on that while it polls for
// the ready file.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    // QSaveFile writes to a temporary file and renames it on commit(), so the shop, which rereads
    // changed files, does not meet a half-written one.
    QSaveFile file(path);
    if (file.open(QIODevice::WriteOnly)) {
        file.write(bytes);
        file.commit();
    }
}

} // namespace

int DemoShop::shopPort()
{
    // The host setting may carry a port: with :8080 the result is 8080, with none it is 80. The
    // name localhost does not count as loopback here.
    const QUrl url(QStringLiteral("http://") + currentEdition().shopHost);
    if (url.host() != QLatin1String("127.0.0.1"))
        return 0;
    return url.port(80);
}

QString DemoShop::defaultCertDir()
{
    return QStringLiteral(SOURCE_DIR "/.demo/ca");
}

bool DemoShop::makeUntrustedCa(const QString &dir, QString *error)
{
    return runTool(QStringLiteral("bash"), {QStringLiteral(SOURCE_DIR "/tools/make-ca.sh"), dir},
                   error);
}

DemoShop::~DemoShop()
{
    stop();
}

bool DemoShop::setUp(const QString &dataDir, QString *error)
{
    data = dataDir;
    if (!runTool(python, {shopScript(), QStringLiteral("setup"), QStringLiteral("--data"), data,
                          QStringLiteral("--cert-dir"), defaultCertDir()},
                 error))
        return false;
    defaultAccounts = readFile(data + QStringLiteral("/accounts.json"));
    defaultOptions = readFile(data + QStringLiteral("/options.json"));
    defaultCatalogue = readFile(data + QStringLiteral("/catalogue.json"));
    return true;
}

// error must not be null here, unlike in runTool().
bool DemoShop::start(QString *error, const QString &certDir)
{
    stop();
    const QString ready = data + QStringLiteral("/run/ready");
    // A ready file left by an earlier run would end the wait below before the new server listens.
    QFile::remove(ready);
    server = std::make_unique<QProcess>();
    server->setProcessChannelMode(QProcess::MergedChannels);
    server->start(python, {shopScript(), QStringLiteral("serve"), QStringLiteral("--data"), data,
                           QStringLiteral("--host"), QStringLiteral("127.0.0.1"),
                           QStringLiteral("--port"), QString::number(shopPort()),
                           QStringLiteral("--cert-dir"), certDir,
                           QStringLiteral("--ready-file"), ready, QStringLiteral("--quiet")});
    if (!server->waitForStarted(30000)) {
        *error = QStringLiteral("the demo shop did not start");
        return false;
    }
    const QDeadlineTimer deadline(60000);
    while (!deadline.hasExpired()) {
        // Existence is not enough: the file may be there before its content is.
        if (!readFile(ready).trimmed().isEmpty())
            return true;
        if (server->state() == QProcess::NotRunning) {
            *error = QStringLiteral("the demo shop ended: ") + QString::fromUtf8(server->readAll());
            return false;
        }
        QThread::msleep(20);
    }
    *error = QStringLiteral("the demo shop does not listen");
    return false;
}

void DemoShop::stop()
{
    if (!server)
        return;
    if (server->state() != QProcess::NotRunning) {
        server->terminate();
        // Asks for an orderly end first and kills after 15 seconds; the second wait collects the
        // killed process.
        if (!server->waitForFinished(15000)) {
            server->kill();
            server->waitForFinished(5000);
        }
    }
    server.reset();
}

bool DemoShop::isRunning() const
{
    return server && server->state() == QProcess::Running;
}

bool DemoShop::refuse(int seconds, QString *error)
{
    if (!runTool(python, {shopScript(), QStringLiteral("refuse"), QString::number(seconds),
                          QStringLiteral("--data"), data, QStringLiteral("--port"),
                          QString::number(shopPort())},
                 error))
        return false;
    // The shop closes its socket and drops open connections on its next turn.
    const QDeadlineTimer deadline(10000);
    // Tries a new connection each round; the first one not made within 2 seconds counts as
    // refused.
    while (!deadline.hasExpired()) {
        QTcpSocket probe;
        probe.connectToHost(QStringLiteral("127.0.0.1"), quint16(shopPort()));
        if (!probe.waitForConnected(2000)) {
            // A failed probe shows only that new connections are refused; the pause leaves time
            // for the open ones to be dropped.
            QThread::msleep(200);
            return true;
        }
        probe.abort();
        QThread::msleep(20);
    }
    *error = QStringLiteral("the demo shop still accepts connections");
    return false;
}

QJsonObject DemoShop::account(const QString &email, const QString &password, int userId,
                              const QStringList &gameIds, const QJsonObject &limits)
{
    return QJsonObject{{QStringLiteral("email"), email},
                       {QStringLiteral("password"), password},
                       {QStringLiteral("user_id"), userId},
                       {QStringLiteral("games"), QJsonArray::fromStringList(gameIds)},
                       {QStringLiteral("limits"), limits}};
}

QJsonObject DemoShop::demoLimits()
{
    return QJsonObject{{QStringLiteral("upload_rate_limit"), 20},
                       {QStringLiteral("max_uploads"), 4},
                       {QStringLiteral("max_connections"), 200},
                       {QStringLiteral("max_half_open_connections"), 20}};
}

void DemoShop::writeAccounts(const QJsonArray &accounts) const
{
    writeJson(QStringLiteral("accounts.json"), QJsonObject{{QStringLiteral("accounts"), accounts}});
}

void DemoShop::writeDefaultAccounts() const
{
    writeFile(data + QStringLiteral("/accounts.json"), defaultAccounts);
}

void DemoShop::writeOptions(const QJsonObject &changes) const
{
    // Starts from the defaults, not from the present file, so calls do not add up: after {a: 1}
    // and then {b: 2}, a is back at its default.
    QJsonObject options = QJsonDocument::fromJson(defaultOptions).object();
    for (auto it = changes.begin(); it != changes.end(); ++it)
        options.insert(it.key(), it.value());
    writeJson(QStringLiteral("options.json"), options);
}

QJsonArray DemoShop::catalogue() const
{
    // A missing or malformed file ends as an empty array, since each step then yields an empty
    // value.
    return readJson(QStringLiteral("catalogue.json")).value(QStringLiteral("games")).toArray();
}

void DemoShop::writeCatalogue(const QJsonArray &games) const
{
    writeJson(QStringLiteral("catalogue.json"), QJsonObject{{QStringLiteral("games"), games}});
}

void DemoShop::restoreDefaults() const
{
    writeFile(data + QStringLiteral("/accounts.json"), defaultAccounts);
    writeFile(data + QStringLiteral("/options.json"), defaultOptions);
    writeFile(data + QStringLiteral("/catalogue.json"), defaultCatalogue);
}

QString DemoShop::log() const
{
    return QString::fromUtf8(readFile(data + QStringLiteral("/shop.log")));
}

int DemoShop::loginRequests() const
{
    // Counts the path in the text after the mark; with logMark 0 that is the whole log.
    return int(log().mid(logMark).count(QStringLiteral("/lumo/Login.aspx")));
}

void DemoShop::markLog()
{
    // A length in characters of the decoded text, the unit mid() uses, not the file size in bytes.
    logMark = log().size();
}

void DemoShop::writeJson(const QString &name, const QJsonObject &value) const
{
    writeFile(data + QLatin1Char('/') + name, QJsonDocument(value).toJson());
}

QJsonObject DemoShop::readJson(const QString &name) const
{
    return QJsonDocument::fromJson(readFile(data + QLatin1Char('/') + name)).object();
}
