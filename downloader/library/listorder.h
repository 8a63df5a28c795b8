#pragma once

#include "librarystatus.h"

#include <QHash>
#include <QPointer>

#include <optional>

class ListElement;
class QVBoxLayout;
class QWidget;

// Keeps the entries of a layout in the library order (by state group, then title) and what the
// last sort found, so that a sort looks at the entries only when something the order depends on
// changed: each entry's creation index, the rank of its title among the listed titles, the
// weight of its status line (and the status texts it was worked out with), whether anything
// changed since, and how many layout items that sort left. The order itself is LibraryOrder's;
// this class moves the layout's items to follow it.
class ListOrder {
public:
    // The entries sit in layout, followed by spacer (when there is one).
    ListOrder(QVBoxLayout *layout, QWidget *spacer);

    // A new entry, to be placed by its creation index; an entry gone.
    void add(const ListElement *entry, int creationIndex);
    void remove(const ListElement *entry);
    // An entry's title changed: the titles are ranked again. Its status line or title changed:
    // its weight is worked out again. Either way the next sort looks at the entries.
    void titleChanged();
    void keyChanged(const ListElement *entry);

    // Puts the layout's entries in order; touches the layout only when the order changes. True
    // when it moved anything.
    bool sort();

private:
    QPointer<QVBoxLayout> m_layout;
    QPointer<QWidget> m_spacer;
    QHash<const QWidget *, int> m_creationIndexOf;
    // Something the order depends on changed since the last sort.
    bool m_orderStale = true;
    // The rank of each entry's title among the listed titles, as the last sort found it.
    QHash<const ListElement *, int> m_titleRankOf;
    bool m_titleRanksStale = true;
    // The weight of each entry's status line, and the status texts it was worked out with.
    QHash<const ListElement *, int> m_weightOf;
    std::optional<StatusTable> m_weightTable;
    int m_sortedCount = -1; // layout items after the last sort
};
