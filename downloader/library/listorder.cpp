#include "listorder.h"

#include "gameentry.h"
#include "libraryorder.h"
#include "listelement.h"

#include <QLayoutItem>
#include <QVBoxLayout>
#include <QWidget>

#include <algorithm>
#include <vector>

ListOrder::ListOrder(QVBoxLayout *layout, QWidget *spacer) : m_layout(layout), m_spacer(spacer)
{
}

void ListOrder::add(const ListElement *view, int creationIndex)
{
    const GameEntry *entry = view->entry();
    m_listedOf.insert(view, {entry, creationIndex});
    m_viewOf.insert(entry, view);
    m_weightOf.remove(entry);
    m_titleRanksStale = true;
    m_orderStale = true;
}

void ListOrder::remove(const GameEntry *entry)
{
    m_listedOf.remove(m_viewOf.take(entry));
    m_weightOf.remove(entry);
    m_titleRankOf.remove(entry);
    m_titleRanksStale = true;
    m_orderStale = true;
}

void ListOrder::titleChanged()
{
    m_titleRanksStale = true;
    m_orderStale = true;
}

void ListOrder::keyChanged(const GameEntry *entry)
{
    m_orderStale = true;
    m_weightOf.remove(entry);
}

bool ListOrder::sort()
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
    std::vector<const GameEntry *> listed;
    std::vector<QWidget *> views;
    std::vector<LibraryOrder::Item> items;
    std::vector<int> layoutIndex;  // of each listed entry, as if the spacer were last
    listed.reserve(m_listedOf.size());
    views.reserve(m_listedOf.size());
    items.reserve(m_listedOf.size());
    layoutIndex.reserve(m_listedOf.size());
    bool spacerLast = !m_spacer;
    bool spacerSeen = false;
    for (int j = 0; j < m_layout->count(); ++j) {
        QWidget *widget = m_layout->itemAt(j)->widget();
        if (widget && widget == m_spacer) {
            spacerLast = j == m_layout->count() - 1;
            spacerSeen = true;
            continue;
        }
        const auto known = m_listedOf.constFind(widget);
        if (known == m_listedOf.cend())
            continue;
        const GameEntry *entry = known->entry;
        listed.push_back(entry);
        views.push_back(widget);
        layoutIndex.push_back(spacerSeen ? j - 1 : j);
        const int rank = m_titleRanksStale ? -1 : m_titleRankOf.value(entry, -1);
        auto weight = m_weightOf.constFind(entry);
        if (weight == m_weightOf.cend())
            weight = m_weightOf.insert(entry, table.lineWeight(entry->statusLine()));
        // The title is needed only to rank it.
        items.push_back(
            {rank < 0 ? entry->gameTitle() : QString(), *weight, known->creationIndex, rank});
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
            m_layout->addItem(itemOf.value(views[at]));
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
