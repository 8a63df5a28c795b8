#include "libraryorder.h"

#include <QtGlobal>

#include <algorithm>
#include <numeric>
#include <utility>

namespace LibraryOrder {

namespace {

// The pairs in ascending order. Ranks run from 0 to the list's size and weights are a few
// hundred: two counting passes (by rank, then by key) instead of a comparison sort.
std::vector<std::pair<int, int>> sortedPairs(const std::vector<std::pair<int, int>> &pairs)
{
    if (pairs.empty())
        return {};
    int leastKey = pairs.front().first, mostKey = leastKey;
    int leastRank = pairs.front().second, mostRank = leastRank;
    for (const auto &[key, rank] : pairs) {
        leastKey = std::min(leastKey, key);
        mostKey = std::max(mostKey, key);
        leastRank = std::min(leastRank, rank);
        mostRank = std::max(mostRank, rank);
    }
    const qint64 n = qint64(pairs.size());
    if (qint64(mostKey) - leastKey > 8 * n + 4096 || qint64(mostRank) - leastRank > 8 * n + 4096) {
        std::vector<std::pair<int, int>> sorted = pairs;
        std::sort(sorted.begin(), sorted.end());
        return sorted;
    }
    const auto countingPass = [](const std::vector<std::pair<int, int>> &in, int least, int most,
                                 auto field) {
        std::vector<int> next(std::size_t(most - least) + 2, 0);
        for (const auto &pair : in)
            ++next[std::size_t(field(pair) - least) + 1];
        std::partial_sum(next.begin(), next.end(), next.begin());
        std::vector<std::pair<int, int>> out(in.size());
        for (const auto &pair : in)
            out[std::size_t(next[std::size_t(field(pair) - least)]++)] = pair;
        return out;
    };
    const auto byRank = countingPass(pairs, leastRank, mostRank,
                                     [](const std::pair<int, int> &p) { return p.second; });
    return countingPass(byRank, leastKey, mostKey,
                        [](const std::pair<int, int> &p) { return p.first; });
}

} // namespace

void rankTitles(std::vector<Item> &list)
{
    const int n = int(list.size());
    // rank[x]: how many titles of the list are smaller than x's title.
    std::vector<int> byTitle(n);
    std::iota(byTitle.begin(), byTitle.end(), 0);
    std::sort(byTitle.begin(), byTitle.end(),
              [&](int a, int b) { return list[a].title < list[b].title; });
    for (int k = 0; k < n; ++k) {
        const bool sameAsPrevious = k > 0 && list[byTitle[k]].title == list[byTitle[k - 1]].title;
        list[byTitle[k]].titleRank = sameAsPrevious ? list[byTitle[k - 1]].titleRank : k;
    }
}

std::vector<int> sortPositions(const std::vector<Item> &list)
{
    const int n = int(list.size());
    const bool ranked =
        std::all_of(list.cbegin(), list.cend(), [](const Item &item) { return item.titleRank >= 0; });
    std::vector<Item> rankedCopy;
    if (!ranked) {
        rankedCopy = list;
        rankTitles(rankedCopy);
    }
    const std::vector<Item> &items = ranked ? list : rankedCopy;
    std::vector<int> rank(n);
    for (int x = 0; x < n; ++x)
        rank[x] = items[x].titleRank;

    // For entry E the title list holds E's title twice, which raises by one the rank of
    // every title above E's. So another entry x counts as smaller than E when
    //     key(x) + (title(x) > title(E) ? 1 : 0) < key(E),   key = weight + rank,
    // that is when key(x) < key(E) - 1, or key(x) == key(E) - 1 and rank(x) <= rank(E)
    // (titles and ranks order alike). In (key, rank) pairs sorted lexicographically these
    // are exactly the pairs up to (key(E) - 1, rank(E)).
    std::vector<std::pair<int, int>> keys(n);
    for (int x = 0; x < n; ++x)
        keys[x] = {list[x].weight + rank[x], rank[x]};
    std::vector<std::pair<int, int>> sortedKeys = sortedPairs(keys);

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

    // The items by creation index; the indices are small numbers, mostly without gaps.
    std::vector<int> byCreation;
    byCreation.reserve(n);
    const auto [least, most] = std::minmax_element(
        list.cbegin(), list.cend(),
        [](const Item &a, const Item &b) { return a.creationIndex < b.creationIndex; });
    const qint64 span = qint64(most->creationIndex) - least->creationIndex + 1;
    if (span <= 4 * qint64(n)) {
        // Counted into place, the items of one index in list order.
        std::vector<int> next(span + 1, 0);
        for (const Item &item : list)
            ++next[item.creationIndex - least->creationIndex + 1];
        std::partial_sum(next.begin(), next.end(), next.begin());
        byCreation.resize(n);
        for (int x = 0; x < n; ++x)
            byCreation[next[list[x].creationIndex - least->creationIndex]++] = x;
    } else {
        byCreation.resize(n);
        std::iota(byCreation.begin(), byCreation.end(), 0);
        std::stable_sort(byCreation.begin(), byCreation.end(), [&](int a, int b) {
            return list[a].creationIndex < list[b].creationIndex;
        });
    }

    // A move takes the item out and puts it back at its position among the others (never past
    // their count): the items between the two places shift by one. Only that stretch is
    // touched, so an item already in place costs nothing.
    std::vector<int> at(n);
    std::iota(at.begin(), at.end(), 0);
    for (int item : byCreation) {
        const int from = at[item];
        const int to = std::min(positions[item], n - 1);
        if (from < to)
            std::rotate(order.begin() + from, order.begin() + from + 1, order.begin() + to + 1);
        else if (to < from)
            std::rotate(order.begin() + to, order.begin() + from, order.begin() + from + 1);
        for (int k = std::min(from, to); k <= std::max(from, to); ++k)
            at[order[k]] = k;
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
