#pragma once

#include "requestrules.h"

#include <QHash>
#include <QObject>
#include <QPointer>

class GameEntry;
class QNetworkAccessManager;
class QNetworkReply;

// What a game entry asks of the shop: its cover, its torrent file for the HTTP-mode details,
// and its page in the shop opened in the user's browser. Requests follow the shop's
// conventions (ShopRequest) with the limits below; covers of a long list go a few at a time
// (RequestThrottle). What comes back is written into the entry.
class EntryRequests : public QObject {
    Q_OBJECT

public:
    // Requests go through network (not owned); without one a manager of its own carries them.
    explicit EntryRequests(QNetworkAccessManager *network = nullptr, QObject *parent = nullptr);
    ~EntryRequests() override;

    QNetworkAccessManager *network() const { return m_network; }

    // Serves the entry's requests from now on (connect before its cover path is set).
    void watch(GameEntry *entry);

    // True while the entry's cover (or a redirect of it) waits for its turn or is being fetched.
    bool isCoverLoading(const GameEntry *entry) const;

    // Redirects followed in a row for one cover before giving up.
    static constexpr int maxCoverRedirects = 5;
    // A cover is a small picture; anything larger is not one.
    static constexpr qint64 maxCoverBytes = 4 * 1024 * 1024;
    // The limits of a cover request and of a torrent file request (TorrentMetadata's largest
    // torrent file, redirects not followed).
    RequestLimits coverLimits() const;
    RequestLimits torrentFileLimits() const;
    // The time without progress after which a request is dropped (tests shorten it).
    void setStallMs(int ms) { m_stallMs = ms; }

    void requestCover(GameEntry *entry, const QString &url);
    // The torrent file for the HTTP-mode details; the details open once it is in.
    void fetchTorrentFile(GameEntry *entry);
    // Opens the game's page, when its address is a web page.
    static void openSite(const GameEntry *entry);

private:
    // One entry's cover on its way.
    struct CoverFetch {
        int request = 0;          // the latest request; earlier ones are ignored
        bool waiting = false;     // for its turn in the throttle
        QPointer<QNetworkReply> reply;
    };
    void startCover(GameEntry *entry, const QString &url);
    void loadCover(GameEntry *entry, QNetworkReply *reply);
    void torrentFileFetched(GameEntry *entry, QNetworkReply *reply);

    QPointer<QNetworkAccessManager> m_network;
    QHash<const GameEntry *, CoverFetch> m_covers;
    int m_lastRequest = 0;
    int m_stallMs = RequestLimits().stallMs;
};
