#include "mainwindow.h"
#include "ui_mainwindow.h"

#include "consoleline.h"

#include "app/restart.h"
#include "library/gamelist.h"

#include "edition.h"

#include <QAction>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QFontDatabase>
#include <QMenu>
#include <QMouseEvent>
#include <QMovie>
#include <QNetworkAccessManager>
#include <QTime>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

namespace {

MainWindow *theWindow = nullptr;

const QString appIcon = QStringLiteral(":/international/ikonka.png");

} // namespace

MainWindow::MainWindow(QWidget *parent)
    : QMainWindow(parent), ui(new Ui::MainWindow)
{
    ui->setupUi(this);
    theWindow = this;
    // The report address is set here once reporting exists.

    setAttribute(Qt::WA_TranslucentBackground);
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint);

    listLayout = new QVBoxLayout(ui->scrollAreaWidgetContents_2);
    games = new GameList(ui->scrollAreaWidgetContents_2, listLayout, ui->spacerWidget, this);
    games->setAccountEmailProvider([this] { return ui->mLogin->text(); });

    ui->mPass->setEchoMode(QLineEdit::Password);

    // Signed out: only the top bar with logo, minimise and close, and the sign-in panel.
    ui->widget_2->hide();
    ui->lumoBtn->hide();
    ui->scrollArea->hide();
    ui->widget_5->hide();
    ui->label_7->hide();
    ui->pushButton->hide();
    ui->optionBtn->hide();
    setMinimumSize(350, 320);
    setMaximumSize(350, 320);
    setStatusBar(nullptr);

    createTray();

    auto *preloader = new QMovie(QStringLiteral(":/international/progress_circle3.gif"),
                                 QByteArray(), this);
    ui->label_7->setMovie(preloader);
    preloader->start();

    // The options dialog is created here once it exists.

    for (const char *font : {":/fonty/TitilliumText25L.otf", ":/fonty/TitilliumMaps29L001.otf",
                             ":/fonty/TitilliumMaps29L.otf"})
        QFontDatabase::addApplicationFont(QString::fromLatin1(font));

    networkManager = new QNetworkAccessManager(this);

    // The torrent session is created and configured here once it exists.

    refreshTimer = new QTimer(this);
    refreshTimer->setObjectName(QStringLiteral("refreshTimer"));
    refreshTimer->start(500);
    saveSettingsTimer = new QTimer(this);
    saveSettingsTimer->setObjectName(QStringLiteral("saveSettingsTimer"));
    updateListTimer = new QTimer(this);
    updateListTimer->setObjectName(QStringLiteral("updateListTimer"));
    loginTimer = new QTimer(this);
    loginTimer->setObjectName(QStringLiteral("loginTimer"));
    reportTimer = new QTimer(this);
    reportTimer->setObjectName(QStringLiteral("reportTimer"));

    // The banner is requested here once it exists.

    connect(ui->torrentBtn, &QPushButton::clicked, this, &MainWindow::openTorrentView);
    connect(ui->pushButton_2, &QPushButton::clicked, this, &MainWindow::close);
    connect(ui->pushButton_3, &QPushButton::clicked, this, &MainWindow::hideWindow);
    connect(trayIcon, &QSystemTrayIcon::activated, this, &MainWindow::iconActivated);
    connect(ui->lumoBtn, &QPushButton::clicked, this, &MainWindow::openLumo);
    connect(ui->filterEdit, &QLineEdit::textChanged, this, &MainWindow::filterList);
    connect(ui->comboBox, &QComboBox::currentTextChanged, this, &MainWindow::filterCombo);

    ui->reportBugButtton->hide();
    ui->logoutBtn->hide();
    ui->logBtn->setFocus();

    // The options are read and the automatic sign-in started here once they exist.

    platform = 0;
    games->setPlatform(platform);
}

MainWindow::~MainWindow()
{
    // The settings are saved here first once they exist.
    reportTimer->stop();
    delete reportTimer;
    reportTimer = nullptr;
    delete ui;
    if (theWindow == this)
        theWindow = nullptr;
}

MainWindow *MainWindow::instance()
{
    return theWindow;
}

void MainWindow::createTray()
{
    minimizeAction = new QAction(tr("Minimalizuj"), this);
    minimizeAction->setObjectName(QStringLiteral("minimizeAction"));
    connect(minimizeAction, &QAction::triggered, this, &MainWindow::hideWindow);
    restoreAction = new QAction(tr("Przywróć"), this);
    restoreAction->setObjectName(QStringLiteral("restoreAction"));
    connect(restoreAction, &QAction::triggered, this, &MainWindow::showWindow);
    quitAction = new QAction(tr("&Zamknij"), this);
    quitAction->setObjectName(QStringLiteral("quitAction"));
    connect(quitAction, &QAction::triggered, this, &MainWindow::close);

    trayIconMenu = new QMenu(this);
    trayIconMenu->setObjectName(QStringLiteral("trayIconMenu"));
    trayIconMenu->addAction(minimizeAction);
    trayIconMenu->addAction(restoreAction);
    trayIconMenu->addSeparator();
    trayIconMenu->addAction(quitAction);
    restoreAction->setEnabled(false);

    trayIcon = new QSystemTrayIcon(this);
    trayIcon->setObjectName(QStringLiteral("trayIcon"));
    trayIcon->setContextMenu(trayIconMenu);
    const QIcon icon(appIcon);
    trayIcon->setIcon(icon);
    setWindowIcon(icon);
    trayIcon->setToolTip(QStringLiteral("Vyx Downloader"));
    trayIcon->show();
}

void MainWindow::writeToConsole(QString text)
{
    ui->console->appendPlainText(consoleLine(QTime::currentTime(), text));
}

void MainWindow::openTorrentView()
{
    if (ui->torrenGroup->isVisible())
        ui->widget_2->hide();
    else
        ui->widget_2->show();
}

void MainWindow::hideWindow()
{
    writeToConsole(tr("Chowam okno główne"));
    minimizeAction->setEnabled(false);
    restoreAction->setEnabled(true);
    hide();
}

void MainWindow::showWindow()
{
    minimizeAction->setEnabled(true);
    restoreAction->setEnabled(false);
    showNormal();
}

void MainWindow::iconActivated(QSystemTrayIcon::ActivationReason reason)
{
    if (reason != QSystemTrayIcon::DoubleClick && reason != QSystemTrayIcon::Trigger)
        return;
    showWindow();
    activateWindow();
}

void MainWindow::openLumo()
{
    QDesktopServices::openUrl(
        QUrl(QStringLiteral("http://") + currentEdition().shopHost + QLatin1Char('/')));
}

void MainWindow::filterList(QString text)
{
    writeToConsole(QStringLiteral("Filtruje liste gier za pomoca tekstu- ") + text);
    games->filter(text, ui->comboBox->currentText());
}

void MainWindow::filterCombo(QString option)
{
    writeToConsole(QStringLiteral("Filtruje liste gier za pomoca opcji - ") + option);
    games->filter(ui->filterEdit->text(), option);
}

void MainWindow::restart()
{
    // The loop ends first; the new instance waits for this one to release its lock.
    QCoreApplication::quit();
    Restart::startNewInstance(QCoreApplication::arguments());
}

void MainWindow::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QMainWindow::mousePressEvent(event);
        return;
    }
    dragPosition = event->globalPosition().toPoint() - frameGeometry().topLeft();
    event->accept();
}

void MainWindow::mouseMoveEvent(QMouseEvent *event)
{
    if (!(event->buttons() & Qt::LeftButton)) {
        QMainWindow::mouseMoveEvent(event);
        return;
    }
    move(event->globalPosition().toPoint() - dragPosition);
    event->accept();
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    // The torrent state is saved here once the torrent engine exists.
    QMainWindow::closeEvent(event);
    // Closing a window that sits hidden in the tray does not count as the last window
    // closing, so the loop is ended here: closing this window always ends the program.
    if (event->isAccepted())
        QCoreApplication::quit();
}

void MainWindow::changeEvent(QEvent *event)
{
    QMainWindow::changeEvent(event);
    if (event->type() != QEvent::WindowStateChange) {
        event->accept();
        return;
    }
    // Minimising sends the window to the tray; the tray menu keeps its state on this path.
    if (isMinimized()) {
        QTimer::singleShot(10, this, &QWidget::hide);
        event->ignore();
    }
}
