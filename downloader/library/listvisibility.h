#pragma once

#include "librarystatus.h"

#include <QList>
#include <QPointer>
#include <QSet>
#include <QString>

#include <utility>

class GameEntry;
class ListElement;

// Which of the list's entries show: those of the signed-in account that pass the list filter (a
// search text and a state group, kept until the next filter), except those a batch holds back.
// An entry added during a batch stays hidden until the batch ends; then the held entries that
// pass are shown a slice at a time, each out of view (just above the list's top edge) until the
// list places them, so that none is painted, or builds its form, where it does not belong.
class ListVisibility {
public:
    void setFilter(const QString &searchText, const QString &groupItemText);
    // Whether the current filter shows the entry for the signed-in account.
    bool passes(const GameEntry *entry, const QString &account,
                const StatusTable &table = StatusTable()) const;
    // Shows or hides each entry's view as the filter says; entries held by a batch stay hidden.
    void apply(const QList<QPointer<ListElement>> &views, const QString &account) const;

    // Batches nest; true for the outermost one begun, and for the outermost one ended.
    bool beginBatch() { return m_batchDepth++ == 0; }
    bool endBatch() { return m_batchDepth > 0 && --m_batchDepth == 0; }
    bool inBatch() const { return m_batchDepth > 0; }
    // The view of an entry of the account added during a batch: hidden until the batch's end
    // shows it.
    void hold(ListElement *view);
    // Shows up to count of the held entries that pass the filter (out of view, for the list to
    // place) and leaves those that do not hidden; returns how many are still held.
    qsizetype showHeld(int count, const QString &account);
    // Whether showHeld() showed entries that the list has not placed since; clears it.
    bool takeShownUnplaced() { return std::exchange(m_shownUnplaced, false); }
    bool hasShownUnplaced() const { return m_shownUnplaced; }
    void forget(const ListElement *view) { m_held.remove(view); }

private:
    QString m_searchText;
    QString m_groupItemText;
    int m_batchDepth = 0;
    // The held entries in the order they came, and the same for look-ups.
    QList<QPointer<ListElement>> m_heldInOrder;
    QSet<const ListElement *> m_held;
    bool m_shownUnplaced = false;
};
