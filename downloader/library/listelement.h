#pragma once

#include "gamerecord.h"
#include "http/httpdownloadstate.h"
#include "librarystatus.h"

#include <QByteArray>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <memory>
#include <optional>

class HttpTransfer;
class QMovie;
class QNetworkAccessManager;
class QNetworkReply;

namespace Ui {
class ListElement;
}

// One owned game in the main window's list: its cover, title, link to the shop page,
// status line and buttons, and the game's record. The entry decides nothing about
// downloads; the main window drives it through the display operations below.
//
// What the entry shows is kept in its own members. Its Designer form (the labels and buttons
// with their object names) is built only when the entry is painted, that is when it comes into
// view in the list, or when form() asks for it; until then the entry is an empty placeholder
// of the form's size, so that a library of thousands of games holds a form for the few in view.
// A form can be dropped again (dropForm) and is built anew, showing the same, when needed.
class ListElement : public QWidget {
    Q_OBJECT

public:
    // Requests of the entry (its cover) go through `network`; without one the entry
    // makes its own. Each reply is handled by the entry that asked for it.
    explicit ListElement(QWidget *parent = nullptr, QNetworkAccessManager *network = nullptr);
    ~ListElement() override;

    // The entry with its Designer form built, so that its widgets can be found by name (tests,
    // accessibility). Everything set so far shows on it.
    // A form asked for here stays until dropForm; one built for being painted may be dropped by
    // the list once the entry is out of view again.
    ListElement *form();
    bool hasForm() const { return ui != nullptr; }
    bool isFormKept() const { return m_formKept; }
    // Deletes the form's widgets; the entry keeps what they showed.
    void dropForm();

    // Record access.
    QString gameTitle() const;
    void setGameTitle(const QString &title);
    QString coverPath() const { return m_record.coverPath; }
    void setCoverPath(const QString &url); // also loads the cover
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
    // is not the entry's: "Szczegóły" asks for it with httpDetailsRequested().
    HttpTransfer *httpTransfer() const { return m_httpTransfer; }
    // The HTTP-mode transfer's progress, kept by the transfer.
    HttpDownloadState httpDownloadState() const;
    void setHttpDownloadState(const HttpDownloadState &state);
    // The folder an HTTP transfer writes to: savePath, empty while not downloaded.
    QString httpDownloadLocation() const;
    // A restored HTTP-mode entry shows its saved progress ("pauza" and the percentage).
    void showHttpTransferState();

    // The cover as the shop sent it (decoded only while the form exists); empty until it came.
    QByteArray coverData() const { return m_coverData; }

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

    // True while the cover (or a redirect of it) waits for its turn or is being fetched.
    bool isCoverLoading() const { return m_coverWaiting || !m_coverReply.isNull(); }

    static constexpr int coverWidth = 68;
    static constexpr int coverHeight = 96;
    // Redirects followed in a row for one cover before giving up.
    static constexpr int maxCoverRedirects = 5;

    // The form's fixed size; a placeholder has it too.
    static constexpr int formWidth = 735;
    static constexpr int formHeight = 104;
    static constexpr int formMinimumWidth = 100;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    // The form was built because the entry was painted.
    void formBuilt(ListElement *entry);
    // The title or the status line changed: the library order may have changed.
    void orderKeyChanged();
    // The title changed (orderKeyChanged() comes too).
    void titleChanged();
    void buttonClicked();
    void cancelAndDeleteClicked();
    void statusChanged();
    void torrentUrlChanged();
    // "Szczegóły" was pressed and the torrent is at hand: show the transfer's dialog.
    void httpDetailsRequested();

public slots:
    void on_httpDownloadButton_clicked();
    void goToSite();
    void changeState();
    void cancelAndDelete();
    void torrentFileContentDownloadFinished(QNetworkReply *reply);
    void loadCover(QNetworkReply *reply);

protected:
    bool event(QEvent *event) override;
    void changeEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    bool hasHeightForWidth() const override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void requestCover(const QString &url);
    void buildForm();
    // Puts what the members say on the form; nothing without one.
    void applyStatus();
    void applyActionButton();
    void applyPlatformInfo();
    void applyHttpSections();
    void applyCover();
    // Shows what the HTTP transfer says of itself on the status line.
    void showHttpTransfer(double speed);

    std::unique_ptr<Ui::ListElement> ui;
    QPointer<QNetworkAccessManager> m_network;
    QMovie *m_preloaderMovie = nullptr;
    GameRecord m_record;
    QByteArray m_infoHash;
    QByteArray m_torrentContent;
    bool m_torrentContentFetched = false;
    int m_targetPlatform = GameRecord::windowsPlatform;
    HttpTransfer *m_httpTransfer = nullptr;
    // The reply the cover waits for; replies of earlier cover paths are ignored.
    QPointer<QNetworkReply> m_coverReply;
    int m_coverRedirects = 0;
    int m_coverRequest = 0;
    bool m_coverWaiting = false;
    struct DisplayedStatus {
        int progress;
        QString text;
        bool showPercent;
        bool highlight;
        bool busy;
        friend bool operator==(const DisplayedStatus &, const DisplayedStatus &) = default;
    };
    // The status last put on the status line; reset by a language change so that the same
    // status set again reaches the line in the new language.
    std::optional<DisplayedStatus> m_displayedStatus;
    // The status last set with setStatus and its line; none while the form's initial one
    // shows. The line stays in the language it was set in.
    std::optional<DisplayedStatus> m_status;
    QString m_statusLine;
    std::optional<EntryState> m_entryState;
    // The state and progress showState() last showed, while all it set stays as it set it.
    std::optional<std::pair<EntryState, int>> m_stateShown;
    std::optional<QString> m_title;
    QString m_speedText;
    std::optional<QString> m_actionText;
    bool m_actionEnabled = true;
    bool m_cancelVisible = true;
    // The notice of the platform the game installs on instead of the buttons.
    bool m_platformNoticeShown = false;
    std::optional<QString> m_platformNotice;
    QByteArray m_coverData;
    bool m_coverArrived = false;
    bool m_formRequested = false;
    bool m_formKept = false;
};
