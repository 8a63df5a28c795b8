#pragma once

#include "gamerecord.h"
#include "http/httpdownloadstate.h"
#include "librarystatus.h"

#include <QByteArray>
#include <QObject>
#include <QString>

#include <optional>
#include <utility>

class HttpTransfer;

// One owned game of the library: its record, what the client learnt of it while running (the
// torrent's info hash and content, the platform it installs on), its HTTP-mode transfer, and
// what its entry in the list shows (status line, buttons, platform notice, cover). It holds no
// widget: ListElement shows it, and every subsystem that drives a game talks to this.
//
// Display operations store what is to be shown and say what changed with displayChanged();
// one set again unchanged changes nothing, so that the refresh loop can show every entry's state
// on every tick for nothing.
class GameEntry : public QObject {
    Q_OBJECT

public:
    explicit GameEntry(QObject *parent = nullptr);
    ~GameEntry() override;

    // Record access.
    QString gameTitle() const;
    void setGameTitle(const QString &title);
    // Whether a title was set (until then the form's placeholder shows).
    bool hasGameTitle() const { return m_hasTitle; }
    QString coverPath() const { return m_record.coverPath; }
    // Stores the address and asks for the cover (coverRequested()).
    void setCoverPath(const QString &url);
    QString gameSite() const { return m_record.gameSite; }
    void setGameSite(const QString &url) { m_record.gameSite = url; }
    QString torrentUrl() const { return m_record.torrentUrl; }
    void setTorrentUrl(const QString &url);
    QString user() const { return m_record.user; }
    void setUser(const QString &user) { m_record.user = user; }
    QString savePath() const { return m_record.savePath; }
    void setSavePath(const QString &path);
    QString torrentName() const { return m_record.torrentName; }
    void setTorrentName(const QString &name) { m_record.torrentName = name; }
    QString setupPath() const { return m_record.setupPath; }
    void setSetupPath(const QString &path) { m_record.setupPath = path; }
    QString gameExe() const { return m_record.gameExe; }
    void setGameExe(const QString &commandLine) { m_record.gameExe = commandLine; }
    QString regPath() const { return m_record.regPath; }
    void setRegPath(const QString &path) { m_record.regPath = path; }
    bool isDownloaded() const { return m_record.isDownloaded; }
    void setDownloaded(bool downloaded) { m_record.isDownloaded = downloaded; }
    bool httpDownloadMode() const { return m_record.httpDownloadMode; }
    // Stores the flag only; setHttpMode also switches the sections.
    void setHttpDownloadMode(bool on) { m_record.httpDownloadMode = on; }
    GameRecord record() const;

    // Run-time data.
    QByteArray infoHash() const { return m_infoHash; }
    void setInfoHash(const QByteArray &hash);
    QByteArray torrentContent() const { return m_torrentContent; }
    bool isTorrentContentFetched() const { return m_torrentContentFetched; }
    void setTorrentContent(const QByteArray &content);
    int targetPlatform() const { return m_targetPlatform; }
    // Decides the target platform from regPath (done once, when the entry is listed).
    void decideTargetPlatform();

    // The game's HTTP-mode transfer; the entry shows it on its status line. Its status dialog
    // is not the entry's: openHttpDetails() asks for it with httpDetailsRequested().
    HttpTransfer *httpTransfer() const { return m_httpTransfer; }
    // The HTTP-mode transfer's progress, kept by the transfer.
    HttpDownloadState httpDownloadState() const;
    void setHttpDownloadState(const HttpDownloadState &state);
    // The folder an HTTP transfer writes to: savePath, empty while not downloaded.
    QString httpDownloadLocation() const;
    // A restored HTTP-mode entry shows its saved progress ("pauza" and the percentage).
    void showHttpTransferState();
    // "Szczegóły": with the torrent at hand, shows the transfer on the entry, switches to the
    // HTTP section and asks for the transfer's dialog; else asks for the torrent file
    // (torrentFileWanted()), and whoever fetches it stores it and calls this again.
    void openHttpDetails();

    // Display operations.
    void setStatus(int progress, const QString &text, bool showPercent, bool highlight, bool busy);
    // One of the display states, with its status line, colours and buttons.
    void showState(EntryState state, int progress = 0);
    // The display state last shown with showState; none while the form's initial state or
    // a status set with setStatus alone (HTTP mode) is shown.
    std::optional<EntryState> entryState() const { return m_entryState; }
    void setActionButton(const QString &text, bool enabled);
    QString actionButtonText() const;
    void setSpeedText(const QString &text);
    void setCancelVisible(bool visible);
    void updatePlatformInfo(bool restrict, int clientPlatform);
    void setHttpMode(bool on);
    // The section switch of setHttpMode without its trace line.
    void switchHttpSections(bool http);
    QString statusLine() const;
    // The status line without its percentage.
    QString sortStatusText() const;
    QString sortStatusText(const StatusTable &table) const;

    // What the status line shows, as setStatus last set it; none while the form's initial
    // status shows.
    struct Status {
        int progress;
        QString text;
        bool showPercent;
        bool highlight;
        bool busy;
        friend bool operator==(const Status &, const Status &) = default;
    };
    const std::optional<Status> &status() const { return m_status; }
    QString speedText() const { return m_speedText; }
    // The action button's text as set; none while the form's own text shows.
    const std::optional<QString> &actionText() const { return m_actionText; }
    bool isActionEnabled() const { return m_actionEnabled; }
    bool isCancelVisible() const { return m_cancelVisible; }
    // The notice of the platform the game installs on is shown instead of the buttons.
    bool isPlatformNoticeShown() const { return m_platformNoticeShown; }
    // The platform named in the notice; none until a notice was shown.
    const std::optional<QString> &platformNotice() const { return m_platformNotice; }

    // The cover as the shop sent it; empty until it came.
    QByteArray coverData() const { return m_coverData; }
    bool hasCoverArrived() const { return m_coverArrived; }
    void setCoverData(const QByteArray &data);

    // The catalogue in force changed: a status set again unchanged is put into words anew.
    void languageChanged();

    // What displayChanged() names.
    enum Aspect {
        Title = 0x1,
        StatusLine = 0x2,
        ActionButton = 0x4,
        Speed = 0x8,
        CancelButton = 0x10,
        PlatformNotice = 0x20,
        HttpSections = 0x40,
        Cover = 0x80,
    };

signals:
    // Something shown changed; aspects is a combination of Aspect.
    void displayChanged(int aspects);
    // The title or the status line changed: the library order may have changed.
    void orderKeyChanged();
    // The title changed (orderKeyChanged() comes too).
    void titleChanged();
    // At the end of every setStatus.
    void statusChanged();
    void torrentUrlChanged();
    // A cover address was set: fetch it.
    void coverRequested(const QString &url);
    // The entry's buttons, forwarded by its view.
    void buttonClicked();
    void cancelAndDeleteClicked();
    // The game's page in the shop is to be opened.
    void siteRequested();
    // "Szczegóły" was pressed and the torrent is at hand: show the transfer's dialog.
    void httpDetailsRequested();
    // "Szczegóły" was pressed without the torrent: fetch it.
    void torrentFileWanted();
    // The torrent file for the details could not be fetched; message says so to the user.
    void torrentFileFailed(const QString &title, const QString &message);

private:
    // Shows what the HTTP transfer says of itself on the status line.
    void showHttpTransfer(double speed);

    GameRecord m_record;
    bool m_hasTitle = false;
    QByteArray m_infoHash;
    QByteArray m_torrentContent;
    bool m_torrentContentFetched = false;
    int m_targetPlatform = GameRecord::windowsPlatform;
    HttpTransfer *m_httpTransfer = nullptr;

    // The status last put into words; reset by a language change so that the same status set
    // again is put into words in the new language.
    std::optional<Status> m_displayedStatus;
    // The status last set with setStatus and its line; none while the form's initial one
    // shows. The line stays in the language it was set in.
    std::optional<Status> m_status;
    QString m_statusLine;
    std::optional<EntryState> m_entryState;
    // The state and progress showState() last showed, while all it set stays as it set it.
    std::optional<std::pair<EntryState, int>> m_stateShown;
    QString m_speedText;
    std::optional<QString> m_actionText;
    bool m_actionEnabled = true;
    bool m_cancelVisible = true;
    bool m_platformNoticeShown = false;
    std::optional<QString> m_platformNotice;
    QByteArray m_coverData;
    bool m_coverArrived = false;
};
