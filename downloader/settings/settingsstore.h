#pragma once

#include "http/httpdownloadstate.h"
#include "library/gamerecord.h"

#include <QList>
#include <QMutex>
#include <QPoint>
#include <QString>

#include <functional>

#include <optional>

// The top-level options of the settings store, each with its default when absent.
struct StoredOptions {
    QString login;                    // "login": the e-mail
    int winPosX = 10;                 // "winPosX"
    int winPosY = 10;                 // "winPosY"
    int downLimit = 4096;             // "downLimit", kB/s
    QString defaultDir = homeDir();   // "defaultDir"
    bool autoLog = true;              // "autoLog"
    bool rememberPass = true;         // "rememberPass"
    // "forgetPass", written only while true: a logout could not remove the remembered password
    // from the keyring; the next start removes it instead of reading it.
    bool passwordRemovalOwed = false;

    static QString homeDir();

    QPoint windowPosition() const { return QPoint(winPosX, winPosY); }

    friend bool operator==(const StoredOptions &, const StoredOptions &) = default;
};

// One element of the saved library: an entry's record and, in HTTP mode, its HTTP progress.
struct SavedGame {
    GameRecord record;
    std::optional<HttpDownloadState> httpState;   // read back only when record.httpDownloadMode

    friend bool operator==(const SavedGame &, const SavedGame &);
};

// The per-user settings store (native format, organisation "Corvane", the edition's settings
// application name): the options and the saved library. The password is never written here;
// it lives in the keyring (PasswordStore). A write that fails is retried by the next save and
// reported through takeNewWriteFailure().
class SettingsStore
{
public:
    static inline const QString organisationName = QStringLiteral("Corvane");
    static QString applicationName();   // the edition's settingsApplicationName

    explicit SettingsStore(QString organisation = organisationName,
                           QString application = applicationName());
    // Waits for this store's saves to reach the file.
    ~SettingsStore();
    SettingsStore(const SettingsStore &) = delete;
    SettingsStore &operator=(const SettingsStore &) = delete;

    // A large library takes long to write: with this on, save() hands the writing to one
    // writer thread shared by all stores and returns at once. Every read of any store, and
    // finishWrites(), first waits for the saves handed over so far. Off by default.
    void setWritesInBackground(bool on) { background = on; }
    static void finishWrites();

    StoredOptions readOptions() const;
    QList<SavedGame> readLibrary() const;
    // A password that an earlier version kept in the clear under "pass"; empty when none.
    // The next save() removes the key.
    QString legacyPassword() const;

    // Rewrites the whole store: every key is removed, then the options and the array
    // "Torrents" (one element per game, in the given order) are written, then flushed.
    // A save of exactly what this store wrote last, into a file nobody has touched since
    // (or that is still being written), would write the same bytes again: it is skipped
    // (false). Otherwise true. A save that did not reach the file counts as not written: the
    // next one writes again.
    bool save(const StoredOptions &options, const QList<SavedGame> &library);

    // A save before the library has been read back (before the first successful sign-in):
    // the options are written and the stored library is kept as it is, not replaced by the
    // still empty list of entries.
    bool saveKeepingLibrary(const StoredOptions &options);

    // Logout: "login" becomes empty and a plain "pass" goes; the rest stays as last saved.
    // With removalOwed the keyring's password is still to be removed ("forgetPass").
    void forgetLogin(bool removalOwed = false) const;

    // Runs action once the last save handed to this store has reached the file (at once when
    // it has; on the writer thread when it is written in the background). A save that fails
    // leaves it to the next one that succeeds; a store destroyed first drops it.
    void whenWritten(std::function<void()> action);

    // True once after a save failed to reach the file (a full disk, a read-only folder), then
    // false until a save has succeeded and another one fails.
    bool takeNewWriteFailure();

    // The options reset: every key goes, after the saves handed to the writer so far, so that
    // none of them lands after it.
    void clear() const;

    // The backing file, for diagnostics and tests.
    QString fileName() const;
    // Beside the file: a copy of the last content that read whole, from which a file that no
    // longer does (cut short by a crash or a full disk) is read instead.
    QString wholeCopyName() const { return path + QStringLiteral(".whole"); }
    // Beside the file: the lock that one client holds for as long as it uses this store.
    QString lockFileName() const { return path + QStringLiteral(".inuse"); }

    // Once, the console line saying that the file did not read whole, where it was kept and
    // what was read instead; empty otherwise.
    QString takeDamageNotice();

    // Whether a settings file reads whole: it is absent, or it parses and its library array
    // has its size entry (written last) and exactly the elements that entry counts.
    static bool readsWhole(const QString &file);

private:
    struct FileStamp {
        bool exists = false;
        qint64 size = 0;
        size_t contentHash = 0;
        friend bool operator==(const FileStamp &, const FileStamp &) = default;
    };
    FileStamp stamp() const;
    static FileStamp stampOf(const QByteArray &content);
    // The file the reads take: the store's own when it reads whole (its copy is brought up to
    // date), else the copy of its last whole content when there is one. A file that does not
    // read whole is kept aside first.
    QString fileToRead() const;
    enum class Damage {
        None,       // reads whole (or is no store at all, or a store of options alone)
        FromCopy,   // cut short or overwritten: the whole copy holds what it held
        Salvage,    // damaged, and no copy of it: what it still holds is read
    };
    Damage damageOf(const QByteArray &content) const;
    // Keeps the content of a file that did not read whole under a name of its own beside it
    // and says so once; the same content is kept only once.
    void keepDamaged(const QByteArray &content, bool restored) const;
    // Replaces the whole copy with this content, unless it holds it already.
    void keepWholeCopy(const QByteArray &content) const;
    // False when the file could not be written.
    bool writeAll(const StoredOptions &options, const QList<SavedGame> &library) const;
    // After the write of save number `save`: what the file now holds, or that it failed.
    void written(quint64 save, bool ok);

    QString org;
    QString app;
    QString path;
    // What the last save wrote, and the file as that save left it.
    std::optional<StoredOptions> writtenOptions;
    QList<SavedGame> writtenLibrary;
    bool background = false;
    // The stamp and the count of saves not yet written are shared with the writer thread.
    mutable QMutex writing;
    FileStamp writtenStamp;
    int writesPending = 0;
    bool writeFailed = false;
    bool failureTold = false;
    // Saves are counted as they are handed over; the last one that reached the file.
    quint64 savesHanded = 0;
    quint64 saveLanded = 0;
    struct Pending {
        quint64 save;
        std::function<void()> action;
    };
    QList<Pending> whenWrittenActions;
    // Guarded by `writing` (the writer thread checks the file too).
    mutable QString damageNotice;
    mutable FileStamp damagedKept;
};
