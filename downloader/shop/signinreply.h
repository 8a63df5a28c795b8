#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// One game of the shop's catalogue: the texts of its child elements, as they stand.
struct CatalogueGame {
    QString name;         // "name"
    QString image;        // "image": cover address
    QString url;          // "url": the game's page in the shop
    QString torrent;      // "torrent": torrent file address, also the game's identity
    QString installPath;  // "install_path"
    QString gameExe;      // "game_exe"
    QString regPath;      // "reg_path"

    friend bool operator==(const CatalogueGame &, const CatalogueGame &) = default;
};

// The torrent limits the shop sets for the account; "uploadRateLimit" in KB/s.
struct TorrentLimits {
    int uploadRateLimit = 0;          // "upload_rate_limit"
    int maxUploads = 0;               // "max_uploads"
    int maxConnections = 0;           // "max_connections"
    int maxHalfOpenConnections = 0;   // "max_half_open_connections"

    friend bool operator==(const TorrentLimits &, const TorrentLimits &) = default;
};

// The shop's reply to a sign-in (and to a catalogue refresh, which is the same request).
// The children of the root element are read by position, their names are not looked at;
// whitespace-only text between them does not count. 1: status text, 4: an element with
// the child "id" (and the signed-in address in "mail", or "email"), 5: the game list (one
// child node per game), 6: the torrent limits.
// A missing node reads as empty text, an empty or non-numeric number as 0. A body that is not
// XML reads as a reply with empty status, no games, zeros.
struct SignInReply {
    static inline const QString signedIn = QStringLiteral("1010");
    static inline const QString refused = QStringLiteral("1002");

    QString status;
    int userId = 0;
    // The account the shop signed in; empty when the reply does not name it.
    QString mail;
    TorrentLimits limits;
    QList<CatalogueGame> games;

    bool isSignedIn() const { return status == signedIn; }
    bool isRefused() const { return status == refused; }

    // body: the reply body read as UTF-8 text.
    static SignInReply read(const QString &body);
};
