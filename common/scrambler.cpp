#include "scrambler.h"

namespace Scrambler {

namespace {

int hexValue(QChar c)
{
    const ushort u = c.unicode();
    if (u >= '0' && u <= '9')
        return u - '0';
    if (u >= 'a' && u <= 'f')
        return u - 'a' + 10;
    return -1;
}

bool fromLowerHex(QStringView text, QByteArray *out)
{
    if (text.size() % 2 != 0)
        return false;
    out->resize(text.size() / 2);
    for (qsizetype i = 0; i < text.size(); i += 2) {
        const int hi = hexValue(text[i]);
        const int lo = hexValue(text[i + 1]);
        if (hi < 0 || lo < 0)
            return false;
        (*out)[i / 2] = char((hi << 4) | lo);
    }
    return true;
}

} // namespace

QByteArray scrambleBytes(const QByteArray &bytes, quint8 start)
{
    QByteArray out(bytes);
    quint8 key = start;
    for (char &c : out) {
        c = char(quint8(c) ^ key);
        key = quint8(key + step);
    }
    return out;
}

QString scrambleText(const QString &text)
{
    return QString::fromLatin1(scrambleBytes(text.toLatin1()).toHex());
}

QString unscrambleText(const QString &text)
{
    QByteArray bytes;
    if (!fromLowerHex(text, &bytes))
        return text;
    return QString::fromLatin1(scrambleBytes(bytes));
}

QString scrambleWithStart(const QByteArray &bytes, quint8 start)
{
    QByteArray out;
    out.reserve(1 + bytes.size());
    out.append(char(start));
    out.append(scrambleBytes(bytes, start));
    return QString::fromLatin1(out.toHex());
}

QByteArray unscrambleWithStart(const QString &text, bool *ok)
{
    QByteArray bytes;
    const bool good = fromLowerHex(text, &bytes) && !bytes.isEmpty();
    if (ok)
        *ok = good;
    if (!good)
        return QByteArray();
    return scrambleBytes(bytes.mid(1), quint8(bytes[0]));
}

} // namespace Scrambler
