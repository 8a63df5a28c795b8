#include "torrentmetadata.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDebug>
#include <QHash>
#include <QUrl>

#include <limits>
#include <optional>

namespace {

// Any value of another kind counts as an empty dictionary or list.
Dictionary asDictionary(const QVariant &value)
{
    if (value.metaType() == BencodeDecoder::dictionaryType())
        return value.value<Dictionary>();
    return Dictionary();
}

bool isDictionary(const QVariant &value)
{
    return value.metaType() == BencodeDecoder::dictionaryType();
}

bool isList(const QVariant &value)
{
    return value.metaType() == QMetaType::fromType<QList<QVariant>>();
}

bool isBytes(const QVariant &value)
{
    return value.metaType() == QMetaType::fromType<QByteArray>();
}

bool isInteger(const QVariant &value)
{
    return value.metaType() == QMetaType::fromType<qint64>();
}

// The value of `key` when it is a byte string (the library ignores a value of another kind).
std::optional<QByteArray> bytesAt(const Dictionary &dictionary, const QByteArray &key)
{
    const auto it = dictionary.constFind(key);
    if (it == dictionary.cend() || !isBytes(*it))
        return std::nullopt;
    return it->toByteArray();
}

qint64 integerAt(const Dictionary &dictionary, const QByteArray &key, qint64 fallback)
{
    const auto it = dictionary.constFind(key);
    return it != dictionary.cend() && isInteger(*it) ? it->toLongLong() : fallback;
}

QString metaText(const char *text)
{
    return QCoreApplication::translate("TorrentMetadata", text);
}

// ---- Names, as the torrent library (libtorrent 2.0.8) mends them, byte for byte.

struct CodePoint {
    qint32 value; // -1: not a valid UTF-8 sequence
    int length;   // bytes the sequence takes
};

CodePoint readCodePoint(const char *data, qsizetype size)
{
    const auto lead = uchar(data[0]);
    int length = 0;
    if (lead < 0x80)
        return {qint32(lead), 1};
    if ((lead >> 5) == 0b110)
        length = 2;
    else if ((lead >> 4) == 0b1110)
        length = 3;
    else if ((lead >> 3) == 0b11110)
        length = 4;
    else if ((lead >> 2) == 0b111110)
        return {-1, 5}; // skipped as a whole, though no such sequence is valid
    else
        return {-1, 1};
    if (length > size)
        return {-1, int(size)};
    qint32 c = lead & (0xff >> (length + 1));
    for (int i = 1; i < length; ++i) {
        const auto b = uchar(data[i]);
        if ((b & 0xc0) != 0x80)
            return {-1, length};
        c = (c << 6) | (b & 0x3f);
    }
    static constexpr qint32 shortest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (c < shortest[length] || c > 0x10ffff || (c >= 0xd800 && c <= 0xdfff))
        return {-1, length};
    return {c, length};
}

// Removed from names: the characters that change the writing direction (they make
// "a<U+202E>exe.txt" show as "atxt.exe") and the separators.
bool isFilteredOut(qint32 c)
{
    switch (c) {
    case 0x202a: case 0x202b: case 0x202c: case 0x202d: case 0x202e: case 0x200e: case 0x200f:
    case '/': case '\\':
        return true;
    default:
        return false;
    }
}

constexpr qsizetype longestName = 240; // bytes of one path component, before its extension

// Appends one element of a path to `path` ("/"-separated) as the library does: "." and
// ".." (also once filtered) add nothing, an empty element adds "_", bytes that are not
// UTF-8 and control characters become "_", a long name is cut keeping its extension.
void appendElement(QByteArray &path, const QByteArray &element)
{
    if (element == ".")
        return;
    int separator = 0;
    if (!path.isEmpty()) {
        path += '/';
        separator = 1;
    }
    if (element.isEmpty()) {
        path += '_';
        return;
    }
    qsizetype added = 0;
    qsizetype dots = 0;
    bool foundExtension = false;
    const qsizetype size = element.size();
    int length = 0;
    for (qsizetype i = 0; i < size; i += length) {
        const CodePoint c = readCodePoint(element.constData() + i, size - i);
        length = c.length;
        if (c.value >= 0 && isFilteredOut(c.value))
            continue;
        if (c.value < 0x20) {
            path += '_';
            ++added;
            continue;
        }
        path.append(element.constData() + i, length);
        if (c.value == '.')
            ++dots;
        added += length;
        if (added >= longestName && !foundExtension) {
            qsizetype dot = -1;
            for (qsizetype j = size - 1; j > qMax(size - 10, i); --j) {
                if (element.at(j) == '.') {
                    dot = j;
                    break;
                }
            }
            if (dot == -1)
                break;
            foundExtension = true;
            i = dot - length;
        }
    }
    if (added == dots && added <= 2) {
        path.chop(added + separator);
        return;
    }
    if (path.isEmpty())
        path = "_";
}

QByteArray asciiLower(QByteArray text)
{
    for (char &c : text) {
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    }
    return text;
}

struct RawFile {
    QByteArray path; // whole, the torrent's folder first
    qint64 length = 0;
    bool padding = false;
    bool executable = false;
    bool hidden = false;
    bool symlink = false;
    QByteArray symlinkTarget;
    qint64 mtime = 0;
};

// A file whose path a folder or an earlier file already has (compared without regard to
// ASCII case, as the library compares) gets ".1", ".2"... before its extension; a padding
// file may share the path of an earlier padding file of its size. Each stem remembers the
// last number it tried, so that many files of one name take linear time, not quadratic:
// a number once taken stays taken, so the names are those of trying from 1 each time.
void renameDuplicates(QList<RawFile> &files)
{
    // Lower-cased path -> the first file that has it, or -1 for a folder.
    QHash<QByteArray, int> taken;
    taken.reserve(files.size() * 2);
    for (const RawFile &file : std::as_const(files)) {
        const QByteArray lower = asciiLower(file.path);
        for (qsizetype slash = lower.indexOf('/'); slash >= 0; slash = lower.indexOf('/', slash + 1))
            taken.insert(lower.left(slash), -1);
    }
    QHash<QByteArray, int> lastNumber;
    for (int i = 0; i < files.size(); ++i) {
        RawFile &file = files[i];
        const QByteArray lower = asciiLower(file.path);
        const auto match = taken.constFind(lower);
        if (match == taken.cend()) {
            taken.insert(lower, i);
            continue;
        }
        if (*match >= 0 && file.padding && files.at(*match).padding
            && files.at(*match).length == file.length)
            continue;
        const qsizetype slash = file.path.lastIndexOf('/');
        const qsizetype dot = file.path.lastIndexOf('.');
        const qsizetype split = dot > 0 && dot > slash ? dot : file.path.size();
        const QByteArray stem = file.path.left(split);
        const QByteArray extension = file.path.mid(split);
        const QByteArray key = asciiLower(stem) + '\0' + asciiLower(extension);
        int n = lastNumber.value(key);
        QByteArray candidate;
        QByteArray lowerCandidate;
        do {
            candidate = stem + '.' + QByteArray::number(++n) + extension;
            lowerCandidate = asciiLower(candidate);
        } while (taken.contains(lowerCandidate));
        lastNumber.insert(key, n);
        taken.insert(lowerCandidate, i);
        file.path = candidate;
    }
}

// ---- Reading the file lists. Each returns an empty string on success or why the library
// refuses the torrent (an untranslated reason; the caller wraps it for the user).

constexpr qint64 blockSize = 16384;
constexpr qint64 largestFile = blockSize * (std::numeric_limits<int>::max() / 2);
constexpr qint64 largestTotal = (qint64(1) << 48) - 1;
constexpr qint64 mostPieces = 0x200000;

const char *lengthText = QT_TRANSLATE_NOOP("TorrentMetadata", "błędna długość pliku");
const char *nameText = QT_TRANSLATE_NOOP("TorrentMetadata", "błędna nazwa");
const char *missingNameText = QT_TRANSLATE_NOOP("TorrentMetadata", "brak nazwy");
const char *structureText = QT_TRANSLATE_NOOP("TorrentMetadata", "błędna struktura");
const char *versionText = QT_TRANSLATE_NOOP("TorrentMetadata", "niezgodne opisy wersji 1 i 2");

struct FileList {
    QList<RawFile> files;
    qint64 total = 0;
    const char *error = nullptr;

    bool add(const RawFile &file)
    {
        if (file.length > largestTotal || largestTotal - total < file.length) {
            error = lengthText;
            return false;
        }
        total += file.length;
        files.append(file);
        return true;
    }
};

void readAttributes(const Dictionary &entry, RawFile &file)
{
    const QByteArray attr = bytesAt(entry, "attr").value_or(QByteArray());
    file.symlink = attr.contains('l');
    file.executable = attr.contains('x');
    file.hidden = attr.contains('h');
    file.padding = attr.contains('p');
}

bool validLength(qint64 length)
{
    return length >= 0 && length / blockSize < std::numeric_limits<int>::max() / 2
        && length <= largestTotal;
}

// A list of path elements; false when one is no byte string.
bool appendPathList(QByteArray &path, const QList<QVariant> &elements)
{
    for (const QVariant &element : elements) {
        if (!isBytes(element))
            return false;
    }
    for (const QVariant &element : elements)
        appendElement(path, element.toByteArray());
    return true;
}

bool readSymlink(const Dictionary &entry, RawFile &file, FileList &list)
{
    if (!file.symlink)
        return true;
    const auto it = entry.constFind("symlink path");
    if (it == entry.cend() || !isList(*it)) {
        // A link without a target is an ordinary (empty) file.
        file.symlink = false;
        return true;
    }
    if (!appendPathList(file.symlinkTarget, it->toList())) {
        list.error = nameText;
        return false;
    }
    return true;
}

// One entry of a version 1 torrent: an element of "files", or the info dictionary itself
// for a single file (`topLevel`, its name is the file's).
bool readV1File(const QVariant &value, const QByteArray &folder, bool topLevel, FileList &list)
{
    if (!isDictionary(value)) {
        list.error = structureText;
        return false;
    }
    const Dictionary entry = asDictionary(value);
    RawFile file;
    readAttributes(entry, file);
    file.length = file.symlink ? 0 : integerAt(entry, "length", -1);
    if (!validLength(file.length)) {
        list.error = lengthText;
        return false;
    }
    file.mtime = integerAt(entry, "mtime", 0);
    QByteArray path = folder;
    if (topLevel) {
        std::optional<QByteArray> name = bytesAt(entry, "name.utf-8");
        if (!name)
            name = bytesAt(entry, "name");
        if (!name || name->isEmpty()) {
            list.error = missingNameText;
            return false;
        }
        appendElement(path, *name);
        if (path.isEmpty()) {
            list.error = missingNameText;
            return false;
        }
    } else {
        auto it = entry.constFind("path.utf-8");
        if (it == entry.cend() || !isList(*it))
            it = entry.constFind("path");
        const QList<QVariant> elements =
            it != entry.cend() && isList(*it) ? it->toList() : QList<QVariant>();
        if (!elements.isEmpty()) {
            const qsizetype before = path.size();
            if (!appendPathList(path, elements)) {
                list.error = nameText;
                return false;
            }
            if (path.size() == before)
                path += "/_";
        } else if (file.padding) {
            // Padding needs no name: the library keeps it under ".pad".
            path = ".pad/" + QByteArray::number(file.length);
        } else {
            list.error = missingNameText;
            return false;
        }
    }
    // Padding files as one older client names them.
    if (path.contains("_____padding_file_"))
        file.padding = true;
    if (!readSymlink(entry, file, list))
        return false;
    file.path = path;
    return list.add(file);
}

// A file of a version 2 "file tree" (under the key ""), which the library pads to a whole
// number of pieces.
bool readV2File(const QVariant &value, const QByteArray &path, qint64 pieceLength, FileList &list)
{
    if (!isDictionary(value)) {
        list.error = structureText;
        return false;
    }
    const Dictionary entry = asDictionary(value);
    RawFile file;
    readAttributes(entry, file);
    if (file.padding) {
        list.error = structureText;
        return false;
    }
    file.length = file.symlink ? 0 : integerAt(entry, "length", -1);
    if (!validLength(file.length)) {
        list.error = lengthText;
        return false;
    }
    file.mtime = integerAt(entry, "mtime", 0);
    if (!readSymlink(entry, file, list))
        return false;
    if (!file.symlink || file.symlinkTarget.isEmpty()) {
        const std::optional<QByteArray> root = bytesAt(entry, "pieces root");
        if (!root || root->size() != 32
            || (file.length > 0 && *root == QByteArray(32, '\0'))) {
            list.error = structureText;
            return false;
        }
    }
    file.path = path;
    if (!list.add(file))
        return false;
    const qint64 tail = file.length % pieceLength;
    if (tail != 0) {
        RawFile padding;
        padding.padding = true;
        padding.length = pieceLength - tail;
        // The library puts the padding in the torrent's folder, whatever folder the file is in.
        const QByteArray first = list.files.first().path;
        const qsizetype slash = first.indexOf('/');
        padding.path = (slash >= 0 ? first.left(slash) : first) + "/.pad/"
            + QByteArray::number(padding.length);
        return list.add(padding);
    }
    return true;
}

bool readTree(const QVariant &value, const QByteArray &folder, bool hasV1Files, int depth,
              qint64 pieceLength, FileList &list)
{
    if (!isDictionary(value) || depth > 100) {
        list.error = structureText;
        return false;
    }
    const Dictionary tree = asDictionary(value);
    for (auto it = tree.cbegin(); it != tree.cend(); ++it) {
        if (!isDictionary(it.value()) || it.key().isEmpty()) {
            list.error = structureText;
            return false;
        }
        const Dictionary child = asDictionary(it.value());
        const bool leaf = child.size() == 1 && child.firstKey().isEmpty();
        const bool singleFile = leaf && !hasV1Files && tree.size() == 1;
        QByteArray path = singleFile ? QByteArray() : folder;
        appendElement(path, it.key());
        if (leaf) {
            if (!readV2File(child.first(), path, pieceLength, list))
                return false;
        } else if (!readTree(it.value(), path, true, depth + 1, pieceLength, list)) {
            return false;
        }
    }
    return true;
}

// Whether the version 1 list describes the layout of the version 2 one as the library
// requires: the same number of entries and total size, and the same path, size and place
// for every entry that holds data (padding and empty files aside).
bool compatible(const FileList &v2, const FileList &v1)
{
    if (v2.files.size() != v1.files.size() || v2.total != v1.total)
        return false;
    qint64 offsetA = 0;
    qint64 offsetB = 0;
    for (int i = 0; i < v2.files.size(); ++i) {
        const RawFile &a = v2.files.at(i);
        const RawFile &b = v1.files.at(i);
        const bool relevant = !a.padding && a.length > 0;
        if (relevant != (!b.padding && b.length > 0))
            return false;
        if (relevant && (a.path != b.path || a.length != b.length || offsetA != offsetB))
            return false;
        offsetA += a.length;
        offsetB += b.length;
    }
    return true;
}

} // namespace

bool TorrentMetadata::parse(const QByteArray &content)
{
    *this = TorrentMetadata();

    // The library keeps the first value of a key given twice.
    BencodeDecoder decoder(BencodeDecoder::DuplicateKeys::FirstWins);
    if (!decoder.parse(content))
        return false;
    const Dictionary top = decoder.dictionary();
    if (!top.contains("info"))
        return false;
    readSeeds(top.value("url-list"));

    // The first thing wrong with the torrent, in the torrent library's order of checks.
    const auto refuse = [this](const char *why) {
        m_fileForm = FileForm::None;
        m_files.clear();
        m_name.clear();
        m_singleName.clear();
        m_refusal = metaText(QT_TRANSLATE_NOOP("TorrentMetadata",
                                               "Plik torrent tej gry jest uszkodzony (%1) i nie "
                                               "można go pobrać metodą HTTP. Prosimy wysłać raport "
                                               "błędu."))
                        .arg(metaText(why));
        return true;
    };
    if (!decoder.strict())
        return refuse(structureText);
    const QVariant infoValue = top.value("info");
    if (!isDictionary(infoValue))
        return refuse(structureText);
    const Dictionary info = asDictionary(infoValue);

    const qint64 version = integerAt(info, "meta version", -1);
    if (version > 0 && decoder.keysOutOfOrderIn("info"))
        return refuse(structureText);
    if (version > 2)
        return refuse(versionText);

    const qint64 pieceLength = integerAt(info, "piece length", -1);
    if (pieceLength <= 0 || pieceLength > std::numeric_limits<int>::max() / 2
        || (version > 1 && (pieceLength < blockSize || (pieceLength & (pieceLength - 1)) != 0)))
        return refuse(QT_TRANSLATE_NOOP("TorrentMetadata", "błędna długość części"));

    std::optional<QByteArray> rawName = bytesAt(info, "name.utf-8");
    if (!rawName)
        rawName = bytesAt(info, "name");
    if (!rawName)
        return refuse(missingNameText);
    QByteArray folder;
    appendElement(folder, *rawName);
    // A name that mends to nothing: the library names the folder after the info hash.
    if (folder.isEmpty())
        folder = QCryptographicHash::hash(decoder.rawValue("info"), QCryptographicHash::Sha1).toHex();

    const auto filesIt = info.constFind("files");
    const bool hasFiles = filesIt != info.cend() && isList(*filesIt);
    const auto treeIt = info.constFind("file tree");
    const bool hasTree = treeIt != info.cend() && isDictionary(*treeIt);

    FileList v2;
    if (version >= 2 && hasTree) {
        if (!readTree(*treeIt, folder, hasFiles, 0, pieceLength, v2))
            return refuse(v2.error);
    } else if (version >= 2) {
        return refuse(versionText);
    } else if (hasTree) {
        return refuse(versionText);
    }

    FileList v1;
    bool v1Read = false;
    if (!hasFiles) {
        if (version < 2 || info.contains("length")) {
            if (!readV1File(infoValue, QByteArray(), true, v1))
                return refuse(v1.error);
            v1Read = true;
        }
    } else {
        if (!isList(*filesIt))
            return refuse(structureText);
        const QList<QVariant> entries = filesIt->toList();
        for (const QVariant &entry : entries) {
            if (!readV1File(entry, folder, false, v1))
                return refuse(v1.error);
        }
        v1Read = true;
    }
    FileList &files = version >= 2 ? v2 : v1;
    if (files.files.isEmpty())
        return refuse(QT_TRANSLATE_NOOP("TorrentMetadata", "brak plików"));
    if (version >= 2 && !v1.files.isEmpty()) {
        // Creators of old wrote hybrid torrents without padding after the last file.
        if (v2.files.size() == v1.files.size() + 1 && v2.files.last().padding) {
            v2.total -= v2.files.last().length;
            v2.files.removeLast();
        }
        if (!compatible(v2, v1))
            return refuse(versionText);
    }

    const qint64 total = files.total;
    if (total / pieceLength >= std::numeric_limits<int>::max())
        return refuse(QT_TRANSLATE_NOOP("TorrentMetadata", "za dużo części"));
    const qint64 pieceCount = (total + pieceLength - 1) / pieceLength;
    if (pieceCount > mostPieces)
        return refuse(QT_TRANSLATE_NOOP("TorrentMetadata", "za dużo części"));
    const std::optional<QByteArray> pieces = bytesAt(info, "pieces");
    if ((!pieces && version < 2) || (pieces && pieces->size() != pieceCount * 20))
        return refuse(QT_TRANSLATE_NOOP("TorrentMetadata", "błędna liczba sum kontrolnych"));
    if (total == 0)
        return refuse(lengthText);

    // A version 2 torrent without the version 1 file list: HTTP mode checks files against
    // the SHA-1 piece hashes of version 1, which it does not have.
    if (!v1Read) {
        m_fileForm = FileForm::None;
        m_refusal = metaText(QT_TRANSLATE_NOOP(
            "TorrentMetadata",
            "To torrent tylko w wersji 2, której metoda HTTP nie obsługuje. Pobierz grę "
            "metodą torrent."));
        return true;
    }

    // The library lays the files out as the version 2 tree names them, where there is one.
    QList<RawFile> laidOut = files.files;
    renameDuplicates(laidOut);
    m_pieceLength = pieceLength;
    for (qsizetype at = 0; pieces && at + 20 <= pieces->size(); at += 20)
        m_pieceHashes.append(pieces->mid(at, 20));

    // One file with no folder is the single-file form, whichever list it came from.
    if (laidOut.size() == 1 && !laidOut.first().path.contains('/')) {
        const RawFile &single = laidOut.first();
        m_fileForm = FileForm::SingleFile;
        m_singleName = QString::fromUtf8(single.path);
        m_singleLength = single.length;
        m_singleAttr = QByteArray(single.padding ? "p" : "") + (single.executable ? "x" : "")
            + (single.symlink ? "l" : "");
        return true;
    }
    m_fileForm = FileForm::MultiFile;
    m_name = QString::fromUtf8(folder);
    const QByteArray prefix = folder + '/';
    for (const RawFile &raw : std::as_const(laidOut)) {
        // Only padding without a name lies outside the folder (its path is never used).
        const QByteArray relative =
            raw.path.startsWith(prefix) ? raw.path.mid(prefix.size()) : raw.path;
        TorrentFileEntry entry{QString::fromUtf8(relative), raw.length};
        entry.padding = raw.padding;
        entry.executable = raw.executable;
        entry.symlink = raw.symlink;
        m_files.append(entry);
    }
    return true;
}

void TorrentMetadata::readSeeds(const QVariant &urlList)
{
    // One URL may stand alone instead of in a list; empty ones are skipped.
    QList<QVariant> urls;
    if (isBytes(urlList))
        urls << urlList;
    else if (isList(urlList))
        urls = urlList.toList();
    for (const QVariant &url : std::as_const(urls)) {
        if (!isBytes(url))
            continue;
        const QString text = QString::fromUtf8(url.toByteArray()).trimmed();
        if (!text.isEmpty())
            m_urlList.append(text);
    }
}

QList<TorrentMetadata::TorrentFileEntry> TorrentMetadata::entries() const
{
    if (m_fileForm == FileForm::MultiFile)
        return m_files;
    if (m_fileForm == FileForm::SingleFile) {
        TorrentFileEntry single{m_singleName, m_singleLength};
        single.padding = m_singleAttr.contains('p');
        single.executable = m_singleAttr.contains('x');
        single.symlink = m_singleAttr.contains('l');
        return {single};
    }
    return {};
}

QList<DownloadFile> TorrentMetadata::fileList() const
{
    QList<DownloadFile> list;
    const QList<TorrentFileEntry> all = entries();
    for (const TorrentFileEntry &entry : all) {
        if (entry.padding)
            continue;
        qDebug() << (m_fileForm == FileForm::MultiFile ? "Multi: " : "Single: ") << entry.length
                 << entry.path;
        DownloadFile file{entry.path, entry.length, 0};
        file.executable = entry.executable;
        list.append(file);
    }
    return list;
}

QString TorrentMetadata::refusal() const
{
    if (!m_refusal.isEmpty())
        return m_refusal;
    const QList<TorrentFileEntry> all = entries();
    for (const TorrentFileEntry &entry : all) {
        // A link's target is a path of the torrent's choosing: it could point anywhere.
        if (entry.symlink && !entry.padding) {
            return metaText(QT_TRANSLATE_NOOP("TorrentMetadata",
                                        "Torrent tej gry zawiera dowiązanie symboliczne (%1), "
                                        "którego nie można pobrać metodą HTTP."))
                .arg(entry.path);
        }
    }
    return QString();
}

QStringList TorrentMetadata::seedUrls() const
{
    // A seed URL ending in "/" names a folder; any other names the file itself, which only a
    // torrent of one file can have. A URL without a path is its server's root folder.
    // The library reads a torrent of one file (padding counts) the same way, whatever its form.
    const bool oneFile = entries().size() == 1;
    QStringList urls;
    for (const QString &seed : m_urlList) {
        QUrl url(seed, QUrl::TolerantMode);
        if (!url.isValid())
            continue;
        if (url.path().isEmpty())
            url.setPath(QStringLiteral("/"));
        QString text = url.toString(QUrl::FullyEncoded);
        if (!oneFile && !text.endsWith(QLatin1Char('/')))
            text += QLatin1Char('/');
        if (!urls.contains(text))
            urls.append(text);
    }
    return urls;
}

QUrl TorrentMetadata::fileUrl(const QString &seedUrl, const QString &folder,
                              const QString &relativePath)
{
    if (!seedUrl.endsWith(QLatin1Char('/')))
        return QUrl(seedUrl, QUrl::StrictMode);
    // Each name is encoded on its own: a "#", "?" or "%" in a file's name is part of the name.
    QString text = seedUrl;
    QStringList parts;
    if (!folder.isEmpty())
        parts << folder;
    parts += relativePath.split(QLatin1Char('/'));
    for (int i = 0; i < parts.size(); ++i) {
        if (i > 0)
            text += QLatin1Char('/');
        text += QString::fromLatin1(QUrl::toPercentEncoding(parts.at(i)));
    }
    return QUrl(text, QUrl::StrictMode);
}
