/*
 * Turns any text into one file name in three steps: replace characters, limit the length in UTF-8
 * bytes, then guard against device names. The device check comes last because it has to see the
 * finished name, suffix included.
 */
#include "safefilename.h"

#include <QCryptographicHash>
#include <QStringList>

namespace SafeFileName {

namespace {

bool forbidden(char16_t u)
{
    const bool control = u < 0x20 || (u >= 0x7f && u <= 0x9f);
    return control || u == u'/' || u == u'\\' || u == u':' || u == u'*' || u == u'?' || u == u'"'
        || u == u'<' || u == u'>' || u == u'|';
}

bool isDeviceName(QString base)
{
    while (base.endsWith(QLatin1Char(' ')))
        base.chop(1);
    base = base.toUpper();
    static const QStringList plain{QStringLiteral("CON"), QStringLiteral("PRN"),
                                   QStringLiteral("AUX"), QStringLiteral("NUL"),
                                   QStringLiteral("CONIN$"), QStringLiteral("CONOUT$")};
    if (plain.contains(base))
        return true;
    if (base.size() != 4 || !(base.startsWith(QLatin1String("COM")) || base.startsWith(QLatin1String("LPT"))))
        return false;
    const char16_t last = base.at(3).unicode();
    return (last >= u'0' && last <= u'9') || last == 0x00b9 || last == 0x00b2 || last == 0x00b3;
}

// Stops before the first character that does not fit, so the result can be shorter than the limit
// but holds no half character: with 4 bytes, "€€" (3 bytes each) is cut to one "€".
QString cutToBytes(const QString &text, int bytes)
{
    QString cut;
    int used = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        // A surrogate pair counts and moves as one character.
        const qsizetype width = text.at(i).isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        const int size = int(text.mid(i, width).toUtf8().size());
        if (used + size > bytes)
            break;
        cut += text.mid(i, width);
        used += size;
        i += width - 1;
    }
    return cut;
}

} // namespace

QString make(const QString &stem, const QString &suffix)
{
    QString name;
    name.reserve(stem.size() + 1);
    for (const QChar c : stem)
        name += forbidden(c.unicode()) ? QChar(u'_') : c;
    // Dots are not replaced above, so this is what turns ".." into ".._".
    if (name.isEmpty() || name.endsWith(QLatin1Char('.')) || name.endsWith(QLatin1Char(' ')))
        name += QLatin1Char('_');

    const int room = maxBytes - int(suffix.toUtf8().size());
    if (name.toUtf8().size() > room) {
        const QByteArray digest =
            QCryptographicHash::hash(stem.toUtf8(), QCryptographicHash::Sha1).toHex().left(16);
        // The 17 bytes are the hyphen and 16 digits: without a suffix, room is 200 and up to 183
        // bytes of the name remain. The digest covers the stem before replacement, so long stems
        // differing only in replaced characters stay apart.
        name = cutToBytes(name, room - 17) + QLatin1Char('-') + QString::fromLatin1(digest);
    }

    QString result = name + suffix;
    const qsizetype dot = result.indexOf(QLatin1Char('.'));
    if (isDeviceName(dot < 0 ? result : result.left(dot)))
        result.prepend(QLatin1Char('_'));
    return result;
}

} // namespace SafeFileName
