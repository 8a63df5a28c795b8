/*
 * Works out the path of a torrent's resume file and stores bytes at a given path. Two naming
 * schemes live side by side: the current one leaves the cleaning to SafeFileName, the legacy one
 * cleans and shortens the name itself. write() takes a finished path and depends on neither.
 */
#include "resumefile.h"

#include "safefilename.h"

#include <QCryptographicHash>
#include <QSaveFile>

namespace ResumeFile {

static const QString suffix = QStringLiteral(".fastresume");

QString fileName(const QString &torrentName, const QByteArray &infoHash)
{
    return SafeFileName::make(torrentName + QLatin1Char('-') + QString::fromLatin1(infoHash.toHex()),
                              suffix);
}

QString path(const QString &accountDir, const QString &torrentName, const QByteArray &infoHash)
{
    return accountDir + QLatin1Char('/') + fileName(torrentName, infoHash);
}

QString legacyFileName(const QString &torrentName)
{
    // The rules of the earlier version, kept as they were so that its files are found.
    constexpr int maxNameBytes = 200;
    QString name;
    name.reserve(torrentName.size());
    for (const QChar c : torrentName) {
        const char16_t u = c.unicode();
        const bool control = u < 0x20 || (u >= 0x7f && u <= 0x9f);
        name += (control || u == u'/' || u == u'\\') ? QChar(u'_') : c;
    }
    // The limit counts UTF-8 bytes, not characters, and leaves out the suffix. The digest is taken
    // from the uncleaned name.
    if (name.toUtf8().size() > maxNameBytes) {
        const QByteArray digest =
            QCryptographicHash::hash(torrentName.toUtf8(), QCryptographicHash::Sha1).toHex().left(16);
        QString cut;
        for (const QChar c : name) {
            // The 17 bytes kept free are the "-" and 16 hex digits: at most 183 + 17 = 200.
            if ((cut + c).toUtf8().size() > maxNameBytes - 17)
                break;
            cut += c;
        }
        // The loop goes by UTF-16 units and can stop between the halves of a surrogate pair; the
        // lone first half is dropped.
        if (!cut.isEmpty() && cut.back().isHighSurrogate())
            cut.chop(1);
        name = cut + QLatin1Char('-') + QString::fromLatin1(digest);
    }
    return name + suffix;
}

QString legacyPath(const QString &accountDir, const QString &torrentName)
{
    return accountDir + QLatin1Char('/') + legacyFileName(torrentName);
}

bool write(const QString &filePath, const QByteArray &data)
{
    QSaveFile file(filePath);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // An error's -1 differs from the size just as a short write does. Cancelling discards the
    // temporary file.
    if (file.write(data) != data.size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

} // namespace ResumeFile
