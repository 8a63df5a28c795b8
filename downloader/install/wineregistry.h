#pragma once

#include "installregistry.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringView>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QObject;

// One registry file of a Wine prefix ("system.reg", "user.reg"), read as text. The file is
// read again only when it changed on disk (size, modification time, file identity); a read
// indexes the key sections, and a lookup decodes only the lines of its key.
//
// The format: section lines "[Software\\Vendor\\Game] 1700000000" (backslashes doubled, key
// names compared without regard to case), then values "Name"="text", @="text" (the key's
// default value), "Name"=str(2):"text", "Name"=dword:0000002a, "Name"=hex(2):41,00,… (UTF-16LE
// bytes, continued on the next line after a trailing backslash); strings escape with "\\",
// "\"", "\n" and the like, "\x" and hexadecimal digits, or octal digits.
//
// A large file (a prefix with many programs has a "system.reg" of tens of megabytes) can be
// read on a worker thread instead: meanwhile the file answers from what it read before.
class WineRegistryFile {
public:
    explicit WineRegistryFile(QString path);
    ~WineRegistryFile();

    // The value valueName ("" for the default value) of keyPath (relative to the file's root,
    // single backslashes), as text: strings as they are stored (not expanded), numbers in
    // decimal, other data as UTF-16LE text up to its first NUL (a multi-string: its first).
    std::optional<QString> value(QStringView keyPath, QStringView valueName);

    QString path() const { return m_path; }
    // The key the file's keys are relative to, from its header ("REGISTRY\\User\\S-1-5-21-…"
    // in a user's file); "" when the header names none.
    QString root();
    // How many times the file has been read; tests and the benchmark look at it.
    int readCount() const { return m_reads; }
    // Changes whenever the file is found changed on disk (looked at as value() does).
    quint64 generation();
    // While held, the file is looked at for changes by the first value only.
    void holdFileCheck(bool held);

    // From now on, a file of at least backgroundReadSize bytes found changed is read and
    // indexed on a worker thread; done is called on this object's thread once its contents
    // answer. Only for a file used on a thread with an event loop.
    void readInBackground(std::function<void()> done);
    // True while a newer version of the file is being read: the answers are the older one's.
    bool isReading() const { return m_loading != nullptr; }
    static constexpr qint64 backgroundReadSize = 256 * 1024;

    // A larger file is not read: it holds no values.
    static constexpr qint64 maxFileSize = 64 * 1024 * 1024;

    // Decodes an escaped string of the format from text at pos (just after the opening
    // delimiter) up to the unescaped delimiter, and leaves pos after it. Nothing when the
    // delimiter is missing.
    static std::optional<QString> unescape(QStringView text, qsizetype &pos, QChar delimiter);

private:
    struct Stamp {
        bool exists = false;
        qint64 size = 0;
        qint64 modified = 0; // nanoseconds where the system has them
        quint64 identity = 0;
        friend bool operator==(const Stamp &, const Stamp &) = default;
    };
    struct Range {
        qsizetype begin;
        qsizetype end;
    };
    // What one read of the file holds; never changed once made, so a worker can make it.
    struct Contents {
        QByteArray data;
        QString root;
        // Folded key path → its sections' value lines (a key written twice has two).
        QHash<QString, std::vector<Range>> sections;
    };
    struct Loading;
    static Stamp stampOf(const QString &path);
    static std::shared_ptr<const Contents> read(const QString &path, const Stamp &stamp);
    static void index(Contents &contents);
    void readIfChanged();
    void take(const Stamp &stamp, std::shared_ptr<const Contents> contents);

    QString m_path;
    bool m_checkHeld = false;
    bool m_checkedWhileHeld = false;
    std::optional<Stamp> m_stamp; // of the contents read; none before the first read
    std::shared_ptr<const Contents> m_contents;
    std::function<void()> m_readDone;
    std::unique_ptr<QObject> m_context; // receives the worker's contents; none without background reads
    std::shared_ptr<Loading> m_loading;  // the read on the worker, if one runs
    int m_reads = 0;
    quint64 m_generation = 0;
};

// The registry of a Wine prefix: HKEY_LOCAL_MACHINE in "system.reg", HKEY_CURRENT_USER in
// "user.reg", HKEY_CLASSES_ROOT as the user's classes over the machine's, HKEY_USERS as the
// user's key (named by the SID in the head of "user.reg") and ".Default" ("userdef.reg"),
// HKEY_CURRENT_CONFIG as the machine's current hardware profile. Root keys are taken by their
// long or short names (HKLM, HKCU, HKCR, HKU, HKCC) in any case. A key under
// HKEY_LOCAL_MACHINE\Software is also looked for under Software\Wow6432Node, where a 32-bit
// installer in a 64-bit prefix writes it.
class WineRegistry final : public InstallRegistry {
public:
    explicit WineRegistry(const QString &prefix);

    std::optional<QString> value(const QString &keyPath, const QString &valueName) override;
    void holdFileChecks(bool held) override;
    void readInBackground(std::function<void()> done) override;
    bool isReading() const override;
    void confirm(const QString &keyPath, const QString &valueName, const QString &value) override;

    // The value valueName ("" for the default value) of the first key of a file written by
    // Wine's "reg export" (UTF-16 with its byte-order mark, or UTF-8): strings as stored,
    // numbers in decimal, other data as an empty text (present, not shown). Nothing when the
    // file holds no such value.
    static std::optional<QString> exportedValue(const QByteArray &file, const QString &valueName);

    WineRegistryFile &machine() { return m_machine; }
    WineRegistryFile &user() { return m_user; }

private:
    void dropValuesIfChanged();
    static QString asked(const QString &keyPath, const QString &valueName);
    std::optional<QString> machineValue(const QString &key, const QString &valueName);
    std::optional<QString> lookUp(const QString &keyPath, const QString &valueName);

    WineRegistryFile m_machine;
    WineRegistryFile m_user;
    WineRegistryFile m_defaultUser;
    // Values asked for since the files last changed (a pass over a large library asks for
    // the same ones every time): key path, NUL, value name, as asked → the value or nothing.
    QHash<QString, std::optional<QString>> m_values;
    quint64 m_valuesGeneration = 0;
};
