#include "gametransfers.h"

#include "http/freespace.h"
#include "http/torrentmetadata.h"
#include "library/gameentry.h"
#include "library/gamelist.h"
#include "library/gamerecord.h"
#include "library/librarystatus.h"
#include "shop/shoprequest.h"
#include "torrent/resumefile.h"
#include "torrent/sessionfigures.h"
#include "torrent/torrentdisplay.h"
#include "torrent/torrentsession.h"

#include <QCoreApplication>
#include <QDebug>
#include <QEvent>
#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPushButton>
#include <QUrl>

#include <optional>

namespace {

// The download path speaks with the main window's voice: its texts are translated in the
// window's context.
QString mw(const char *text)
{
    return QCoreApplication::translate("MainWindow", text);
}

// The action button's texts are the entry's (its state table, context "ListElement").
bool isAction(const QString &buttonText, const char *source)
{
    return buttonText == QCoreApplication::translate("ListElement", source);
}

// The entry's display state for a torrent's state; none for states that keep the display.
std::optional<EntryState> entryStateOf(TorrentDisplayState state)
{
    switch (state) {
    case TorrentDisplayState::Queued:
        return EntryState::Queued;
    case TorrentDisplayState::Checking:
        return EntryState::Checking;
    case TorrentDisplayState::Downloading:
        return EntryState::Downloading;
    case TorrentDisplayState::Paused:
        return EntryState::Paused;
    case TorrentDisplayState::Completed:
        return EntryState::Downloaded;
    case TorrentDisplayState::Failed:
        return EntryState::Failed;
    case TorrentDisplayState::Unchanged:
        break;
    }
    return std::nullopt;
}

void setLabel(QLabel *label, const QString &text)
{
    if (label)
        label->setText(text);
}

const QEvent::Type raiseEventType = QEvent::Type(QEvent::registerEventType());

} // namespace

GameTransfers::GameTransfers(TorrentSession *session, GameList *games,
                             QNetworkAccessManager *network, QWidget *window, QObject *parent)
    : QObject(parent),
      m_session(session),
      m_games(games),
      m_network(network),
      m_window(window),
      m_chooseDirectory(&GameTransfers::askForDirectory),
      m_chooseFile(&GameTransfers::askForFile)
{
    m_requestTorrent = [this](const QString &url) {
        if (m_network)
            ShopRequest::get(m_network, url, torrentFileLimits(), this,
                             [this](QNetworkReply *reply) { addTorrentToSession(reply); });
    };
    if (m_games)
        connect(m_games, &GameList::torrentRestoreRequested, this, &GameTransfers::requestTorrent);
}

GameTransfers::~GameTransfers() = default;

RequestLimits GameTransfers::torrentFileLimits() const
{
    RequestLimits limits = ShopRequest::limits(TorrentMetadata::maxTorrentFileSize);
    limits.stallMs = m_stallMs;
    return limits;
}

TorrentSession *GameTransfers::session() const
{
    return m_session;
}

QString GameTransfers::askForDirectory(QWidget *parent, const QString &caption,
                                       const QString &startDir)
{
    return QFileDialog::getExistingDirectory(parent, caption, startDir, QFileDialog::ShowDirsOnly);
}

QString GameTransfers::askForFile(QWidget *parent, const QString &caption, const QString &filter)
{
    return QFileDialog::getOpenFileName(parent, caption, QString(), filter);
}

void GameTransfers::console(const QString &line) const
{
    if (m_console)
        m_console(line);
}

void GameTransfers::startDownload(GameEntry *entry)
{
    if (!entry)
        return;
    QPointer<GameEntry> guard(entry);
    const QString startDir = m_defaultDirectory ? m_defaultDirectory() : QString();
    const QString folder = m_chooseDirectory(
        m_window, mw(QT_TRANSLATE_NOOP("MainWindow", "Prosze wybrac katalog docelowy.")), startDir);
    if (folder.isEmpty() || !guard)
        return;
    entry->setSavePath(folder);
    qDebug().noquote() << QStringLiteral("addTorrentToSession [") + entry->torrentUrl()
                              + QLatin1Char(']');
    fetchTorrent(entry, Fetch::Start);
}

void GameTransfers::requestTorrent(GameEntry *entry)
{
    fetchTorrent(entry, Fetch::Restore);
}

void GameTransfers::fetchTorrent(GameEntry *entry, Fetch kind)
{
    if (!entry || !m_requestTorrent)
        return;
    m_fetches.insert(entry, kind);
    m_requestTorrent(entry->torrentUrl());
}

void GameTransfers::fetchFailed(GameEntry *entry, Fetch kind, const QString &reason)
{
    // A download to be continued (or fetched again) shows what went wrong on the entry and
    // offers "ponów" and cancel; a fresh start stays "pobierz" as before.
    if (kind != Fetch::Start)
        entry->showState(EntryState::FetchFailed);
    console(mw(QT_TRANSLATE_NOOP("MainWindow", "Nie udało się pobrać pliku gry - "))
            + entry->gameTitle() + QStringLiteral(": ") + reason);
}

GameEntry *GameTransfers::entryForReply(QNetworkReply *reply) const
{
    if (!m_games)
        return nullptr;
    const QUrl url = reply->url();
    if (GameEntry *entry = m_games->gameEntryByTorrent(url.toString()))
        return entry;
    // The request left out every "amp;" of the entry's address; match it the same way.
    const QList<GameEntry *> entries = m_games->entriesByCreation();
    for (GameEntry *entry : entries) {
        if (QUrl(ShopRequest::cleanUrl(entry->torrentUrl())) == url)
            return entry;
    }
    return nullptr;
}

void GameTransfers::addTorrentToSession(QNetworkReply *reply)
{
    if (!reply || !m_session)
        return;
    GameEntry *entry = entryForReply(reply);
    // Restores after sign-in come many at once: they fail quietly, on their entries and the
    // console, instead of one modal box per game. What the user asked for himself gets its box.
    const Fetch kind = entry ? m_fetches.take(entry) : Fetch::Start;
    if (reply->error() != QNetworkReply::NoError) {
        // Why, in the rules' words: a stall or an error status reads better than "cancelled".
        const QString reason = RequestRules::describe(reply);
        if (entry)
            fetchFailed(entry, kind, reason);
        if (kind == Fetch::Restore)
            return;
        // The error names the shop's address: plain text, as everything from the shop.
        warn(mw(QT_TRANSLATE_NOOP("MainWindow", "Błąd serwera")),
             mw(QT_TRANSLATE_NOOP("MainWindow", "Serwer gier nie odpowiada. Sprobuj za chwile."))
                 + QLatin1Char('\n') + reason);
        return;
    }
    if (!entry)
        return;

    const QByteArray torrentFile = reply->readAll();
    qDebug().noquote() << QLatin1Char('"') + entry->gameTitle() + QLatin1Char('"')
                       << QLatin1Char('"') + entry->savePath() + QLatin1Char('"')
                       << QLatin1Char('"') + entry->torrentName() + QLatin1Char('"');
    addWhenItFits(entry, torrentFile, kind);
}

void GameTransfers::addWhenItFits(GameEntry *entry, const QByteArray &torrentFile, Fetch kind)
{
    // Nothing is added (and nothing written) until the game fits where it goes.
    const QString folder = entry->savePath();
    const FreeSpace::Check space = FreeSpace::check(torrentFile, folder);
    if (!space.fits()) {
        console(mw(QT_TRANSLATE_NOOP("MainWindow", "Za mało miejsca na dysku - "))
                + entry->gameTitle());
        if (kind == Fetch::Start) {
            entry->setSavePath(GameRecord::notDownloadedMarker);
        } else {
            // A download to be continued waits on its entry, with what it still needs and what
            // is free; "wznów" looks again, with the torrent file kept here.
            entry->setTorrentContent(torrentFile);
            entry->showState(EntryState::NoSpace, space.percentOnDisk());
            entry->setSpeedText(FreeSpace::entryText(space));
        }
        if (kind != Fetch::Restore)
            FreeSpace::warn(m_window, space, folder);
        return;
    }
    const QString accountDir = m_accountDirectory ? m_accountDirectory() : QString();
    try {
        const AddedTorrent added =
            m_session->addGameTorrent(torrentFile, entry->savePath(), accountDir, entry->torrentName());
        qDebug().noquote() << added.resumeFile;
        entry->setTorrentContent(torrentFile);
        entry->setInfoHash(added.infoHash);
        entry->setTorrentName(added.name);
    } catch (const TorrentError &error) {
        fetchFailed(entry, kind, QString::fromLocal8Bit(error.what()));
        if (kind != Fetch::Restore)
            raiseToGuard(std::current_exception());
    }
}

void GameTransfers::checkSpaceAgain(GameEntry *entry)
{
    const QByteArray torrentFile = entry->torrentContent();
    if (entry->isTorrentContentFetched() && !torrentFile.isEmpty())
        addWhenItFits(entry, torrentFile, Fetch::Retry);
    else
        fetchTorrent(entry, Fetch::Retry);
}

void GameTransfers::openTorrent()
{
    if (!m_session)
        return;
    QString path = m_chooseFile(m_window, QStringLiteral("Open torent"), QStringLiteral("(*.torrent)"));
    if (path.isEmpty())
        return;
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    try {
        m_session->addTorrentFile(path, QStringLiteral("./pobrane/"));
    } catch (const TorrentError &) {
        raiseToGuard(std::current_exception());
    }
}

void GameTransfers::refresh()
{
    if (!m_session || !m_games)
        return;
    ++m_ticks;
    m_speeds.clear();
    int seeds = 0;
    const int platform = m_games->platform();
    const QHash<QByteArray, TorrentStatus> statuses = m_session->statuses();

    const QMap<GameEntry *, int> &entries = m_games->gameEntries();
    const bool installPass = m_ticks % 10 == 0;
    if (installPass && m_installPass)
        m_installPass(true);
    for (auto it = entries.cbegin(); it != entries.cend(); ++it) {
        GameEntry *entry = it.key();
        const auto status = statuses.isEmpty() ? statuses.cend()
                                               : statuses.constFind(entry->infoHash());
        if (status == statuses.cend()) {
            // A download waiting on its entry (its torrent file could not be fetched, or the
            // game does not fit) keeps its cancel button.
            const std::optional<EntryState> shown = entry->entryState();
            if (shown != EntryState::FetchFailed && shown != EntryState::NoSpace)
                entry->setCancelVisible(false);
            // Every 5 s: the buttons of entries without a torrent are shown again, a
            // downloaded game's only on its own platform, and its install state looked at.
            if (m_ticks % 10 == 0) {
                entry->updatePlatformInfo(false, platform);
                if (entry->isDownloaded()) {
                    entry->updatePlatformInfo(true, platform);
                    if (m_checkInstallState)
                        m_checkInstallState(entry);
                }
            }
            continue;
        }

        entry->updatePlatformInfo(false, platform);
        seeds += status->numSeeds;
        const TorrentDisplayState state = TorrentDisplay::displayState(*status);
        const bool completed = state == TorrentDisplayState::Completed;
        if (completed)
            entry->setDownloaded(true);
        // Decided once per tick (showState sets the cancel button): hiding and showing it
        // again would relayout the entry.
        if (const std::optional<EntryState> shown = entryStateOf(state)) {
            entry->showState(*shown, status->progressPercent());
            if (state == TorrentDisplayState::Downloading) {
                entry->setSpeedText(speedAndTimeText(TorrentDisplay::speed(status->downloadRate),
                                              TorrentDisplay::remainingTime(status->totalWanted,
                                                                            status->totalWantedDone,
                                                                            status->downloadRate)));
            } else {
                // A failed torrent shows the reason where the speed would be: a full disk in words
                // of ours, anything else as the library says it.
                QString reason;
                if (state == TorrentDisplayState::Failed)
                    reason = status->diskFull ? mw(QT_TRANSLATE_NOOP("MainWindow", "dysk jest pełny"))
                                              : status->error;
                entry->setSpeedText(reason);
            }
        } else {
            entry->setCancelVisible(false);
        }
        if (state == TorrentDisplayState::Downloading)
            m_speeds.append(GameSpeed{entry->gameSite(), entry->gameTitle(), status->downloadRate});
        if (completed) {
            entry->updatePlatformInfo(true, platform);
            // The client does not seed: the game's files stay, the torrent goes.
            m_session->remove(status->infoHash, TorrentSession::Files::Keep, &m_finishedResumeFiles);
            emit gameDownloaded(entry->gameTitle());
        }
    }
    if (installPass && m_installPass)
        m_installPass(false);
    if (m_rateSink)
        m_rateSink->setGameSpeeds(m_speeds);
    reportDeleteFailures();

    const SessionFigures figures = m_session->sessionFigures();
    setLabel(m_panel.uploadVal, figures.uploadText());
    setLabel(m_panel.currentDownload, figures.downloadText());
    setLabel(m_panel.connectionsVal, QString::number(figures.numConnections));
    setLabel(m_panel.uploadsVal, QString::number(figures.numUploads));
    setLabel(m_panel.peersVal,
             QString::number(figures.numPeers) + QLatin1Char('/') + QString::number(seeds));

    m_games->sortList();
}

void GameTransfers::actionClicked(GameEntry *entry)
{
    if (!entry || !m_session)
        return;
    const QString text = entry->actionButtonText();
    console(mw(QT_TRANSLATE_NOOP("MainWindow", "Przycisk nacisniety - ")) + text);
    if (isAction(text, ActionText::download)) {
        startDownload(entry);
    } else if (isAction(text, ActionText::pause)) {
        m_session->pause(entry->infoHash());
    } else if (isAction(text, ActionText::resume)) {
        if (entry->entryState() == EntryState::NoSpace)
            checkSpaceAgain(entry);
        else
            m_session->resume(entry->infoHash());
    } else if (isAction(text, ActionText::retry)) {
        fetchTorrent(entry, Fetch::Retry);
    } else if (isAction(text, ActionText::install)) {
        if (m_install)
            m_install(entry);
    } else if (isAction(text, ActionText::run)) {
        if (m_launch)
            m_launch(entry);
    } else if (isAction(text, ActionText::lookAgain)) {
        if (m_checkInstallState)
            m_checkInstallState(entry);
    }
    // Any other text ("proszę czekać" and the like): nothing to do.
}

void GameTransfers::cancelClicked(GameEntry *entry)
{
    if (!entry || !m_session)
        return;
    QPointer<GameEntry> guard(entry);
    console(mw(QT_TRANSLATE_NOOP("MainWindow", "Przycisk 'cancelAndDelete' nacisniety")));

    QMessageBox box(QMessageBox::Warning, mw(QT_TRANSLATE_NOOP("MainWindow", "Downloader")),
                    mw(QT_TRANSLATE_NOOP("MainWindow", "Czy na pewno chcesz anulować ten torrent?")),
                    QMessageBox::NoButton, m_window);
    box.setObjectName(QStringLiteral("cancelBox"));
    // Action roles only: the box has no escape button and closes through one of the three.
    QPushButton *keepFiles =
        box.addButton(mw(QT_TRANSLATE_NOOP("MainWindow", "Tak")), QMessageBox::ActionRole);
    QPushButton *deleteFiles = box.addButton(
        mw(QT_TRANSLATE_NOOP("MainWindow", "Tak (usuń także ściągnięte pliki z dysku)")),
        QMessageBox::ActionRole);
    box.addButton(mw(QT_TRANSLATE_NOOP("MainWindow", "Anuluj")), QMessageBox::ActionRole);
    box.exec();

    const bool purge = box.clickedButton() == deleteFiles;
    if (box.clickedButton() == keepFiles) {
        qDebug() << "yes but don't delete files";
    } else if (purge) {
        qDebug() << "yes and delete files";
    } else {
        qDebug() << "cancel";
        return;
    }
    // The refresh loop kept running behind the box: act on what the torrent is now.
    if (!guard || !m_session)
        return;
    const QByteArray hash = entry->infoHash();
    const std::optional<TorrentStatus> now = m_session->status(hash);
    const bool completed = now ? TorrentDisplay::displayState(*now) == TorrentDisplayState::Completed
                               : entry->isDownloaded();
    if (completed && !purge) {
        // The game arrived meanwhile and its files are to stay: it stays downloaded (the
        // refresh loop finishes a torrent still in the session).
        return;
    }
    if (now) {
        m_session->remove(hash, purge ? TorrentSession::Files::Delete : TorrentSession::Files::Keep);
    } else if (purge) {
        // The torrent has left the session (completed, or never added): its files are found
        // from its torrent file.
        QString error = mw(QT_TRANSLATE_NOOP("MainWindow", "brak pliku torrent"));
        QStringList kept;
        if (!entry->isTorrentContentFetched()
            || !TorrentSession::deleteFiles(entry->torrentContent(), entry->savePath(), &error,
                                            &kept))
            filesNotDeleted(entry, error);
        else if (!kept.isEmpty())
            otherFilesKept(entry, kept.join(QStringLiteral(", ")));
    }
    entry->setSavePath(GameRecord::notDownloadedMarker);
    entry->setDownloaded(false);
    entry->showState(EntryState::NotDownloaded);
}

void GameTransfers::filesNotDeleted(GameEntry *entry, const QString &reason)
{
    const QString title = entry ? entry->gameTitle() : QString();
    console(mw(QT_TRANSLATE_NOOP("MainWindow", "Nie udało się usunąć plików gry - ")) + title
            + QStringLiteral(": ") + reason);
    warn(mw(QT_TRANSLATE_NOOP("MainWindow", "Downloader")),
         mw(QT_TRANSLATE_NOOP("MainWindow", "Nie udało się usunąć plików gry"))
             + QStringLiteral(" \"") + title + QStringLiteral("\".\n") + reason);
}

void GameTransfers::otherFilesKept(GameEntry *entry, const QString &folders)
{
    const QString title = entry ? entry->gameTitle() : QString();
    console(mw(QT_TRANSLATE_NOOP("MainWindow",
                                 "Pliki gry usunięte, inne pliki w jej folderze zostały - "))
            + title + QStringLiteral(": ") + folders);
    inform(mw(QT_TRANSLATE_NOOP("MainWindow", "Downloader")),
           mw(QT_TRANSLATE_NOOP("MainWindow",
                                "Pliki gry \"%1\" zostały usunięte. Inne pliki w jej folderze "
                                "(na przykład zapisane stany gry) zostały na dysku."))
               .arg(title)
               + (folders.isEmpty() ? QString() : QStringLiteral("\n") + folders));
}

void GameTransfers::warn(const QString &title, const QString &text) const
{
    message(QMessageBox::Warning, title, text);
}

void GameTransfers::inform(const QString &title, const QString &text) const
{
    message(QMessageBox::Information, title, text);
}

void GameTransfers::message(int icon, const QString &title, const QString &text) const
{
    // A game's title and the shop's addresses are text, never markup.
    QMessageBox box(QMessageBox::Icon(icon), title, text, QMessageBox::Ok, m_window);
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

void GameTransfers::reportDeleteFailures()
{
    const QList<TorrentSession::DeleteFailure> failures = m_session->takeDeleteFailures();
    for (const TorrentSession::DeleteFailure &failure : failures) {
        GameEntry *owner = nullptr;
        if (m_games) {
            for (GameEntry *entry : m_games->entriesByCreation()) {
                if (entry->infoHash() == failure.infoHash)
                    owner = entry;
            }
        }
        if (failure.gameFilesGone)
            otherFilesKept(owner, QString());
        else
            filesNotDeleted(owner, failure.error);
    }
}

int GameTransfers::saveTorrentState()
{
    if (!m_session)
        return 0;
    return m_session->saveResumeData(m_accountDirectory ? m_accountDirectory() : QString());
}

void GameTransfers::raiseToGuard(std::exception_ptr error)
{
    m_pendingErrors.append(std::move(error));
    QCoreApplication::postEvent(this, new QEvent(raiseEventType));
}

bool GameTransfers::event(QEvent *event)
{
    if (event->type() == raiseEventType && !m_pendingErrors.isEmpty())
        std::rethrow_exception(m_pendingErrors.takeFirst());
    return QObject::event(event);
}
