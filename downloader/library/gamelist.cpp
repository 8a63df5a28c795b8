#include "gamelist.h"

#include "edition.h"
#include "libraryfilter.h"
#include "libraryorder.h"
#include "librarystatus.h"
#include "listelement.h"

#include <QLayoutItem>
#include <QNetworkAccessManager>
#include <QVBoxLayout>
#include <QWidget>

#include <algorithm>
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
      m_spacer(spacerWidget),
      m_network(new QNetworkAccessManager(this))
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

ListElement *GameList::addGameEntry(const GameRecord &record,
                                    const std::optional<HttpDownloadState> &httpState)
{
    auto *entry = new ListElement(m_content, m_network);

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

    const int index = m_nextIndex++;
    m_entries.insert(entry, index);
    m_creationIndexOf.insert(entry, index);
    m_byCreation.append(entry);
    if (!m_byIdentityStale)
        addIdentity(entry);
    connect(entry, &QObject::destroyed, this, &GameList::forget);
    m_titleRanksStale = true;
    m_weightOf.remove(entry);
    connect(entry, &ListElement::torrentUrlChanged, this, [this] { m_byIdentityStale = true; });
    connect(entry, &ListElement::orderKeyChanged, this, [this, entry] {
        m_orderStale = true;
        m_weightOf.remove(entry);
    });
    connect(entry, &ListElement::titleChanged, this, [this] { m_titleRanksStale = true; });
    connect(entry, &ListElement::formBuilt, this, &GameList::formPainted);
    m_orderStale = true;
    if (m_layout)
        m_layout->insertWidget(qMin(index, m_layout->count()), entry);
    entry->hide();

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
        if (m_batchDepth > 0) {
            // Shown when the batch ends; the style is worked out now, a slice at a time.
            entry->ensurePolished();
            m_shownAtBatchEnd.append(entry);
            m_heldForBatch.insert(entry);
        } else {
            entry->setVisible(passesFilter(entry));
        }
    }

    emit gameEntryAdded(entry);
    if (m_batchDepth == 0)
        sortList();
    return entry;
}

void GameList::beginBatch()
{
    // The layout would place every entry anew after each slice of added ones; it rests
    // until the batch ends.
    if (m_batchDepth++ == 0 && m_layout)
        m_layout->setEnabled(false);
}

void GameList::endBatch()
{
    if (m_batchDepth == 0)
        return;
    if (--m_batchDepth == 0) {
        showBatchEntries(int(m_shownAtBatchEnd.size()));
        sortList();
    } else if (!m_shownUnplaced) {
        return;
    }
    if (m_layout) {
        // While it rested, the layout dropped the requests to place the entries: invalidating
        // it asks for nothing more, so it places them now. A batch still open (one begun while
        // this one was ending) keeps it resting after that.
        m_layout->setEnabled(true);
        m_layout->invalidate();
        m_layout->activate();
        m_layout->setEnabled(m_batchDepth == 0);
    }
    m_shownUnplaced = false;
}

bool GameList::batchEndStep()
{
    if (!m_batchEndSorted && m_batchEndSorts < maxBatchEndSorts) {
        m_batchEndSorted = !sortList();
        ++m_batchEndSorts;
        return true;
    }
    if (showBatchEntries(batchShowSlice) > 0)
        return true;
    m_batchEndSorts = 0;
    m_batchEndSorted = false;
    return false;
}

qsizetype GameList::showBatchEntries(int count)
{
    const qsizetype shown = std::min<qsizetype>(count, m_shownAtBatchEnd.size());
    const StatusTable table;
    for (qsizetype i = 0; i < shown; ++i) {
        ListElement *entry = m_shownAtBatchEnd.at(i);
        if (!entry)
            continue;
        m_heldForBatch.remove(entry);
        const bool passes = passesFilter(entry, table);
        if (passes) {
            // Until endBatch() places it, the entry waits just above the list's top edge, out
            // of view: it is not painted (nor builds its form), and showing it leaves nothing
            // to repaint. Holding the whole list's paint instead would have every shown entry
            // repainted when the hold ends, which costs the window seconds at 10,000 entries.
            entry->move(0, -entry->height());
            m_shownUnplaced = true;
        }
        entry->setVisible(passes);
    }
    m_shownAtBatchEnd.remove(0, shown);
    return m_shownAtBatchEnd.size();
}

ListElement *GameList::knownEntry(const QObject *sender) const
{
    for (ListElement *entry : m_byCreation) {
        if (static_cast<const QObject *>(entry) == sender)
            return entry;
    }
    return nullptr;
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

void GameList::addIdentity(ListElement *entry) const
{
    // An earlier entry with the same identity stays the one found.
    const QString identity = identityOf(entry->torrentUrl());
    if (!m_byIdentity.contains(identity))
        m_byIdentity.insert(identity, entry);
}

ListElement *GameList::findByIdentity(const QString &torrentUrl) const
{
    if (m_byIdentityStale) {
        m_byIdentity.clear();
        for (ListElement *entry : m_byCreation)
            addIdentity(entry);
        m_byIdentityStale = false;
    }
    return m_byIdentity.value(identityOf(torrentUrl));
}

bool GameList::hasGameEntry(const QString &torrentUrl) const
{
    return findByIdentity(torrentUrl) != nullptr;
}

ListElement *GameList::gameEntryByTorrent(const QString &torrentUrl) const
{
    return findByIdentity(torrentUrl);
}

void GameList::formPainted(ListElement *entry)
{
    m_painted.append(entry);
    if (m_painted.size() <= paintedFormLimit || m_dropQueued)
        return;
    // After the paint that asked for the form: what is in view then keeps its form.
    m_dropQueued = true;
    QMetaObject::invokeMethod(this, &GameList::dropFormsOutOfView, Qt::QueuedConnection);
}

void GameList::dropFormsOutOfView()
{
    m_dropQueued = false;
    QList<QPointer<ListElement>> kept;
    for (const QPointer<ListElement> &entry : std::as_const(m_painted)) {
        if (!entry || !entry->hasForm())
            continue;
        if (entry->isFormKept() || !entry->visibleRegion().isEmpty())
            kept.append(entry);
        else
            entry->dropForm();
    }
    m_painted = kept;
}

bool GameList::sortList()
{
    if (!m_layout)
        return false;
    // The last sort left the order as it was (the moves of the order are played out on the
    // current one, so a sort that moved entries may move more the next time), nothing the
    // order depends on changed since, and the layout holds what that sort found (the entries,
    // the spacer last): this sort would leave it as it is too.
    if (!m_orderStale && m_layout->count() == m_sortedCount
        && (!m_spacer
            || (m_sortedCount > 0 && m_layout->itemAt(m_sortedCount - 1)->widget() == m_spacer)))
        return false;

    // Each entry's weight is kept from the sort that worked it out until its status line
    // changes, or the catalogue does.
    const StatusTable table;
    if (!m_weightTable || !(*m_weightTable == table)) {
        m_weightOf.clear();
        m_weightTable = table;
    }
    std::vector<ListElement *> listed;
    std::vector<LibraryOrder::Item> items;
    std::vector<int> layoutIndex;  // of each listed entry, as if the spacer were last
    listed.reserve(m_entries.size());
    items.reserve(m_entries.size());
    layoutIndex.reserve(m_entries.size());
    bool spacerLast = !m_spacer;
    bool spacerSeen = false;
    for (int j = 0; j < m_layout->count(); ++j) {
        QWidget *widget = m_layout->itemAt(j)->widget();
        if (widget && widget == m_spacer) {
            spacerLast = j == m_layout->count() - 1;
            spacerSeen = true;
            continue;
        }
        const auto known = m_creationIndexOf.constFind(widget);
        if (known == m_creationIndexOf.cend())
            continue;
        auto *entry = static_cast<ListElement *>(widget);
        listed.push_back(entry);
        layoutIndex.push_back(spacerSeen ? j - 1 : j);
        const int rank = m_titleRanksStale ? -1 : m_titleRankOf.value(entry, -1);
        auto weight = m_weightOf.constFind(entry);
        if (weight == m_weightOf.cend())
            weight = m_weightOf.insert(entry, table.lineWeight(entry->statusLine()));
        // The title is needed only to rank it.
        items.push_back({rank < 0 ? entry->gameTitle() : QString(), *weight, *known, rank});
    }
    // The titles' ranks depend on the titles only: worked out again when one came, went or
    // changed.
    if (m_titleRanksStale || std::any_of(items.cbegin(), items.cend(), [](const auto &item) {
            return item.titleRank < 0;
        })) {
        for (std::size_t j = 0; j < listed.size(); ++j) {
            if (items[j].title.isNull())
                items[j].title = listed[j]->gameTitle();
        }
        LibraryOrder::rankTitles(items);
        m_titleRankOf.clear();
        for (std::size_t j = 0; j < listed.size(); ++j)
            m_titleRankOf.insert(listed[j], items[j].titleRank);
        m_titleRanksStale = false;
    }

    const std::vector<int> order = LibraryOrder::sortedOrder(items);
    bool unchanged = true;
    for (std::size_t j = 0; j < order.size() && unchanged; ++j)
        unchanged = order[j] == int(j);
    if (unchanged && spacerLast) {
        m_orderStale = false;
        m_sortedCount = m_layout->count();
        return false;
    }

    // Move only the entries outside the longest run that is already in order, each
    // straight to its place. The layout items themselves move, so the widgets are not
    // taken out of the layout and added again.
    const std::vector<bool> stays = LibraryOrder::longestOrderedRun(order);
    if (m_spacer && !spacerLast) {
        const int at = m_layout->indexOf(m_spacer);
        if (at < 0)
            m_layout->addWidget(m_spacer);
        else
            m_layout->addItem(m_layout->takeAt(at));
    }
    const auto movingCount = std::count(stays.cbegin(), stays.cend(), false);
    if (movingCount > 64 && m_layout->count() == int(listed.size()) + (m_spacer ? 1 : 0)) {
        // Many moves (a large list filled in another order): taking each out where it is and
        // putting it in its place would shift the rest of the list each time. Every item comes
        // off the end instead and goes back in order, the spacer last.
        QHash<const QWidget *, QLayoutItem *> itemOf;
        QLayoutItem *spacerItem = nullptr;
        while (m_layout->count() > 0) {
            QLayoutItem *item = m_layout->takeAt(m_layout->count() - 1);
            if (m_spacer && item->widget() == m_spacer)
                spacerItem = item;
            else
                itemOf.insert(item->widget(), item);
        }
        for (const int at : order)
            m_layout->addItem(itemOf.value(listed[at]));
        if (spacerItem)
            m_layout->addItem(spacerItem);
        return true;
    }
    // The moving entries come out from the last one up, so that the places of those still to
    // come out hold; then each goes in at its place, from the first one down.
    std::vector<int> movingFrom;  // places in `order` of the moving entries
    for (std::size_t j = 0; j < order.size(); ++j) {
        if (!stays[j])
            movingFrom.push_back(int(j));
    }
    std::sort(movingFrom.begin(), movingFrom.end(), [&](int a, int b) {
        return layoutIndex[order[a]] > layoutIndex[order[b]];
    });
    std::vector<QLayoutItem *> moving(order.size(), nullptr);
    for (const int j : movingFrom)
        moving[j] = m_layout->takeAt(layoutIndex[order[j]]);
    for (std::size_t j = 0; j < order.size(); ++j) {
        if (moving[j])
            m_layout->insertItem(int(j), moving[j]);
    }
    return true;
}

void GameList::filter(const QString &searchText, const QString &groupItemText)
{
    m_searchText = searchText;
    m_groupItemText = groupItemText;
    const StatusGroup selected = LibraryFilter::selectedGroup(groupItemText);
    const StatusTable table;
    const QString account = accountEmail();
    // Each entry shown lays out the list at once, and a filter cleared shows thousands: the
    // layout rests while the filter runs and places them all in one pass after it.
    const bool layoutActive = m_layout && m_layout->isEnabled();
    if (layoutActive)
        m_layout->setEnabled(false);
    for (ListElement *entry : std::as_const(m_byCreation)) {
        // Held for the batch's end: shown then, if it passes, once it can be placed.
        if (m_heldForBatch.contains(entry))
            continue;
        const LibraryFilter::Candidate candidate{table.lineGroup(entry->statusLine()),
                                                 entry->gameTitle(), entry->user()};
        entry->setVisible(LibraryFilter::isShown(candidate, selected, searchText, account));
    }
    if (layoutActive) {
        m_layout->setEnabled(true);
        m_layout->invalidate();
        m_layout->activate();
    }
}

bool GameList::passesFilter(const ListElement *entry, const StatusTable &table) const
{
    const LibraryFilter::Candidate candidate{table.lineGroup(entry->statusLine()),
                                             entry->gameTitle(), entry->user()};
    return LibraryFilter::isShown(candidate, LibraryFilter::selectedGroup(m_groupItemText),
                                  m_searchText, accountEmail());
}

void GameList::forget(QObject *entry)
{
    for (int i = 0; i < m_byCreation.size(); ++i) {
        if (static_cast<QObject *>(m_byCreation[i]) == entry) {
            m_entries.remove(m_byCreation[i]);
            m_creationIndexOf.remove(m_byCreation[i]);
            m_weightOf.remove(m_byCreation[i]);
            m_heldForBatch.remove(m_byCreation[i]);
            m_byCreation.removeAt(i);
            m_byIdentityStale = true;
            m_orderStale = true;
            m_titleRanksStale = true;
            return;
        }
    }
}
