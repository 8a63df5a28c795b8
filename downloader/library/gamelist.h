#pragma once

#include "gamerecord.h"
#include "http/httpdownloadstate.h"
#include "listelement.h"

#include <QHash>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

class QNetworkAccessManager;
class QVBoxLayout;
class QWidget;

// The main window's list of game entries: creates them, keeps them in the library order
// and shows or hides them for the list filter. Owns the map of entries (entry ->
// creation index); the entries themselves are children of the list's content widget.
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
    // Carries the requests of all entries; each reply still goes to its own entry.
    QNetworkAccessManager *network() const { return m_network; }

    ListElement *addGameEntry(const GameRecord &record,
                              const std::optional<HttpDownloadState> &httpState);

    const QMap<ListElement *, int> &gameEntries() const { return m_entries; }
    QList<ListElement *> entriesByCreation() const { return m_byCreation; }
    // The entry behind a signal's sender; null for anything that is not an entry.
    ListElement *knownEntry(const QObject *sender) const;

    // Game identity: two torrent addresses are the same game when they are equal after
    // every occurrence of the shop host has been removed from both.
    static bool sameGame(const QString &torrentUrl, const QString &otherUrl,
                         const QString &shopHost);
    bool hasGameEntry(const QString &torrentUrl) const;
    // The first entry, by creation, with the address's identity; null when none.
    ListElement *gameEntryByTorrent(const QString &torrentUrl) const;

    // Puts the entries in the library order (by state group, then title). Touches the
    // layout only when the order changes.
    void sortList();
    // Shows the signed-in account's entries of the group named by groupItemText whose
    // title contains searchText, and hides the rest.
    void filter(const QString &searchText, const QString &groupItemText);

signals:
    // The signed-in account's entry has a torrent started before: add it again.
    void torrentRestoreRequested(ListElement *entry);
    // The signed-in account's entry is downloaded: decide whether it is installed.
    void installStateRequested(ListElement *entry);
    // The signed-in account's entry was restored in HTTP mode: show its transfer state.
    void httpViewRequested(ListElement *entry);
    // A new entry is listed; connect its buttons here.
    void gameEntryAdded(ListElement *entry);

private:
    struct Identity {
        QString torrentUrl; // the address the identity was taken from
        QString identity;
    };
    QString identityOf(const QString &torrentUrl) const;
    int findByIdentity(const QString &torrentUrl) const;
    void forget(QObject *entry);

    QPointer<QWidget> m_content;
    QPointer<QVBoxLayout> m_layout;
    QPointer<QWidget> m_spacer;
    QNetworkAccessManager *m_network = nullptr;
    std::function<QString()> m_accountEmail;
    int m_platform = GameRecord::windowsPlatform;

    QMap<ListElement *, int> m_entries;
    QHash<const QWidget *, int> m_creationIndexOf; // the same, for layout items
    QList<ListElement *> m_byCreation;
    int m_nextIndex = 0;
    // Per entry, by creation: the identity of its torrent address, renewed when the
    // address changes.
    mutable std::vector<Identity> m_identities;
};
