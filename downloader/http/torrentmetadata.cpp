#include "torrentmetadata.h"

#include <QCoreApplication>
#include <QDebug>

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

    if (info.contains("files")) {
        m_fileForm = FileForm::MultiFile;
        const QList<QVariant> files = asList(info.value("files"));
        for (const QVariant &item : files) {
            const Dictionary file = asDictionary(item);
            QByteArray path;
            const QList<QVariant> parts = asList(file.value("path"));
            for (const QVariant &part : parts) {
                if (!path.isEmpty())
                    path += '/';
                path += part.toByteArray();
            }
            TorrentFileEntry entry{QString::fromUtf8(path), file.value("length").toLongLong()};
            applyAttr(entry, file.value("attr").toByteArray());
            m_files.append(entry);
        }
        m_name = text(info.value("name"));
    } else if (info.contains("length")) {
        m_fileForm = FileForm::SingleFile;
        m_singleLength = info.value("length").toLongLong();
        m_singleName = text(info.value("name"));
        m_singleAttr = info.value("attr").toByteArray();
    }

    m_pieceLength = info.value("piece length").toLongLong();
    const QByteArray pieces = info.value("pieces").toByteArray();
    for (qsizetype at = 0; at + 20 <= pieces.size(); at += 20)
        m_pieceHashes.append(pieces.mid(at, 20));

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
    const QList<TorrentFileEntry> all = entries();
    for (const TorrentFileEntry &entry : all) {
        // A link's target is a path of the torrent's choosing: it could point anywhere.
        if (entry.symlink && !entry.padding) {
            return QCoreApplication::translate(
                       "TorrentMetadata",
                       "Torrent tej gry zawiera dowiązanie symboliczne (%1), którego nie można "
                       "pobrać metodą HTTP.")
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
