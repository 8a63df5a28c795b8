#include "httptransfer.h"

#include "downloadmanager.h"
#include "gamefiles.h"
#include "transferformat.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFile>

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

// The status words and the stop reasons are translated where the catalogues have them: under
// the status dialog, which showed them first.
QString translated(const char *text)
{
    return QCoreApplication::translate("HttpDownloadStatusDialog", text);
}

} // namespace

HttpTransfer::HttpTransfer(QObject *parent) : QObject(parent) {}

HttpTransfer::~HttpTransfer() = default;

DownloadManager *HttpTransfer::downloadManager()
{
    if (!m_manager) {
        m_manager = new DownloadManager(this);
        connect(m_manager, &DownloadManager::downloadListClearedSignal, this,
                &HttpTransfer::downloadListClearedSignal);
        connect(m_manager, &DownloadManager::diskOpenFileErrorSignal, this,
                &HttpTransfer::diskOpenFileErrorSignal);
        connect(m_manager, &DownloadManager::diskWriteFileErrorSignal, this,
                &HttpTransfer::diskWriteFileErrorSignal);
        connect(m_manager, &DownloadManager::downloadStartedSignal, this,
                &HttpTransfer::downloadStartedSignal);
        connect(m_manager, &DownloadManager::downloadProgressSignal, this,
                &HttpTransfer::downloadProgressSignal);
        connect(m_manager, &DownloadManager::downloadFinishedSignal, this,
                &HttpTransfer::downloadFinishedSignal);
    }
    return m_manager;
}

PieceChecker *HttpTransfer::checker()
{
    if (!m_checker) {
        m_checker = new PieceChecker(this);
        connect(m_checker, &PieceChecker::progress, this, [this](int percent) {
            m_checkPercent = percent;
            emit changed(-1);
        });
        connect(m_checker, &PieceChecker::finished, this, &HttpTransfer::pieceCheckFinished);
    }
    return m_checker;
}

bool HttpTransfer::isCheckingPieces() const
{
    return m_checker && m_checker->isRunning();
}

void HttpTransfer::setDownloadLocation(const QString &folder)
{
    m_downloadLocation = folder;
    m_state.downloadLocation = folder;
}

void HttpTransfer::setState(const HttpDownloadState &state)
{
    m_state = state;
}

void HttpTransfer::resetRun()
{
    if (m_checker)
        m_checker->cancel();
    m_refetching = false;
    m_transferRunning = false;
    m_stopReason = StopReason::None;
    m_pendingReason = StopReason::None;
}

void HttpTransfer::readTorrent()
{
    const bool parsed = m_metadata.parse(m_torrentData);
    qDebug().noquote() << QStringLiteral("Torrent parsed! ") + (parsed ? "true" : "false");
    m_seedUrls = m_metadata.seedUrls();
    m_files = m_metadata.fileList();
    m_downloadDirectory = m_metadata.name();
}

QString HttpTransfer::prepareStart()
{
    resetRun();
    m_stopDetail.clear();
    qDebug() << "Torrent ready to use!";
    qDebug() << m_torrentData;
    readTorrent();
    m_state.fileTotal = int(m_files.size());
    qDebug() << m_seedUrls;
    return m_metadata.refusal();
}

bool HttpTransfer::start(const QString &folder)
{
    if (folder != m_downloadLocation) {
        setDownloadLocation(folder);
        emit downloadLocationChosen(folder);
    }
    DownloadManager *manager = downloadManager();
    manager->setDownloadLocation(m_downloadLocation);
    manager->setDownloadDirectory(m_downloadDirectory);
    manager->setSeeds(m_seedUrls);
    manager->stopAll();

    if (m_seedUrls.isEmpty()) {
        m_stopReason = StopReason::NoSeed;
        emit changed(-1);
        return false;
    }
    m_state.isPaused = false;
    m_transferRunning = true;
    manager->addFiles(m_files);
    return true;
}

void HttpTransfer::pause()
{
    m_state.isPaused = true;
    resetRun();
    if (m_manager)
        m_manager->stopAll();
}

void HttpTransfer::stopAfterNoSeed()
{
    if (m_manager)
        m_manager->stopAll();
}

void HttpTransfer::cancel()
{
    resetRun();
    if (m_manager)
        m_manager->stopAll();
    // After a restart nothing was started yet: the game's files are named by its torrent.
    if (m_files.isEmpty())
        readTorrent();
    qDebug() << "downloadLocation" << m_downloadLocation;
    qDebug() << "downloadDirectory" << m_downloadDirectory;
    // A torrent HTTP mode refuses never had a file written: nothing of it is on disk.
    const QStringList left =
        m_metadata.refusal().isEmpty() ? removeGameFiles() : QStringList();
    if (!left.isEmpty()) {
        // The files that stayed are still the game's: it keeps its folder and its progress,
        // paused, so that a later cancel can try again.
        m_state.isPaused = true;
        emit changed(-1);
        emit cancelFailed(left);
        return;
    }
    m_downloadLocation.clear();
    m_state = HttpDownloadState();
    emit cancelled();
}

QStringList HttpTransfer::removeGameFiles()
{
    if (m_downloadLocation.isEmpty())
        return {};
    // Only what the torrent names goes, and the folders of the game that this leaves empty:
    // saves, mods or another game in the same folders stay. Nothing outside the chosen
    // folder is touched, whatever the torrent's names (a name that would leave it was never
    // written either).
    QString folderName = m_downloadDirectory;
    folderName.remove(QLatin1Char('/'));
    folderName.remove(QLatin1Char('\\'));
    const QString base = QDir::cleanPath(QDir(m_downloadLocation).absolutePath());
    QStringList paths;
    for (const DownloadFile &file : std::as_const(m_files)) {
        const QString path = DownloadManager::localPath(base, folderName, file.path);
        if (!path.isEmpty())
            paths << path;
    }
    const QStringList left = GameFiles::removeWithEmptyFolders(paths, base);
    const QString shown = folderName.isEmpty() ? base : base + QLatin1Char('/') + folderName;
    qDebug().noquote() << QStringLiteral("HTTP - remove files in path ") + shown
                              + (left.isEmpty() ? QStringLiteral(" OK") : QStringLiteral(" ERROR"));
    return left;
}

void HttpTransfer::downloadStartedSignal(QUrl url)
{
    emit fileStarted(url);
}

void HttpTransfer::downloadProgressSignal(QUrl, qint64 bytesReceived, qint64 bytesTotal,
                                          qint64 bytesReceivedGlobal, qint64 bytesTotalGlobal,
                                          double speed)
{
    m_state.bytesReceived = quint64(qMax<qint64>(0, bytesReceived));
    m_state.bytesTotal = quint64(qMax<qint64>(0, bytesTotal));
    // A transfer of the files found damaged: the rest of the game is there.
    if (m_refetching) {
        m_state.bytesReceivedGlobal = quint64(m_refetchBase + qMax<qint64>(0, bytesReceivedGlobal));
        m_state.bytesTotalGlobal = quint64(m_refetchBase + qMax<qint64>(0, bytesTotalGlobal));
    } else {
        m_state.bytesReceivedGlobal = quint64(qMax<qint64>(0, bytesReceivedGlobal));
        m_state.bytesTotalGlobal = quint64(qMax<qint64>(0, bytesTotalGlobal));
    }
    emit changed(speed);
}

void HttpTransfer::downloadFinishedSignal(QUrl url, QNetworkReply::NetworkError error,
                                          int downloadedCount, int totalCount,
                                          int seedRequestedCount, int seedCount)
{
    const bool noSeed = error != QNetworkReply::NoError
        && error != QNetworkReply::OperationCanceledError && seedRequestedCount == seedCount;
    if (noSeed)
        noteStopReason(StopReason::NoSeed, url.path().section(QLatin1Char('/'), -1));
    const int base = m_refetching ? m_refetchFilesBase : 0;
    m_state.fileCurrent = base + downloadedCount;
    m_state.fileTotal = base + totalCount;
    // The box comes before the figures, as the fetcher goes on meanwhile.
    if (noSeed)
        emit noSeedLeft();
    emit changed(-1);
}

void HttpTransfer::downloadListClearedSignal(int downloadedCount, int totalCount)
{
    qDebug().noquote() << QStringLiteral("downloadListClearedSignal: %1/%2")
                              .arg(downloadedCount)
                              .arg(totalCount);
    const bool wasRunning = std::exchange(m_transferRunning, false);
    m_refetching = false;
    emit listEnded();
    if (downloadedCount == totalCount && downloadedCount != 0 && !m_state.isPaused) {
        m_pendingReason = StopReason::None;
        emit changed(-1);
        // Every file is on disk; the game counts as downloaded once its pieces match.
        startPieceCheck();
        return;
    }
    if (wasRunning && !m_state.isPaused)
        stoppedByItself();
    emit changed(-1);
}

void HttpTransfer::noteStopReason(StopReason reason, const QString &detail, bool stops)
{
    if (stops || m_pendingReason == StopReason::None) {
        m_pendingReason = reason;
        m_stopDetail = detail;
    }
}

void HttpTransfer::stoppedByItself()
{
    // The list ended short of the game with no reason noted: no seed could give a file
    // (every seed excluded, or none answered).
    m_stopReason = m_pendingReason == StopReason::None ? StopReason::NoSeed : m_pendingReason;
    m_pendingReason = StopReason::None;
    m_state.isPaused = true;
    qDebug().noquote() << QStringLiteral("HTTP: the transfer stopped: ")
                              + stopReasonText(m_stopReason) + QLatin1Char(' ') + m_stopDetail;
}

QString HttpTransfer::stopReasonText(StopReason reason)
{
    switch (reason) {
    case StopReason::None:
        break;
    case StopReason::NoSeed:
        return translated(QT_TRANSLATE_NOOP("HttpDownloadStatusDialog", "żaden serwer nie ma pliku"));
    case StopReason::DiskFull:
        return translated(QT_TRANSLATE_NOOP("HttpDownloadStatusDialog", "dysk jest pełny"));
    case StopReason::FolderNotWritable:
        return translated(
            QT_TRANSLATE_NOOP("HttpDownloadStatusDialog", "nie można zapisać w katalogu"));
    case StopReason::NameRefused:
        return translated(QT_TRANSLATE_NOOP("HttpDownloadStatusDialog", "niedozwolona nazwa pliku"));
    case StopReason::WriteFailed:
        return translated(QT_TRANSLATE_NOOP("HttpDownloadStatusDialog", "błąd zapisu na dysk"));
    }
    return QString();
}

void HttpTransfer::diskOpenFileErrorSignal(QFileInfo fileAbsoluteLocation)
{
    qDebug().noquote() << QStringLiteral("diskOpenFileErrorSignal: ")
                              + fileAbsoluteLocation.absoluteFilePath();
    // The file is skipped and the transfer goes on; the reason shows when it ends.
    if (m_manager->lastDiskTrouble() == DownloadManager::DiskTrouble::NameRefused)
        noteStopReason(StopReason::NameRefused, fileAbsoluteLocation.filePath());
    else
        noteStopReason(StopReason::FolderNotWritable, fileAbsoluteLocation.absoluteFilePath());
}

void HttpTransfer::diskWriteFileErrorSignal(QFileInfo fileAbsoluteLocation)
{
    qDebug().noquote() << QStringLiteral("diskOpenFileErrorSignal: ")
                              + fileAbsoluteLocation.absoluteFilePath();
    // The fetcher stops everything after this.
    noteStopReason(m_manager->lastDiskTrouble() == DownloadManager::DiskTrouble::DiskFull
                       ? StopReason::DiskFull
                       : StopReason::WriteFailed,
                   fileAbsoluteLocation.absoluteFilePath(), true);
}

QList<PieceCheck::File> HttpTransfer::checkFiles()
{
    // The torrent's whole layout: the piece hashes cover the padding entries as zeros.
    QList<PieceCheck::File> list;
    const QList<TorrentMetadata::TorrentFileEntry> all = m_metadata.entries();
    for (const TorrentMetadata::TorrentFileEntry &entry : all) {
        if (entry.padding)
            list.append({QString(), entry.length, true});
        else
            list.append({downloadManager()->localPath(entry.path), entry.length});
    }
    return list;
}

void HttpTransfer::startPieceCheck()
{
    // A torrent without SHA-1 piece hashes (a v2-only torrent) cannot be checked here.
    if (m_metadata.pieceHashes().isEmpty()) {
        qDebug() << "HTTP: the torrent has no SHA-1 piece hashes; the files are not checked";
        completeGame();
        return;
    }
    m_checkPercent = 0;
    checker()->start(checkFiles(), m_metadata.pieceLength(), m_metadata.pieceHashes());
    emit changed(-1);
}

void HttpTransfer::pieceCheckFinished(const PieceCheck::Result &result)
{
    if (result.ok) {
        completeGame();
        return;
    }
    qDebug().noquote() << QStringLiteral("HTTP: %1 damaged pieces in %2 files")
                              .arg(result.badPieces)
                              .arg(result.badFiles.size());
    DownloadManager *manager = downloadManager();
    QList<DownloadFile> again;
    bool seedLeft = true;
    const QList<TorrentMetadata::TorrentFileEntry> all = m_metadata.entries();
    for (int index : result.badFiles) {
        const auto found =
            std::find_if(m_files.cbegin(), m_files.cend(),
                         [&](const DownloadFile &f) { return f.path == all.at(index).path; });
        if (found == m_files.cend())
            continue;
        const DownloadFile &file = *found;
        // The seed that wrote the damaged file is not asked for it again.
        manager->rejectSeedForFile(file.path, manager->seedOfFile(file.path));
        seedLeft = seedLeft && manager->hasSeedLeftFor(file.path);
        again.append(file);
    }
    // The damaged files are thrown away: kept at their full size they would count as
    // complete, and every later start would check them and fail again.
    qint64 againBytes = 0;
    for (const DownloadFile &file : std::as_const(again)) {
        const QString path = manager->localPath(file.path);
        if (!path.isEmpty())
            QFile(path).resize(0);
        againBytes += file.size;
    }
    // What is left to fetch is what the progress shows.
    qint64 gameBytes = 0;
    for (const DownloadFile &file : std::as_const(m_files))
        gameBytes += file.size;
    m_refetchBase = qMax<qint64>(0, gameBytes - againBytes);
    m_refetchFilesBase = int(qMax<qsizetype>(0, m_files.size() - again.size()));
    m_state.bytesReceivedGlobal = quint64(m_refetchBase);
    m_state.bytesTotalGlobal = quint64(gameBytes);
    m_state.fileCurrent = m_refetchFilesBase;
    m_state.fileTotal = int(m_files.size());
    if (!seedLeft || again.isEmpty()) {
        m_state.isPaused = true;
        emit changed(-1);
        emit badData();
        return;
    }
    m_refetching = true;
    m_transferRunning = true;
    emit changed(-1);
    manager->addFiles(again);
}

void HttpTransfer::completeGame()
{
    emit downloaded();
}

HttpTransfer::EntryStatus HttpTransfer::entryStatus(double speed) const
{
    if (isCheckingPieces())
        return {m_checkPercent,
                translated(QT_TRANSLATE_NOOP("HttpDownloadStatusDialog", "sprawdzanie danych")),
                false, std::nullopt};
    const HttpDownloadState &s = m_state;
    int percent = 0;
    if (s.bytesTotalGlobal != 0)
        percent = int(std::floor(100.0 * double(s.bytesReceivedGlobal) / double(s.bytesTotalGlobal)
                                 + 0.5));
    // The entry's failed state: what stopped the transfer where the speed would be.
    if (m_stopReason != StopReason::None)
        return {percent, QString(), true, stopReasonText(m_stopReason)};
    if (s.isPaused)
        return {percent, translated(QT_TRANSLATE_NOOP("HttpDownloadStatusDialog", "pauza")),
                false, QString()};
    QString speedText = QStringLiteral(" ");
    if (speed > 0) {
        const TransferFormat::Formatted parts = TransferFormat::formatSpeed(speed);
        speedText = parts.value + QLatin1Char(' ') + parts.unit;
    }
    return {percent, translated(QT_TRANSLATE_NOOP("HttpDownloadStatusDialog", "pobieranie")),
            false, speedText};
}
