#pragma once

#include "requestrules.h"
#include "windowdrag.h"
#include "settings/passwordstore.h"
#include "settings/settingsstore.h"

#include "reporting/reportingservice.h"

#include <QMainWindow>
#include <functional>
#include <QPoint>
#include <QProcess>
#include <QSystemTrayIcon>
#include <QList>
#include <QUrl>

class CompletionNotices;
class DesktopNotifications;
class GameInstaller;
class GameList;
class GameTransfers;
class EntryRequests;
class GameEntry;
class OptionDialog;
class QAction;
class QMenu;
class QNetworkAccessManager;
class QNetworkReply;
class QTimer;
class QVBoxLayout;
class SignInRetry;
class SlicedQueue;
class QThreadPool;
struct SignInReply;
struct CatalogueGame;
class TorrentSession;

namespace CatalogueMerge {
struct Target;
}

namespace Ui {
class MainWindow;
}

// The client's one top-level window: the sign-in panel, the game list, the hidden console
// and torrent panel, the tray icon. It owns the timers and the subsystems; its slots are
// short glue that hands the work to the classes that own it.
class MainWindow : public QMainWindow
{
    Q_OBJECT

public:
    // restartAction: the application's restart (logout, options reset). Without one, restart()
    // only ends the event loop.
    explicit MainWindow(std::function<void()> restartAction = {}, QWidget *parent = nullptr);
    ~MainWindow() override;

    GameList *gameList() const { return games; }
    // True while saved or signed-in games are still being made into entries.
    bool isBuildingLibrary() const;
    // The download path of the entries (folder chooser, torrent session, refresh tick).
    GameTransfers *gameTransfers() const { return transfers; }
    OptionDialog *optionsDialog() const { return optionDialog; }
    ReportingService *reporting() { return &reportingService; }
    // Installing and starting the games (installers, install state, game start).
    GameInstaller *gameInstaller() const { return installer; }

    // The signed-in e-mail: the text of the sign-in field.
    QString accountEmail() const;
    // The time without progress after which the window's shop requests are dropped (sign-in,
    // catalogue, banner, covers, torrent files); tests shorten it. Set it before the event
    // loop first runs to cover the banner too.
    void setShopStallMs(int ms);

    // While set, saveSettings() writes nothing (logout, options reset).
    bool isSettingsSaveBlocked() const { return settingsSaveBlocked; }

    // The saves of a close (torrent state, settings), for a process that ends without the
    // window closing (the display went away). The keyring is left alone: its job needs the
    // event loop.
    void saveBeforeExit();
    // Whether the desktop shows a system tray now; without one the window is the client's home.
    bool hasTray() const { return trayCheck(); }
    // Replaces the question asked of the desktop (a platform without a tray to speak of).
    void setTrayCheck(std::function<bool()> check) { trayCheck = std::move(check); }

public slots:
    // Appends "HH:MM:SS>> text" to the console; every subsystem logs through it.
    void writeToConsole(QString text);

private slots:
    void openTorrentView();
    void refresh();
    void openTorrent();
    void logIn();
    void logout();
    void auth(QNetworkReply *reply);
    void hideWindow();
    void showWindow();
    void iconActivated(QSystemTrayIcon::ActivationReason reason);
    void openBanner();
    void openUrl(QNetworkReply *reply);
    void getBanner(QNetworkReply *reply);
    void openLumo();
    void listButtonClicked();
    void listCancelAndDeleteClicked();
    void saveSettings();
    void loadSettings();
    void saveTorrentState();
    void setDownLimit(int kBps);
    void setDownloadUploadLimitTimerTimeout();
    void winInstallerStated();
    void winInstallerError(QProcess::ProcessError error);
    void winInstallerFinished(int exitCode, QProcess::ExitStatus exitStatus);
    void filterList(QString text);
    void filterCombo(QString option);
    void updateList();
    void loadNewGames(QNetworkReply *reply);
    void addTorrentToSession(QNetworkReply *reply);
    void restart();
    void on_maxConnectionsSpin_valueChanged(int count);
    void on_maxHalfConnectionsSpin_valueChanged(int count);
    void on_maxUploadsSpin_valueChanged(int count);
    void on_uploadLimitSpin_valueChanged(int kBps);
    void on_reportBugButtton_clicked();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    // The reply to a sign-in request sent for email with password.
    void signInReplyRead(const SignInReply &answer, const QString &email,
                         const QString &password);
    void finishLibraryBatch();
    void libraryBatchEndStep();
    // signInAccount: the account of a sign-in, whose cache directories are made; empty for a
    // catalogue refresh.
    void readSignInReply(QNetworkReply *reply, const QString &signInAccount,
                         std::function<void(const SignInReply &)> done);
    using ReplySlot = void (MainWindow::*)(QNetworkReply *);

    void createTray();
    // Shop requests on networkManager; each reply goes to the slot of its own request.
    // The sign-in and refresh posts carry the limits of a sign-in reply.
    QNetworkReply *postRequest(const QString &url, const QByteArray &body, ReplySlot slot);
    void getRequest(const QString &url, const RequestLimits &limits, ReplySlot slot);
    RequestLimits shopLimits(qint64 maxBytes) const;
    void showSignedInLayout();
    // How a catalogue merge changes the list; the sign-in merge's console lines are translated.
    CatalogueMerge::Target catalogueTarget(bool translatedLines);
    // The games merged into the list in slices: at sign-in, or as a catalogue refresh.
    void queueMerge(const QList<CatalogueGame> &games, bool atSignIn);
    QList<SavedGame> savedLibrary() const;
    // The settings, and with keyring the password to the keyring (started, not waited for).
    void saveSettings(bool keyring);
    // The settings store's line about a damaged file, once.
    void tellSettingsDamage();
    // The keyring's answer at start: fills the empty password field, then signs in
    // automatically when the options allow it.
    void rememberedPasswordRead(const QString &password);
    void refreshInstallState(GameEntry *entry);

    Ui::MainWindow *ui;
    TorrentSession *torrentSession = nullptr;
    QTimer *refreshTimer = nullptr;
    QTimer *saveSettingsTimer = nullptr;
    QTimer *updateListTimer = nullptr;
    QTimer *loginTimer = nullptr;
    QTimer *reportTimer = nullptr;
    QVBoxLayout *listLayout = nullptr;
    QNetworkAccessManager *networkManager = nullptr;
    QNetworkAccessManager *bannerManager = nullptr;
    WindowDrag drag;
    QSystemTrayIcon *trayIcon = nullptr;
    QMenu *trayIconMenu = nullptr;
    QAction *minimizeAction = nullptr;
    QAction *restoreAction = nullptr;
    QAction *quitAction = nullptr;
    QUrl bannerLink;
    bool bannerShown = false;
    EntryRequests *entryRequests = nullptr;
    GameList *games = nullptr;  // the game entries and their order and filter
    GameTransfers *transfers = nullptr;  // the entries' downloads over torrentSession
    OptionDialog *optionDialog = nullptr;
    GameInstaller *installer = nullptr;  // the entries' installers and game starts
    CompletionNotices *notices = nullptr;  // tray messages of games finished out of sight
    DesktopNotifications *desktopNotices = nullptr;  // the same messages without a tray
    // Asked each time: a tray host may come or go while the client runs.
    std::function<bool()> trayCheck = &QSystemTrayIcon::isSystemTrayAvailable;
    int userId = 0;
    int platform = 0;           // 0 Windows, 1 macOS: which installers the client runs
    ReportingService reportingService;

    bool settingsSaveBlocked = false;
    // The options of the settings store; the options dialog holds the four that the user sets.
    StoredOptions options;
    // One store for the window's life: it remembers what it wrote last.
    SettingsStore settingsStore;
    PasswordStore passwordStore;
    std::function<void()> restartAction;
    // The saved library is restored by the first successful sign-in only; until then a save
    // keeps the stored library as it is.
    bool libraryLoaded = false;
    bool libraryRestoreQueued = false;
    bool signedIn = false;
    // What the signed-in window grew by to make room for the console and torrent panel; it
    // gives it back when the panel is hidden.
    int torrentViewGrowth = 0;
    // Saved and signed-in games become entries a slice at a time, so that a large library
    // does not freeze the window; the list is put in order once the queue is empty.
    SlicedQueue *libraryBuild = nullptr;
    // Ends a batch of libraryBuild in slices.
    SlicedQueue *batchEnd = nullptr;
    int batchEndsDue = 0;
    QThreadPool *replyReader = nullptr;
    SignInRetry *signInRetry = nullptr;
    int shopStallMs = RequestLimits().stallMs;
};
