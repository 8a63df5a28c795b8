#include "gametransfers.h"

#include "library/gamelist.h"
#include "library/gamerecord.h"
#include "library/librarystatus.h"
#include "library/listelement.h"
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

namespace {

// The download path speaks with the main window's voice: its texts are translated in the
// window's context.
QString mw(const char *text)
{
    return QCoreApplication::translate("MainWindow", text);
}

// The action button's text comes from the entry's own state table or from the refresh loop's
// display rows; either translation of a button text counts.
bool isAction(const QString &buttonText, const char *source)
{
    return buttonText == QCoreApplication::translate("ListElement", source)
        || buttonText == QCoreApplication::translate("MainWindow", source);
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
            ShopRequest::get(m_network, url, this,
                             [this](QNetworkReply *reply) { addTorrentToSession(reply); });
    };
    if (m_games)
        connect(m_games, &GameList::torrentRestoreRequested, this, &GameTransfers::requestTorrent);
}

GameTransfers::~GameTransfers() = default;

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

void GameTransfers::startDownload(ListElement *entry)
{
    if (!entry)
        return;
    QPointer<ListElement> guard(entry);
    const QString startDir = m_defaultDirectory ? m_defaultDirectory() : QString();
    const QString folder = m_chooseDirectory(
        m_window, mw(QT_TRANSLATE_NOOP("MainWindow", "Prosze wybrac katalog docelowy.")), startDir);
    if (folder.isEmpty() || !guard)
        return;
    entry->setSavePath(folder);
    qDebug().noquote() << QStringLiteral("addTorrentToSession [") + entry->torrentUrl()
                              + QLatin1Char(']');
    requestTorrent(entry);
}

void GameTransfers::requestTorrent(ListElement *entry)
{
    if (entry && m_requestTorrent)
        m_requestTorrent(entry->torrentUrl());
}

ListElement *GameTransfers::entryForReply(QNetworkReply *reply) const
{
    if (!m_games)
        return nullptr;
    const QUrl url = reply->url();
    if (ListElement *entry = m_games->gameEntryByTorrent(url.toString()))
        return entry;
    // The request left out every "amp;" of the entry's address; match it the same way.
    const QList<ListElement *> entries = m_games->entriesByCreation();
    for (ListElement *entry : entries) {
        if (QUrl(ShopRequest::cleanUrl(entry->torrentUrl())) == url)
            return entry;
    }
    return nullptr;
}

void GameTransfers::addTorrentToSession(QNetworkReply *reply)
{
    if (!reply || !m_session)
        return;
    if (reply->error() != QNetworkReply::NoError) {
        QMessageBox::warning(
            m_window, mw(QT_TRANSLATE_NOOP("MainWindow", "Błąd serwera")),
            mw(QT_TRANSLATE_NOOP("MainWindow", "Serwer gier nie odpowiada. Sprobuj za chwile."))
                + QLatin1Char('\n') + reply->errorString());
        return;
    }
    ListElement *entry = entryForReply(reply);
    if (!entry)
        return;

    const QByteArray torrentFile = reply->readAll();
    qDebug().noquote() << QLatin1Char('"') + entry->gameTitle() + QLatin1Char('"')
                       << QLatin1Char('"') + entry->savePath() + QLatin1Char('"')
                       << QLatin1Char('"') + entry->torrentName() + QLatin1Char('"');
    const QString accountDir = m_accountDirectory ? m_accountDirectory() : QString();
    const QString resumeFile = ResumeFile::path(accountDir, entry->torrentName());
    qDebug().noquote() << resumeFile;
    try {
        const AddedTorrent added = m_session->addTorrent(torrentFile, entry->savePath(), resumeFile);
        entry->setTorrentContent(torrentFile);
        entry->setInfoHash(added.infoHash);
        entry->setTorrentName(added.name);
    } catch (const TorrentError &) {
        raiseToGuard(std::current_exception());
    }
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

    const QMap<ListElement *, int> &entries = m_games->gameEntries();
    for (auto it = entries.cbegin(); it != entries.cend(); ++it) {
        ListElement *entry = it.key();
        const auto status = statuses.isEmpty() ? statuses.cend()
                                               : statuses.constFind(entry->infoHash());
        if (status == statuses.cend()) {
            entry->setCancelVisible(false);
            // Every 5 s: the buttons of entries without a torrent are shown again, a
            // downloaded game's only on its own platform.
            if (m_ticks % 10 == 0) {
                entry->updatePlatformInfo(false, platform);
                if (entry->isDownloaded())
                    entry->updatePlatformInfo(true, platform);
            }
            continue;
        }

        entry->updatePlatformInfo(false, platform);
        seeds += status->numSeeds;
        const TorrentDisplayRow row = TorrentDisplay::row(*status);
        if (row.completed)
            entry->setDownloaded(true);
        if (row.changesDisplay) {
            entry->setActionButton(row.buttonText, row.buttonEnabled);
            entry->setStatus(row.progress, row.statusText, row.showPercent, row.highlight, row.busy);
            entry->setSpeedText(row.speedText);
        }
        // Decided once per tick: hiding and showing it again would relayout the entry.
        entry->setCancelVisible(row.cancelVisible);
        if (row.reportsRate)
            m_speeds.append(GameSpeed{entry->gameSite(), entry->gameTitle(), status->downloadRate});
        if (row.completed) {
            entry->updatePlatformInfo(true, platform);
            // The client does not seed: the game's files stay, the torrent goes.
            m_session->remove(status->infoHash, TorrentSession::Files::Keep);
        }
    }
    if (m_rateSink)
        m_rateSink->setGameSpeeds(m_speeds);

    const SessionFigures figures = m_session->sessionFigures();
    setLabel(m_panel.uploadVal, figures.uploadText());
    setLabel(m_panel.currentDownload, figures.downloadText());
    setLabel(m_panel.connectionsVal, QString::number(figures.numConnections));
    setLabel(m_panel.uploadsVal, QString::number(figures.numUploads));
    setLabel(m_panel.peersVal,
             QString::number(figures.numPeers) + QLatin1Char('/') + QString::number(seeds));

    m_games->sortList();
}

void GameTransfers::actionClicked(ListElement *entry)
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
        m_session->resume(entry->infoHash());
    } else if (isAction(text, ActionText::install)) {
        if (m_install)
            m_install(entry);
    } else if (isAction(text, ActionText::run)) {
        if (m_launch)
            m_launch(entry);
    }
    // Any other text ("proszę czekać" and the like): nothing to do.
}

void GameTransfers::cancelClicked(ListElement *entry)
{
    if (!entry || !m_session)
        return;
    QPointer<ListElement> guard(entry);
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
    // The refresh loop kept running behind the box; the entry is still there (entries live as
    // long as the window), but be safe.
    if (!guard || !m_session)
        return;
    entry->setSavePath(GameRecord::notDownloadedMarker);
    entry->setDownloaded(false);
    entry->showState(EntryState::NotDownloaded);
    m_session->remove(entry->infoHash(),
                      purge ? TorrentSession::Files::Delete : TorrentSession::Files::Keep);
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
