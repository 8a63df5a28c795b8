/*
 * Runs throwaway HTTP servers on loopback and reads their logs back, so that a test can see which
 * requests were made and how many bytes went out. Each server object keeps its config, logs and
 * process under its own temporary directory. start() must succeed before url() gives a usable
 * address, since it picks or learns the ports and waits until connections are accepted. After
 * that, requests() parses the access logs on every call. The free functions at the end produce
 * test files and torrents, the latter through a Python child process.
 */
#include "webseeds.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QThread>

#include <unistd.h>

namespace {

// Binding to port 0 lets the system choose an unused port. The socket closes on return, which
// frees the number for nginx to bind; 0 means that listening failed.
int freePort(const QHostAddress &address)
{
    QTcpServer server;
    return server.listen(address, 0) ? server.serverPort() : 0;
}

// Each name becomes a location with a log of its own in WebSeeds::start(). "excluded" is absent
// because it has a separate server block on another address.
const QStringList nginxSeeds = {"good", "good2", "norange", "slow", "missing", "damaged"};

// nginx in the foreground with config written to <prefix>/nginx.conf; null when it cannot start.
std::unique_ptr<QProcess> startNginx(const QString &prefix, const QString &config)
{
    QFile conf(prefix + QStringLiteral("/nginx.conf"));
    if (!conf.open(QIODevice::WriteOnly) || conf.write(config.toUtf8()) < 0)
        return nullptr;
    // Closing flushes the buffered text, so nginx finds the whole config when it starts.
    conf.close();
    auto nginx = std::make_unique<QProcess>();
    nginx->setProcessChannelMode(QProcess::ForwardedChannels);
    // With -e, messages from before the config is read also go under the prefix, not to nginx's
    // built-in log path.
    nginx->start(QStringLiteral("nginx"),
                 {QStringLiteral("-c"), conf.fileName(), QStringLiteral("-p"), prefix,
                  QStringLiteral("-e"), prefix + QStringLiteral("/logs/error.log")});
    // This only shows that the process was launched. Whether the config is accepted and the port
    // bound shows later, which is why both start() methods go on to poll with connections.
    if (!nginx->waitForStarted(10000))
        return nullptr;
    return nginx;
}

} // namespace

WebSeeds::WebSeeds() = default;

WebSeeds::~WebSeeds()
{
    // The processes are stopped here, before the members are destroyed, because they still use
    // files in m_dir, which is removed with it. Each gets 5 seconds to end by itself before it is
    // killed.
    for (auto *process : {m_nginx.get(), m_cutter.get()}) {
        if (process && process->state() != QProcess::NotRunning) {
            process->terminate();
            if (!process->waitForFinished(5000))
                process->kill();
            process->waitForFinished(2000);
        }
    }
}

QString WebSeeds::folder(const QString &seed) const
{
    // Every other name, even an unknown one, maps to "good".
    if (seed == QLatin1String("missing") || seed == QLatin1String("damaged"))
        return root() + QLatin1Char('/') + seed;
    return root() + QStringLiteral("/good");
}

bool WebSeeds::start()
{
    if (!m_dir.isValid())
        return false;
    const QString prefix = m_dir.path();
    for (const char *sub : {"logs", "www/good", "www/missing", "www/damaged", "tmp"})
        QDir().mkpath(prefix + QLatin1Char('/') + QLatin1String(sub));
    m_port = freePort(QHostAddress::LocalHost);
    if (m_port == 0)
        return false;

    QString locations;
    for (const QString &seed : nginxSeeds) {
        // The block stays open so that the options below can be added before the closing brace.
        // Since both the location and the alias end in a slash, /good2/a.bin is read from
        // <root>/good/a.bin. The three-argument arg() substitutes in one pass, so a percent sign
        // in a path is not taken for a marker.
        locations += QStringLiteral("    location /%1/ {\n      alias %2/;\n"
                                    "      access_log %3/logs/%1.log seeds;\n")
                         .arg(seed, folder(seed), prefix);
        if (seed == QLatin1String("norange"))
            locations += QStringLiteral("      max_ranges 0;\n");
        // nginx applies the limit to each request, so parallel downloads each get this rate.
        if (seed == QLatin1String("slow"))
            locations += QStringLiteral("      limit_rate 262144;\n");
        locations += QStringLiteral("    }\n");
    }
    // Started as root, nginx would switch its workers to an unprivileged user, who could not enter
    // the owner-only temporary directory.
    const QString user = getuid() == 0 ? QStringLiteral("user root root;\n") : QString();
    // "daemon off" keeps nginx a child that QProcess can stop. Logging is off globally and turned
    // on per location, so each log holds one seed's requests. The temp paths lie under the prefix
    // so that no system directory has to be writable. nginxRequests() depends on the field order
    // and the '|' of log_format. The locations are inserted last, so their text is not searched
    // for markers again.
    const QString config =
        user
        + QStringLiteral(
              "worker_processes 1;\ndaemon off;\npid %1/nginx.pid;\nerror_log %1/logs/error.log;\n"
              "events { worker_connections 64; }\n"
              "http {\n"
              "  log_format seeds '$uri|$status|$body_bytes_sent|$http_range';\n"
              "  access_log off;\n"
              "  client_body_temp_path %1/tmp; proxy_temp_path %1/tmp;\n"
              "  fastcgi_temp_path %1/tmp; uwsgi_temp_path %1/tmp; scgi_temp_path %1/tmp;\n"
              "  default_type application/octet-stream;\n"
              "  sendfile on;\n"
              "  server {\n    listen 127.0.0.1:%2;\n%3  }\n"
              "  server {\n    listen 127.0.0.9:%2;\n"
              "    location /excluded/ {\n      alias %4/;\n"
              "      access_log %1/logs/excluded.log seeds;\n    }\n  }\n"
              "}\n")
              .arg(prefix)
              .arg(m_port)
              .arg(locations, folder(QStringLiteral("good")));
    m_nginx = startNginx(prefix, config);
    if (!m_nginx)
        return false;

    // The cutter's port is not chosen here; it is read from this file in the loop below.
    const QString portFile = prefix + QStringLiteral("/cutport");
    m_cutter = std::make_unique<QProcess>();
    m_cutter->setProcessChannelMode(QProcess::ForwardedChannels);
    m_cutter->start(QStringLiteral("/usr/bin/python3"),
                    {QStringLiteral(SOURCE_DIR "/tests/http/cutseed.py"),
                     folder(QStringLiteral("good")), portFile});
    if (!m_cutter->waitForStarted(10000))
        return false;

    // Both are up once they accept connections.
    for (int i = 0; i < 200; ++i) {
        // While the file is absent or empty the port stays 0 and the next round reads again.
        if (m_cutPort == 0) {
            QFile f(portFile);
            if (f.open(QIODevice::ReadOnly))
                m_cutPort = f.readAll().trimmed().toInt();
        }
        QTcpSocket a, b;
        a.connectToHost(QHostAddress::LocalHost, quint16(m_port));
        const bool nginxUp = a.waitForConnected(100);
        b.connectToHost(QHostAddress(QStringLiteral("127.0.0.9")), quint16(m_port));
        const bool secondUp = b.waitForConnected(100);
        if (nginxUp && secondUp && m_cutPort != 0)
            return true;
        // With two connection attempts of up to 100 ms and this pause, 200 rounds take between
        // about 10 and 50 seconds before giving up.
        QThread::msleep(50);
    }
    return false;
}

QString WebSeeds::url(const QString &seed) const
{
    if (seed == QLatin1String("excluded"))
        return QStringLiteral("http://127.0.0.9:%1/excluded/").arg(m_port);
    if (seed.startsWith(QLatin1String("cut")) || seed.startsWith(QLatin1String("errbody")))
        return QStringLiteral("http://127.0.0.1:%1/%2/").arg(m_cutPort).arg(seed);
    return QStringLiteral("http://127.0.0.1:%1/%2/").arg(m_port).arg(seed);
}

QList<WebSeeds::Request> WebSeeds::requests(const QString &seed) const
{
    QList<Request> list;
    if (seed.startsWith(QLatin1String("cut")) || seed.startsWith(QLatin1String("errbody"))) {
        QFile log(m_dir.path() + QStringLiteral("/cutseed.log"));
        if (!log.open(QIODevice::ReadOnly))
            return list;
        // The closing slash keeps "cut" from also matching the lines of "/cutnolength/".
        const QString prefix = QLatin1Char('/') + seed + QLatin1Char('/');
        for (const QByteArray &line : log.readAll().split('\n')) {
            const QString text = QString::fromUtf8(line);
            if (!text.startsWith(prefix))
                continue;
            // The fields are taken from the end because a URI may contain spaces: "/cut/a b.bin
            // bytes=0-99 100" splits into four parts, of which the first two are joined back into
            // "/cut/a b.bin".
            const QStringList parts = text.split(QLatin1Char(' '));
            Request r;
            r.uri = parts.mid(0, parts.size() - 2).join(QLatin1Char(' '));
            r.range = parts.value(parts.size() - 2);
            r.bytesSent = parts.last().toLongLong();
            // The status is derived, not read: two adjacent spaces in the line give an empty
            // range, which counts as a request for the whole file.
            r.status = r.range.isEmpty() ? 200 : 206;
            list.append(r);
        }
        return list;
    }
    return nginxRequests(m_dir.path() + QStringLiteral("/logs/") + seed + QStringLiteral(".log"));
}

// Requests come in log order. nginx logs a request when it ends, so a transfer still in progress
// is not in the list. A log that cannot be opened gives an empty list.
QList<WebSeeds::Request> nginxRequests(const QString &logFile)
{
    QList<WebSeeds::Request> list;
    QFile log(logFile);
    if (!log.open(QIODevice::ReadOnly))
        return list;
    for (const QByteArray &line : log.readAll().split('\n')) {
        if (line.isEmpty())
            continue;
        const QList<QByteArray> parts = line.split('|');
        if (parts.size() < 4)
            continue;
        WebSeeds::Request r;
        // nginx writes non-ASCII bytes of the URI as \xHH.
        QByteArray uri = parts.at(0);
        QByteArray decoded;
        for (int i = 0; i < uri.size(); ++i) {
            // The bound makes sure that both hex digits exist. Skipping 3 here plus the loop's own
            // step passes the four characters of one escape.
            if (uri.at(i) == '\\' && i + 3 < uri.size() && uri.at(i + 1) == 'x') {
                decoded.append(char(uri.mid(i + 2, 2).toInt(nullptr, 16)));
                i += 3;
            } else {
                decoded.append(uri.at(i));
            }
        }
        // Converted only once all bytes are collected, since one character can span several
        // escapes: \xC3\xA9 is a single "é".
        r.uri = QString::fromUtf8(decoded);
        r.status = parts.at(1).toInt();
        r.bytesSent = parts.at(2).toLongLong();
        // nginx logs a missing header as "-"; callers see that as an empty range.
        r.range = parts.at(3) == "-" ? QString() : QString::fromLatin1(parts.at(3));
        list.append(r);
    }
    return list;
}

qint64 WebSeeds::bytesServed(const QString &seed) const
{
    qint64 total = 0;
    // Counts body bytes without headers, and includes repeated ranges and error bodies.
    for (const Request &r : requests(seed))
        total += r.bytesSent;
    return total;
}

void WebSeeds::clearLogs()
{
    const QDir logs(m_dir.path() + QStringLiteral("/logs"));
    for (const QString &name : logs.entryList({QStringLiteral("*.log")}, QDir::Files)) {
        // Truncated, not deleted: nginx keeps its logs open for appending and would go on writing
        // to a deleted file that requests() cannot see.
        if (name != QLatin1String("error.log"))
            QFile(logs.filePath(name)).resize(0);
    }
    QFile(m_dir.path() + QStringLiteral("/cutseed.log")).resize(0);
}

// May be called again after kill(). The port is then picked anew, so url() has to be asked again,
// while seed.log keeps its earlier entries.
bool WebSeedServer::start(const QString &address, const QString &folder, qint64 rate)
{
    if (!m_dir.isValid())
        return false;
    m_address = address;
    const QString prefix = m_dir.path();
    for (const char *sub : {"logs", "tmp"})
        QDir().mkpath(prefix + QLatin1Char('/') + QLatin1String(sub));
    m_port = freePort(QHostAddress(address));
    if (m_port == 0)
        return false;
    const QString user = getuid() == 0 ? QStringLiteral("user root root;\n") : QString();
    const QString limit = rate > 0 ? QStringLiteral("      limit_rate %1;\n").arg(rate) : QString();
    // /status inherits "access_log off", so the probes of isSending() never appear in requests().
    // The folder and limit are filled in last, when the limit already contains its number.
    const QString config =
        user
        + QStringLiteral(
              "master_process off;\ndaemon off;\npid %1/nginx.pid;\nerror_log %1/logs/error.log;\n"
              "events { worker_connections 64; }\n"
              "http {\n"
              "  log_format seeds '$uri|$status|$body_bytes_sent|$http_range';\n"
              "  access_log off;\n"
              "  client_body_temp_path %1/tmp; proxy_temp_path %1/tmp;\n"
              "  fastcgi_temp_path %1/tmp; uwsgi_temp_path %1/tmp; scgi_temp_path %1/tmp;\n"
              "  default_type application/octet-stream;\n"
              "  server {\n    listen %2:%3;\n"
              "    location /seed/ {\n      alias %4/;\n      access_log %1/logs/seed.log seeds;\n%5    }\n"
              "    location = /status { stub_status; }\n"
              "  }\n"
              "}\n")
              .arg(prefix, address)
              .arg(m_port)
              .arg(folder, limit);
    m_nginx = startNginx(prefix, config);
    if (!m_nginx)
        return false;
    for (int i = 0; i < 200 && m_nginx->state() == QProcess::Running; ++i) {
        QTcpSocket socket;
        socket.connectToHost(QHostAddress(address), quint16(m_port));
        if (socket.waitForConnected(100))
            return true;
        QThread::msleep(50);
    }
    return false;
}

QString WebSeedServer::url() const
{
    return QStringLiteral("http://%1:%2/seed/").arg(m_address).arg(m_port);
}

QList<WebSeeds::Request> WebSeedServer::requests() const
{
    return nginxRequests(m_dir.path() + QStringLiteral("/logs/seed.log"));
}

bool WebSeedServer::isSending() const
{
    if (!isRunning())
        return false;
    QTcpSocket socket;
    socket.connectToHost(QHostAddress(m_address), quint16(m_port));
    if (!socket.waitForConnected(5000))
        return false;
    // HTTP/1.0 makes the server close the connection after the answer, which ends the read loop
    // without waiting for the timeout.
    socket.write("GET /status HTTP/1.0\r\n\r\n");
    QByteArray answer;
    while (socket.waitForReadyRead(5000))
        answer += socket.readAll();
    answer += socket.readAll();
    // "Reading: r Writing: w Waiting: x": the status request itself is one of the writers.
    const qsizetype at = answer.indexOf("Writing: ");
    // The offset 9 is the length of "Writing: ". An idle server reports 1, giving false; with one
    // transfer running, "Writing: 2 Waiting: 0" yields 2 and true. An answer without the label
    // gives false.
    return at >= 0 && answer.mid(at + 9).split(' ').value(0).toInt() > 1;
}

void WebSeedServer::kill()
{
    if (m_nginx && m_nginx->state() != QProcess::NotRunning) {
        // A hard kill leaves nginx no chance to finish responses. Waiting makes sure the process
        // is gone when this returns; a repeated call, such as the destructor's, does nothing.
        m_nginx->kill();
        m_nginx->waitForFinished(10000);
    }
}

bool writeFileAt(const QString &path, const QByteArray &data)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(data) == data.size();
}

// An unreadable file and an empty one both give an empty array.
QByteArray readFileAt(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The same size and seed give the same bytes, so a test can recreate its data. Whole 32-bit words
// are filled first, then the rest byte by byte: for size 10, two words cover 8 bytes and the loop
// sets indexes 8 and 9.
QByteArray randomData(qint64 size, quint32 seed)
{
    QRandomGenerator random(seed);
    QByteArray data(size, Qt::Uninitialized);
    random.fillRange(reinterpret_cast<quint32 *>(data.data()), data.size() / 4);
    for (qint64 i = data.size() / 4 * 4; i < data.size(); ++i)
        data[i] = char(random.generate());
    return data;
}

// Returns an empty array if the script fails or takes over 60 seconds. In the script, argv[1] to
// argv[4] are data path, output, piece size and kind. Piece hashing gets the parent of the data
// path because the stored file names begin with its last component.
QByteArray makeTorrent(const QString &dataPath, const QStringList &webSeeds, int pieceSize,
                       TorrentKind kind)
{
    QTemporaryDir dir;
    const QString out = dir.filePath(QStringLiteral("t.torrent"));
    QProcess py;
    py.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QStringList args{QStringLiteral("-c"),
              QStringLiteral(
                  "import os, sys, libtorrent as lt\n"
                  "kind = sys.argv[4]\n"
                  "flags = {'v1': lt.create_torrent.v1_only, 'hybrid': 0,\n"
                  "         'links': lt.create_torrent.symlinks}[kind]\n"
                  "fs = lt.file_storage(); lt.add_files(fs, sys.argv[1], flags=flags)\n"
                  "t = lt.create_torrent(fs, int(sys.argv[3]), flags=flags)\n"
                  "lt.set_piece_hashes(t, os.path.dirname(os.path.abspath(sys.argv[1])))\n"
                  "d = t.generate()\n"
                  "if len(sys.argv) > 5: d[b'url-list'] = [u.encode() for u in sys.argv[5:]]\n"
                  "open(sys.argv[2], 'wb').write(lt.bencode(d))\n"),
              dataPath, out, QString::number(pieceSize),
              kind == TorrentKind::V1Only ? QStringLiteral("v1")
              : kind == TorrentKind::Hybrid ? QStringLiteral("hybrid") : QStringLiteral("links")};
    // The seeds must come last, since the script takes everything from argv[5] on as URLs and
    // leaves out url-list when there are none.
    args += webSeeds;
    py.start(QStringLiteral("/usr/bin/python3"), args);
    if (!py.waitForFinished(60000) || py.exitCode() != 0)
        return QByteArray();
    // The bytes are read before the temporary directory is removed on return.
    return readFileAt(out);
}
