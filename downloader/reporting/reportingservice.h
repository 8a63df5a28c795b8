#pragma once

#include "torrent/downloadratesink.h"

#include <QByteArray>
#include <QHash>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QRandomGenerator>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <functional>

class QNetworkAccessManager;
class QNetworkReply;

// Status reports and bug reports to the shop's report server. A report is one text record of
// named fields, scrambled (random start, hexadecimal) and posted as the form field "payload".
//
// Status reports: the refresh tick hands over the rates of the games that are downloading
// (setGameSpeeds), and every tick of the report timer sends them when one of them is above 0.
// Bug reports (from the bug report dialog) carry the user's description; their reply ends in
// responceSuccess() or responceFailed().
//
// Each reply is handled as the reply of its own request, so an automatic report never takes
// the reply of a bug report that is still on its way. Requests follow the request rules
// (RequestRules): of a reply body only the first maxReplyBytes are read (a longer reply is cut
// off there and counts as received), a reply that does not move for replyTimeoutMs fails, and
// so does an error status, as soon as its headers are in.
class ReportingService : public QObject, public DownloadRateSink {
    Q_OBJECT

public:
    static inline const QString reportPath = QStringLiteral("/report/addFromLumoDownloader");
    static inline const QString appSignature = QStringLiteral("VYX");
    static constexpr int firstIntervalMs = 60000;
    static constexpr int baseIntervalMs = 420000;
    static constexpr int randomIntervalMs = 180000;
    static constexpr qsizetype maxReplyBytes = 64 * 1024;
    static constexpr int defaultReplyTimeoutMs = 60000;

    // REPORT_SCHEME "://" REPORT_HOST reportPath
    static QString defaultReportUrl();

    explicit ReportingService(QObject *parent = nullptr);
    ~ReportingService() override;

    // Values taken from the main window.
    void setReportUrl(const QString &url) { m_reportUrl = url; }
    QString reportUrl() const { return m_reportUrl; }
    void setUserId(int id) { m_userId = id; }
    void setAccountEmail(std::function<QString()> email) { m_accountEmail = std::move(email); }
    // The timer whose ticks send status reports; its interval is drawn anew after each report.
    void setReportTimer(QTimer *timer);
    QTimer *reportTimer() const { return m_reportTimer; }
    void setRandomSeed(quint32 seed) { m_random.seed(seed); }
    // The time without progress after which a report's request fails (tests shorten it).
    void setReplyTimeout(int ms) { m_replyTimeoutMs = ms; }

    // Builds, scrambles and posts one report; a bug report (automatic false) has the
    // "description" field and its reply is read.
    void sendReport(bool automatic);
    void addLogEntry(const QString &key, const QString &value);
    void clearLog() { m_log.clear(); }
    void setDescription(const QString &text) { m_description = text; }

    // The rate (bytes/s) of a game that is downloading, under the number at the end of its
    // page address (0 when that is not a number); the title is not used.
    void setGameSpeed(const QString &siteUrl, const QString &title, qint64 rate);
    void clearGameSpeeds() { m_gameSpeeds.clear(); }
    // DownloadRateSink: the refresh tick's list replaces the previous one.
    void setGameSpeeds(const QList<GameSpeed> &speeds) override;

    // The record before scrambling: the fields in order, joined by "[-####-]".
    QString reportRecord(bool automatic) const;
    // Random start from the printable range, then the scrambled bytes, in hexadecimal.
    QString scramblePayload(const QByteArray &bytes);

    static int gameIdOf(const QString &siteUrl);

    QMap<int, qint64> gameSpeeds() const { return m_gameSpeeds; }
    QStringList log() const { return m_log; }
    QString description() const { return m_description; }
    QByteArray receivedData() const { return m_receivedData; }
    QString errorText() const { return m_errorText; }
    // Requests sent whose reply has not finished yet.
    int pendingReplies() const { return int(m_bodies.size()); }

signals:
    void responceSuccess();
    void responceFailed();

public slots:
    void responceReceived(QNetworkReply *pReply);
    void reportTimerTimeout();

private:
    // Reads what has arrived, keeping no more than maxReplyBytes of it.
    void drain(QNetworkReply *reply);

    QNetworkAccessManager *m_manager = nullptr;
    QByteArray m_receivedData;
    QString m_errorText;
    QString m_description;
    QStringList m_log;
    QMap<int, qint64> m_gameSpeeds;

    QString m_reportUrl;
    int m_userId = 0;
    std::function<QString()> m_accountEmail;
    QPointer<QTimer> m_reportTimer;
    QRandomGenerator m_random;
    int m_replyTimeoutMs = defaultReplyTimeoutMs;
    // The body read so far of every reply still on its way.
    QHash<QNetworkReply *, QByteArray> m_bodies;
};
