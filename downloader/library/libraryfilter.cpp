/*
 * Tests one entry against the list's filter: the selector's item text is first turned into a state
 * group, then group, title and account must all match.
 */
#include "libraryfilter.h"

#include <QCoreApplication>

namespace LibraryFilter {

StatusGroup selectedGroup(const QString &itemText)
{
    const struct {
        const char *item;
        StatusGroup group;
    } groups[] = {
        {downloadedItem, StatusGroup::Downloaded},
        {installedItem, StatusGroup::Installed},
        {downloadingItem, StatusGroup::Downloading},
        {notDownloadedItem, StatusGroup::NotDownloaded},
    };
    for (const auto &g : groups) {
        // Translated anew on each call, so an item text made under another language matches no row
        // and selects no group.
        if (itemText == QCoreApplication::translate("MainWindow", g.item))
            return g.group;
    }
    return StatusGroup::None;
}

bool isShown(const Candidate &entry, StatusGroup selected, const QString &searchText,
             const QString &accountEmail)
{
    if (selected != StatusGroup::None && entry.group != selected)
        return false;
    // An empty search text is contained in every title and so hides nothing.
    if (!entry.title.contains(searchText, Qt::CaseInsensitive))
        return false;
    return entry.user == accountEmail;
}

} // namespace LibraryFilter
