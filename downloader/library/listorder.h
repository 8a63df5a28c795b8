#pragma once

#include "librarystatus.h"

#include <QHash>
#include <QPointer>

#include <optional>

class GameEntry;
class ListElement;
class QVBoxLayout;
class QWidget;

// Keeps the entries' views in a layout in the library order (by state group, then title) and what the
// last sort found, so that a sort looks at the entries only when something the order depends on
// changed: each entry's creation index, the rank of its title among the listed titles, the
// weight of its status line (and the status texts it was worked out with), whether anything
// changed since, and how many layout items that sort left. The order itself is LibraryOrder's;
// this class moves the layout's items to follow it.
class ListOrder {
public:
    // The entries sit in layout, followed by spacer (when there is one).
    ListOrder(QVBoxLayout *layout, QWidget *spacer);

    // A new entry's view, to be placed by its entry's creation index; an entry gone.
    void add(const ListElement *view, int creationIndex);
    void remove(const GameEntry *entry);
    // An entry's title changed: the titles are ranked again. Its status line or title changed:
    // its weight is worked out again. Either way the next sort looks at the entries.
    void titleChanged();
    void keyChanged(const GameEntry *entry);

    // Puts the layout's entries in order; touches the layout only when the order changes. True
    // when it moved anything.
    bool sort();

private:
    QPointer<QVBoxLayout> m_layout;
    QPointer<QWidget> m_spacer;
    struct Listed {
        const GameEntry *entry;
        int creationIndex;
    };
    QHash<const QWidget *, Listed> m_listedOf;
    QHash<const GameEntry *, const QWidget *> m_viewOf;
    // Something the order depends on changed since the last sort.
    bool m_orderStale = true;
    // The rank of each entry's title among the listed titles, as the last sort found it.
    QHash<const GameEntry *, int> m_titleRankOf;
    bool m_titleRanksStale = true;
    // The weight of each entry's status line, and the status texts it was worked out with.
    QHash<const GameEntry *, int> m_weightOf;
    std::optional<StatusTable> m_weightTable;
    int m_sortedCount = -1; // layout items after the last sort
};
