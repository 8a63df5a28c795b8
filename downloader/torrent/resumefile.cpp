#include "resumefile.h"

#include <QCryptographicHash>
#include <QSaveFile>

namespace ResumeFile {

static const QString suffix = QStringLiteral(".fastresume");
// Room for the suffix and for the temporary name QSaveFile writes first, under 255 bytes.
static constexpr int maxNameBytes = 200;

QString fileName(const QString &torrentName)
{
    QString name;
    name.reserve(torrentName.size());
    for (const QChar c : torrentName) {
        const char16_t u = c.unicode();
        const bool control = u < 0x20 || (u >= 0x7f && u <= 0x9f);
        name += (control || u == u'/' || u == u'\\') ? QChar(u'_') : c;
    }
    if (name.toUtf8().size() > maxNameBytes) {
        const QByteArray digest =
            QCryptographicHash::hash(torrentName.toUtf8(), QCryptographicHash::Sha1).toHex().left(16);
        QString cut;
        for (const QChar c : name) {
            if ((cut + c).toUtf8().size() > maxNameBytes - 17)
                break;
            cut += c;
        }
        // A cut between the halves of a surrogate pair would leave half a character.
        if (!cut.isEmpty() && cut.back().isHighSurrogate())
            cut.chop(1);
        name = cut + QLatin1Char('-') + QString::fromLatin1(digest);
    }
    return name + suffix;
}

QString path(const QString &accountDir, const QString &torrentName)
{
    return accountDir + QLatin1Char('/') + fileName(torrentName);
}

bool write(const QString &filePath, const QByteArray &data)
{
    QSaveFile file(filePath);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    if (file.write(data) != data.size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

} // namespace ResumeFile
