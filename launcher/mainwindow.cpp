#include "mainwindow.h"
#include "ui_mainwindow.h"

#include "buildsettings.h"
#include "updatereply.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDesktopServices>
#include <QFontDatabase>
#include <QIcon>
#include <QMouseEvent>
#include <QUrl>

MainWindow::MainWindow(QWidget *parent)
    : MainWindow(currentEdition(), QCoreApplication::applicationDirPath(), parent)
{
}

MainWindow::MainWindow(const Edition &edition, const QString &applicationDir, QWidget *parent)
    : QMainWindow(parent)
    , ui(new Ui::MainWindow)
    , languageCode(edition.languageCode)
{
    for (const char *font : {":/fonty/TitilliumText25L.otf", ":/fonty/TitilliumMaps26L.otf",
                             ":/fonty/TitilliumMaps29L.otf"})
        QFontDatabase::addApplicationFont(QString::fromLatin1(font));

    ui->setupUi(this);
    setWindowFlags(Qt::FramelessWindowHint);
    setAttribute(Qt::WA_TranslucentBackground);
    setWindowIcon(QIcon(QStringLiteral(":/images/ikonka.png")));

    update = new ClientUpdate(applicationDir, edition.updatePageUrl(), edition.clientFileName, this);
    qDebug().noquote() << update->updateUrl();
    qDebug().noquote() << update->downloaderFileName();

    ui->closeButton->hide();
    ui->retryButton->hide();
    ui->closeSmallButton->hide();
    ui->retryButton->setText(tr("Ponów próbę"));
    ui->closeButton->setText(tr("Zamknij"));
    if (languageCode == QLatin1String("cz"))
        ui->moreInfoButton->hide();

    connect(update, &ClientUpdate::stateChanged, this, &MainWindow::showState);
    connect(update, &ClientUpdate::downloadProgress, this, &MainWindow::downloadNewExeProgress);
    connect(update, &ClientUpdate::downloaderStarted, this, &MainWindow::closeAndRunDownloader);
    update->start();
}

MainWindow::~MainWindow()
{
    delete ui;
}

void MainWindow::startUpdateCheck()
{
    update->startUpdateCheck();
}

QUrl MainWindow::helpPageUrl()
{
    return QUrl(QStringLiteral("https://") + QStringLiteral(HELP_HOST) + QStringLiteral("/Pomoc.aspx?p=9"));
}

QString MainWindow::noWriteRightsText() const
{
    if (languageCode == QLatin1String("cz"))
        return QStringLiteral("No write rights. Please \nright click on Vyx Downloader and \n choose 'Run as administrator'");
    return tr("Brak praw zapisu. Proszę \nuruchomić Vyx Downloader klikając prawym \ni wybierając z listy 'Uruchom jako administrator'");
}

void MainWindow::showState(ClientUpdate::State state)
{
    using State = ClientUpdate::State;
    switch (state) {
    case State::Idle:
        break;
    case State::NoWriteRights:
        ui->label->setText(noWriteRightsText());
        ui->progressBar->hide();
        ui->closeButton->hide();
        ui->retryButton->hide();
        ui->closeSmallButton->show();
        break;
    case State::Checking:
        ui->label->setText(tr("Proszę czekać. Trwa sprawdzanie aktualizacji."));
        ui->progressBar->show();
        ui->closeButton->hide();
        ui->retryButton->hide();
        break;
    case State::Downloading:
        ui->label->setText(tr("Dostępna nowa wersja!"));
        break;
    case State::Writing:
        ui->label->setText(tr("Zapisuję nową wersję na dysk"));
        break;
    case State::Starting:
        ui->progressBar->setValue(100);
        ui->label->setText(tr("Uruchamiam Downloader..."));
        break;
    case State::Failed:
        ui->label->setText(tr("Wystąpił błąd"));
        ui->progressBar->hide();
        ui->closeButton->show();
        ui->retryButton->show();
        break;
    }
}

void MainWindow::downloadNewExeProgress(qint64 bytesReceived, qint64 bytesTotal)
{
    const int percent = downloadPercent(bytesReceived, bytesTotal);
    // While the size is unknown the bar and the text keep what they show.
    if (percent < 0)
        return;
    ui->progressBar->setValue(qMin(percent, 100));
    ui->label->setText(tr("Dostępna nowa wersja! Ściągnięto ") + QString::number(percent) + QLatin1Char('%'));
}

void MainWindow::closeAndRunDownloader()
{
    ui->closeSmallButton->show();
    QCoreApplication::exit(0);
}

void MainWindow::on_closeButton_clicked()
{
    QCoreApplication::exit(0);
}

void MainWindow::on_closeSmallButton_clicked()
{
    QCoreApplication::exit(0);
}

void MainWindow::on_retryButton_clicked()
{
    startUpdateCheck();
}

void MainWindow::on_moreInfoButton_clicked()
{
    QDesktopServices::openUrl(helpPageUrl());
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
