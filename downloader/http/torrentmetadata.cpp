#include "torrentmetadata.h"

#include <QCoreApplication>
#include <QDebug>
#include <QSet>

namespace {

// Any value of another kind counts as an empty dictionary or list.
Dictionary asDictionary(const QVariant &value)
{
    if (value.metaType() == BencodeDecoder::dictionaryType())
        return value.value<Dictionary>();
    return Dictionary();
}

QList<QVariant> asList(const QVariant &value)
{
    if (value.metaType() == QMetaType::fromType<QList<QVariant>>())
        return value.toList();
    return QList<QVariant>();
}

QString text(const QVariant &value)
{
    return QString::fromUtf8(value.toByteArray());
}

void applyAttr(TorrentMetadata::TorrentFileEntry &entry, const QByteArray &attr)
{
    entry.padding = attr.contains('p');
    entry.executable = attr.contains('x');
    entry.symlink = attr.contains('l');
}

QString metaText(const char *text)
{
    return QCoreApplication::translate("TorrentMetadata", text);
}

constexpr int longestName = 240; // bytes of one path component

// One component of a path as the torrent library makes it; `dropped` for "." and "..".
QString mendComponent(const QByteArray &raw, bool *dropped)
{
    QByteArray bytes = raw;
    bytes.replace('/', QByteArray());
    bytes.replace('\\', QByteArray());
    *dropped = bytes == "." || bytes == "..";
    if (*dropped)
        return QString();
    QString name = QString::fromUtf8(bytes);
    for (QChar &c : name) {
        if (c.unicode() < 0x20 || c == QChar::ReplacementCharacter)
            c = QLatin1Char('_');
    }
    if (name.isEmpty())
        return QStringLiteral("_");
    if (name.toUtf8().size() > longestName) {
        const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
        const QString extension = dot > 0 && name.size() - dot <= 10 ? name.mid(dot) : QString();
        QString stem = name.left(name.size() - extension.size());
        while (stem.toUtf8().size() > longestName)
            stem.chop(1);
        if (!stem.isEmpty() && stem.back().isHighSurrogate())
            stem.chop(1);
        name = stem + extension;
    }
    return name;
}

// A file's path from its list of components; empty when the list is.
QString mendPath(const QList<QVariant> &parts)
{
    if (parts.isEmpty())
        return QString();
    QStringList kept;
    for (const QVariant &part : parts) {
        bool dropped = false;
        const QString component = mendComponent(part.toByteArray(), &dropped);
        if (!dropped)
            kept << component;
    }
    return kept.isEmpty() ? QStringLiteral("_") : kept.join(QLatin1Char('/'));
}

// A file whose path a folder or an earlier file already has gets ".1", ".2"... before its
// extension (compared without regard to case); padding entries keep theirs.
void renameDuplicates(QList<TorrentMetadata::TorrentFileEntry> &files)
{
    QSet<QString> taken;
    for (const TorrentMetadata::TorrentFileEntry &file : std::as_const(files)) {
        const QString lower = file.path.toLower();
        for (qsizetype slash = lower.indexOf(QLatin1Char('/')); slash >= 0;
             slash = lower.indexOf(QLatin1Char('/'), slash + 1))
            taken.insert(lower.left(slash));
    }
    for (TorrentMetadata::TorrentFileEntry &file : files) {
        if (file.padding)
            continue;
        if (!taken.contains(file.path.toLower())) {
            taken.insert(file.path.toLower());
            continue;
        }
        const qsizetype slash = file.path.lastIndexOf(QLatin1Char('/'));
        const qsizetype dot = file.path.lastIndexOf(QLatin1Char('.'));
        const qsizetype split = dot > slash + 1 ? dot : file.path.size();
        const QString stem = file.path.left(split);
        const QString extension = file.path.mid(split);
        QString candidate;
        for (int n = 1;; ++n) {
            candidate = stem + QLatin1Char('.') + QString::number(n) + extension;
            if (!taken.contains(candidate.toLower()))
                break;
        }
        taken.insert(candidate.toLower());
        file.path = candidate;
    }
}

} // namespace

bool TorrentMetadata::parse(const QByteArray &content)
{
    *this = TorrentMetadata();

    BencodeDecoder decoder;
    if (!decoder.parse(content))
        return false;
    const Dictionary top = decoder.dictionary();
    if (!top.contains("info"))
        return false;
    const Dictionary info = asDictionary(top.value("info"));

    // The first thing wrong with the torrent, in the torrent library's order of checks.
    const auto refuse = [this](const char *why) {
        if (m_refusal.isEmpty()) {
            m_refusal = metaText(QT_TRANSLATE_NOOP("TorrentMetadata",
                                             "Plik torrent tej gry jest uszkodzony (%1) i nie "
                                             "można go pobrać metodą HTTP. Prosimy wysłać raport "
                                             "błędu."))
                            .arg(metaText(why));
        }
    };
    bool dropped = false;
    const QString name = mendComponent(info.value("name").toByteArray(), &dropped);
    // An empty name makes a folder "_"; a single file needs a name of its own.
    const bool hasName = info.contains("name") && !dropped;
    const bool hasFileName = hasName && !info.value("name").toByteArray().isEmpty();
    qint64 total = 0;
    if (info.contains("files")) {
        m_fileForm = FileForm::MultiFile;
        const QList<QVariant> files = asList(info.value("files"));
        for (const QVariant &item : files) {
            const Dictionary file = asDictionary(item);
            const QString path = mendPath(asList(file.value("path")));
            if (path.isEmpty())
                refuse(QT_TRANSLATE_NOOP("TorrentMetadata", "plik bez nazwy"));
            TorrentFileEntry entry{path, file.value("length").toLongLong()};
            if (entry.length < 0)
                refuse(QT_TRANSLATE_NOOP("TorrentMetadata", "błędna długość pliku"));
            total += qMax<qint64>(0, entry.length);
            applyAttr(entry, file.value("attr").toByteArray());
            m_files.append(entry);
        }
        renameDuplicates(m_files);
        // The torrent library names a folder called "." or ".." after the torrent's hash,
        // which this reader does not compute: such a torrent is refused.
        if (!hasName)
            refuse(QT_TRANSLATE_NOOP("TorrentMetadata", "brak nazwy"));
        m_name = hasName ? name : QString();
    } else if (info.contains("length")) {
        m_fileForm = FileForm::SingleFile;
        m_singleLength = info.value("length").toLongLong();
        if (!hasFileName)
            refuse(QT_TRANSLATE_NOOP("TorrentMetadata", "brak nazwy"));
        m_singleName = hasFileName ? name : QString();
        m_singleAttr = info.value("attr").toByteArray();
        total = m_singleLength;
    } else if (info.contains("file tree")) {
        m_refusal = metaText(QT_TRANSLATE_NOOP(
            "TorrentMetadata",
            "To torrent tylko w wersji 2, której metoda HTTP nie obsługuje. Pobierz grę "
            "metodą torrent."));
    } else {
        refuse(QT_TRANSLATE_NOOP("TorrentMetadata", "brak plików"));
    }
    if (m_fileForm != FileForm::None && total <= 0)
        refuse(QT_TRANSLATE_NOOP("TorrentMetadata", "błędna długość pliku"));

    m_pieceLength = info.value("piece length").toLongLong();
    const QByteArray pieces = info.value("pieces").toByteArray();
    for (qsizetype at = 0; at + 20 <= pieces.size(); at += 20)
        m_pieceHashes.append(pieces.mid(at, 20));
    if (m_fileForm != FileForm::None) {
        if (m_pieceLength <= 0)
            refuse(QT_TRANSLATE_NOOP("TorrentMetadata", "błędna długość części"));
        else if (pieces.size() % 20 != 0
                 || m_pieceHashes.size() != (total + m_pieceLength - 1) / m_pieceLength)
            refuse(QT_TRANSLATE_NOOP("TorrentMetadata", "błędna liczba sum kontrolnych"));
    }
    if (top.contains("url-list")) {
        const QList<QVariant> urls = asList(top.value("url-list"));
        for (const QVariant &url : urls)
            m_urlList.append(text(url));
    }
    return true;
}

QList<TorrentMetadata::TorrentFileEntry> TorrentMetadata::entries() const
{
    if (m_fileForm == FileForm::MultiFile)
        return m_files;
    if (m_fileForm == FileForm::SingleFile) {
        TorrentFileEntry single{m_singleName, m_singleLength};
        applyAttr(single, m_singleAttr);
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
    QStringList urls = m_urlList;
    // A web seed given as the whole file's URL becomes its folder's URL; the download
    // manager appends the file's name again.
    if (m_fileForm == FileForm::SingleFile && !m_singleName.isEmpty()) {
        for (QString &url : urls)
            url.remove(m_singleName, Qt::CaseSensitive);
    }
    return urls;
}
