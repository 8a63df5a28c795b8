#include "mainwindow.h"
#include "ui_mainwindow.h"

#include "completionnotices.h"
#include "consoleline.h"
#include "desktopnotifications.h"
#include "gametransfers.h"

#include "http/httpdownloadstatusdialog.h"
#include "http/httptransfer.h"
#include "install/gameinstaller.h"
#include "library/gameentry.h"
#include "library/gamelist.h"
#include "options/defaultfolder.h"
#include "options/optiondialog.h"
#include "shop/accountcache.h"
#include "shop/bannerpage.h"
#include "shop/cataloguemerge.h"
#include "shop/entryrequests.h"
#include "gamelisttarget.h"
#include "shop/shopaddress.h"
#include "shop/shoprequest.h"
#include "shop/signinform.h"
#include "shop/signinreply.h"
#include "shop/signinretry.h"
#include "slicedqueue.h"
#include "torrent/torrentsession.h"

#include <QAction>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDebug>
#include <QDesktopServices>
#include <QFontDatabase>
#include <QIcon>
#include <QImage>
#include <QMenu>
#include <QFile>
#include <QMessageBox>
#include <QMouseEvent>
#include <QMovie>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPixmap>
#include <QPromise>
#include <QFuture>
#include <QThreadPool>
#include <QScreen>
#include <QTime>
#include <QTimer>

#include <memory>
#include <QUrl>
#include <QVBoxLayout>

namespace {

const QString appIcon = QStringLiteral(":/international/ikonka.png");

constexpr int saveSettingsPeriodMs = 3000;
constexpr int updateListPeriodMs = 1200000;
constexpr int loginWatchdogMs = 10000;
// The report timer's first period; the reporting service sets the later ones.
constexpr int firstReportPeriodMs = 60000;

// The shop's answer to a sign-in or a catalogue refresh lists every game of the account: a
// library of tens of thousands of games stays well below this.
constexpr qint64 maxSignInReplyBytes = 64 * 1024 * 1024;
// The banner page is a fragment of HTML, its image one picture the width of the list.
constexpr qint64 maxBannerPageBytes = 256 * 1024;
constexpr qint64 maxBannerImageBytes = 4 * 1024 * 1024;
// The account a sign-in request was sent for, kept on its reply.
constexpr char signInAccountProperty[] = "signInAccount";
constexpr char signInPasswordProperty[] = "signInPassword";

constexpr int signedInWidth = 832;
constexpr int signedInMinHeight = 600;
constexpr int signedInMaxHeight = 16000;

} // namespace

MainWindow::MainWindow(std::function<void()> restartAction, QWidget *parent)
    : QMainWindow(parent), ui(new Ui::MainWindow), restartAction(std::move(restartAction))
{
    ui->setupUi(this);
    reportingService.setReportUrl(ReportingService::defaultReportUrl());
    reportingService.setAccountEmail([this] { return accountEmail(); });

    setAttribute(Qt::WA_TranslucentBackground);
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint);

    listLayout = new QVBoxLayout(ui->scrollAreaWidgetContents_2);
    games = new GameList(ui->scrollAreaWidgetContents_2, listLayout, ui->spacerWidget, this);
    games->setAccountEmailProvider([this] { return ui->mLogin->text(); });
    // Covers, the torrent files of the HTTP details and the game pages of all entries.
    entryRequests = new EntryRequests(nullptr, this);
    connect(games, &GameList::gameEntryCreated, entryRequests, &EntryRequests::watch);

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

    optionDialog = new OptionDialog(settingsStore, &passwordStore, this);
    optionDialog->setAttribute(Qt::WA_TranslucentBackground);
    optionDialog->setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    optionDialog->setReportingService(&reportingService);

    for (const char *font : {":/fonty/TitilliumText25L.otf", ":/fonty/TitilliumMaps29L001.otf",
                             ":/fonty/TitilliumMaps29L.otf"})
        QFontDatabase::addApplicationFont(QString::fromLatin1(font));

    networkManager = new QNetworkAccessManager(this);

    torrentSession = new TorrentSession(TorrentSessionOptions{}, this);
    torrentSession->setObjectName(QStringLiteral("torrentSession"));
    transfers = new GameTransfers(torrentSession, games, networkManager, this, this);
    transfers->setObjectName(QStringLiteral("gameTransfers"));
    transfers->setConsole([this](const QString &line) { writeToConsole(line); });
    // A default folder removed since it was chosen leads the chooser to what is left of it.
    transfers->setDefaultDirectory(
        [this] { return DefaultFolder::startingPoint(optionDialog->defaultDirectory()); });
    transfers->setRateSink(&reportingService);
    transfers->setAccountDirectory([this] { return AccountCache::accountCacheDir(accountEmail()); });
    // Torrent files are shop requests like any other; the reply comes back to its own slot.
    transfers->setTorrentRequest([this](const QString &url) {
        getRequest(url, transfers->torrentFileLimits(), &MainWindow::addTorrentToSession);
    });
    transfers->setPanel({ui->uploadVal, ui->currentDownload, ui->connectionsVal, ui->uploadsVal,
                         ui->peersVal});
    installer = new GameInstaller(this, this);
    connect(games, &GameList::installStateRequested, installer, &GameInstaller::showInstallState);
    installer->setObjectName(QStringLiteral("gameInstaller"));
    installer->setConsole([this](const QString &line) { writeToConsole(line); });
    // Each installer process reports to the window's slots, which find it as the sender.
    installer->setProcessWatcher([this](QProcess *process) {
        connect(process, &QProcess::finished, this, &MainWindow::winInstallerFinished);
        connect(process, &QProcess::errorOccurred, this, &MainWindow::winInstallerError);
        connect(process, &QProcess::started, this, &MainWindow::winInstallerStated);
    });
    transfers->setInstaller([this](GameEntry *entry) { installer->installClicked(entry); });
    transfers->setLauncher([this](GameEntry *entry) { installer->launchClicked(entry); });
    transfers->setInstallStateCheck([this](GameEntry *entry) { refreshInstallState(entry); });
    transfers->setInstallPass([this](bool held) { installer->holdFileChecks(held); });
    // Every entry's buttons reach the game action slots, which find the entry as the sender.
    connect(games, &GameList::gameEntryAdded, this, [this](GameEntry *entry) {
        connect(entry, &GameEntry::buttonClicked, this, &MainWindow::listButtonClicked);
        connect(entry, &GameEntry::cancelAndDeleteClicked, this,
                &MainWindow::listCancelAndDeleteClicked);
        // The window makes the HTTP status dialogs: one per game, shown by "Szczegóły".
        connect(entry, &GameEntry::httpDetailsRequested, this, [this, entry] {
            HttpDownloadStatusDialog::open(entry->httpTransfer(), entry->gameTitle(), this);
        });
        connect(entry->httpTransfer(), &HttpTransfer::downloaded, this, [this, entry] {
            entry->updatePlatformInfo(true, platform);
            notices->gameDownloaded(entry->gameTitle());
        });
    });

    libraryBuild = new SlicedQueue(this);
    replyReader = new QThreadPool(this);
    replyReader->setMaxThreadCount(1);
    // Its steps (a sort of the whole list) take up to a slice of their own: one a turn.
    batchEnd = new SlicedQueue(this, 1);
    connect(libraryBuild, &SlicedQueue::started, games, &GameList::beginBatch);
    connect(libraryBuild, &SlicedQueue::drained, this, &MainWindow::finishLibraryBatch);
    connect(batchEnd, &SlicedQueue::drained, this, [this] {
        // One end for every batch of libraryBuild finished meanwhile.
        for (; batchEndsDue > 0; --batchEndsDue)
            games->endBatch();
    });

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
    // The bug report dialog starts it again with the interval it has, also before the first
    // sign-in: never one of 0 ms, which would tick on every turn of the event loop.
    reportTimer->setInterval(firstReportPeriodMs);

    bannerManager = new QNetworkAccessManager(this);
    bannerManager->setObjectName(QStringLiteral("bannerManager"));
    // An edition the shop does not serve has no banner page. Asked for once the event loop
    // runs, with the limits the window has by then.
    if (const QString page = ShopAddress::bannerPageUrl(); !page.isEmpty()) {
        QTimer::singleShot(0, this, [this, page] {
            ShopRequest::get(bannerManager, page, shopLimits(maxBannerPageBytes), this,
                             [this](QNetworkReply *reply) { openUrl(reply); });
        });
    }

    connect(loginTimer, &QTimer::timeout, this, &MainWindow::logIn);
    reportingService.setReportTimer(reportTimer);
    connect(ui->logBtn, &QPushButton::clicked, this, &MainWindow::logIn);

    connect(ui->torrentBtn, &QPushButton::clicked, this, &MainWindow::openTorrentView);
    connect(ui->mPass, &QLineEdit::returnPressed, this, &MainWindow::logIn);
    connect(ui->pushButton_2, &QPushButton::clicked, this, &MainWindow::close);
    connect(ui->pushButton_3, &QPushButton::clicked, this, &MainWindow::hideWindow);
    connect(trayIcon, &QSystemTrayIcon::activated, this, &MainWindow::iconActivated);
    // A game that finishes while the window is out of sight is told through the tray, or where
    // the desktop has none through its notification service; a click on the message brings the
    // window back.
    notices = new CompletionNotices(this);
    notices->setObjectName(QStringLiteral("completionNotices"));
    notices->setWindowShown([this] { return isVisible() && !isMinimized(); });
    desktopNotices = new DesktopNotifications(windowTitle(), this);
    connect(notices, &CompletionNotices::messageDue, this,
            [this](const QString &title, const QString &text) {
                if (hasTray())
                    trayIcon->showMessage(title, text, windowIcon());
                else
                    desktopNotices->show(title, text);
            });
    connect(desktopNotices, &DesktopNotifications::activated, this,
            [this] { iconActivated(QSystemTrayIcon::Trigger); });
    connect(transfers, &GameTransfers::gameDownloaded, notices, &CompletionNotices::gameDownloaded);
    connect(installer, &GameInstaller::gameInstalled, notices, &CompletionNotices::gameInstalled);
    connect(trayIcon, &QSystemTrayIcon::messageClicked, this,
            [this] { iconActivated(QSystemTrayIcon::Trigger); });
    connect(ui->pushButton, &QPushButton::clicked, this, &MainWindow::openBanner);
    connect(ui->lumoBtn, &QPushButton::clicked, this, &MainWindow::openLumo);
    connect(refreshTimer, &QTimer::timeout, this, &MainWindow::refresh);
    connect(ui->optionBtn, &QPushButton::clicked, optionDialog, &OptionDialog::showOptions);
    connect(saveSettingsTimer, &QTimer::timeout, this, qOverload<>(&MainWindow::saveSettings));
    connect(optionDialog, &OptionDialog::newLimit, this, &MainWindow::setDownLimit);
    connect(ui->filterEdit, &QLineEdit::textChanged, this, &MainWindow::filterList);
    connect(ui->comboBox, &QComboBox::currentTextChanged, this, &MainWindow::filterCombo);
    connect(updateListTimer, &QTimer::timeout, this, &MainWindow::updateList);
    connect(optionDialog, &OptionDialog::optionsClosed, this, qOverload<>(&MainWindow::saveSettings));
    connect(optionDialog, &OptionDialog::restartDownloader, this, &MainWindow::restart);
    connect(optionDialog, &OptionDialog::resetConfirmed, this, [this] { settingsSaveBlocked = true; });
    connect(ui->logoutBtn, &QPushButton::clicked, this, &MainWindow::logout);
    connect(ui->listRefreshBtn, &QPushButton::clicked, this, &MainWindow::updateList);

    ui->reportBugButtton->hide();
    ui->logoutBtn->hide();
    ui->logBtn->setFocus();

    // A failed attempt is followed by the next one after a pause (see SignInRetry).
    signInRetry = new SignInRetry(this);
    connect(signInRetry, &SignInRetry::retryDue, this, &MainWindow::logIn);

    // The periodic save of a large library must not hold up the window.
    settingsStore.setWritesInBackground(true);
    options = settingsStore.readOptions();
    tellSettingsDamage();
    // The slider hands the saved download limit to the session at once.
    optionDialog->setDownloadLimit(options.downLimit);
    optionDialog->setDefaultDirectory(options.defaultDir);
    optionDialog->setAutoLogin(options.autoLog);
    optionDialog->setRememberPassword(options.rememberPass);
    if (optionDialog->rememberPassword())
        ui->mLogin->setText(options.login);
    // The keyring answers when it can: the window does not wait for it.
    if (options.passwordRemovalOwed) {
        // A logout could not remove the remembered password; it goes now, unseen.
        passwordStore.forgetAsync(this, [this](bool removed) {
            if (removed)
                options.passwordRemovalOwed = false;
        });
    } else if (optionDialog->rememberPassword()) {
        const QString legacy = settingsStore.legacyPassword();
        passwordStore.readAsync(this, [this, legacy](std::optional<QString> password) {
            rememberedPasswordRead(password && !password->isEmpty() ? *password : legacy);
        });
    }

    platform = GameInstaller::clientPlatform();
    games->setPlatform(platform);
    installer->setPlatform(platform);
    HttpDownloadStatusDialog::setEnvironment(
        {[this] { return options.defaultDir; }, {}, [this](const QString &line) {
             writeToConsole(line);
         }});
}

MainWindow::~MainWindow()
{
    // The keyring was given the password at close (closeEvent); no keyring job starts here.
    saveSettings(false);
    reportTimer->stop();
    delete reportTimer;
    reportTimer = nullptr;
    delete ui;
}

QString MainWindow::accountEmail() const
{
    return ui->mLogin->text();
}

void MainWindow::setShopStallMs(int ms)
{
    shopStallMs = ms;
    transfers->setStallMs(ms);
    entryRequests->setStallMs(ms);
}

RequestLimits MainWindow::shopLimits(qint64 maxBytes) const
{
    RequestLimits limits = ShopRequest::limits(maxBytes);
    limits.stallMs = shopStallMs;
    return limits;
}

QNetworkReply *MainWindow::postRequest(const QString &url, const QByteArray &body,
                                       ReplySlot slot)
{
    writeToConsole(QStringLiteral("Wysylam post na ") + url);
    qDebug().noquote() << ShopRequest::postTrace(url, body);
    return ShopRequest::post(networkManager, url, body, shopLimits(maxSignInReplyBytes), this,
                             [this, slot](QNetworkReply *reply) { (this->*slot)(reply); });
}

void MainWindow::getRequest(const QString &url, const RequestLimits &limits, ReplySlot slot)
{
    ShopRequest::get(networkManager, url, limits, this,
                     [this, slot](QNetworkReply *reply) { (this->*slot)(reply); });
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
    if (ui->torrenGroup->isVisible()) {
        ui->widget_2->hide();
        if (torrentViewGrowth > 0)
            resize(width(), qMax(minimumHeight(), height() - torrentViewGrowth));
        torrentViewGrowth = 0;
        return;
    }
    const int listBefore = ui->scrollArea->height();
    ui->widget_2->show();
    // The signed-in window grows by what the panel takes from the list (as far as the screen
    // and its largest height allow), so that neither the panel's lines nor the list are
    // squeezed together. A few more looks take what is still missing once the panel's wrapped
    // lines have settled.
    if (!signedIn || torrentViewGrowth > 0)
        return;
    int limit = maximumHeight();
    if (const QScreen *shown = screen())
        limit = qMin(limit, qMax(height(), shown->availableGeometry().bottom() - frameGeometry().top()));
    const int startHeight = height();
    for (int look = 0; look < 4; ++look) {
        layout()->activate();
        QWidget *panel = ui->widget_2;
        const int squeezed = panel->hasHeightForWidth()
            ? qMax(0, panel->heightForWidth(panel->width()) - panel->height()) : 0;
        const int missing = listBefore - ui->scrollArea->height() + squeezed;
        if (missing <= 0 || height() >= limit)
            break;
        resize(width(), qMin(limit, height() + missing));
    }
    torrentViewGrowth = height() - startHeight;
}

void MainWindow::refresh()
{
    transfers->refresh();
}

void MainWindow::openTorrent()
{
    transfers->openTorrent();
}

void MainWindow::logIn()
{
    loginTimer->start(loginWatchdogMs);
    writeToConsole(tr("Loguje się"));
    ui->logBtn->hide();
    ui->label_7->show();
    // The account is the one this request is sent for, whatever the fields hold by its reply.
    const QString email = ui->mLogin->text();
    const QString password = ui->mPass->text();
    QNetworkReply *reply = postRequest(ShopAddress::loginUrl(),
                                       SignInForm::loginPostData(email, password),
                                       &MainWindow::auth);
    reply->setProperty(signInAccountProperty, email);
    reply->setProperty(signInPasswordProperty, password);
}

void MainWindow::rememberedPasswordRead(const QString &password)
{
    // What the user typed meanwhile, or a sign-in already under way, wins.
    if (password.isEmpty() || !ui->mPass->text().isEmpty() || signedIn || loginTimer->isActive())
        return;
    ui->mPass->setText(password);
    if (optionDialog->autoLogin() && !ui->mLogin->text().isEmpty())
        logIn();
}

void MainWindow::logout()
{
    QMessageBox box(QMessageBox::Warning, QStringLiteral("Downloader"),
                    tr("Czy na pewno chcesz się wylogować?"));
    box.setObjectName(QStringLiteral("logoutBox"));
    QPushButton *ok = box.addButton(tr("OK"), QMessageBox::AcceptRole);
    QPushButton *cancel = box.addButton(tr("Anuluj"), QMessageBox::RejectRole);
    box.exec();
    if (box.clickedButton() == ok) {
        settingsSaveBlocked = true;
        qDebug() << "reset";
        // Owed until the keyring says it is gone: a removal that fails is done by the next start.
        settingsStore.forgetLogin(true);
        passwordStore.forgetAsync(this, [this](bool removed) {
            if (removed)
                settingsStore.forgetLogin(false);
            restart();
        });
    } else if (box.clickedButton() == cancel) {
        qDebug() << "anuluj";
    }
}

void MainWindow::auth(QNetworkReply *reply)
{
    loginTimer->stop();
    qDebug().noquote() << QStringLiteral("  Error code: ") + QString::number(reply->error());
    qDebug().noquote() << QStringLiteral("Error string: ") + reply->errorString();
    if (reply->error() != QNetworkReply::NoError) {
        // An attempt left over from before the sign-in does not start another one.
        if (!signedIn) {
            writeToConsole(tr("Logowanie nie powiodło się - ") + RequestRules::describe(reply));
            signInRetry->scheduleAfterError();
        }
        return;
    }
    signInRetry->reset();

    writeToConsole(QStringLiteral("Autoryzuje"));
    const QString email = reply->property(signInAccountProperty).toString();
    const QString password = reply->property(signInPasswordProperty).toString();
    readSignInReply(reply, email, [this, email, password](const SignInReply &answer) {
        signInReplyRead(answer, email, password);
    });
}

void MainWindow::signInReplyRead(const SignInReply &answer, const QString &email,
                                 const QString &password)
{
    ui->reportBugButtton->show();

    // Signed in, only a reply for the same account merges its catalogue.
    if (signedIn && email != accountEmail()) {
        qDebug() << "a sign-in reply for another account ignored";
        return;
    }
    // The shop names the account it signed in; a reply for another one signs in nobody.
    if (answer.isSignedIn() && !answer.mail.isEmpty()
        && answer.mail.compare(email, Qt::CaseInsensitive) != 0) {
        writeToConsole(tr("Sklep potwierdził inne konto niż podane - ") + answer.mail);
        if (!signedIn) {
            ui->logBtn->show();
            ui->label_7->hide();
        }
        return;
    }

    if (answer.isSignedIn()) {
        writeToConsole(tr("Zalogowano"));
        // Whatever was typed into the fields meanwhile, the account is the one signed in: the
        // list, the saved login and the refreshes are its own.
        ui->mLogin->setText(email);
        ui->mPass->setText(password);
        // A later successful reply merges the catalogue only: the library is restored once.
        if (!libraryLoaded && !libraryRestoreQueued)
            loadSettings();
        signedIn = true;
        saveSettingsTimer->start(saveSettingsPeriodMs);
        updateListTimer->start(updateListPeriodMs);
        reportTimer->start(firstReportPeriodMs);
        showSignedInLayout();
        move(settingsStore.readOptions().windowPosition());
        setMaximumSize(signedInWidth, signedInMaxHeight);
        setMinimumSize(signedInWidth, signedInMinHeight);
        userId = answer.userId;
        qDebug().noquote() << QStringLiteral("USERID = ") + QString::number(userId);
        reportingService.setUserId(userId);
        qDebug().noquote() << QStringLiteral("REPORT URL = ") + reportingService.reportUrl();
        ui->uploadLimitSpin->setValue(answer.limits.uploadRateLimit);
        ui->maxUploadsSpin->setValue(answer.limits.maxUploads);
        ui->maxConnectionsSpin->setValue(answer.limits.maxConnections);
        ui->maxHalfConnectionsSpin->setValue(answer.limits.maxHalfOpenConnections);
        queueMerge(answer.games, true);
    } else if (answer.isRefused()) {
        writeToConsole(tr("Błędny login lub hasło"));
        QMessageBox::warning(this, tr("Blad logowania"), tr("Bledny login lub haslo"));
        ui->logBtn->show();
        ui->label_7->hide();
    } else if (!signedIn) {
        // A reply that says neither (not the shop's XML at all): the user may try again.
        writeToConsole(tr("Logowanie nie powiodło się - nieznana odpowiedź sklepu"));
        ui->logBtn->show();
        ui->label_7->hide();
    }
}

void MainWindow::showSignedInLayout()
{
    ui->logGroup->hide();
    ui->lumoBtn->show();
    ui->scrollArea->show();
    ui->widget_5->show();
    ui->pushButton->setVisible(bannerShown);
    ui->optionBtn->show();
    ui->logoutBtn->show();
}

void MainWindow::hideWindow()
{
    writeToConsole(tr("Chowam okno główne"));
    // Without a tray a hidden window could not be brought back: it goes to the task bar.
    if (!hasTray()) {
        showMinimized();
        return;
    }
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

void MainWindow::openBanner()
{
    QDesktopServices::openUrl(bannerLink);
}

void MainWindow::openUrl(QNetworkReply *reply)
{
    if (reply->error() != QNetworkReply::NoError) {
        writeToConsole(QStringLiteral("Error: ") + RequestRules::describe(reply));
        return;
    }
    writeToConsole(tr("Pobieram banner"));
    const BannerPage page = BannerPage::read(QString::fromUtf8(reply->readAll()));
    qDebug().noquote() << QStringLiteral("Image Path: ") + page.imagePath;
    if (page.hasImage()) {
        ShopRequest::get(bannerManager,
                         ShopAddress::shopPageUrl(page.imagePath).toString(QUrl::FullyEncoded),
                         shopLimits(maxBannerImageBytes), this,
                         [this](QNetworkReply *image) { getBanner(image); });
        bannerShown = true;
    } else {
        bannerShown = false;
    }
    // Signed out, the 350x320 window has no room for the banner: it would cover the password
    // field and the sign-in button. The signed-in layout shows it from bannerShown.
    ui->pushButton->setVisible(bannerShown && signedIn);
    bannerLink = ShopAddress::shopPageUrl(page.linkPath);
}

void MainWindow::getBanner(QNetworkReply *reply)
{
    if (reply->error() != QNetworkReply::NoError) {
        writeToConsole(QStringLiteral("Error: ") + RequestRules::describe(reply));
        return;
    }
    writeToConsole(tr("Ustawiam banner"));
    const QPixmap banner = QPixmap::fromImage(QImage::fromData(reply->readAll()));
    ui->pushButton->setFlat(true);
    ui->pushButton->setIconSize(banner.size());
    ui->pushButton->setIcon(QIcon(banner));
}

void MainWindow::openLumo()
{
    QDesktopServices::openUrl(QUrl(ShopAddress::shopSiteUrl()));
}

void MainWindow::listButtonClicked()
{
    transfers->actionClicked(games->knownEntry(sender()));
}

void MainWindow::listCancelAndDeleteClicked()
{
    transfers->cancelClicked(games->knownEntry(sender()));
}

void MainWindow::saveSettings()
{
    saveSettings(true);
}

void MainWindow::saveSettings(bool keyring)
{
    if (settingsSaveBlocked) {
        qDebug() << "settings save blocked";
        return;
    }
    options.login = ui->mLogin->text();
    options.downLimit = optionDialog->downloadLimit();
    options.defaultDir = optionDialog->defaultDirectory();
    options.autoLog = optionDialog->autoLogin();
    options.rememberPass = optionDialog->rememberPassword();
    options.winPosX = x();
    options.winPosY = y();
    if (keyring)
        passwordStore.keep(options.rememberPass, ui->mPass->text());
    if (libraryLoaded) {
        const QStringList finished = transfers->takeFinishedResumeFiles();
        settingsStore.save(options, savedLibrary());
        // Needed until the saved library says these games are downloaded.
        if (!finished.isEmpty()) {
            settingsStore.whenWritten([finished] {
                for (const QString &file : finished)
                    QFile::remove(file);
            });
        }
    } else {
        settingsStore.saveKeepingLibrary(options);
    }
    // Written in the background: a failure shows at a later save, which also writes again.
    if (settingsStore.takeNewWriteFailure())
        writeToConsole(tr("Nie można zapisać ustawień - ") + settingsStore.fileName());
    tellSettingsDamage();
}

void MainWindow::tellSettingsDamage()
{
    if (const QString notice = settingsStore.takeDamageNotice(); !notice.isEmpty())
        writeToConsole(notice);
}

QList<SavedGame> MainWindow::savedLibrary() const
{
    QList<SavedGame> library;
    const QList<GameEntry *> entries = games->entriesByCreation();
    library.reserve(entries.size());
    for (const GameEntry *entry : entries) {
        SavedGame game{entry->record(), std::nullopt};
        if (game.record.httpDownloadMode)
            game.httpState = entry->httpDownloadState();
        library.append(std::move(game));
    }
    return library;
}

void MainWindow::loadSettings()
{
    writeToConsole(tr("Wczytuje ustawienia"));
    const QList<SavedGame> library = settingsStore.readLibrary();
    tellSettingsDamage();
    libraryRestoreQueued = true;
    for (const SavedGame &game : library)
        libraryBuild->enqueue([this, game] { games->addGameEntry(game.record, game.httpState); });
    // Until the last saved game is an entry again, a save keeps the stored library.
    libraryBuild->enqueue([this] { libraryLoaded = true; });
}

void MainWindow::saveTorrentState()
{
    transfers->saveTorrentState();
}

void MainWindow::setDownLimit(int kBps)
{
    torrentSession->setDownloadLimitKBps(kBps);
}

void MainWindow::setDownloadUploadLimitTimerTimeout()
{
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

void MainWindow::updateList()
{
    postRequest(ShopAddress::loginUrl(),
                SignInForm::loginPostData(ui->mLogin->text(), ui->mPass->text()),
                &MainWindow::loadNewGames);
    // The install state of downloaded games is looked at again without waiting for the reply.
    const QList<GameEntry *> entries = games->entriesByCreation();
    installer->holdFileChecks(true);
    for (GameEntry *entry : entries) {
        entry->updatePlatformInfo(false, platform);
        if (entry->isDownloaded()) {
            entry->updatePlatformInfo(true, platform);
            refreshInstallState(entry);
        }
    }
    installer->holdFileChecks(false);
}

void MainWindow::loadNewGames(QNetworkReply *reply)
{
    if (reply->error() != QNetworkReply::NoError) {
        // The next refresh comes on time or on the button; the console says why this one failed.
        writeToConsole(tr("Nie udało się odświeżyć listy gier - ")
                       + RequestRules::describe(reply));
        return;
    }
    qDebug() << "XML";
    readSignInReply(reply, QString(), [this](const SignInReply &answer) {
        if (!answer.isSignedIn()) {
            writeToConsole(QStringLiteral("Error: Blad logowania"));
            return;
        }
        queueMerge(answer.games, false);
    });
}

void MainWindow::readSignInReply(QNetworkReply *reply, const QString &signInAccount,
                                 std::function<void(const SignInReply &)> done)
{
    // A large library makes a reply of megabytes: it is decoded, read and kept in the cache
    // on a thread of its own, so the window goes on answering meanwhile. One thread keeps the
    // replies in the order they came.
    auto promise = std::make_shared<QPromise<SignInReply>>();
    QFuture<SignInReply> future = promise->future();
    const QByteArray bytes = reply->readAll();
    // A sign-in makes the directories of the account it was sent for.
    const bool makeCacheDirs = !signInAccount.isEmpty();
    const QString email = signInAccount;
    replyReader->start([promise, bytes, email, makeCacheDirs] {
        promise->start();
        const QString body = QString::fromUtf8(bytes);
        qDebug().noquote() << body;
        promise->addResult(SignInReply::read(body));
        if (makeCacheDirs)
            AccountCache::createCacheDirs(email);
        AccountCache::saveCatalogueCache(body);
        promise->finish();
    });
    future.then(this, [done = std::move(done)](const SignInReply &answer) { done(answer); });
}

void MainWindow::queueMerge(const QList<CatalogueGame> &games, bool atSignIn)
{
    // One game a step, after the games queued before: whether a game is listed already is
    // decided when its turn comes.
    const auto target = std::make_shared<CatalogueMerge::Target>(catalogueTarget(atSignIn));
    const QString email = accountEmail();
    for (const CatalogueGame &game : games) {
        libraryBuild->enqueue([target, email, game, atSignIn] {
            if (atSignIn)
                CatalogueMerge::mergeAtSignIn({game}, email, *target);
            else
                CatalogueMerge::mergeRefresh({game}, email, *target);
        });
    }
}

bool MainWindow::isBuildingLibrary() const
{
    return libraryBuild->isBusy() || batchEnd->isBusy();
}

void MainWindow::finishLibraryBatch()
{
    // Ordering, showing and placing thousands of new entries in one go would hold the window
    // too long: they are ordered and shown in short steps between events, then the batch ends
    // (they are placed). A batch begun meanwhile nests in this one.
    batchEnd->enqueue([this] { libraryBatchEndStep(); });
    ++batchEndsDue;
}

void MainWindow::libraryBatchEndStep()
{
    if (games->batchEndStep())
        batchEnd->enqueue([this] { libraryBatchEndStep(); });
}

void MainWindow::addTorrentToSession(QNetworkReply *reply)
{
    transfers->addTorrentToSession(reply);
}

void MainWindow::winInstallerStated()
{
    installer->installerStarted(qobject_cast<QProcess *>(sender()));
}

void MainWindow::winInstallerError(QProcess::ProcessError error)
{
    installer->installerError(qobject_cast<QProcess *>(sender()), error);
}

void MainWindow::winInstallerFinished(int exitCode, QProcess::ExitStatus exitStatus)
{
    installer->installerFinished(qobject_cast<QProcess *>(sender()), exitCode, exitStatus);
}

void MainWindow::refreshInstallState(GameEntry *entry)
{
    installer->refreshInstallState(entry);
}

CatalogueMerge::Target MainWindow::catalogueTarget(bool translatedLines)
{
    return CatalogueMerge::gameListTarget(games, [this, translatedLines](bool alreadyListed,
                                                                         const QString &title) {
        if (translatedLines) {
            writeToConsole((alreadyListed ? tr("Comm: jest taka gra na liscie ")
                                          : tr("Comm: nie ma gry na liscie "))
                           + title);
        } else {
            writeToConsole(QString::fromUtf8(alreadyListed ? CatalogueMerge::alreadyListedText
                                                           : CatalogueMerge::notListedText)
                           + title);
        }
    });
}

void MainWindow::restart()
{
    if (restartAction)
        restartAction();
    else
        QCoreApplication::quit();
}

void MainWindow::on_maxConnectionsSpin_valueChanged(int count)
{
    torrentSession->setMaxConnections(count);
}

void MainWindow::on_maxHalfConnectionsSpin_valueChanged(int count)
{
    torrentSession->setMaxHalfOpen(count);
}

void MainWindow::on_maxUploadsSpin_valueChanged(int count)
{
    torrentSession->setMaxUploads(count);
}

void MainWindow::on_uploadLimitSpin_valueChanged(int kBps)
{
    torrentSession->setUploadLimitKBps(kBps);
}

void MainWindow::on_reportBugButtton_clicked()
{
    optionDialog->showReportDialog();
}

void MainWindow::mousePressEvent(QMouseEvent *event)
{
    if (!drag.press(this, event))
        QMainWindow::mousePressEvent(event);
}

void MainWindow::mouseMoveEvent(QMouseEvent *event)
{
    if (!drag.follow(this, event))
        QMainWindow::mouseMoveEvent(event);
}

void MainWindow::saveBeforeExit()
{
    saveTorrentState();
    saveSettings(false);
    // The process ends next: the writer must finish first.
    SettingsStore::finishWrites();
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    saveTorrentState();
    // The settings are saved here as well as in the destructor, and only here with the keyring:
    // its job runs on through the event loop, never while the window is being destroyed.
    saveSettings();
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
    // Minimising sends the window to the tray, where there is one; the tray menu keeps its
    // state on this path. Without a tray it stays in the task bar.
    if (isMinimized() && hasTray()) {
        QTimer::singleShot(10, this, &QWidget::hide);
        event->ignore();
    }
}
