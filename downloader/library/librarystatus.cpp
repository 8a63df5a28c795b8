/*
 * Maps status lines to state groups and sorting weights, and entry states to what the entry
 * displays. A StatusTable translates the row texts once, when built, and its lookups compare with
 * that copy, so lines written in another language fall into no group. entryDisplay() works the
 * other way and hands out untranslated source texts.
 */
#include "librarystatus.h"

#include <QCoreApplication>

int groupWeight(StatusGroup group)
{
    switch (group) {
    case StatusGroup::Downloading:
        return 100;
    case StatusGroup::Installed:
        return 200;
    case StatusGroup::Downloaded:
        return 300;
    case StatusGroup::NotDownloaded:
        return 400;
    case StatusGroup::None:
        break;
    }
    return unknownStatusWeight;
}

StatusTable::StatusTable()
{
    // Index i must mean the same row in both arrays: the lookups match here and read the group
    // there.
    for (std::size_t i = 0; i < statusTextRows.size(); ++i)
        m_translated[i] = QCoreApplication::translate("ListElement", statusTextRows[i].source);
}

StatusGroup StatusTable::group(const QString &statusWord) const
{
    for (std::size_t i = 0; i < statusTextRows.size(); ++i) {
        if (m_translated[i] == statusWord)
            return statusTextRows[i].group;
    }
    return StatusGroup::None;
}

QString StatusTable::statusWord(const QString &statusLine) const
{
    // Whole texts go first because they may hold blanks themselves: "nie pobrano" would otherwise
    // be cut to "nie", which is in no group.
    for (std::size_t i = 0; i < statusTextRows.size(); ++i) {
        if (!statusTextRows[i].showsPercentage && m_translated[i] == statusLine)
            return statusLine;
    }
    // A percentage text must really carry its number: "sprawdzanie danych 45%" gives "sprawdzanie
    // danych", but without the number only "sprawdzanie" would be left.
    const qsizetype blank = statusLine.lastIndexOf(QLatin1Char(' '));
    return blank < 0 ? statusLine : statusLine.left(blank);
}

StatusGroup StatusTable::lineGroup(QStringView statusLine) const
{
    for (std::size_t i = 0; i < statusTextRows.size(); ++i) {
        if (!statusTextRows[i].showsPercentage && m_translated[i] == statusLine)
            return statusTextRows[i].group;
    }
    const qsizetype blank = statusLine.lastIndexOf(QLatin1Char(' '));
    const QStringView word = blank < 0 ? statusLine : statusLine.left(blank);
    // Has to agree with group(statusWord(line)), so this pass tries every row, not just those with
    // a percentage.
    for (std::size_t i = 0; i < statusTextRows.size(); ++i) {
        if (m_translated[i] == word)
            return statusTextRows[i].group;
    }
    return StatusGroup::None;
}

EntryDisplay entryDisplay(EntryState state)
{
    using namespace StatusText;
    // The values are positional, in the field order of EntryDisplay: text, percentage, highlight,
    // busy, action, action enabled, cancel visible.
    switch (state) {
    case EntryState::NotDownloaded:
        return {notDownloaded, false, true, false, ActionText::download, true, false};
    case EntryState::Queued:
        return {queued, false, false, false, ActionText::wait, false, true};
    case EntryState::Checking:
        return {checking, true, false, false, ActionText::wait, false, true};
    case EntryState::Downloading:
        return {downloading, true, false, false, ActionText::pause, true, true};
    case EntryState::Paused:
        return {paused, true, false, false, ActionText::resume, true, true};
    case EntryState::Downloaded:
        return {downloaded, false, false, false, ActionText::install, true, false};
    case EntryState::Installing:
        return {installing, false, true, true, ActionText::wait, false, false};
    case EntryState::Installed:
        return {installed, false, false, false, ActionText::run, true, false};
    case EntryState::Failed:
        return {failed, true, true, false, ActionText::resume, true, true};
    case EntryState::FetchFailed:
        return {fetchFailed, false, true, false, ActionText::retry, true, true};
    case EntryState::FolderMissing:
        return {folderMissing, false, true, false, ActionText::lookAgain, true, false};
    case EntryState::NoSpace:
        return {noSpace, true, true, false, ActionText::resume, true, true};
    }
    // Reaching this is undefined behaviour, so a new state needs its own case above.
    Q_UNREACHABLE();
}

QString speedAndTimeText(const QString &speed, const QString &remainingTime)
{
    return QCoreApplication::translate("ListElement", "%1 %2").arg(speed, remainingTime);
}
