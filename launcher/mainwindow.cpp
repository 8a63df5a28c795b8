/*
 * Turns the states of ClientUpdate into texts, buttons and a progress bar, and turns clicks into
 * calls on it or into the end of the program. The constructor prepares the widgets, connects the
 * signals and then starts the update, after which showState() drives the display. Some states set
 * only what differs from the state before, so what is visible depends on the order in which they
 * arrive. Closing goes through QCoreApplication::exit(), whose code main() returns.
 */
#include "mainwindow.h"
#include "ui_mainwindow.h"

#include "buildsettings.h"
#include "updatereply.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDesktopServices>
#include <QDir>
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

    // The window is the parent, so the update object lives as long as the window and needs no
    // delete.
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
    // Comes last: a state change made inside start() would be missed without the connections, and
    // the button setup above would undo what showState() had shown.
    update->start();
}

MainWindow::~MainWindow()
{
    // Frees only the structure of pointers. The widgets and the update object are children of the
    // window and are deleted afterwards by its base class.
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
#ifdef Q_OS_WIN
    if (languageCode == QLatin1String("cz"))
        return QStringLiteral("No write rights. Please \nright click on Vyx Downloader and \n choose 'Run as administrator'");
    return tr("Brak praw zapisu. Proszę \nuruchomić Vyx Downloader klikając prawym \ni wybierając z listy 'Uruchom jako administrator'");
#else
    // There is no administrator to run as: the user's own folder has lost its owner or its
    // rights, most often to a start as root.
    QString folder = QDir::cleanPath(update->applicationDir());
    const QString home = QDir::homePath();
    // The added slash keeps a sibling folder from matching: with home /home/u, /home/u2/app stays
    // as it is, while /home/u/app becomes ~/app. The home folder itself is shown in full.
    if (folder.startsWith(home + QLatin1Char('/')))
        folder = QLatin1Char('~') + folder.mid(home.size());
    return tr("Brak praw zapisu w %1.\nFolder musi być Twój (chown, chmod u+w).\n"
              "Uruchom program ponownie, ale nie jako root.").arg(folder);
#endif
}

QString MainWindow::failureText() const
{
    // There is no default label, so a compiler that checks enum switches can point out a value
    // added to UpdateFailure but not handled here. None ends in the empty string, which
    // showState() tests for.
    switch (update->failure()) {
    case UpdateFailure::None:
        break;
    case UpdateFailure::NoConnection:
        return tr("Nie można połączyć się z serwerem aktualizacji.");
    case UpdateFailure::Stalled:
        return tr("Serwer przestał odpowiadać.");
    case UpdateFailure::ServerError:
        return tr("Serwer odpowiedział błędem %1.").arg(update->failureDetail());
    case UpdateFailure::BadReply:
        return tr("Nieczytelna odpowiedź serwera aktualizacji.");
    case UpdateFailure::TooLarge:
        // The detail is in bytes, and the shift by 20 turns it into whole units of 1024 * 1024,
        // rounded down: 536870912 gives 512.
        return tr("Nowa wersja jest większa niż dopuszczalne %1 MB.").arg(update->failureDetail() >> 20);
    case UpdateFailure::NoSpace:
        return tr("Za mało miejsca na dysku.");
    case UpdateFailure::Damaged:
        return tr("Pobrany plik jest niekompletny lub uszkodzony.");
    case UpdateFailure::CannotWrite:
        return tr("Nie można zapisać nowej wersji na dysku.");
    case UpdateFailure::CannotStart:
        return tr("Nie udało się uruchomić Downloadera.");
    }
    return QString();
}

int MainWindow::exitCode() const
{
    // Read at the moment of closing, so the latest failure decides: CannotStart gives 1, while
    // NoSpace or no failure gives 0.
    return update->failure() == UpdateFailure::CannotStart ? 1 : 0;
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
    // Also reached by a retry after Failed, so it brings back the bar and the small button and
    // hides the two large ones.
    case State::Checking:
        ui->label->setText(tr("Proszę czekać. Trwa sprawdzanie aktualizacji."));
        ui->progressBar->show();
        ui->closeButton->hide();
        ui->retryButton->hide();
        // The window has no frame: its own button is the only way to close it while it waits.
        ui->closeSmallButton->show();
        break;
    // Only the text changes; the bar and the small close button stay as Checking left them.
    case State::Downloading:
        ui->label->setText(tr("Dostępna nowa wersja!"));
        break;
    case State::Writing:
        ui->label->setText(tr("Zapisuję nową wersję na dysk"));
        break;
    // Offers no retry, since the client is about to start without one. The small button still lets
    // the user close the launcher during the wait.
    case State::StartingUnchecked:
        ui->label->setText(tr("Wystąpił błąd") + QLatin1Char('\n') + failureText() + QLatin1Char('\n')
                           + tr("Uruchamiam Downloader bez sprawdzenia..."));
        ui->progressBar->hide();
        ui->closeSmallButton->show();
        break;
    case State::Starting:
        ui->progressBar->setValue(100);
        // StartingUnchecked hides the bar, so it has to be shown again here.
        ui->progressBar->show();
        ui->label->setText(tr("Uruchamiam Downloader..."));
        break;
    // The close and retry buttons take the place of the small one. When no reason is known, the
    // general text stands alone without a trailing line break.
    case State::Failed: {
        const QString why = failureText();
        ui->label->setText(why.isEmpty() ? tr("Wystąpił błąd") : tr("Wystąpił błąd") + QLatin1Char('\n') + why);
        ui->progressBar->hide();
        ui->closeButton->show();
        ui->retryButton->show();
        ui->closeSmallButton->hide();
        break;
    }
    }
}

void MainWindow::downloadNewExeProgress(qint64 bytesReceived, qint64 bytesTotal)
{
    const int percent = downloadPercent(bytesReceived, bytesTotal);
    // While the size is unknown the bar and the text keep what they show.
    if (percent < 0)
        return;
    // Only the bar is capped at 100; the label prints the figure as computed. The text set for
    // Downloading is replaced with the first known percentage.
    ui->progressBar->setValue(qMin(percent, 100));
    ui->label->setText(tr("Dostępna nowa wersja! Ściągnięto ") + QString::number(percent) + QLatin1Char('%'));
}

void MainWindow::closeAndRunDownloader()
{
    ui->closeSmallButton->show();
    // The client has been started by now, so the code is a plain 0 and exitCode() is not asked.
    QCoreApplication::exit(0);
}

void MainWindow::on_closeButton_clicked()
{
    // exit() only tells the event loop to stop; the window and its update object are destroyed
    // when main() returns.
    QCoreApplication::exit(exitCode());
}

// Also while the update page or the new client is on its way: what was downloaded so far
// goes with the window, and the client on disk stays as it was.
void MainWindow::on_closeSmallButton_clicked()
{
    QCoreApplication::exit(exitCode());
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
    // The drag helper sees the event first, and only a press it declines goes on to the base
    // class. mouseMoveEvent() follows the same rule.
    if (!drag.press(this, event))
        QMainWindow::mousePressEvent(event);
}

void MainWindow::mouseMoveEvent(QMouseEvent *event)
{
    if (!drag.follow(this, event))
        QMainWindow::mouseMoveEvent(event);
}
