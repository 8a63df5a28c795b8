/*
 * Runs the update server as a child Python process and wraps the outside tools and process-wide
 * settings the launcher's tests need. start() takes the port from the script's first output line;
 * the request lines that follow stay in the pipe until requests() or clearRequests() makes
 * readLog() collect them. The TLS defaults and the file size limit set here hold for the whole
 * test process, not for one object or connection.
 */
#include "launchertestsupport.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QThread>

#include <csignal>
#include <sys/resource.h>

UpdateServer::~UpdateServer()
{
    stop();
}

bool UpdateServer::start(const QString &root, const QString &certDir, quint16 port, int bindWaitMs,
                         const QString &host)
{
    tls = !certDir.isEmpty();
    listenHost = host;
    QStringList args{QStringLiteral(SOURCE_DIR "/tests/launcher/update_server.py"),
                     QStringLiteral("--root"), root, QStringLiteral("--port"), QString::number(port),
                     QStringLiteral("--host"), host};
    if (tls)
        args << QStringLiteral("--cert") << certDir + QStringLiteral("/server.pem")
             << QStringLiteral("--key") << certDir + QStringLiteral("/server.key");

    // With bindWaitMs 0 the deadline has passed by its first check, so the script is tried once;
    // with 2000, failing runs repeat half a second apart until two seconds are over.
    QDeadlineTimer deadline(bindWaitMs);
    for (;;) {
        process.setProcessChannelMode(QProcess::SeparateChannels);
        process.start(QStringLiteral("/usr/bin/python3"), args);
        if (!process.waitForStarted(10000))
            return false;
        while (process.state() == QProcess::Running && !process.canReadLine())
            process.waitForReadyRead(200);
        const QByteArray first = process.readLine().trimmed();
        if (first.startsWith("PORT ")) {
            // "PORT 40123" gives 40123; with port 0 this line is the only way to learn the port.
            listenPort = quint16(first.mid(5).toUInt());
            return true;
        }
        process.waitForFinished(5000);
        if (deadline.hasExpired())
            return false;
        QThread::msleep(500);
    }
}

void UpdateServer::stop()
{
    if (process.state() != QProcess::NotRunning) {
        process.kill();
        process.waitForFinished(5000);
    }
}

QString UpdateServer::baseUrl() const
{
    return QStringLiteral("%1://%2:%3")
            .arg(tls ? QStringLiteral("https") : QStringLiteral("http"), listenHost)
            .arg(listenPort);
}

void UpdateServer::readLog()
{
    // Goes on until 50 ms bring no new output, so a request logged just before the call is still
    // counted.
    while (process.waitForReadyRead(50)) {
    }
    while (process.canReadLine()) {
        const QByteArray line = process.readLine().trimmed();
        if (line.startsWith("GET "))
            log << QString::fromUtf8(line.mid(4));
    }
}

void UpdateServer::clearRequests()
{
    // Takes in lines still waiting in the pipe, which would otherwise turn up as new requests
    // after the clearing.
    readLog();
    log.clear();
}

QStringList UpdateServer::requests()
{
    readLog();
    return log;
}

bool makeCertificateAuthority(const QString &dir)
{
    QProcess script;
    script.start(QStringLiteral("bash"), {QStringLiteral(SOURCE_DIR "/tools/make-ca.sh"), dir});
    return script.waitForFinished(60000) && script.exitStatus() == QProcess::NormalExit
            && script.exitCode() == 0;
}

void trustCertificateAuthority(const QString &caPem)
{
    QSslConfiguration config = QSslConfiguration::defaultConfiguration();
    // Replaces the whole list, so a second call drops the CA of an earlier one.
    config.setCaCertificates(QSslConfiguration::systemCaCertificates()
                             + QSslCertificate::fromPath(caPem, QSsl::Pem));
    QSslConfiguration::setDefaultConfiguration(config);
}

QString readRecord(const QString &recordPath)
{
    QFile file(recordPath);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(file.readAll());
}

bool changeAttributes(const QString &attributes, const QString &path)
{
    QProcess chattr;
    chattr.start(QStringLiteral("chattr"), {attributes, path});
    return chattr.waitForFinished(10000) && chattr.exitStatus() == QProcess::NormalExit
            && chattr.exitCode() == 0;
}

FileSizeLimit::FileSizeLimit(qint64 maxBytes)
{
    rlimit limit{};
    if (getrlimit(RLIMIT_FSIZE, &limit) != 0)
        return;
    // An unlimited value becomes -1 here and turns back into the same limit when restored.
    previous = qint64(limit.rlim_cur);
    limit.rlim_cur = rlim_t(maxBytes);
    // The signal's default action would end the test process; ignored, the write reports an error
    // instead.
    signal(SIGXFSZ, SIG_IGN);
    active = setrlimit(RLIMIT_FSIZE, &limit) == 0;
}

FileSizeLimit::~FileSizeLimit()
{
    if (!active)
        return;
    rlimit limit{};
    getrlimit(RLIMIT_FSIZE, &limit);
    limit.rlim_cur = rlim_t(previous);
    setrlimit(RLIMIT_FSIZE, &limit);
}
