#include "gamelist.h"

#include "edition.h"
#include "gameentry.h"
#include "listelement.h"

#include <QElapsedTimer>
#include <QVBoxLayout>
#include <QWidget>

#include <climits>
#include <utility>

namespace {

// Catalogue texts lose their line breaks, except the title, the account and the
// torrent's name.
QString withoutLineBreaks(QString text)
{
    text.remove(QLatin1Char('\n'));
    text.remove(QLatin1Char('\r'));
    return text;
}

} // namespace

GameList::GameList(QWidget *contentWidget, QVBoxLayout *listLayout, QWidget *spacerWidget,
                   QObject *parent)
    : QObject(parent),
      m_content(contentWidget),
      m_layout(listLayout),
      m_order(listLayout, spacerWidget)
{
}

GameList::~GameList() = default;

void GameList::setAccountEmailProvider(std::function<QString()> provider)
{
    m_accountEmail = std::move(provider);
}

QString GameList::accountEmail() const
{
    return m_accountEmail ? m_accountEmail() : QString();
}

void GameList::setPlatform(int platform)
{
    m_platform = platform;
}

GameEntry *GameList::addGameEntry(const GameRecord &record,
                                  const std::optional<HttpDownloadState> &httpState)
{
    auto *entry = new GameEntry(this);
    emit gameEntryCreated(entry);

    entry->setGameTitle(record.gameTitle);
    entry->setCoverPath(withoutLineBreaks(record.coverPath).remove(QStringLiteral("static.")));
    entry->setGameSite(withoutLineBreaks(record.gameSite));
    entry->setTorrentUrl(withoutLineBreaks(record.torrentUrl));
    entry->setUser(record.user);
    entry->setSavePath(withoutLineBreaks(record.savePath));
    entry->setTorrentName(record.torrentName);
    entry->setDownloaded(record.isDownloaded);
    entry->setSetupPath(withoutLineBreaks(record.setupPath));
    entry->setGameExe(withoutLineBreaks(record.gameExe));
    entry->setRegPath(withoutLineBreaks(record.regPath));

    auto *view = new ListElement(entry, m_content);
    const int index = m_nextIndex++;
    m_entries.insert(entry, index);
    m_byCreation.append(entry);
    m_viewsByCreation.append(view);
    m_viewOf.insert(entry, view);
    m_order.add(view, index);
    if (!m_byIdentityStale)
        addIdentity(entry);
    connect(entry, &QObject::destroyed, this, &GameList::forget);
    connect(entry, &GameEntry::torrentUrlChanged, this, [this] { m_byIdentityStale = true; });
    connect(entry, &GameEntry::orderKeyChanged, this, [this, entry] { m_order.keyChanged(entry); });
    connect(entry, &GameEntry::titleChanged, this, [this] { m_order.titleChanged(); });
    connect(view, &ListElement::formBuilt, &m_forms, &FormBudget::formPainted);
    if (m_layout)
        m_layout->insertWidget(qMin(index, m_layout->count()), view);
    view->hide();

    entry->decideTargetPlatform();
    entry->updatePlatformInfo(false, m_platform);

    entry->setHttpMode(record.httpDownloadMode);
    entry->setHttpDownloadState(record.httpDownloadMode && httpState ? *httpState
                                                                     : HttpDownloadState{});

    // An entry of another account keeps the form's initial state and stays hidden.
    if (entry->user() == accountEmail()) {
        if (entry->isDownloaded()) {
            emit installStateRequested(entry);
            entry->updatePlatformInfo(true, m_platform);
        } else if (entry->httpDownloadMode()) {
            entry->showHttpTransferState();
            emit httpViewRequested(entry);
        } else if (entry->savePath() == GameRecord::notDownloadedMarker
                   || entry->torrentName().isEmpty()) {
            entry->showState(EntryState::NotDownloaded);
        } else {
            emit torrentRestoreRequested(entry);
        }
        if (m_visibility.inBatch()) {
            // Shown when the batch ends; the style is worked out now, a slice at a time.
            view->ensurePolished();
            m_visibility.hold(view);
        } else {
            view->setVisible(m_visibility.passes(entry, accountEmail()));
        }
    }

    emit gameEntryAdded(entry);
    if (!m_visibility.inBatch())
        sortList();
    return entry;
}

void GameList::beginBatch()
{
    // The layout would place every entry anew after each slice of added ones; it rests
    // until the batch ends.
    if (m_visibility.beginBatch() && m_layout)
        m_layout->setEnabled(false);
}

void GameList::endBatch()
{
    if (!m_visibility.inBatch())
        return;
    if (m_visibility.endBatch()) {
        m_visibility.showHeld(INT_MAX, accountEmail());
        sortList();
    } else if (!m_visibility.hasShownUnplaced()) {
        return;
    }
    placeEntries();
}

void GameList::placeEntries()
{
    if (m_layout) {
        // While it rested, the layout dropped the requests to place the entries: invalidating
        // it asks for nothing more, so it places them now. A batch still open (one begun while
        // this one was ending) keeps it resting after that.
        m_layout->setEnabled(true);
        m_layout->invalidate();
        m_layout->activate();
        m_layout->setEnabled(!m_visibility.inBatch());
    }
    m_visibility.takeShownUnplaced();
}

bool GameList::batchEndStep()
{
    if (!m_batchEndSorted && m_batchEndSorts < maxBatchEndSorts) {
        m_batchEndSorted = !sortList();
        ++m_batchEndSorts;
        return true;
    }
    // Showing an entry costs more the more entries the list shows already (each time the window
    // looks for what lies under the mouse pointer): the slice ends early once it took its time.
    const QString account = accountEmail();
    QElapsedTimer clock;
    clock.start();
    qsizetype left = 0;
    int shown = 0;
    do {
        left = m_visibility.showHeld(batchShowChunk, account);
        shown += batchShowChunk;
    } while (left > 0 && shown < batchShowSlice && clock.elapsed() < batchShowMs);
    if (left > 0)
        return true;
    m_batchEndSorts = 0;
    m_batchEndSorted = false;
    return false;
}

GameEntry *GameList::knownEntry(const QObject *sender) const
{
    for (GameEntry *entry : m_byCreation) {
        if (static_cast<const QObject *>(entry) == sender)
            return entry;
    }
    return nullptr;
}

ListElement *GameList::element(const GameEntry *entry) const
{
    return m_viewOf.value(entry);
}

QList<ListElement *> GameList::elementsByCreation() const
{
    return {m_viewsByCreation.cbegin(), m_viewsByCreation.cend()};
}

bool GameList::sameGame(const QString &torrentUrl, const QString &otherUrl,
                        const QString &shopHost)
{
    return QString(torrentUrl).remove(shopHost) == QString(otherUrl).remove(shopHost);
}

QString GameList::identityOf(const QString &torrentUrl) const
{
    return QString(torrentUrl).remove(currentEdition().shopHost);
}

void GameList::addIdentity(GameEntry *entry) const
{
    // An earlier entry with the same identity stays the one found.
    const QString identity = identityOf(entry->torrentUrl());
    if (!m_byIdentity.contains(identity))
        m_byIdentity.insert(identity, entry);
}

GameEntry *GameList::findByIdentity(const QString &torrentUrl) const
{
    if (m_byIdentityStale) {
        m_byIdentity.clear();
        for (GameEntry *entry : m_byCreation)
            addIdentity(entry);
        m_byIdentityStale = false;
    }
    return m_byIdentity.value(identityOf(torrentUrl));
}

bool GameList::hasGameEntry(const QString &torrentUrl) const
{
    return findByIdentity(torrentUrl) != nullptr;
}

GameEntry *GameList::gameEntryByTorrent(const QString &torrentUrl) const
{
    return findByIdentity(torrentUrl);
}

bool GameList::sortList()
{
    return m_order.sort();
}

void GameList::filter(const QString &searchText, const QString &groupItemText)
{
    m_visibility.setFilter(searchText, groupItemText);
    // Each entry shown lays out the list at once, and a filter cleared shows thousands: the
    // layout rests while the filter runs and places them all in one pass after it.
    const bool layoutActive = m_layout && m_layout->isEnabled();
    if (layoutActive)
        m_layout->setEnabled(false);
    m_visibility.apply(m_viewsByCreation, accountEmail());
    if (layoutActive) {
        m_layout->setEnabled(true);
        m_layout->invalidate();
        m_layout->activate();
    }
}

void GameList::forget(QObject *entry)
{
    for (int i = 0; i < m_byCreation.size(); ++i) {
        if (static_cast<QObject *>(m_byCreation[i]) == entry) {
            GameEntry *gone = m_byCreation[i];
            const QPointer<ListElement> view = m_viewsByCreation[i];
            m_entries.remove(gone);
            m_order.remove(gone);
            m_visibility.forget(view);
            m_byCreation.removeAt(i);
            m_viewsByCreation.removeAt(i);
            m_viewOf.remove(gone);
            m_byIdentityStale = true;
            // The entry's view goes with it.
            delete view;
            return;
        }
    }
}
