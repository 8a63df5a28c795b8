#include "httpdownloadstatusdialog.h"
#include "ui_httpdownloadstatusdialog.h"

#include "downloadmanager.h"
#include "gamefiles.h"
#include "freespace.h"
#include "library/gamerecord.h"
#include "library/librarystatus.h"
#include "library/listelement.h"

#include <QDebug>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileDialog>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QSet>

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

HttpDownloadStatusDialog::Environment &theEnvironment()
{
    static HttpDownloadStatusDialog::Environment environment{
        [] { return QDir::homePath(); },
        [](QWidget *parent, const QString &caption, const QString &start) {
            return QFileDialog::getExistingDirectory(parent, caption, start,
                                                     QFileDialog::ShowDirsOnly);
        },
        0};
    return environment;
}

QString twoDecimals(double value)
{
    return QString::number(value, 'f', 2);
}

// The Polish unit word of a number: 1: first form; 2 to 4: second; anything else (22
// included): third.
const char *plural(qint64 n, const char *one, const char *few, const char *many)
{
    if (n == 1)
        return one;
    if (n >= 2 && n <= 4)
        return few;
    return many;
}

} // namespace

void HttpDownloadStatusDialog::setEnvironment(const Environment &environment)
{
    Environment &current = theEnvironment();
    if (environment.defaultDirectory)
        current.defaultDirectory = environment.defaultDirectory;
    if (environment.chooseDirectory)
        current.chooseDirectory = environment.chooseDirectory;
    current.platform = environment.platform;
    if (environment.gameDownloaded)
        current.gameDownloaded = environment.gameDownloaded;
}

HttpDownloadStatusDialog::Environment HttpDownloadStatusDialog::environment()
{
    return theEnvironment();
}

HttpDownloadStatusDialog::HttpDownloadStatusDialog(QWidget *parent)
    : QDialog(parent), ui(std::make_unique<Ui::HttpDownloadStatusDialog>())
{
    ui->setupUi(this);
    manager = new DownloadManager(this);
    connect(manager, &DownloadManager::downloadListClearedSignal, this,
            &HttpDownloadStatusDialog::downloadListClearedSignal);
    connect(manager, &DownloadManager::diskOpenFileErrorSignal, this,
            &HttpDownloadStatusDialog::diskOpenFileErrorSignal);
    connect(manager, &DownloadManager::diskWriteFileErrorSignal, this,
            &HttpDownloadStatusDialog::diskWriteFileErrorSignal);
    connect(manager, &DownloadManager::downloadStartedSignal, this,
            &HttpDownloadStatusDialog::downloadStartedSignal);
    connect(manager, &DownloadManager::downloadProgressSignal, this,
            &HttpDownloadStatusDialog::downloadProgressSignal);
    connect(manager, &DownloadManager::downloadFinishedSignal, this,
            &HttpDownloadStatusDialog::downloadFinishedSignal);

    checker = new PieceChecker(this);
    connect(checker, &PieceChecker::progress, this, [this](int percent) {
        if (entry)
            entry->setStatus(percent, tr("sprawdzanie danych"), true, false, false);
    });
    connect(checker, &PieceChecker::finished, this,
            &HttpDownloadStatusDialog::pieceCheckFinished);

    ui->productNameLabel->clear();
    clearLabels();
    ui->totalProgressBar->setValue(0);
    ui->partialProgressBar->setValue(0);
    ui->stopDownloadButton->hide();
}

HttpDownloadStatusDialog::~HttpDownloadStatusDialog() = default;

void HttpDownloadStatusDialog::setListElement(ListElement *element)
{
    entry = element;
}

void HttpDownloadStatusDialog::setTorrentData(const QByteArray &data)
{
    torrentDataBytes = data;
}

void HttpDownloadStatusDialog::setProductName(const QString &name)
{
    ui->productNameLabel->setText(name);
}

void HttpDownloadStatusDialog::setDownloadLocation(const QString &folder)
{
    downloadLocationPath = folder;
    httpState.downloadLocation = folder;
}

bool HttpDownloadStatusDialog::isCheckingPieces() const
{
    return checker->isRunning();
}

void HttpDownloadStatusDialog::switchSections(bool http)
{
    // The same switch as the entry's setHttpMode, without its trace line.
    if (entry)
        entry->switchHttpSections(http);
}

void HttpDownloadStatusDialog::on_startDownloadButton_clicked()
{
    checker->cancel();
    refetching = false;
    transferRunning = false;
    m_stopReason = StopReason::None;
    pendingReason = StopReason::None;
    stopDetail.clear();
    qDebug() << "Torrent ready to use!";
    qDebug() << torrentDataBytes;
    readTorrent();
    httpState.fileTotal = int(files.size());
    qDebug() << seedUrls;
    const QString refusal = metadata.refusal();
    if (!refusal.isEmpty()) {
        showRefusal(refusal);
        return;
    }

    if (downloadLocationPath.isEmpty()) {
        const Environment env = environment();
        const QString folder =
            env.chooseDirectory(this, tr("Prosze wybrac katalog docelowy."),
                                env.defaultDirectory ? env.defaultDirectory() : QString());
        if (folder.isEmpty() || !fitsInto(folder))
            return;
        downloadLocationPath = folder;
        httpState.downloadLocation = folder;
        if (entry)
            entry->setSavePath(folder);
    } else if (!fitsInto(downloadLocationPath)) {
        return;
    }

    manager->setDownloadLocation(downloadLocationPath);
    manager->setDownloadDirectory(downloadDirectory);
    manager->setSeeds(seedUrls);
    manager->stopAll();

    if (seedUrls.isEmpty()) {
        m_stopReason = StopReason::NoSeed;
        updateView(-1);
        showNoSeedMessage();
        return;
    }
    httpState.isPaused = false;
    transferRunning = true;
    manager->addFiles(files);
    switchSections(true);
}

bool HttpDownloadStatusDialog::fitsInto(const QString &folder)
{
    const FreeSpace::Check space = FreeSpace::check(metadata, folder);
    if (!space.fits())
        FreeSpace::warn(this, space, folder);
    return space.fits();
}

void HttpDownloadStatusDialog::readTorrent()
{
    const bool parsed = metadata.parse(torrentDataBytes);
    qDebug().noquote() << QStringLiteral("Torrent parsed! ") + (parsed ? "true" : "false");
    seedUrls = metadata.seedUrls();
    files = metadata.fileList();
    downloadDirectory = metadata.name();
}

void HttpDownloadStatusDialog::on_stopDownloadButton_clicked()
{
    httpState.isPaused = true;
    checker->cancel();
    refetching = false;
    transferRunning = false;
    m_stopReason = StopReason::None;
    pendingReason = StopReason::None;
    manager->stopAll();
}

void HttpDownloadStatusDialog::on_closeDialogButton_clicked()
{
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
    if (box.clickedButton() != yes)
        return;

    checker->cancel();
    refetching = false;
    transferRunning = false;
    m_stopReason = StopReason::None;
    pendingReason = StopReason::None;
    manager->stopAll();
    // After a restart nothing was started yet: the game's files are named by its torrent.
    if (files.isEmpty())
        readTorrent();
    qDebug() << "downloadLocation" << downloadLocationPath;
    qDebug() << "downloadDirectory" << downloadDirectory;
    // A torrent HTTP mode refuses never had a file written: nothing of it is on disk.
    if (metadata.refusal().isEmpty())
        removeGameFiles();

    if (entry) {
        entry->setSavePath(GameRecord::notDownloadedMarker);
        entry->setDownloaded(false);
        // "nie pobrano" with "pobierz", the cancel button hidden: the entry's own state.
        entry->showState(EntryState::NotDownloaded);
        switchSections(false);
        entry->setHttpMode(false);
    }
    downloadLocationPath.clear();
    httpState = HttpDownloadState();
    hide();
}

void HttpDownloadStatusDialog::removeGameFiles()
{
    if (downloadLocationPath.isEmpty())
        return;
    // Only what the torrent names goes, and the folders of the game that this leaves empty:
    // saves, mods or another game in the same folders stay. Nothing outside the chosen
    // folder is touched, whatever the torrent's names.
    QString folderName = downloadDirectory;
    folderName.remove(QLatin1Char('/'));
    folderName.remove(QLatin1Char('\\'));
    const QString base = QDir::cleanPath(QDir(downloadLocationPath).absolutePath());
    bool ok = true;
    QStringList paths;
    for (const DownloadFile &file : std::as_const(files)) {
        const QString path = DownloadManager::localPath(base, folderName, file.path);
        if (path.isEmpty())
            ok = false;
        else
            paths << path;
    }
    ok = GameFiles::removeWithEmptyFolders(paths, base).isEmpty() && ok;
    const QString shown = folderName.isEmpty() ? base : base + QLatin1Char('/') + folderName;
    qDebug().noquote() << QStringLiteral("HTTP - remove files in path ") + shown
                              + (ok ? QStringLiteral(" OK") : QStringLiteral(" ERROR"));
}

void HttpDownloadStatusDialog::downloadStartedSignal(QUrl url)
{
    ui->currentFileUrlLabel->setText(url.toString());
    ui->stopDownloadButton->show();
    ui->startDownloadButton->hide();
}

void HttpDownloadStatusDialog::downloadProgressSignal(QUrl, qint64 bytesReceived,
                                                      qint64 bytesTotal,
                                                      qint64 bytesReceivedGlobal,
                                                      qint64 bytesTotalGlobal, double speed)
{
    httpState.bytesReceived = quint64(qMax<qint64>(0, bytesReceived));
    httpState.bytesTotal = quint64(qMax<qint64>(0, bytesTotal));
    // A transfer of the files found damaged counts against the whole game.
    if (refetching) {
        httpState.bytesReceivedGlobal = httpState.bytesTotalGlobal;
    } else {
        httpState.bytesReceivedGlobal = quint64(qMax<qint64>(0, bytesReceivedGlobal));
        httpState.bytesTotalGlobal = quint64(qMax<qint64>(0, bytesTotalGlobal));
    }
    updateView(speed);
}

void HttpDownloadStatusDialog::downloadFinishedSignal(QUrl url, QNetworkReply::NetworkError error,
                                                      int downloadedCount, int totalCount,
                                                      int seedRequestedCount, int seedCount)
{
    if (error != QNetworkReply::NoError && error != QNetworkReply::OperationCanceledError
        && seedRequestedCount == seedCount) {
        noteStopReason(StopReason::NoSeed, url.path().section(QLatin1Char('/'), -1));
        showNoSeedMessage();
    }
    if (!refetching) {
        httpState.fileCurrent = downloadedCount;
        httpState.fileTotal = totalCount;
    }
    updateView(-1);
}

void HttpDownloadStatusDialog::downloadListClearedSignal(int downloadedCount, int totalCount)
{
    qDebug().noquote() << QStringLiteral("downloadListClearedSignal: %1/%2")
                              .arg(downloadedCount)
                              .arg(totalCount);
    const bool wasRunning = std::exchange(transferRunning, false);
    refetching = false;
    clearLabels();
    ui->stopDownloadButton->hide();
    ui->startDownloadButton->show();
    if (downloadedCount == totalCount && downloadedCount != 0 && !httpState.isPaused) {
        pendingReason = StopReason::None;
        updateView(-1);
        // Every file is on disk; the game counts as downloaded once its pieces match.
        startPieceCheck();
        return;
    }
    if (wasRunning && !httpState.isPaused)
        stoppedByItself();
    updateView(-1);
}

void HttpDownloadStatusDialog::noteStopReason(StopReason reason, const QString &detail, bool stops)
{
    if (stops || pendingReason == StopReason::None) {
        pendingReason = reason;
        stopDetail = detail;
    }
}

void HttpDownloadStatusDialog::stoppedByItself()
{
    // The list ended short of the game with no reason noted: no seed could give a file
    // (every seed excluded, or none answered).
    m_stopReason = pendingReason == StopReason::None ? StopReason::NoSeed : pendingReason;
    pendingReason = StopReason::None;
    httpState.isPaused = true;
    qDebug().noquote() << QStringLiteral("HTTP: the transfer stopped: ")
                              + stopReasonText(m_stopReason) + QLatin1Char(' ') + stopDetail;
}

QString HttpDownloadStatusDialog::stopReasonText(StopReason reason)
{
    switch (reason) {
    case StopReason::None:
        break;
    case StopReason::NoSeed:
        return tr("żaden serwer nie ma pliku");
    case StopReason::DiskFull:
        return tr("dysk jest pełny");
    case StopReason::FolderNotWritable:
        return tr("nie można zapisać w katalogu");
    case StopReason::NameRefused:
        return tr("niedozwolona nazwa pliku");
    case StopReason::WriteFailed:
        return tr("błąd zapisu na dysk");
    }
    return QString();
}

QString HttpDownloadStatusDialog::stopReasonAdvice() const
{
    // The button's own text, which is not translated.
    const QString resume = QStringLiteral("Wznów pobieranie");
    switch (m_stopReason) {
    case StopReason::None:
        break;
    case StopReason::NoSeed:
        return tr("Pobieranie zatrzymane: żaden z serwerów nie ma teraz pliku %1. Pobrane dane "
                  "zostają na dysku; spróbuj później przyciskiem „%2”.")
            .arg(stopDetail, resume);
    case StopReason::DiskFull:
        return tr("Pobieranie zatrzymane: dysk jest pełny. Pobrane dane zostają na dysku; zwolnij "
                  "miejsce i naciśnij „%1”.")
            .arg(resume);
    case StopReason::FolderNotWritable:
        return tr("Pobieranie zatrzymane: nie można zapisać pliku %1. Nadaj prawo zapisu do "
                  "katalogu gry i naciśnij „%2”.")
            .arg(QDir::toNativeSeparators(stopDetail), resume);
    case StopReason::NameRefused:
        return tr("Pobieranie zatrzymane: torrent tej gry zawiera nazwę pliku, której nie można "
                  "użyć (%1). Prosimy wysłać raport błędu.")
            .arg(stopDetail);
    case StopReason::WriteFailed:
        return tr("Pobieranie zatrzymane: nie można zapisać pliku %1. Sprawdź dysk i naciśnij "
                  "„%2”.")
            .arg(QDir::toNativeSeparators(stopDetail), resume);
    }
    return QString();
}

void HttpDownloadStatusDialog::diskOpenFileErrorSignal(QFileInfo fileAbsoluteLocation)
{
    qDebug().noquote() << QStringLiteral("diskOpenFileErrorSignal: ")
                              + fileAbsoluteLocation.absoluteFilePath();
    // The file is skipped and the transfer goes on; the reason shows when it ends.
    if (manager->lastDiskTrouble() == DownloadManager::DiskTrouble::NameRefused)
        noteStopReason(StopReason::NameRefused, fileAbsoluteLocation.filePath());
    else
        noteStopReason(StopReason::FolderNotWritable, fileAbsoluteLocation.absoluteFilePath());
}

void HttpDownloadStatusDialog::diskWriteFileErrorSignal(QFileInfo fileAbsoluteLocation)
{
    qDebug().noquote() << QStringLiteral("diskOpenFileErrorSignal: ")
                              + fileAbsoluteLocation.absoluteFilePath();
    // The manager stops everything after this.
    noteStopReason(manager->lastDiskTrouble() == DownloadManager::DiskTrouble::DiskFull
                       ? StopReason::DiskFull
                       : StopReason::WriteFailed,
                   fileAbsoluteLocation.absoluteFilePath(), true);
}

QList<PieceCheck::File> HttpDownloadStatusDialog::checkFiles() const
{
    // The torrent's whole layout: the piece hashes cover the padding entries as zeros.
    QList<PieceCheck::File> list;
    const QList<TorrentMetadata::TorrentFileEntry> all = metadata.entries();
    for (const TorrentMetadata::TorrentFileEntry &entry : all) {
        if (entry.padding)
            list.append({QString(), entry.length, true});
        else
            list.append({manager->localPath(entry.path), entry.length});
    }
    return list;
}

void HttpDownloadStatusDialog::startPieceCheck()
{
    // A torrent without SHA-1 piece hashes (a v2-only torrent) cannot be checked here.
    if (metadata.pieceHashes().isEmpty()) {
        qDebug() << "HTTP: the torrent has no SHA-1 piece hashes; the files are not checked";
        completeGame();
        return;
    }
    if (entry)
        entry->setStatus(0, tr("sprawdzanie danych"), true, false, false);
    checker->start(checkFiles(), metadata.pieceLength(), metadata.pieceHashes());
}

void HttpDownloadStatusDialog::pieceCheckFinished(const PieceCheck::Result &result)
{
    if (result.ok) {
        completeGame();
        return;
    }
    qDebug().noquote() << QStringLiteral("HTTP: %1 damaged pieces in %2 files")
                              .arg(result.badPieces)
                              .arg(result.badFiles.size());
    QList<DownloadFile> again;
    bool seedLeft = true;
    const QList<TorrentMetadata::TorrentFileEntry> all = metadata.entries();
    for (int index : result.badFiles) {
        const auto found = std::find_if(files.cbegin(), files.cend(), [&](const DownloadFile &f) {
            return f.path == all.at(index).path;
        });
        if (found == files.cend())
            continue;
        const DownloadFile &file = *found;
        // The seed that wrote the damaged file is not asked for it again.
        manager->rejectSeedForFile(file.path, manager->seedOfFile(file.path));
        seedLeft = seedLeft && manager->hasSeedLeftFor(file.path);
        again.append(file);
    }
    if (!seedLeft || again.isEmpty()) {
        httpState.isPaused = true;
        updateView(-1);
        showBadDataMessage();
        return;
    }
    // Fetched again from the start.
    for (const DownloadFile &file : std::as_const(again)) {
        const QString path = manager->localPath(file.path);
        if (!path.isEmpty())
            QFile(path).resize(0);
    }
    refetching = true;
    transferRunning = true;
    manager->addFiles(again);
}

void HttpDownloadStatusDialog::showRefusal(const QString &text)
{
    QMessageBox box(QMessageBox::Warning, tr("Błąd pliku torrent"), text);
    box.setObjectName(QStringLiteral("torrentRefusedBox"));
    box.addButton(tr("OK"), QMessageBox::ActionRole);
    box.exec();
}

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

void HttpDownloadStatusDialog::completeGame()
{
    hide();
    if (!entry)
        return;
    entry->setDownloaded(true);
    // "pobrano" with "instaluj": the entry's own state, as a game fetched by torrent.
    entry->showState(EntryState::Downloaded);
    entry->updatePlatformInfo(true, environment().platform);
    entry->setHttpMode(false);
    switchSections(false);
    if (const auto told = environment().gameDownloaded)
        told(entry->gameTitle());
}

void HttpDownloadStatusDialog::showNoSeedMessage()
{
    QMessageBox box(QMessageBox::Warning, tr("Brak seed'a"),
                    tr("Kod błędu: NO_HTTP_SEED\n\nŻaden z serwerów nie odpowiada. Jeśli "
                       "problem będzie się powtarzać prosimy wysłać raport błędu. Przepraszamy!"));
    box.setObjectName(QStringLiteral("noHttpSeedBox"));
    QPushButton *ok = box.addButton(tr("OK"), QMessageBox::ActionRole);
    box.exec();
    if (box.clickedButton() == ok)
        manager->stopAll();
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

void HttpDownloadStatusDialog::updateView(double speed)
{
    const HttpDownloadState &s = httpState;
    double gamePercent = 0;
    int entryPercent = 0;
    double filePercent = 0;
    if (s.bytesTotalGlobal != 0) {
        gamePercent = 100.0 * double(s.bytesReceivedGlobal) / double(s.bytesTotalGlobal);
        entryPercent = int(std::floor(gamePercent + 0.5));
        // No file size known: no file progress either.
        filePercent = s.bytesTotal != 0 ? 100.0 * double(s.bytesReceived) / double(s.bytesTotal) : 0;
    }

    QString speedText = QStringLiteral("-");
    Formatted speedParts;
    if (speed > 0) {
        speedParts = formatSpeed(speed);
        speedText = speedParts.value + QLatin1Char(' ') + speedParts.unit;
    }
    const Formatted fileDone = formatSize(double(s.bytesReceived));
    const Formatted fileSize = formatSize(double(s.bytesTotal));
    const Formatted gameDone = formatSize(double(s.bytesReceivedGlobal));
    const Formatted gameSize = formatSize(double(s.bytesTotalGlobal));
    QString fileText = fileDone.value + fileDone.unit + tr(" z ") + fileSize.value + fileSize.unit;
    QString gameText = gameDone.value + gameDone.unit + tr(" z ") + gameSize.value + gameSize.unit;
    if (speed > 0) {
        gameText += tr(" (pozostało ")
            + formatRemaining(double(s.bytesTotalGlobal) - double(s.bytesReceivedGlobal), speed, 3)
            + QLatin1Char(')');
        fileText += tr(" (pozostało ")
            + formatRemaining(double(s.bytesTotal) - double(s.bytesReceived), speed, 3)
            + QLatin1Char(')');
    }
    ui->speedInfoLabel->setText(speedText);
    ui->downloadedDataAllLabel->setText(gameText);
    ui->downloadedDataFileLabel->setText(fileText);

    ui->partialProgressBar->setValue(int(std::lround(filePercent * 100)));
    ui->totalProgressBar->setValue(int(std::lround(gamePercent * 100)));
    ui->partialProgressBar->repaint();
    ui->totalProgressBar->repaint();

    ui->downloadPathLabel->setText(
        QDir::toNativeSeparators(downloadLocationPath + QLatin1Char('/') + downloadDirectory));

    const QString advice = stopReasonAdvice();
    ui->stopReasonLabel->setText(advice);
    ui->stopReasonLabel->setVisible(!advice.isEmpty());
    if (entry && !checker->isRunning()) {
        if (m_stopReason != StopReason::None) {
            // The entry's error state: what stopped the transfer where the speed would be.
            entry->setStatus(entryPercent,
                             QCoreApplication::translate("ListElement", StatusText::failed), true,
                             true, false);
            entry->setSpeedText(stopReasonText(m_stopReason));
        } else if (s.isPaused) {
            entry->setStatus(entryPercent, tr("pauza"), true, false, false);
            entry->setSpeedText(QString());
        } else {
            entry->setStatus(entryPercent, tr("pobieranie"), true, false, false);
            entry->setSpeedText(speed > 0 ? speedParts.value + QLatin1Char(' ') + speedParts.unit
                                          : QStringLiteral(" "));
        }
    }

    ui->downloadedFilesLabel->setText(QString::number(s.fileCurrent) + tr(" z ")
                                      + QString::number(s.fileTotal));
    ui->startDownloadButton->setText(s.bytesReceivedGlobal == 0
                                         ? QStringLiteral("Uruchom pobieranie")
                                         : QStringLiteral("Wznów pobieranie"));
}

HttpDownloadStatusDialog::Formatted HttpDownloadStatusDialog::formatSpeed(double speed)
{
    if (speed < 1024)
        return {twoDecimals(speed), QStringLiteral("B/s")};
    if (speed < 1048576)
        return {twoDecimals(speed / 1024), QStringLiteral("KB/s")};
    return {twoDecimals(speed / 1048576), QStringLiteral("MB/s")};
}

HttpDownloadStatusDialog::Formatted HttpDownloadStatusDialog::formatSize(double bytes)
{
    if (bytes < 1024)
        return {twoDecimals(bytes), QStringLiteral("B")};
    if (bytes < 1048576)
        return {twoDecimals(bytes / 1024), QStringLiteral("KB")};
    if (bytes < 1073741824)
        return {twoDecimals(bytes / 1048576), QStringLiteral("MB")};
    return {twoDecimals(bytes / 1073741824), QStringLiteral("GB")};
}

QString HttpDownloadStatusDialog::formatRemaining(double bytesLeft, double speed, int maxParts)
{
    if (!(speed > 0))
        return QStringLiteral("-");
    if (maxParts <= 0)
        return QString();
    maxParts = qMin(maxParts, 6);
    const double seconds = bytesLeft / speed + 0.5;
    // A duration beyond any sensible figure is shown as the largest one.
    const qint64 total = seconds >= 9.0e15 ? qint64(9e15) : qint64(qMax(0.0, seconds));

    // Each part's text is picked by the Polish rule among three sources, which are the Polish
    // texts themselves; a catalogue renders each of the three with the plural forms of its own
    // language, chosen by that language's rules from the number.
    struct Part {
        qint64 n;
        const char *one, *few, *many;
    };
    const Part parts[6] = {
        {total / (60LL * 60 * 24 * 30 * 12), QT_TR_N_NOOP("%n rok"), QT_TR_N_NOOP("%n lata"),
         QT_TR_N_NOOP("%n lat")},
        {total / (60LL * 60 * 24 * 30) % 12, QT_TR_N_NOOP("%n miesiąc"), QT_TR_N_NOOP("%n miesiące"),
         QT_TR_N_NOOP("%n miesięcy")},
        {total / (60LL * 60 * 24) % 30, QT_TR_N_NOOP("%n dzień"), QT_TR_N_NOOP("%n dni"),
         QT_TR_N_NOOP("%n dni")},
        {total / 3600 % 24, QT_TR_N_NOOP("%n godzina"), QT_TR_N_NOOP("%n godziny"),
         QT_TR_N_NOOP("%n godzin")},
        {total / 60 % 60, QT_TR_N_NOOP("%n minuta"), QT_TR_N_NOOP("%n minuty"), QT_TR_N_NOOP("%n minut")},
        {total % 60, QT_TR_N_NOOP("%n sekunda"), QT_TR_N_NOOP("%n sekundy"),
         QT_TR_N_NOOP("%n sekund")},
    };
    QStringList written;
    for (const Part &part : parts) {
        if (written.isEmpty() && part.n == 0)
            continue;
        // The years are the only unbounded part, and they stay far below 2^31 (see total).
        written << tr(plural(part.n, part.one, part.few, part.many), nullptr, int(part.n));
        if (written.size() == maxParts)
            break;
    }
    return written.join(QLatin1Char(' '));
}

void HttpDownloadStatusDialog::mousePressEvent(QMouseEvent *event)
{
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
    updateView(-1);
}
