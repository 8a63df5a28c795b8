#include "torrentmetadata.h"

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
            m_files.append({QString::fromUtf8(path), file.value("length").toLongLong()});
        }
        m_name = text(info.value("name"));
    } else if (info.contains("length")) {
        m_fileForm = FileForm::SingleFile;
        m_singleLength = info.value("length").toLongLong();
        m_singleName = text(info.value("name"));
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

QList<DownloadFile> TorrentMetadata::fileList() const
{
    QList<DownloadFile> list;
    if (m_fileForm == FileForm::MultiFile) {
        for (const TorrentFileEntry &entry : m_files) {
            qDebug() << "Multi: " << entry.length << entry.path;
            list.append({entry.path, entry.length, 0});
        }
    } else if (m_fileForm == FileForm::SingleFile) {
        qDebug() << "Single: " << m_singleLength << m_singleName;
        list.append({m_singleName, m_singleLength, 0});
    }
    return list;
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
