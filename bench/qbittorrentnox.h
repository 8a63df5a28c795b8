#pragma once

// qbittorrent-nox as a reference downloader of the benchmarks: a profile of its own written
// before the first start (the legal notice accepted, no login from loopback, DHT, local
// discovery and peer exchange off, encryption as the client has it), driven through its local
// Web API. Needs BenchLoop (benchloop.h) and TestBed (free ports).

#include "benchloop.h"
#include "testbed.h"

#include <QDir>
#include <QFile>
#include <QHttpMultiPart>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QProcess>

class QbittorrentNox {
public:
    // Starts it with the profile folder and waits until its Web API answers.
    bool start(const QString &profile)
    {
        const int webPort = TestBed::freePort(QStringLiteral("127.0.0.1"));
        const int peerPort = TestBed::freePort(QStringLiteral("127.0.0.1"));
        m_api = QStringLiteral("http://127.0.0.1:%1/api/v2/").arg(webPort);
        QDir().mkpath(profile + QStringLiteral("/qBittorrent/config"));
        QFile conf(profile + QStringLiteral("/qBittorrent/config/qBittorrent.conf"));
        if (!conf.open(QIODevice::WriteOnly))
            return false;
        conf.write("[LegalNotice]\nAccepted=true\n\n"
                   "[BitTorrent]\nSession\\DHTEnabled=false\nSession\\LSDEnabled=false\n"
                   "Session\\PeXEnabled=false\nSession\\Encryption=1\n\n"
                   "[Preferences]\nWebUI\\LocalHostAuth=false\nConnection\\ResolvePeerCountries=false\n");
        conf.close();
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.setStandardOutputFile(QProcess::nullDevice());
        m_process.start(QStringLiteral("qbittorrent-nox"),
                        {QStringLiteral("--profile=") + profile, QStringLiteral("--webui-port=%1").arg(webPort),
                         QStringLiteral("--torrenting-port=%1").arg(peerPort)});
        if (!m_process.waitForStarted())
            return false;
        for (int i = 0; i < 200; ++i) {
            QNetworkReply *r = BenchLoop::wait(m_net.get(QNetworkRequest(QUrl(m_api + QStringLiteral("app/version")))));
            const bool up = r->error() == QNetworkReply::NoError;
            r->deleteLater();
            if (up)
                return true;
            BenchLoop::pump(50);
        }
        return false;
    }

    // Adds the torrent file, to be saved in save.
    bool add(const QString &torrentFile, const QString &save)
    {
        QFile f(torrentFile);
        if (!f.open(QIODevice::ReadOnly))
            return false;
        auto *multi = new QHttpMultiPart(QHttpMultiPart::FormDataType);
        QHttpPart file;
        file.setHeader(QNetworkRequest::ContentDispositionHeader,
                       QStringLiteral("form-data; name=\"torrents\"; filename=\"game.torrent\""));
        file.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/x-bittorrent"));
        file.setBody(f.readAll());
        QHttpPart path;
        path.setHeader(QNetworkRequest::ContentDispositionHeader, QStringLiteral("form-data; name=\"savepath\""));
        path.setBody(save.toUtf8());
        multi->append(file);
        multi->append(path);
        QNetworkReply *r = BenchLoop::wait(m_net.post(QNetworkRequest(QUrl(m_api + QStringLiteral("torrents/add"))), multi));
        multi->setParent(r);
        const bool added = r->error() == QNetworkReply::NoError;
        r->deleteLater();
        return added;
    }

    // The torrent's entry of "torrents/info" (progress, downloaded, ...); empty when none.
    QJsonObject info(const QByteArray &hashHex)
    {
        QNetworkReply *r = BenchLoop::wait(m_net.get(QNetworkRequest(
            QUrl(m_api + QStringLiteral("torrents/info?hashes=") + QString::fromLatin1(hashHex)))));
        const QJsonArray list = QJsonDocument::fromJson(r->readAll()).array();
        r->deleteLater();
        return list.isEmpty() ? QJsonObject() : list.first().toObject();
    }

    qint64 processId() const { return m_process.processId(); }

    ~QbittorrentNox()
    {
        if (m_process.state() == QProcess::NotRunning)
            return;
        m_process.terminate();
        if (!m_process.waitForFinished(10000))
            m_process.kill();
        m_process.waitForFinished();
    }

private:
    QProcess m_process;
    QNetworkAccessManager m_net;
    QString m_api;
};
