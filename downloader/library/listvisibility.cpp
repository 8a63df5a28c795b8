#include "listvisibility.h"

#include "gameentry.h"
#include "libraryfilter.h"
#include "listelement.h"

#include <algorithm>

void ListVisibility::setFilter(const QString &searchText, const QString &groupItemText)
{
    m_searchText = searchText;
    m_groupItemText = groupItemText;
}

bool ListVisibility::passes(const GameEntry *entry, const QString &account,
                            const StatusTable &table) const
{
    const LibraryFilter::Candidate candidate{table.lineGroup(entry->statusLine()),
                                             entry->gameTitle(), entry->user()};
    return LibraryFilter::isShown(candidate, LibraryFilter::selectedGroup(m_groupItemText),
                                  m_searchText, account);
}

void ListVisibility::apply(const QList<QPointer<ListElement>> &views, const QString &account) const
{
    const StatusGroup selected = LibraryFilter::selectedGroup(m_groupItemText);
    const StatusTable table;
    for (ListElement *view : views) {
        // Held for the batch's end: shown then, if it passes, once it can be placed.
        if (!view || !view->entry() || m_held.contains(view))
            continue;
        const GameEntry *entry = view->entry();
        const LibraryFilter::Candidate candidate{table.lineGroup(entry->statusLine()),
                                                 entry->gameTitle(), entry->user()};
        view->setVisible(LibraryFilter::isShown(candidate, selected, m_searchText, account));
    }
}

void ListVisibility::hold(ListElement *view)
{
    m_heldInOrder.append(view);
    m_held.insert(view);
}

qsizetype ListVisibility::showHeld(int count, const QString &account)
{
    const qsizetype shown = std::min<qsizetype>(count, m_heldInOrder.size());
    const StatusTable table;
    for (qsizetype i = 0; i < shown; ++i) {
        ListElement *entry = m_heldInOrder.at(i);
        if (!entry)
            continue;
        m_held.remove(entry);
        const bool show = entry->entry() && passes(entry->entry(), account, table);
        if (show) {
            // Until the list places it, the entry waits just above the list's top edge, out of
            // view: it is not painted (nor builds its form), and showing it leaves nothing to
            // repaint. Holding the whole list's paint instead would have every shown entry
            // repainted when the hold ends, which costs the window seconds at 10,000 entries.
            entry->move(0, -entry->height());
            m_shownUnplaced = true;
        }
        entry->setVisible(show);
    }
    m_heldInOrder.remove(0, shown);
    return m_heldInOrder.size();
}
