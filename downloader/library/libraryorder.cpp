#include "libraryorder.h"

#include <algorithm>
#include <numeric>
#include <utility>

namespace LibraryOrder {

std::vector<int> sortPositions(const std::vector<Item> &list)
{
    const int n = int(list.size());

    // rank[x]: how many titles of the list are smaller than x's title.
    std::vector<int> byTitle(n);
    std::iota(byTitle.begin(), byTitle.end(), 0);
    std::sort(byTitle.begin(), byTitle.end(),
              [&](int a, int b) { return list[a].title < list[b].title; });
    std::vector<int> rank(n);
    for (int k = 0; k < n; ++k) {
        const bool sameAsPrevious = k > 0 && list[byTitle[k]].title == list[byTitle[k - 1]].title;
        rank[byTitle[k]] = sameAsPrevious ? rank[byTitle[k - 1]] : k;
    }

    // For entry E the title list holds E's title twice, which raises by one the rank of
    // every title above E's. So another entry x counts as smaller than E when
    //     key(x) + (title(x) > title(E) ? 1 : 0) < key(E),   key = weight + rank,
    // that is when key(x) < key(E) - 1, or key(x) == key(E) - 1 and rank(x) <= rank(E)
    // (titles and ranks order alike). In (key, rank) pairs sorted lexicographically these
    // are exactly the pairs up to (key(E) - 1, rank(E)).
    std::vector<std::pair<int, int>> keys(n);
    for (int x = 0; x < n; ++x)
        keys[x] = {list[x].weight + rank[x], rank[x]};
    std::vector<std::pair<int, int>> sortedKeys = keys;
    std::sort(sortedKeys.begin(), sortedKeys.end());

    std::vector<int> positions(n);
    for (int e = 0; e < n; ++e) {
        const std::pair<int, int> bound{keys[e].first - 1, keys[e].second};
        positions[e] =
            int(std::upper_bound(sortedKeys.begin(), sortedKeys.end(), bound) - sortedKeys.begin());
    }
    return positions;
}

std::vector<int> sortedOrder(const std::vector<Item> &list)
{
    const int n = int(list.size());
    const std::vector<int> positions = sortPositions(list);
    std::vector<int> order(n);
    std::iota(order.begin(), order.end(), 0);
    // Every entry already at its position (the list as the last sort left it): each move
    // takes an entry out and puts it back where it was.
    bool inPlace = true;
    for (int j = 0; j < n && inPlace; ++j)
        inPlace = positions[j] == j;
    if (inPlace)
        return order;

    std::vector<int> byCreation(n);
    std::iota(byCreation.begin(), byCreation.end(), 0);
    std::stable_sort(byCreation.begin(), byCreation.end(), [&](int a, int b) {
        return list[a].creationIndex < list[b].creationIndex;
    });

    for (int item : byCreation) {
        auto from = std::find(order.begin(), order.end(), item);
        order.erase(from);
        // A position never exceeds the others' count; the bound keeps the move in range.
        const int to = std::min(positions[item], int(order.size()));
        order.insert(order.begin() + to, item);
    }
    return order;
}

std::vector<bool> longestOrderedRun(const std::vector<int> &order)
{
    const int n = int(order.size());
    // tails[l]: place of the smallest last value of an ascending run of length l + 1.
    std::vector<int> tails;
    std::vector<int> previous(n, -1);
    for (int j = 0; j < n; ++j) {
        const auto at = std::lower_bound(tails.begin(), tails.end(), order[j],
                                         [&](int place, int value) { return order[place] < value; });
        if (at != tails.begin())
            previous[j] = *(at - 1);
        if (at == tails.end())
            tails.push_back(j);
        else
            *at = j;
    }
    std::vector<bool> inRun(n, false);
    for (int j = tails.empty() ? -1 : tails.back(); j >= 0; j = previous[j])
        inRun[j] = true;
    return inRun;
}

} // namespace LibraryOrder
