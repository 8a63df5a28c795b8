#pragma once

#include "requestrules.h"
#include "torrent/downloadratesink.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <exception>
#include <functional>
#include <utility>

class GameList;
class GameEntry;
class QLabel;
class QNetworkAccessManager;
class QNetworkReply;
class QWidget;
class TorrentSession;

// The download path of the game entries: starting a download (folder, torrent file, adding
// it to the session) and restoring one after sign-in, the status refresh of every entry, the
// entries' action and cancel buttons, and the resume data written at close. The main
// window's slots are one-line calls into it; tests drive it without a main window.
//
// Everything runs on the GUI thread. Its own texts (boxes, console lines) are the main window's
// (translation context "MainWindow"); what an entry shows comes from the entry's state table.
class GameTransfers : public QObject {
    Q_OBJECT

public:
    // session and games are not owned; window parents the dialogs and message boxes.
    // Torrent files are fetched on network (the request conventions of ShopRequest) unless
    // setTorrentRequest() routes them elsewhere.
    GameTransfers(TorrentSession *session, GameList *games, QNetworkAccessManager *network,
                  QWidget *window, QObject *parent = nullptr);
    ~GameTransfers() override;

    // Asks for the download folder; an empty result means the user cancelled.
    using DirectoryChooser =
        std::function<QString(QWidget *parent, const QString &caption, const QString &startDir)>;
    // Asks for a torrent file; an empty result means the user cancelled.
    using FileChooser = std::function<QString(QWidget *parent, const QString &caption,
                                              const QString &filter)>;
    // The toolkit's choosers (directories only; one existing file).
    static QString askForDirectory(QWidget *parent, const QString &caption, const QString &startDir);
    static QString askForFile(QWidget *parent, const QString &caption, const QString &filter);

    void setDirectoryChooser(DirectoryChooser chooser) { m_chooseDirectory = std::move(chooser); }
    void setFileChooser(FileChooser chooser) { m_chooseFile = std::move(chooser); }
    // The folder the chooser starts in (the options' default download folder).
    void setDefaultDirectory(std::function<QString()> folder) { m_defaultDirectory = std::move(folder); }
    // The signed-in account's directory of resume files.
    void setAccountDirectory(std::function<QString()> folder) { m_accountDirectory = std::move(folder); }
    // Where console lines go.
    void setConsole(std::function<void(const QString &)> console) { m_console = std::move(console); }
    // The limits of a torrent file request: TorrentMetadata's largest torrent file, redirects
    // not followed, the given time without progress (tests shorten it).
    RequestLimits torrentFileLimits() const;
    void setStallMs(int ms) { m_stallMs = ms; }
    // Fetches a torrent file (with torrentFileLimits()); its reply must reach
    // addTorrentToSession().
    void setTorrentRequest(std::function<void(const QString &url)> request) { m_requestTorrent = std::move(request); }
    // Receives the downloading games' rates once per refresh; none by default.
    void setRateSink(DownloadRateSink *sink) { m_rateSink = sink; }
    // The installer and the game start of the "instaluj" and "uruchom" buttons; none by default.
    void setInstaller(std::function<void(GameEntry *)> install) { m_install = std::move(install); }
    void setLauncher(std::function<void(GameEntry *)> launch) { m_launch = std::move(launch); }
    // The install-state check of a downloaded entry without a torrent, on every tenth tick;
    // none by default.
    void setInstallStateCheck(std::function<void(GameEntry *)> check) { m_checkInstallState = std::move(check); }
    // Called with true before the tenth tick's entries are looked at and with false after;
    // none by default.
    void setInstallPass(std::function<void(bool)> pass) { m_installPass = std::move(pass); }

    // The session figures of the settings panel; any label may be null.
    struct Panel {
        QLabel *uploadVal = nullptr;
        QLabel *currentDownload = nullptr;
        QLabel *connectionsVal = nullptr;
        QLabel *uploadsVal = nullptr;
        QLabel *peersVal = nullptr;
    };
    void setPanel(const Panel &panel) { m_panel = panel; }

    TorrentSession *session() const;
    // Refresh ticks so far.
    int tickCount() const { return m_ticks; }

    // "pobierz": asks for the folder, then fetches the entry's torrent file.
    void startDownload(GameEntry *entry);
    // Fetches the entry's torrent file again (an unfinished download restored after sign-in).
    void requestTorrent(GameEntry *entry);
    // The reply of a torrent-file request: adds the torrent with the entry's resume data. When
    // the user started the download (or pressed "ponów"), a network error shows the
    // server-error box and data that is not a torrent is raised to the application's
    // exception guard; a restored download that fails shows it on its entry ("ponów", cancel)
    // and the console only. Nothing is added. A game is added only when it fits on its
    // folder's file system (FreeSpace): else a download the user starts gets a box, and one
    // to be continued shows it on its entry ("brak miejsca", "wznów" looks again), with the
    // box too when the user asked for it.
    void addTorrentToSession(QNetworkReply *reply);
    // Adds a torrent file chosen by the user to the session, saved to "./pobrane/", without
    // any entry.
    void openTorrent();

    // One status refresh: every entry from its torrent's status, completed torrents out of the
    // session, the rates to the sink, the settings panel, the list order.
    void refresh();

    // The entry's action button: dispatches on the button's text.
    void actionClicked(GameEntry *entry);
    // The entry's cancel button: asks, then acts on what the torrent is by then: removes it,
    // with or without its files; a game that completed meanwhile stays downloaded unless its
    // files are to go, and then exactly its files go. A deletion that fails is reported; one
    // that leaves only other files in the game's folder says so (not a failure).
    void cancelClicked(GameEntry *entry);

    // At close: pauses the session and writes every torrent's resume file. Returns the number
    // of files written.
    int saveTorrentState();

    // The resume files of the games that completed since the last call. A completed game's
    // torrent leaves the session, but its resume file stays until the saved library says the
    // game is downloaded: a restart before that would restore the download and, without the
    // file, check every file of the game again. Whoever saves the library deletes them then.
    QStringList takeFinishedResumeFiles() { return std::exchange(m_finishedResumeFiles, {}); }

signals:
    // A game's torrent has completed (seen by the refresh; the torrent leaves the session).
    void gameDownloaded(const QString &gameTitle);

protected:
    bool event(QEvent *event) override;

private:
    // Why a torrent file is fetched: the user's "pobierz", a restore after sign-in, "ponów".
    enum class Fetch { Start, Restore, Retry };
    void fetchTorrent(GameEntry *entry, Fetch kind);
    void fetchFailed(GameEntry *entry, Fetch kind, const QString &reason);
    void addWhenItFits(GameEntry *entry, const QByteArray &torrentFile, Fetch kind);
    // "wznów" of a download that did not fit.
    void checkSpaceAgain(GameEntry *entry);
    void filesNotDeleted(GameEntry *entry, const QString &reason);
    // The game's files went; folders that also hold other files (the user's) stayed.
    void otherFilesKept(GameEntry *entry, const QString &folders);
    // Modal boxes whose text is shown as plain text.
    void warn(const QString &title, const QString &text) const;
    void inform(const QString &title, const QString &text) const;
    void message(int icon, const QString &title, const QString &text) const;
    void reportDeleteFailures();
    void console(const QString &line) const;
    GameEntry *entryForReply(QNetworkReply *reply) const;
    // Lets an exception reach the application's guard from an event of its own, so that it
    // does not unwind through the network reply's signal delivery.
    void raiseToGuard(std::exception_ptr error);

    QPointer<TorrentSession> m_session;
    QPointer<GameList> m_games;
    QPointer<QNetworkAccessManager> m_network;
    QPointer<QWidget> m_window;

    DirectoryChooser m_chooseDirectory;
    FileChooser m_chooseFile;
    std::function<QString()> m_defaultDirectory;
    std::function<QString()> m_accountDirectory;
    std::function<void(const QString &)> m_console;
    std::function<void(const QString &)> m_requestTorrent;
    std::function<void(GameEntry *)> m_install;
    std::function<void(GameEntry *)> m_launch;
    std::function<void(GameEntry *)> m_checkInstallState;
    std::function<void(bool)> m_installPass;
    DownloadRateSink *m_rateSink = nullptr;
    Panel m_panel;

    QHash<const GameEntry *, Fetch> m_fetches;
    int m_ticks = 0;
    int m_stallMs = RequestLimits().stallMs;
    QList<GameSpeed> m_speeds;
    QList<std::exception_ptr> m_pendingErrors;
    QStringList m_finishedResumeFiles;
};
