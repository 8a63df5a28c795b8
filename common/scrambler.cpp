/*
 * XORs bytes with a key that advances by a fixed step, and carries the result as lower-case hex
 * where text is needed. Applying the same XOR twice restores the input, so the reverse functions
 * only parse the hex and find the start key before calling scrambleBytes() again.
 */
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
    // On a bad digit the output is left partly filled, so callers must check the result before
    // using it.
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
        // The cast wraps the key at 256; from the fixed start it runs 0x5A, 0x77, 0x94 and so on.
        key = quint8(key + step);
    }
    return out;
}

QString scrambleText(const QString &text)
{
    // A text that Latin-1 holds whole keeps the form that every earlier version reads.
    const QByteArray latin1 = text.toLatin1();
    // toLatin1() loses characters outside Latin-1, so a text with "ł" fails this comparison and
    // takes the UTF-8 form.
    if (QString::fromLatin1(latin1) == text)
        return QString::fromLatin1(scrambleBytes(latin1).toHex());
    return utf8Marker + QString::fromLatin1(scrambleBytes(text.toUtf8()).toHex());
}

QString unscrambleText(const QString &text)
{
    const bool utf8 = text.startsWith(utf8Marker);
    QByteArray bytes;
    if (!fromLowerHex(utf8 ? QStringView(text).mid(utf8Marker.size()) : QStringView(text), &bytes))
        return text;
    bytes = scrambleBytes(bytes);
    return utf8 ? QString::fromUtf8(bytes) : QString::fromLatin1(bytes);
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
    // At least the start byte is required. Two digits alone are valid and give an empty result,
    // which only ok tells apart from malformed input.
    const bool good = fromLowerHex(text, &bytes) && !bytes.isEmpty();
    if (ok)
        *ok = good;
    if (!good)
        return QByteArray();
    return scrambleBytes(bytes.mid(1), quint8(bytes[0]));
}

} // namespace Scrambler
