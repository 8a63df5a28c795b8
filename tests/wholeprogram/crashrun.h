#pragma once
// The built client killed in the middle of a download and started again, for the crash test and
// its benchmark: the demo shop selling one large game of our own, an opentracker and a libtorrent
// seeder on loopback, the client on a virtual display with a tray host, signed in through its
// window with the X tools. Run inside a loopback of its own (the shop's fixed port).

#include "clientrun.h"
#include "desktop.h"
#include "transferbed.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

#include <memory>

class CrashRun
{
public:
    struct Options {
        qint64 gameSize = 256ll * 1024 * 1024;
        qint64 seederRate = 8ll * 1024 * 1024;  // bytes/s: half of the game takes its time
        int resumeDataSeconds = 1;             // the client's period; 0: never periodic
    };

    // The account the client signs in with (a password the X tools type as it is).
    static inline const QString email = QStringLiteral("gracz@example.com");
    static inline const QString password = QStringLiteral("Haslo testowe 7");
    static inline const QString gameId = QStringLiteral("duza");

    explicit CrashRun(const Options &options) : m_options(options) {}
    ~CrashRun();

    // Shop, tracker, game, seeder, display. Empty when all is up, else what went wrong.
    QString setUp(const QString &root);

    // Starts the client in the work folder and signs in through its window. Empty when the
    // client shows its library, else what went wrong.
    QString startAndSignIn();
    // Everything the current client has printed so far.
    QString output() { return m_run ? m_run->output() : QString(); }
    // Lines of the current client's output that start with prefix (the prefix cut off).
    QStringList lines(const QString &prefix) { return m_run ? m_run->lines(prefix) : QStringList(); }
    // kill -9 of the current client.
    void kill()
    {
        if (m_run)
            m_run->kill();
    }

    // Back to a client that never ran: no settings, no cache, no game files. The next starts
    // write resume data every seconds (0: never periodically).
    void forgetClient(int resumeDataSeconds);

    // Makes the saved library hold the game as a download in progress into the game folder,
    // so that the next sign-in continues it (what "pobierz" and a folder leave there).
    QString markGameAsDownloading();

    QString gameFolder() const { return m_root + QStringLiteral("/Gry"); }
    QString workFolder() const { return m_root + QStringLiteral("/work"); }
    // The game's one file where the client writes it.
    QString gameFile() const;
    const TransferBed::Game &game() const { return m_bed.game(gameId); }
    qint64 gameSize() const { return m_options.gameSize; }
    qint64 pieceLength() const;
    // The bytes of the game file on disk (its allocated blocks: the file has its full size
    // from the start).
    qint64 bytesOnDisk() const;
    // Writes the game file's pages to disk and drops them from the page cache, so that the next
    // read of it (a check) comes from the disk, as after a power cut or a reboot.
    bool dropGameFromCache() const;
    // The game's resume file in the account's directory, empty when there is none.
    QString resumeFile() const;
    bool sameFilesAsSeeder(QString *difference) const { return m_bed.sameFiles(gameId, gameFolder(), difference); }

    // The bytes the last "Torrent finished" line of the client says it downloaded; -1 when none.
    qint64 downloadedThisRun();
    // Waits (up to timeoutMs) until the client has downloaded the whole game.
    bool waitForFinish(int timeoutMs);
    QProcess *client() const { return m_run ? m_run->client() : nullptr; }
    // Started when the sign-in is submitted.
    const QElapsedTimer &signInClock() const { return m_run->signInClock; }

private:
    Options m_options;
    QString m_root;
    TransferBed m_bed;
    Desktop m_desktop;
    std::unique_ptr<ClientRun> m_run;
    int m_seeder = -1;
};
