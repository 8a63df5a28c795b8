#pragma once

#include "formbudget.h"
#include "gamerecord.h"
#include "http/httpdownloadstate.h"
#include "listorder.h"
#include "listvisibility.h"

#include <QHash>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <optional>

class GameEntry;
class ListElement;
class QVBoxLayout;
class QWidget;

// The main window's list of game entries: creates them (a GameEntry each, shown by a
// ListElement) and composes what the list does with them, each in a class of its own: the
// library order (ListOrder), which entries show (ListVisibility: the filter and the batches)
// and how many keep their forms (FormBudget). Owns the entries and the map of them (entry ->
// creation index); their views are children of the list's content widget.
class GameList : public QObject {
    Q_OBJECT

public:
    // contentWidget parents the entries; listLayout holds them, followed by spacerWidget.
    GameList(QWidget *contentWidget, QVBoxLayout *listLayout, QWidget *spacerWidget,
             QObject *parent = nullptr);
    ~GameList() override;

    // The signed-in e-mail (the text of the sign-in field) is asked for when needed.
    void setAccountEmailProvider(std::function<QString()> provider);
    QString accountEmail() const;
    void setPlatform(int platform);
    int platform() const { return m_platform; }
    // Creates the entry and, unless a batch is open, puts the list in order.
    GameEntry *addGameEntry(const GameRecord &record,
                              const std::optional<HttpDownloadState> &httpState);
    // Between these, added entries are not put in order one by one, the layout rests and the
    // entries are shown only when the outermost batch ends, then the list is sorted once. Many
    // entries at once would otherwise sort and lay out the whole list for each.
    void beginBatch();
    void endBatch();
    // The work of a batch's end in steps short enough for one turn of the event loop each,
    // for a caller that runs one step a turn until this returns false, then endBatch(): the
    // list is sorted until a sort moves nothing (a sort plays its moves out on the current
    // order, so a list filled in another order takes a few), then the held-back entries are
    // shown a slice at a time, out of view until endBatch() has placed them.
    bool batchEndStep();
    static constexpr int maxBatchEndSorts = 10;
    // At most this many entries shown a step, fewer once a step has taken batchShowMs.
    static constexpr int batchShowSlice = 500;
    static constexpr int batchShowChunk = 50;
    static constexpr int batchShowMs = 20;

    const QMap<GameEntry *, int> &gameEntries() const { return m_entries; }
    QList<GameEntry *> entriesByCreation() const { return m_byCreation; }
    // The entry behind a signal's sender; null for anything that is not an entry.
    GameEntry *knownEntry(const QObject *sender) const;
    // The widget that shows the entry in the list; null for an entry not listed here.
    ListElement *element(const GameEntry *entry) const;
    // The entries' widgets, in the order of entriesByCreation().
    QList<ListElement *> elementsByCreation() const;

    // Game identity: two torrent addresses are the same game when they are equal after
    // every occurrence of the shop host has been removed from both.
    static bool sameGame(const QString &torrentUrl, const QString &otherUrl,
                         const QString &shopHost);
    bool hasGameEntry(const QString &torrentUrl) const;
    // The first entry, by creation, with the address's identity; null when none.
    GameEntry *gameEntryByTorrent(const QString &torrentUrl) const;

    // Puts the entries in the library order (by state group, then title). Touches the
    // layout only when the order changes, and looks at the entries only when a title or a
    // status line changed or an entry came or went since the last time. True when it moved
    // anything.
    bool sortList();

    // Entries build their forms when they are painted; once more than this many have one, the
    // forms of those out of view are dropped (forms asked for with ListElement::form() stay).
    static constexpr int paintedFormLimit = 48;
    int paintedFormCount() const { return m_forms.paintedFormCount(); }
    // Shows the signed-in account's entries of the group named by groupItemText whose
    // title contains searchText, and hides the rest. The filter stays: entries added later,
    // and those a batch holds back until its end, are shown only when they pass it.
    void filter(const QString &searchText, const QString &groupItemText);

signals:
    // The signed-in account's entry has a torrent started before: add it again.
    void torrentRestoreRequested(GameEntry *entry);
    // The signed-in account's entry is downloaded: decide whether it is installed.
    void installStateRequested(GameEntry *entry);
    // The signed-in account's entry was restored in HTTP mode: show its transfer state.
    void httpViewRequested(GameEntry *entry);
    // A new entry, before its fields are set: attach what serves its requests (its cover is
    // asked for as its fields are set).
    void gameEntryCreated(GameEntry *entry);
    // A new entry is listed; connect its buttons here.
    void gameEntryAdded(GameEntry *entry);

private:
    QString identityOf(const QString &torrentUrl) const;
    GameEntry *findByIdentity(const QString &torrentUrl) const;
    void addIdentity(GameEntry *entry) const;
    void forget(QObject *entry);
    // Places what the layout holds now, leaving it resting after that while a batch is open.
    void placeEntries();

    QPointer<QWidget> m_content;
    QPointer<QVBoxLayout> m_layout;
    std::function<QString()> m_accountEmail;
    int m_platform = GameRecord::windowsPlatform;

    QMap<GameEntry *, int> m_entries;
    QList<GameEntry *> m_byCreation;
    // The views of m_byCreation, in the same order.
    QList<QPointer<ListElement>> m_viewsByCreation;
    QHash<const GameEntry *, QPointer<ListElement>> m_viewOf;
    int m_nextIndex = 0;
    ListOrder m_order;
    ListVisibility m_visibility;
    FormBudget m_forms{paintedFormLimit};
    // A batch's end sorts until a sort moves nothing, at most maxBatchEndSorts times.
    int m_batchEndSorts = 0;
    bool m_batchEndSorted = false;
    // Identity of the torrent address -> the first entry with it, by creation. Rebuilt when
    // an entry goes or changes its address; a new entry only adds its identity.
    mutable QHash<QString, GameEntry *> m_byIdentity;
    mutable bool m_byIdentityStale = false;
};
