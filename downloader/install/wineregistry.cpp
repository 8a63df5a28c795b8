/*
 * Answers registry queries from the text files in which Wine saves its registry, without running
 * Wine. WineRegistryFile compares the file's stamp before a lookup, reads the file again when it
 * differs and indexes only where the lines of each key lie; values are decoded from the raw bytes
 * when asked for. WineRegistry maps a full key path to one of three such files and remembers the
 * answers until the sum of the files' generations moves. After readInBackground, large files are
 * read on a worker while the old contents go on answering.
 */
#include "wineregistry.h"

#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QFuture>
#include <QObject>
#include <QPromise>
#include <QThreadPool>

#include <cstring>
#include <utility>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

namespace {

int hexDigit(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= '0' && u <= '9')
        return u - '0';
    if (u >= 'a' && u <= 'f')
        return u - 'a' + 10;
    if (u >= 'A' && u <= 'F')
        return u - 'A' + 10;
    return -1;
}

QString fold(QStringView text)
{
    return text.toString().toCaseFolded();
}

// Text up to its first NUL: what a Windows program reads from a string value.
QString untilNul(QString text)
{
    const qsizetype nul = text.indexOf(QChar(0));
    if (nul >= 0)
        text.truncate(nul);
    return text;
}

// Registry data types as Wine writes them ("str(2)", "hex(b)").
enum : uint {
    typeString = 1,
    typeExpandString = 2,
    typeBinary = 3,
    typeDword = 4,
    typeMultiString = 7,
    typeQword = 11,
};

// The bytes of "41,00,42,00" (blanks and a trailing continuation already removed); nothing on
// anything that is not a two-digit hexadecimal list.
std::optional<QByteArray> hexBytes(QStringView list)
{
    QByteArray bytes;
    if (list.isEmpty())
        return bytes;
    bytes.reserve(list.size() / 3 + 1);
    for (QStringView item : list.tokenize(u',')) {
        item = item.trimmed();
        if (item.size() != 2)
            return std::nullopt;
        const int high = hexDigit(item[0]);
        const int low = hexDigit(item[1]);
        if (high < 0 || low < 0)
            return std::nullopt;
        bytes.append(char(high * 16 + low));
    }
    return bytes;
}

// Numbers are stored lowest byte first, so the loop runs from the last byte down: 01,02,00,00 as a
// dword gives 2 * 256 + 1 = 513. Every other type, binary included, is taken as UTF-16LE:
// 41,00,42,00 gives "AB". An odd last byte is dropped, and of a multi-string only the first string
// comes back.
QString bytesAsText(const QByteArray &bytes, uint type)
{
    if (type == typeDword || type == typeQword) {
        quint64 number = 0;
        for (qsizetype i = qMin<qsizetype>(bytes.size(), type == typeDword ? 4 : 8) - 1; i >= 0; --i)
            number = number * 256 + quint8(bytes[i]);
        return QString::number(number);
    }
    QString text(bytes.size() / 2, Qt::Uninitialized);
    for (qsizetype i = 0; i < text.size(); ++i)
        text[i] = QChar(char16_t(quint8(bytes[2 * i]) | quint8(bytes[2 * i + 1]) << 8));
    return untilNul(std::move(text));
}

} // namespace

WineRegistryFile::WineRegistryFile(QString path) : m_path(std::move(path)) {}

// Decodes from pos up to the first unescaped delimiter and leaves pos just behind it, so that the
// caller can go on parsing there. Text that ends before the delimiter gives nothing, though pos
// has moved by then.
std::optional<QString> WineRegistryFile::unescape(QStringView text, qsizetype &pos, QChar delimiter)
{
    QString out;
    while (pos < text.size()) {
        QChar c = text[pos++];
        if (c == delimiter)
            return out;
        if (c != QLatin1Char('\\')) {
            out += c;
            continue;
        }
        if (pos >= text.size())
            return std::nullopt;
        c = text[pos++];
        switch (c.unicode()) {
        case 'a': out += QChar(7); break;
        case 'b': out += QChar(8); break;
        case 'e': out += QChar(27); break;
        case 'f': out += QChar(12); break;
        case 'n': out += QChar(10); break;
        case 'r': out += QChar(13); break;
        case 't': out += QChar(9); break;
        case 'v': out += QChar(11); break;
        case 'x': {
            char16_t code = 0;
            int digits = 0;
            // Up to four digits are taken: "\x41" and "\x0041" both give "A", and in "\x00412" the
            // last 2 is ordinary text. Without any digit the "x" stands for itself.
            for (int d; digits < 4 && pos < text.size() && (d = hexDigit(text[pos])) >= 0; ++digits, ++pos)
                code = char16_t(code * 16 + d);
            out += digits ? QChar(code) : c;
            break;
        }
        default:
            if (c >= QLatin1Char('0') && c <= QLatin1Char('7')) {
                char16_t code = c.unicode() - '0';
                for (int digits = 1; digits < 3 && pos < text.size() && text[pos] >= QLatin1Char('0')
                                     && text[pos] <= QLatin1Char('7');
                     ++digits, ++pos)
                    code = char16_t(code * 8 + (text[pos].unicode() - '0'));
                out += QChar(code);
            } else {
                out += c; // "\\", "\"", "\]" and any other character stand for themselves
            }
        }
    }
    return std::nullopt;
}

WineRegistryFile::Stamp WineRegistryFile::stampOf(const QString &path)
{
    Stamp stamp;
#ifdef Q_OS_UNIX
    struct stat info;
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return stamp;
    stamp.exists = true;
    stamp.size = info.st_size;
#ifdef Q_OS_DARWIN
    stamp.modified = qint64(info.st_mtimespec.tv_sec) * 1000000000 + info.st_mtimespec.tv_nsec;
#else
    stamp.modified = qint64(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
#endif
    // Wine saves a registry file by writing a new one and renaming it over the old.
    stamp.identity = quint64(info.st_ino) ^ (quint64(info.st_dev) << 32);
#else
    const QFileInfo info(path);
    if (!info.exists())
        return stamp;
    stamp.exists = true;
    stamp.size = info.size();
    stamp.modified = info.lastModified().toMSecsSinceEpoch();
    stamp.identity = quint64(info.metadataChangeTime().toMSecsSinceEpoch());
#endif
    return stamp;
}

// Also starts a new round: calling it again with true allows one more look at the file.
void WineRegistryFile::holdFileCheck(bool held)
{
    m_checkHeld = held;
    m_checkedWhileHeld = false;
}

// The read running on a worker: the stamp the file had when it began, and its result.
struct WineRegistryFile::Loading {
    Stamp stamp;
    QFuture<std::shared_ptr<const Contents>> result;
};

WineRegistryFile::~WineRegistryFile() = default;

// Runs on a worker or in the caller's thread, so it touches nothing but its arguments. A file that
// is too large or cannot be opened gives empty contents; they are stored under its stamp, and no
// new attempt follows until the stamp changes.
std::shared_ptr<const WineRegistryFile::Contents> WineRegistryFile::read(const QString &path, const Stamp &stamp)
{
    auto contents = std::make_shared<Contents>();
    if (stamp.size > maxFileSize) {
        qDebug().noquote() << QStringLiteral("registry file too large, not read: ") + path;
        return contents;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return contents;
    contents->data = file.readAll();
    index(*contents);
    return contents;
}

// The context object does two jobs: its presence turns background reading on, and the
// continuations tied to it run in its thread and end with it.
void WineRegistryFile::readInBackground(std::function<void()> done)
{
    m_readDone = std::move(done);
    if (!m_context)
        m_context = std::make_unique<QObject>();
}

// The one place where contents are replaced. Raising the generation tells WineRegistry that
// remembered values may be stale, also when the file has vanished and contents is null.
void WineRegistryFile::take(const Stamp &stamp, std::shared_ptr<const Contents> contents)
{
    m_stamp = stamp;
    std::shared_ptr<const Contents> old = std::exchange(m_contents, std::move(contents));
    ++m_generation;
    // Freeing the index of a large file takes as long as a tenth of its reading: a worker's.
    if (m_context && old && old.use_count() == 1 && old->data.size() >= backgroundReadSize)
        QThreadPool::globalInstance()->start([old = std::move(old)]() mutable { old.reset(); });
}

// Brings m_contents up to date, or starts the read that will. While a background read runs,
// m_contents and m_stamp stay as they were, so lookups answer from the older file and the file
// keeps counting as changed.
void WineRegistryFile::readIfChanged()
{
    if (m_checkHeld) {
        if (m_checkedWhileHeld)
            return;
        m_checkedWhileHeld = true;
    }
    // Taken before the read: a save that falls between the two leaves a newer stamp on disk, and
    // the next check reads again. Taken afterwards, it could pass off old contents as current.
    const Stamp stamp = stampOf(m_path);
    if (m_stamp && *m_stamp == stamp) {
        m_loading.reset(); // changed and changed back: what is read stands
        return;
    }
    if (m_loading && m_loading->stamp == stamp)
        return;
    m_loading.reset();
    if (!stamp.exists) {
        take(stamp, nullptr);
        return;
    }
    ++m_reads;
    // Without a context, or below the size limit, the read happens at once and the caller sees the
    // new contents when this returns.
    if (!m_context || stamp.size < backgroundReadSize) {
        take(stamp, read(m_path, stamp));
        return;
    }
    // A newer change while this read runs starts another; the older one's result is dropped.
    auto loading = std::make_shared<Loading>();
    loading->stamp = stamp;
    auto promise = std::make_shared<QPromise<std::shared_ptr<const Contents>>>();
    loading->result = promise->future();
    promise->start();
    // The task works on copies of path and stamp and never uses this object, which may be gone
    // before the read ends.
    QThreadPool::globalInstance()->start([promise, path = m_path, stamp] {
        promise->addResult(read(path, stamp));
        promise->finish();
    });
    m_loading = loading;
    // A read that ended before this line would go on at once: the contents are taken from the
    // event loop, never inside a lookup.
    loading->result.then(m_context.get(), [this, weak = std::weak_ptr<Loading>(loading)](
                                                std::shared_ptr<const Contents> contents) {
        QMetaObject::invokeMethod(
            m_context.get(),
            [this, weak, contents = std::move(contents)]() mutable {
                // A read that was replaced or dropped has either lost its Loading or finds another
                // in m_loading; its contents must not overwrite newer ones. The capture is weak so
                // that the continuation does not keep alive the Loading whose future it hangs on.
                const std::shared_ptr<Loading> done = weak.lock();
                if (!done || done != m_loading)
                    return;
                m_loading.reset();
                take(done->stamp, std::move(contents));
                if (m_readDone)
                    m_readDone();
            },
            Qt::QueuedConnection);
    });
}

QString WineRegistryFile::root()
{
    readIfChanged();
    return m_contents ? m_contents->root : QString();
}

quint64 WineRegistryFile::generation()
{
    readIfChanged();
    return m_generation;
}

// Records for each folded key the byte ranges of its lines, without decoding values. A range runs
// from the line after the "[...]" header to the next line that starts with "[": for "[A]" at
// offset 0 it begins at 4. A key that appears twice keeps both ranges, searched in file order.
void WineRegistryFile::index(Contents &contents)
{
    const char *data = contents.data.constData();
    const qsizetype size = contents.data.size();
    QString key;
    qsizetype bodyBegin = -1; // -1: the lines belong to no key
    auto close = [&](qsizetype end) {
        if (bodyBegin >= 0)
            contents.sections[key].push_back({bodyBegin, end});
        bodyBegin = -1;
    };
    for (qsizetype pos = 0; pos < size;) {
        const void *newline = std::memchr(data + pos, '\n', size_t(size - pos));
        const qsizetype lineEnd = newline ? static_cast<const char *>(newline) - data : size;
        if (bodyBegin < 0 && key.isEmpty() && data[pos] == ';') {
            static constexpr char head[] = ";; All keys relative to ";
            constexpr qsizetype headSize = sizeof head - 1;
            if (lineEnd - pos > headSize && std::memcmp(data + pos, head, headSize) == 0) {
                QString line = QString::fromUtf8(data + pos + headSize, lineEnd - pos - headSize).trimmed();
                // The name has no closing delimiter of its own, so a NUL is added for unescape to
                // stop at.
                line.append(QChar(0));
                qsizetype at = 0;
                contents.root = unescape(line, at, QChar(0)).value_or(QString());
            }
        }
        if (data[pos] == '[') {
            close(pos);
            const QString line = QString::fromUtf8(data + pos + 1, lineEnd - pos - 1);
            qsizetype at = 0;
            // What follows the "]" on the line is ignored. A header without one opens no section,
            // and the lines below it belong to no key instead of to the previous one.
            if (const std::optional<QString> name = unescape(line, at, QLatin1Char(']'))) {
                key = fold(*name);
                // For a header on the last line without a newline this is size + 1, past the
                // range's end, and the loop in value then does not run.
                bodyBegin = lineEnd + 1;
            }
        }
        pos = lineEnd + 1;
    }
    close(size);
}

// Returns the first entry of that name whose data can be decoded; an empty valueName asks for the
// key's default, "@". An entry with malformed data is passed over and the search goes on. Strings
// are cut at their first NUL, and numbers come back in decimal: "dword:0000000a" gives "10".
std::optional<QString> WineRegistryFile::value(QStringView keyPath, QStringView valueName)
{
    readIfChanged();
    if (!m_contents)
        return std::nullopt;
    const auto sections = m_contents->sections.constFind(fold(keyPath));
    if (sections == m_contents->sections.cend())
        return std::nullopt;
    // Points into m_contents, which stays in place for the whole lookup: contents change only in
    // readIfChanged above or from the event loop.
    const char *data = m_contents->data.constData();
    std::optional<QString> found;
    for (const Range &range : *sections) {
        // Moves pos to the next line, so the loop outside does not go again through the lines that
        // a long hex list has used up.
        auto lineAt = [&](qsizetype &pos) {
            const void *newline = std::memchr(data + pos, '\n', size_t(range.end - pos));
            const qsizetype lineEnd = newline ? static_cast<const char *>(newline) - data : range.end;
            QString line = QString::fromUtf8(data + pos, lineEnd - pos);
            if (line.endsWith(QLatin1Char('\r')))
                line.chop(1);
            pos = lineEnd + 1;
            return line;
        };
        for (qsizetype pos = range.begin; pos < range.end;) {
            const char first = data[pos];
            if (first != '"' && first != '@') {
                const void *newline = std::memchr(data + pos, '\n', size_t(range.end - pos));
                pos = newline ? static_cast<const char *>(newline) - data + 1 : range.end;
                continue;
            }
            const QString line = lineAt(pos);
            qsizetype at = 1;
            QString name;
            if (first == '"') {
                std::optional<QString> quoted = unescape(line, at, QLatin1Char('"'));
                if (!quoted)
                    continue;
                name = std::move(*quoted);
            }
            if (name.compare(valueName, Qt::CaseInsensitive) != 0)
                continue;
            while (at < line.size() && line[at] == QLatin1Char(' '))
                ++at;
            if (at >= line.size() || line[at] != QLatin1Char('='))
                continue;
            ++at;
            const QStringView dataText = QStringView(line).mid(at).trimmed();

            if (dataText.startsWith(u'"')) {
                qsizetype in = 1;
                if (std::optional<QString> text = unescape(dataText, in, QLatin1Char('"')))
                    found = untilNul(std::move(*text));
            } else if (dataText.startsWith(u"str(")) {
                // In str(2):"x" the ")" is at 5, so the text starts at 5 + 3 = 8. A position over
                // 4 means that something stands between the brackets.
                const qsizetype open = dataText.indexOf(u"):\"");
                if (open > 4) {
                    qsizetype in = open + 3;
                    if (std::optional<QString> text = unescape(dataText, in, QLatin1Char('"')))
                        found = untilNul(std::move(*text));
                }
            } else if (dataText.startsWith(u"dword:")) {
                bool ok = false;
                const uint number = dataText.mid(6).toUInt(&ok, 16);
                if (ok && dataText.size() <= 6 + 8)
                    found = QString::number(number);
            } else if (dataText.startsWith(u"hex")) {
                // Plain "hex:" is binary. In "hex(7):" the ")" is at 5, the type is the one
                // character from 4 and the colon is at 6; an empty or non-hexadecimal type leaves
                // ok false and the entry is skipped.
                uint type = typeBinary;
                qsizetype colon = 3;
                if (dataText.startsWith(u"hex(")) {
                    const qsizetype close = dataText.indexOf(u"):");
                    bool ok = false;
                    type = close > 4 ? dataText.mid(4, close - 4).toUInt(&ok, 16) : 0;
                    if (!ok)
                        continue;
                    colon = close + 1;
                }
                if (colon >= dataText.size() || dataText[colon] != u':')
                    continue;
                // A long list goes on over lines that end with a backslash.
                QString list = dataText.mid(colon + 1).toString();
                while (list.endsWith(QLatin1Char('\\')) && pos < range.end) {
                    list.chop(1);
                    list += lineAt(pos).trimmed();
                }
                if (list.endsWith(QLatin1Char('\\')))
                    continue; // cut off in the middle: no value
                if (std::optional<QByteArray> bytes = hexBytes(list))
                    found = bytesAsText(*bytes, type);
            }
            if (found)
                return found;
        }
    }
    return found;
}

WineRegistry::WineRegistry(const QString &prefix)
    : m_machine(prefix + QStringLiteral("/system.reg")),
      m_user(prefix + QStringLiteral("/user.reg")),
      m_defaultUser(prefix + QStringLiteral("/userdef.reg"))
{
}

// The key as written answers first; "Software\X" without the value is then looked up as
// "Software\Wow6432Node\X". A key already below Wow6432Node, or outside Software, gets no second
// look.
std::optional<QString> WineRegistry::machineValue(const QString &key, const QString &valueName)
{
    if (std::optional<QString> found = m_machine.value(key, valueName))
        return found;
    // The view of a 32-bit program: HKEY_LOCAL_MACHINE\Software\X is Software\Wow6432Node\X.
    const QString software = QStringLiteral("software\\");
    const QString redirected = QStringLiteral("software\\wow6432node\\");
    if (key.startsWith(software, Qt::CaseInsensitive) && !key.startsWith(redirected, Qt::CaseInsensitive)
        && key.size() > software.size())
        return m_machine.value(QStringLiteral("Software\\Wow6432Node\\") + key.mid(software.size()),
                               valueName);
    return std::nullopt;
}

void WineRegistry::holdFileChecks(bool held)
{
    m_machine.holdFileCheck(held);
    m_user.holdFileCheck(held);
    m_defaultUser.holdFileCheck(held);
}

// The three files share one callback, and each calls it after its own background read, so changes
// to all three mean three calls.
void WineRegistry::readInBackground(std::function<void()> done)
{
    auto shared = std::make_shared<std::function<void()>>(std::move(done));
    for (WineRegistryFile *file : {&m_machine, &m_user, &m_defaultUser})
        file->readInBackground([shared] { (*shared)(); });
}

bool WineRegistry::isReading() const
{
    return m_machine.isReading() || m_user.isReading() || m_defaultUser.isReading();
}

// Generations only grow, so their sum moves whenever one of them does. Asking for them also checks
// the files, so this has to come before m_values is used.
void WineRegistry::dropValuesIfChanged()
{
    const quint64 generation = m_machine.generation() + m_user.generation() + m_defaultUser.generation();
    if (generation != m_valuesGeneration) {
        m_values.clear();
        m_valuesGeneration = generation;
    }
}

// The NUL keeps the two parts apart: without it key "A" with value "BC" and key "AB" with value
// "C" would share an entry.
QString WineRegistry::asked(const QString &keyPath, const QString &valueName)
{
    QString asked;
    asked.reserve(keyPath.size() + 1 + valueName.size());
    asked.append(keyPath).append(QChar(0)).append(valueName);
    return asked;
}

// Absent values are remembered as well as found ones. If a file changes between the check and the
// lookup, its generation moves past the remembered sum, and a later call drops the entry again.
std::optional<QString> WineRegistry::value(const QString &keyPath, const QString &valueName)
{
    dropValuesIfChanged();
    const QString key = asked(withFullRoot(keyPath), valueName);
    if (const auto known = m_values.constFind(key); known != m_values.cend())
        return *known;
    std::optional<QString> found = lookUp(keyPath, valueName);
    m_values.insert(key, found);
    return found;
}

void WineRegistry::confirm(const QString &keyPath, const QString &valueName, const QString &value)
{
    // Kept with the values found, which go as soon as either file changes: the server's
    // next save holds the confirmed value, or its removal.
    dropValuesIfChanged();
    // The drop above comes first: otherwise a change already waiting would clear the confirmed
    // value at the very next question.
    m_values.insert(asked(withFullRoot(keyPath), valueName), value);
}

// Reads one value from the first key of a .reg export; a second "[" line ends the search. Nothing
// means that the value is not listed there. An empty string also stands for data that is not
// decoded here, such as a hex list, a removal mark or a broken string, so it does not prove that
// the value is empty.
std::optional<QString> WineRegistry::exportedValue(const QByteArray &file, const QString &valueName)
{
    QString text;
    // A byte order mark tells UTF-16LE from UTF-8; its 2 or 3 bytes are left out, or they would
    // stick to the first line. The division by 2 turns bytes into code units.
    if (file.startsWith("\xff\xfe"))
        text = QString::fromUtf16(reinterpret_cast<const char16_t *>(file.constData() + 2),
                                  (file.size() - 2) / 2);
    else
        text = QString::fromUtf8(file.startsWith("\xef\xbb\xbf") ? file.mid(3) : file);
    const QStringList lines = text.split(QLatin1Char('\n'));
    bool inFirstKey = false;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString line = lines.at(i).trimmed();
        if (line.startsWith(QLatin1Char('['))) {
            if (inFirstKey)
                break;
            inFirstKey = true;
            continue;
        }
        if (!inFirstKey || line.isEmpty())
            continue;
        qsizetype pos = 0;
        QString name;
        if (line.startsWith(QLatin1String("@="))) {
            pos = 1;
        } else if (line.startsWith(QLatin1Char('"'))) {
            pos = 1;
            const std::optional<QString> decoded = WineRegistryFile::unescape(line, pos, QLatin1Char('"'));
            if (!decoded)
                continue;
            name = *decoded;
        } else {
            continue;
        }
        if (pos >= line.size() || line.at(pos) != QLatin1Char('=')
            || name.compare(valueName, Qt::CaseInsensitive) != 0)
            continue;
        const QStringView data = QStringView(line).mid(pos + 1);
        if (data.startsWith(u'"')) {
            qsizetype in = 1;
            if (std::optional<QString> decoded = WineRegistryFile::unescape(data, in, QLatin1Char('"')))
                return decoded;
            return QString();
        }
        if (data.startsWith(u"dword:")) {
            bool ok = false;
            const uint number = data.mid(6).toUInt(&ok, 16);
            return ok ? QString::number(number) : QString();
        }
        return QString();
    }
    return std::nullopt;
}

// Splits the path at its first "\" and picks the file by the root's name: in
// "HKEY_LOCAL_MACHINE\Software\X" the "\" is at 18 and the key is "Software\X". A path with no key
// below the root, or with an unknown root, gives nothing. The root comparisons tell case apart, so
// they rely on the spelling that withFullRoot returns.
std::optional<QString> WineRegistry::lookUp(const QString &keyPath, const QString &valueName)
{
    const QString path = withFullRoot(keyPath);
    const qsizetype slash = path.indexOf(QLatin1Char('\\'));
    if (slash <= 0 || slash == path.size() - 1)
        return std::nullopt;
    const QStringView root = QStringView(path).left(slash);
    const QString key = path.mid(slash + 1);
    if (root == u"HKEY_LOCAL_MACHINE")
        return machineValue(key, valueName);
    if (root == u"HKEY_CURRENT_USER")
        return m_user.value(key, valueName);
    if (root == u"HKEY_CLASSES_ROOT") {
        // HKEY_CLASSES_ROOT is a merged view in which the user's own entries hide the machine's.
        const QString classes = QStringLiteral("Software\\Classes\\") + key;
        if (std::optional<QString> found = m_user.value(classes, valueName))
            return found;
        return machineValue(classes, valueName);
    }
    if (root == u"HKEY_CURRENT_CONFIG")
        return m_machine.value(QStringLiteral("System\\CurrentControlSet\\Hardware Profiles\\Current\\") + key,
                               valueName);
    if (root == u"HKEY_USERS") {
        const QString user = key.section(QLatin1Char('\\'), 0, 0);
        const QString below = key.section(QLatin1Char('\\'), 1);
        if (below.isEmpty())
            return std::nullopt;
        if (user.compare(QLatin1String(".Default"), Qt::CaseInsensitive) == 0)
            return m_defaultUser.value(below, valueName);
        // The user file holds one user, named by the last part of its root: "\User\S-1-5-21-1"
        // gives "S-1-5-21-1". Another user's key, or a file whose head gave no root, yields
        // nothing.
        const QString current = m_user.root().section(QLatin1Char('\\'), -1);
        if (!current.isEmpty() && user.compare(current, Qt::CaseInsensitive) == 0)
            return m_user.value(below, valueName);
    }
    return std::nullopt;
}
