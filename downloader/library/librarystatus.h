#pragma once

#include <QString>
#include <QtGlobal>

#include <array>

// The one home of the texts an entry shows for its state, their order weights and the
// display state each of them belongs to. The texts are translated in the context
// "ListElement"; the constants below are the untranslated source texts.
namespace StatusText {
inline constexpr char downloading[] = QT_TRANSLATE_NOOP("ListElement", "pobieranie");
inline constexpr char paused[] = QT_TRANSLATE_NOOP("ListElement", "pauza");
inline constexpr char allocating[] = QT_TRANSLATE_NOOP("ListElement", "allokowanie");
inline constexpr char checking[] = QT_TRANSLATE_NOOP("ListElement", "sprawdzanie danych");
inline constexpr char queued[] = QT_TRANSLATE_NOOP("ListElement", "w kolejce");
inline constexpr char installed[] = QT_TRANSLATE_NOOP("ListElement", "zainstalowano");
inline constexpr char installing[] = QT_TRANSLATE_NOOP("ListElement", "instalowanie");
inline constexpr char downloaded[] = QT_TRANSLATE_NOOP("ListElement", "pobrano");
inline constexpr char notDownloaded[] = QT_TRANSLATE_NOOP("ListElement", "nie pobrano");
inline constexpr char failed[] = QT_TRANSLATE_NOOP("ListElement", "błąd");
inline constexpr char fetchFailed[] = QT_TRANSLATE_NOOP("ListElement", "plik gry niedostępny");
inline constexpr char folderMissing[] = QT_TRANSLATE_NOOP("ListElement", "brak folderu gry");
inline constexpr char noSpace[] = QT_TRANSLATE_NOOP("ListElement", "brak miejsca");
} // namespace StatusText

// Texts of the action button; the game actions dispatch on them.
namespace ActionText {
inline constexpr char download[] = QT_TRANSLATE_NOOP("ListElement", "pobierz");
inline constexpr char pause[] = QT_TRANSLATE_NOOP("ListElement", "pauza");
inline constexpr char resume[] = QT_TRANSLATE_NOOP("ListElement", "wznów");
inline constexpr char install[] = QT_TRANSLATE_NOOP("ListElement", "instaluj");
inline constexpr char run[] = QT_TRANSLATE_NOOP("ListElement", "uruchom");
inline constexpr char wait[] = QT_TRANSLATE_NOOP("ListElement", "proszę czekać");
inline constexpr char retry[] = QT_TRANSLATE_NOOP("ListElement", "ponów");
inline constexpr char lookAgain[] = QT_TRANSLATE_NOOP("ListElement", "sprawdź");
} // namespace ActionText

// The speed line of a running transfer: its speed and remaining time joined by a blank (it
// ends in a blank when no time is known).
QString speedAndTimeText(const QString &speed, const QString &remainingTime);

// The state groups of the list; a group's weight orders the library, and the filter
// keeps a group by the same texts.
enum class StatusGroup {
    None,          // a text of no group (the form's initial text, HTTP-mode texts)
    Downloading,   // weight 100
    Installed,     // weight 200
    Downloaded,    // weight 300
    NotDownloaded, // weight 400
};

// Weight of a text that belongs to no group: such an entry (waiting for its torrent, or
// showing an HTTP transfer) sorts among the downloads.
inline constexpr int unknownStatusWeight = 100;

int groupWeight(StatusGroup group);

struct StatusTextRow {
    const char *source;
    StatusGroup group;
    bool showsPercentage; // the line carries " NN%" after the text
};

inline constexpr std::array<StatusTextRow, 13> statusTextRows{{
    {StatusText::downloading, StatusGroup::Downloading, true},
    {StatusText::paused, StatusGroup::Downloading, true},
    {StatusText::allocating, StatusGroup::Downloading, true},
    {StatusText::checking, StatusGroup::Downloading, true},
    {StatusText::queued, StatusGroup::Downloading, false},
    {StatusText::installed, StatusGroup::Installed, false},
    {StatusText::installing, StatusGroup::Downloaded, false},
    {StatusText::downloaded, StatusGroup::Downloaded, false},
    {StatusText::notDownloaded, StatusGroup::NotDownloaded, false},
    // A transfer that went wrong is still one of the downloads: it waits for the user.
    {StatusText::failed, StatusGroup::Downloading, true},
    {StatusText::fetchFailed, StatusGroup::Downloading, false},
    // Downloaded into a folder that is away for now (a drive not mounted).
    {StatusText::folderMissing, StatusGroup::Downloaded, false},
    // A download to be continued that does not fit where it goes: it waits for the user.
    {StatusText::noSpace, StatusGroup::Downloading, true},
}};

// The status texts translated with the catalogue in force when it was built. Cheap to
// build (one translation per row); build one per pass over the list, not one per entry.
class StatusTable {
public:
    StatusTable();

    StatusGroup group(const QString &statusWord) const;
    // Weight of a status word (a status line without its percentage).
    int weight(const QString &statusWord) const { return groupWeight(group(statusWord)); }
    // The status line without its percentage: a text shown without one stays whole,
    // any other line is cut at its last blank.
    QString statusWord(const QString &statusLine) const;
    // The group of a status line's word, without building the word.
    StatusGroup lineGroup(QStringView statusLine) const;
    int lineWeight(QStringView statusLine) const { return groupWeight(lineGroup(statusLine)); }
    // The same texts (the catalogue in force has not changed).
    bool operator==(const StatusTable &other) const = default;

private:
    std::array<QString, statusTextRows.size()> m_translated;
};

// The entry's display states and the values each of them sets.
enum class EntryState {
    NotDownloaded,
    Queued,
    Checking,
    Downloading,
    Paused,
    Downloaded,
    Installing,
    Installed,
    // The torrent library reports an error (the save folder is unusable, a file cannot be
    // written): "wznów" clears it and tries again.
    Failed,
    // The torrent file of a download to be continued could not be fetched (no answer, or a
    // body that is not a torrent): "ponów" fetches it again, the cancel button drops it.
    FetchFailed,
    // Downloaded, but the download folder itself cannot be found (a drive not mounted, a
    // share not connected): the game keeps its folder, and "sprawdź" looks again.
    FolderMissing,
    // A download to be continued does not fit on its folder's file system: nothing was added
    // or written. The percentage is what of the game is on disk; the speed line says what it
    // still needs and what is free. "wznów" looks again.
    NoSpace,
};

struct EntryDisplay {
    const char *statusText;
    bool showPercent;
    bool highlight;
    bool busy;
    const char *actionText;
    bool actionEnabled;
    bool cancelVisible;
};

EntryDisplay entryDisplay(EntryState state);
