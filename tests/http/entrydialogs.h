#pragma once

// The HTTP status dialog of a listed entry, reached as the main window reaches it.

#include "http/httpdownloadstatusdialog.h"
#include "http/httptransfer.h"
#include "library/listelement.h"

#include <QObject>

template <typename T>
T *child(QObject *parent, const char *name)
{
    return parent->findChild<T *>(QLatin1String(name));
}

// The dialog of the entry's transfer; null until "Szczegóły" opened it.
inline HttpDownloadStatusDialog *dialogOf(ListElement *entry)
{
    return HttpDownloadStatusDialog::of(entry->httpTransfer());
}

// What the main window does for each listed entry: "Szczegóły" opens the transfer's dialog.
inline void openDialogOnDetails(ListElement *entry)
{
    QObject::connect(entry, &ListElement::httpDetailsRequested, entry, [entry] {
        HttpDownloadStatusDialog::open(entry->httpTransfer(), entry->gameTitle(), nullptr);
    });
}
