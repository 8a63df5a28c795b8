#pragma once

// The HTTP status dialog of a listed entry, reached as the main window reaches it.

#include "http/httpdownloadstatusdialog.h"
#include "http/httptransfer.h"
#include "library/gameentry.h"
#include "library/listelement.h"
#include "shop/entryrequests.h"

#include <QObject>

template <typename T>
T *child(QObject *parent, const char *name)
{
    return parent->findChild<T *>(QLatin1String(name));
}

// The dialog of the entry's transfer; null until "Szczegóły" opened it.
inline HttpDownloadStatusDialog *dialogOf(GameEntry *entry)
{
    return HttpDownloadStatusDialog::of(entry->httpTransfer());
}

// What the main window does for each listed entry: "Szczegóły" opens the transfer's dialog.
inline void openDialogOnDetails(GameEntry *entry)
{
    QObject::connect(entry, &GameEntry::httpDetailsRequested, entry, [entry] {
        HttpDownloadStatusDialog::open(entry->httpTransfer(), entry->gameTitle(), nullptr);
    });
}

// A game entry as the list shows it: its widget, and its requests to the shop on network.
struct ShownEntry : GameEntry {
    explicit ShownEntry(QNetworkAccessManager *network) : requests(network) { requests.watch(this); }
    ListElement *form() { return view.form(); }

    EntryRequests requests;
    ListElement view{this};
};
