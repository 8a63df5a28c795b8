#pragma once

#include "demoshop.h"
#include "testbed.h"

#include <QAbstractButton>
#include <QByteArray>
#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

// The shop and the swarm of the download tests, all on loopback: the demo shop on the build's
// shop host selling games of our own, whose torrents announce to an opentracker of the test
// and are seeded by libtorrent seeders on addresses of their own. No web seeds: the games
// come from the peers only.
class TransferBed {
public:
    struct Game {
        QString id;          // catalogue id; the torrent is /torrents/<id>.torrent
        QString title;
        QString name;        // the torrent's name: its file or top folder
        QStringList files;   // paths below the save folder
        QString torrentFile; // the torrent as the shop keeps it
        QByteArray hashHex;
        QString regPath;     // the catalogue's "reg_path"; a registry path when empty
    };

    // The demo account, owning every game of the bed.
    static inline const QString email = DemoShop::email;
    static inline const QString password = DemoShop::password;

    // The shop, the tracker and (with testGames) the four games of the tests.
    bool setUp(const QString &root, QString *error, bool testGames = true);
    // One more game: files (paths below the seed folder, the first component naming the
    // torrent) of random content, its torrent allowed by the tracker and served by the shop.
    bool addGame(const QString &id, const QString &title, const QMap<QString, qint64> &files,
                 quint32 seed, QString *error);
    DemoShop &shop() { return m_shop; }
    TestBed &swarm() { return m_swarm; }

    const Game &game(const QString &id) const { return *m_games.constFind(id); }
    // The folder that holds every game as its seeders have it.
    QString seedDir() const { return m_root + QStringLiteral("/seed"); }

    // The catalogue and the account owning all of it: the bed's games (only those named, when
    // any are), extra entries whose torrent address is given as is, and the shop's bulk games.
    struct Extra {
        QString id, title, torrentPath;
    };
    void writeCatalogue(const QList<Extra> &extras = {}, const QStringList &only = {},
                        int bulkGames = 0);

    // A libtorrent seeder of the game on its own address, TCP only, encryption forced; with
    // an upload limit (bytes/s) when the download must take its time. Returns once the
    // tracker lists it.
    int seed(const QString &id, const QString &address, qint64 uploadLimit = 0);
    void stopSeeder(int id) { m_swarm.stopSeeder(id); }

    // True when every file of the game under saveDir equals the seeder's.
    bool sameFiles(const QString &id, const QString &saveDir, QString *difference) const;

private:
    Game makeGame(const QString &id, const QString &title, const QMap<QString, qint64> &files,
                  quint32 seed, QString *error);

    QString m_root;
    DemoShop m_shop;
    TestBed m_swarm;
    QMap<QString, Game> m_games;
};

// Answers the next modal message box of the given class: keeps its title, text and buttons,
// presses Escape first (to see whether the box gives way to it), then clicks the button with
// the given text (mnemonics ignored).
class BoxAnswer : public QObject {
public:
    explicit BoxAnswer(QString buttonText, bool tryEscape = false);

    bool seen = false;
    bool survivedEscape = false;
    QString title;
    QString text;
    QStringList buttons;
    QString objectName;
    QString parentName;

private:
    void look();

    QString m_button;
    bool m_tryEscape;
    QTimer m_timer;
};
