/*
 * Shows one HTTP transfer in a frameless window and hands the user's clicks on to it. The dialog
 * of a transfer is found through a table shared by the whole file, so opening it again brings back
 * the same window. Control goes one way and data the other: the buttons call the transfer, and its
 * signals then swap the buttons, redraw the figures or bring up a message box. The figures are
 * read afresh from the transfer's state at each redraw, so the dialog keeps no copy of them. The
 * message boxes run their own event loop, so m_transfer is tested again after a box before it is
 * used.
 */
#include "httpdownloadstatusdialog.h"
#include "ui_httpdownloadstatusdialog.h"

#include "freespace.h"
#include "httptransfer.h"
#include "transferformat.h"

#include <QDebug>
#include <QDir>
#include <QFileDialog>
#include <QHash>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPushButton>

#include <cmath>

namespace {

HttpDownloadStatusDialog::Environment &theEnvironment()
{
    // Built at the first call and handed out by reference, so what setEnvironment() changes is
    // seen by every later environment(). Only the two folder functions are given here;
    // showRemovalFailed() therefore tests the console function before calling it.
    static HttpDownloadStatusDialog::Environment environment{
        [] { return QDir::homePath(); },
        [](QWidget *parent, const QString &caption, const QString &start) {
            return QFileDialog::getExistingDirectory(parent, caption, start,
                                                     QFileDialog::ShowDirsOnly);
        }};
    return environment;
}

// The dialog of each transfer that has one.
QHash<const HttpTransfer *, QPointer<HttpDownloadStatusDialog>> &dialogs()
{
    // The values are QPointers, so the entry of a deleted dialog reads as null instead of
    // dangling. The keys are only compared, never followed.
    static QHash<const HttpTransfer *, QPointer<HttpDownloadStatusDialog>> all;
    return all;
}

} // namespace

// Takes over only the functions that are set: an Environment holding just a console function
// leaves both folder functions as they were. An empty function can thus never replace a working
// one, which is why chooseDirectory is called without a test.
void HttpDownloadStatusDialog::setEnvironment(const Environment &environment)
{
    Environment &current = theEnvironment();
    if (environment.defaultDirectory)
        current.defaultDirectory = environment.defaultDirectory;
    if (environment.chooseDirectory)
        current.chooseDirectory = environment.chooseDirectory;
    if (environment.console)
        current.console = environment.console;
}

// Returns a copy: changing it has no effect until it is passed to setEnvironment().
HttpDownloadStatusDialog::Environment HttpDownloadStatusDialog::environment()
{
    return theEnvironment();
}

HttpDownloadStatusDialog *HttpDownloadStatusDialog::of(const HttpTransfer *transfer)
{
    // An unknown transfer gives a null pointer, and the lookup adds no entry.
    return dialogs().value(transfer);
}

// At most one live dialog per transfer: a second call only renews the title and shows the window
// again, and its parent argument is then ignored.
HttpDownloadStatusDialog *HttpDownloadStatusDialog::open(HttpTransfer *transfer,
                                                         const QString &gameTitle, QWidget *parent)
{
    HttpDownloadStatusDialog *dialog = of(transfer);
    if (!dialog) {
        dialog = new HttpDownloadStatusDialog(transfer, parent);
        dialog->setAttribute(Qt::WA_TranslucentBackground);
        // Set before the first show(), since changing the window flags of a visible widget hides
        // it.
        dialog->setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
        dialogs().insert(transfer, dialog);
    }
    dialog->setProductName(gameTitle);
    dialog->show();
    return dialog;
}

HttpDownloadStatusDialog::HttpDownloadStatusDialog(HttpTransfer *transfer, QWidget *parent)
    : QDialog(parent), ui(std::make_unique<Ui::HttpDownloadStatusDialog>()), m_transfer(transfer)
{
    ui->setupUi(this);
    connect(transfer, &HttpTransfer::changed, this, &HttpDownloadStatusDialog::updateView);
    connect(transfer, &HttpTransfer::fileStarted, this, &HttpDownloadStatusDialog::fileStarted);
    connect(transfer, &HttpTransfer::listEnded, this, &HttpDownloadStatusDialog::listEnded);
    connect(transfer, &HttpTransfer::noSeedLeft, this, &HttpDownloadStatusDialog::showNoSeedMessage);
    connect(transfer, &HttpTransfer::badData, this, &HttpDownloadStatusDialog::showBadDataMessage);
    // Hiding leaves the dialog in the table, so open() can show it again while the transfer lives.
    connect(transfer, &HttpTransfer::downloaded, this, &QWidget::hide);
    connect(transfer, &HttpTransfer::cancelled, this, &QWidget::hide);
    connect(transfer, &HttpTransfer::cancelFailed, this,
            &HttpDownloadStatusDialog::showRemovalFailed);
    // The dialog goes with its transfer, after any box of its own has closed; it is no
    // longer the dialog of that transfer's address at once.
    connect(transfer, &QObject::destroyed, this, [this, transfer] {
        // The pointer serves only as a key: when destroyed is emitted, the HttpTransfer part of
        // the object is already gone. The entry goes now rather than in the destructor, because a
        // new transfer could get the same address before deleteLater() takes effect.
        dialogs().remove(transfer);
        deleteLater();
    });

    ui->productNameLabel->clear();
    clearLabels();
    ui->totalProgressBar->setValue(0);
    ui->partialProgressBar->setValue(0);
    ui->stopDownloadButton->hide();
}

HttpDownloadStatusDialog::~HttpDownloadStatusDialog()
{
    // Searched by value, as the transfer, and with it the key, may be gone already. Entries whose
    // dialog has died are dropped on the way. erase() returns the next entry, so only the other
    // branch steps on.
    auto &all = dialogs();
    for (auto it = all.begin(); it != all.end();) {
        if (it.value() == this || it.value().isNull())
            it = all.erase(it);
        else
            ++it;
    }
}

void HttpDownloadStatusDialog::setProductName(const QString &name)
{
    ui->productNameLabel->setText(name);
}

// The checks run from the one that needs no answer to the one that does: a refused torrent is
// reported before a folder is asked for, and free space is measured only once the folder is known.
// The transfer starts only after all of them pass.
void HttpDownloadStatusDialog::on_startDownloadButton_clicked()
{
    if (!m_transfer)
        return;
    const QString refusal = m_transfer->prepareStart();
    if (!refusal.isEmpty()) {
        showRefusal(refusal);
        return;
    }
    // A transfer that already has a folder goes on there, without the folder dialog.
    QString folder = m_transfer->downloadLocation();
    if (folder.isEmpty()) {
        const Environment env = environment();
        folder = env.chooseDirectory(this, tr("Prosze wybrac katalog docelowy."),
                                     env.defaultDirectory ? env.defaultDirectory() : QString());
        if (folder.isEmpty())
            return;
    }
    // Data already on disk is not counted again: a 10 GB game with 4 GB allocated needs 6 GB, so 5
    // GB free stops it here. An unknown free space (-1) lets it start.
    const FreeSpace::Check space = FreeSpace::check(m_transfer->metadata(), folder);
    if (!space.fits()) {
        FreeSpace::warn(this, space, folder);
        return;
    }
    if (!m_transfer->start(folder))
        showNoSeedMessage();
}

void HttpDownloadStatusDialog::on_stopDownloadButton_clicked()
{
    // The buttons are not touched here; fileStarted() and listEnded() swap them when the transfer
    // reports.
    if (m_transfer)
        m_transfer->pause();
}

void HttpDownloadStatusDialog::on_closeDialogButton_clicked()
{
    // Only hides the window: the transfer is not told and is not paused.
    hide();
}

void HttpDownloadStatusDialog::on_cancelDownloadButton_clicked()
{
    QMessageBox box(QMessageBox::Warning, QStringLiteral("Downloader"),
                    tr("Czy na pewno chcesz anulować ściąganie metodą HTTP? Ściągnięte "
                       "dotychczas dane zostaną utracone."));
    box.setObjectName(QStringLiteral("httpCancelBox"));
    QPushButton *yes = box.addButton(tr("Tak"), QMessageBox::ActionRole);
    box.addButton(tr("Anuluj"), QMessageBox::ActionRole);
    box.exec();
    // Anything but a click on the first button counts as a no.
    if (box.clickedButton() != yes || !m_transfer)
        return;
    // The transfer's end hides the dialog.
    m_transfer->cancel();
}

void HttpDownloadStatusDialog::fileStarted(const QUrl &url)
{
    ui->currentFileUrlLabel->setText(url.toString());
    ui->stopDownloadButton->show();
    ui->startDownloadButton->hide();
}

void HttpDownloadStatusDialog::listEnded()
{
    // Resets the path and the figures as well; the next updateView() fills them again from the
    // state.
    clearLabels();
    ui->stopDownloadButton->hide();
    ui->startDownloadButton->show();
}

// Turns the transfer's stop reason into advice for the label. An empty result means there is
// nothing to say, and updateView() then hides the label; a missing transfer counts as no reason.
QString HttpDownloadStatusDialog::stopReasonAdvice() const
{
    // The button's text as the user sees it, in the user's language.
    const QString resume = tr("Wznów pobieranie");
    const QString detail = m_transfer ? m_transfer->stopDetail() : QString();
    switch (m_transfer ? m_transfer->stopReason() : HttpTransfer::StopReason::None) {
    case HttpTransfer::StopReason::None:
        break;
    case HttpTransfer::StopReason::NoSeed:
        // Both values go into one arg() call, which fills the places in a single pass. With
        // chained calls, a file name containing "%2" would itself be filled in.
        return tr("Pobieranie zatrzymane: żaden z serwerów nie ma teraz pliku %1. Pobrane dane "
                  "zostają na dysku; spróbuj później przyciskiem „%2”.")
            .arg(detail, resume);
    case HttpTransfer::StopReason::DiskFull:
        return tr("Pobieranie zatrzymane: dysk jest pełny. Pobrane dane zostają na dysku; zwolnij "
                  "miejsce i naciśnij „%1”.")
            .arg(resume);
    case HttpTransfer::StopReason::FolderNotWritable:
        return tr("Pobieranie zatrzymane: nie można zapisać pliku %1. Nadaj prawo zapisu do "
                  "katalogu gry i naciśnij „%2”.")
            .arg(QDir::toNativeSeparators(detail), resume);
    case HttpTransfer::StopReason::NameRefused:
        return tr("Pobieranie zatrzymane: torrent tej gry zawiera nazwę pliku, której nie można "
                  "użyć (%1). Prosimy wysłać raport błędu.")
            .arg(detail);
    case HttpTransfer::StopReason::WriteFailed:
        return tr("Pobieranie zatrzymane: nie można zapisać pliku %1. Sprawdź dysk i naciśnij "
                  "„%2”.")
            .arg(QDir::toNativeSeparators(detail), resume);
    }
    return QString();
}

void HttpDownloadStatusDialog::showRefusal(const QString &text)
{
    QMessageBox box(QMessageBox::Warning, tr("Błąd pliku torrent"), text);
    box.setObjectName(QStringLiteral("torrentRefusedBox"));
    box.addButton(tr("OK"), QMessageBox::ActionRole);
    box.exec();
}

// Only informs: unlike showNoSeedMessage(), it calls nothing on the transfer afterwards.
void HttpDownloadStatusDialog::showBadDataMessage()
{
    QMessageBox box(QMessageBox::Warning, tr("Błędne dane"),
                    tr("Kod błędu: BAD_HTTP_DATA\n\nPobrane pliki gry nie zgadzają się z "
                       "sumami kontrolnymi, a żaden inny serwer nie ma ich poprawnych. Jeśli "
                       "problem będzie się powtarzać prosimy wysłać raport błędu. Przepraszamy!"));
    box.setObjectName(QStringLiteral("badHttpDataBox"));
    box.addButton(tr("OK"), QMessageBox::ActionRole);
    box.exec();
}

void HttpDownloadStatusDialog::showRemovalFailed(const QStringList &left)
{
    const QString title = ui->productNameLabel->text();
    // As torrent mode says it: on the console with the reason, and in a box.
    const QString reason = tr("nie usunięto plików: %1").arg(left.size());
    const Environment env = environment();
    if (env.console)
        env.console(tr("Nie udało się usunąć plików gry - ") + title + QStringLiteral(": ")
                    + reason);
    // Keeps the box small: with 7 files left it lists 5 and a line with "…", while the reason
    // above them still says 7.
    constexpr qsizetype named = 5;
    QStringList shown;
    for (qsizetype i = 0; i < left.size() && i < named; ++i)
        shown << QDir::toNativeSeparators(left.at(i));
    if (left.size() > named)
        shown << QStringLiteral("…");
    QMessageBox box(QMessageBox::Warning, QStringLiteral("Downloader"),
                    tr("Nie udało się usunąć plików gry") + QStringLiteral(" \"") + title
                        + QStringLiteral("\".\n") + reason + QStringLiteral(":\n")
                        + shown.join(QLatin1Char('\n')));
    box.setObjectName(QStringLiteral("httpRemovalFailedBox"));
    // A game's title and its file names are text, never markup.
    box.setTextFormat(Qt::PlainText);
    box.addButton(tr("OK"), QMessageBox::ActionRole);
    box.exec();
}

// Reached both from the transfer's noSeedLeft signal and from a start() that returns false.
void HttpDownloadStatusDialog::showNoSeedMessage()
{
    QMessageBox box(QMessageBox::Warning, tr("Brak seed'a"),
                    tr("Kod błędu: NO_HTTP_SEED\n\nŻaden z serwerów nie odpowiada. Jeśli "
                       "problem będzie się powtarzać prosimy wysłać raport błędu. Przepraszamy!"));
    box.setObjectName(QStringLiteral("noHttpSeedBox"));
    QPushButton *ok = box.addButton(tr("OK"), QMessageBox::ActionRole);
    box.exec();
    // The transfer is told only after the box has closed through its button.
    if (box.clickedButton() == ok && m_transfer)
        m_transfer->stopAfterNoSeed();
}

void HttpDownloadStatusDialog::clearLabels()
{
    qDebug() << "clearLabels";
    const QString none = QStringLiteral("-");
    ui->downloadedDataAllLabel->setText(none);
    ui->downloadedDataFileLabel->setText(none);
    ui->downloadedFilesLabel->setText(none);
    ui->speedInfoLabel->setText(none);
    ui->currentFileUrlLabel->setText(none);
    ui->downloadPathLabel->setText(none);
}

// Redraws everything from the transfer's state. A speed of zero or less means none is known: the
// speed shows as "-" and the remaining times are left out.
void HttpDownloadStatusDialog::updateView(double speed)
{
    if (!m_transfer)
        return;
    const HttpDownloadState s = m_transfer->state();
    double gamePercent = 0;
    double filePercent = 0;
    // Guards the division: while the game's size is unknown, both bars stay at zero.
    if (s.bytesTotalGlobal != 0) {
        gamePercent = 100.0 * double(s.bytesReceivedGlobal) / double(s.bytesTotalGlobal);
        // No file size known: no file progress either.
        filePercent = s.bytesTotal != 0 ? 100.0 * double(s.bytesReceived) / double(s.bytesTotal) : 0;
    }

    using Formatted = TransferFormat::Formatted;
    QString speedText = QStringLiteral("-");
    if (speed > 0) {
        const Formatted speedParts = TransferFormat::formatSpeed(speed);
        speedText = speedParts.value + QLatin1Char(' ') + speedParts.unit;
    }
    const Formatted fileDone = TransferFormat::formatSize(double(s.bytesReceived));
    const Formatted fileSize = TransferFormat::formatSize(double(s.bytesTotal));
    const Formatted gameDone = TransferFormat::formatSize(double(s.bytesReceivedGlobal));
    const Formatted gameSize = TransferFormat::formatSize(double(s.bytesTotalGlobal));
    QString fileText = fileDone.value + fileDone.unit + tr(" z ") + fileSize.value + fileSize.unit;
    QString gameText = gameDone.value + gameDone.unit + tr(" z ") + gameSize.value + gameSize.unit;
    if (speed > 0) {
        // Converted to double before subtracting: the counters are unsigned, so 10 bytes received
        // of 8 would wrap to a huge number instead of giving -2.
        gameText += tr(" (pozostało ")
            + TransferFormat::formatRemaining(
                double(s.bytesTotalGlobal) - double(s.bytesReceivedGlobal), speed, 3)
            + QLatin1Char(')');
        fileText += tr(" (pozostało ")
            + TransferFormat::formatRemaining(double(s.bytesTotal) - double(s.bytesReceived),
                                              speed, 3)
            + QLatin1Char(')');
    }
    ui->speedInfoLabel->setText(speedText);
    ui->downloadedDataAllLabel->setText(gameText);
    ui->downloadedDataFileLabel->setText(fileText);

    // The bars count hundredths of a percent: 1 byte of 3 gives 33.33 percent, set as 3333, and a
    // full bar is 10000. The range of the bars must match this.
    ui->partialProgressBar->setValue(int(std::lround(filePercent * 100)));
    ui->totalProgressBar->setValue(int(std::lround(gamePercent * 100)));
    // repaint() draws at once instead of waiting for the event loop to come round.
    ui->partialProgressBar->repaint();
    ui->totalProgressBar->repaint();

    ui->downloadPathLabel->setText(QDir::toNativeSeparators(
        m_transfer->downloadLocation() + QLatin1Char('/') + m_transfer->downloadDirectory()));

    const QString advice = stopReasonAdvice();
    ui->stopReasonLabel->setText(advice);
    ui->stopReasonLabel->setVisible(!advice.isEmpty());

    ui->downloadedFilesLabel->setText(QString::number(s.fileCurrent) + tr(" z ")
                                      + QString::number(s.fileTotal));
    // stopReasonAdvice() quotes the resume text, so the two must be changed together.
    ui->startDownloadButton->setText(s.bytesReceivedGlobal == 0 ? tr("Uruchom pobieranie")
                                                                 : tr("Wznów pobieranie"));
}

void HttpDownloadStatusDialog::mousePressEvent(QMouseEvent *event)
{
    // Without a frame there is no title bar to move the window by, so drag gets the event first;
    // what it does not take goes on to QDialog.
    if (!drag.press(this, event))
        QDialog::mousePressEvent(event);
}

void HttpDownloadStatusDialog::mouseMoveEvent(QMouseEvent *event)
{
    if (!drag.follow(this, event))
        QDialog::mouseMoveEvent(event);
}

void HttpDownloadStatusDialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Fills the view at each showing without waiting for a changed signal; no speed is known here,
    // hence -1.
    updateView(-1);
}
