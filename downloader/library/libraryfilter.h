#pragma once

#include "librarystatus.h"

#include <QString>

// Which entries the list shows for a search text and a selected state group, free of
// widgets. The group comes from the item text of the main window's state selector,
// compared after translation (context "MainWindow").
namespace LibraryFilter {

// The selector's item texts, untranslated, in the selector's order.
inline constexpr char allItem[] = QT_TRANSLATE_NOOP("MainWindow", "Wszystkie");
inline constexpr char downloadedItem[] = QT_TRANSLATE_NOOP("MainWindow", "Pobrane");
inline constexpr char installedItem[] = QT_TRANSLATE_NOOP("MainWindow", "Zainstalowane");
inline constexpr char downloadingItem[] = QT_TRANSLATE_NOOP("MainWindow", "Pobierane");
inline constexpr char notDownloadedItem[] = QT_TRANSLATE_NOOP("MainWindow", "Nie pobrane");

// The group an item text selects; StatusGroup::None (no state filtering) for "Wszystkie"
// and for any text that names none of the four groups.
StatusGroup selectedGroup(const QString &itemText);

struct Candidate {
    StatusGroup group = StatusGroup::None; // the group of the entry's status word
    QString title;
    QString user;
};

// Kept when its state is in the selected group (any state when none is selected), its
// title contains the search text in any letter case, and it belongs to the account.
bool isShown(const Candidate &entry, StatusGroup selected, const QString &searchText,
             const QString &accountEmail);

} // namespace LibraryFilter
