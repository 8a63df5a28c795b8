#pragma once

#include <QString>

#include <vector>

// The library order, free of widgets.
//
// An entry's sort key is its status weight plus the rank of its title (how many titles of
// the list, counted with the entry's own title once more, are smaller), and its sort
// position is the number of listed entries whose key is smaller. Sorting the list moves
// the entries one after another, by creation index, to their sort positions.
//
// The position depends only on the multiset of titles and weights, which moving entries
// does not change; so all positions come from one sort of the titles and one of the keys,
// and only the moves themselves are played out, on a vector.
namespace LibraryOrder {

struct Item {
    QString title;
    int weight = 0;
    int creationIndex = 0;
    // How many titles of the list are smaller than this one's; -1 when not known. The ranks
    // depend only on the list's titles, not on their order: a caller may keep them from an
    // earlier sort while no title came, went or changed.
    int titleRank = -1;
};

// Fills in the title rank of every item.
void rankTitles(std::vector<Item> &list);

// The sort position of every item of a list, the items given in list order (their titles
// ranked unless every item has its rank).
std::vector<int> sortPositions(const std::vector<Item> &list);

// The list order after the moves: indices into `list`, in their new order.
std::vector<int> sortedOrder(const std::vector<Item> &list);

// For a new order (indices of the old positions), which of its places hold an entry of
// one longest run whose old positions already ascend: those need not move.
std::vector<bool> longestOrderedRun(const std::vector<int> &order);

} // namespace LibraryOrder
