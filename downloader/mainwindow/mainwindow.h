#pragma once

#include <QMainWindow>
#include <QPoint>
#include <QSystemTrayIcon>

class GameList;
class QAction;
class QMenu;
class QNetworkAccessManager;
class QTimer;
class QVBoxLayout;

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
    explicit MainWindow(QWidget *parent = nullptr);
    ~MainWindow() override;

    // The process-wide window, for the dialogs and services that report to it.
    static MainWindow *instance();

    GameList *gameList() const { return games; }

public slots:
    // Appends "HH:MM:SS>> text" to the console; every subsystem logs through it.
    void writeToConsole(QString text);

private slots:
    void openTorrentView();
    // Status refresh, torrent adding and sign-in slots come here, in that order.
    void hideWindow();
    void showWindow();
    void iconActivated(QSystemTrayIcon::ActivationReason reason);
    // Banner slots come here.
    void openLumo();
    // Game actions, settings, torrent state, limits and installer slots come here.
    void filterList(QString text);
    void filterCombo(QString option);
    // Catalogue and torrent adding slots come here.
    void restart();
    // The torrent panel's spin box slots and the bug report slot come here.

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void createTray();

    Ui::MainWindow *ui;
    QTimer *refreshTimer = nullptr;
    QTimer *saveSettingsTimer = nullptr;
    QTimer *updateListTimer = nullptr;
    QTimer *loginTimer = nullptr;
    QTimer *reportTimer = nullptr;
    QVBoxLayout *listLayout = nullptr;
    QNetworkAccessManager *networkManager = nullptr;
    QPoint dragPosition;
    QSystemTrayIcon *trayIcon = nullptr;
    QMenu *trayIconMenu = nullptr;
    QAction *minimizeAction = nullptr;
    QAction *restoreAction = nullptr;
    QAction *quitAction = nullptr;
    GameList *games = nullptr;  // the game entries and their order and filter
    int platform = 0;           // 0 Windows, 1 macOS: which installers the client runs
};
