/*
 * An item's key is its weight plus its title's rank in sorted order, and its position is where
 * that key first falls among the sorted keys. literalSortList moves the items there one by one, by
 * rising creation index.
 */
#pragma once

// The library order computed step by step as its definition reads, on a plain list:
// every position sorts all titles and all keys again. Reference for the tests only.

#include <QList>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <vector>

struct LiteralItem {
    QString title;
    int weight = 0;
    int creationIndex = 0;
};

inline int literalSortPosition(const std::vector<LiteralItem> &layout, int creationIndex)
{
    // The index must be in the layout; literalSortList skips the gaps before calling.
    const auto self = std::find_if(layout.begin(), layout.end(), [&](const LiteralItem &x) {
        return x.creationIndex == creationIndex;
    });
    // The item goes in front and again in the loop, so it counts twice. For B in {A, B} with zero
    // weights, the titles are B, A, B, the keys 1, 0, 1, and the position 1.
    QStringList a{self->title};
    QList<int> w{self->weight};
    for (const LiteralItem &x : layout) {
        a << x.title;
        w << x.weight;
    }
    QStringList b = a;
    std::sort(b.begin(), b.end());
    for (int k = 0; k < a.size(); ++k)
        w[k] += int(b.indexOf(a[k]));
    const int g = w[0];
    std::sort(w.begin(), w.end());
    return int(w.indexOf(g));
}

inline void literalSortList(std::vector<LiteralItem> &layout)
{
    int last = -1;
    for (const LiteralItem &x : layout)
        last = std::max(last, x.creationIndex);
    for (int i = 0; i <= last; ++i) {
        const auto self = std::find_if(layout.begin(), layout.end(), [&](const LiteralItem &x) {
            return x.creationIndex == i;
        });
        if (self == layout.end())
            continue;
        int p = literalSortPosition(layout, i);
        p = std::min(p, int(layout.size()));
        // Copied first, as erase invalidates self.
        const LiteralItem moved = *self;
        layout.erase(self);
        layout.insert(layout.begin() + std::min(p, int(layout.size())), moved);
    }
}
