#pragma once

#include <QByteArray>
#include <QString>

// The client's one rolling-XOR scrambler: byte i is XOR-ed with
// (start + i * step) mod 256. Whatever reads the client's reports uses the same values.
namespace Scrambler {

inline constexpr quint8 fixedStart = 0x5A;
inline constexpr quint8 step = 0x1D;
// Range of the random start value of report payloads: printable character codes.
inline constexpr quint8 randomStartMin = 0x21;
inline constexpr quint8 randomStartMax = 0x7E;

// Raw bytes in, raw bytes out (the catalogue cache file). Its own inverse.
QByteArray scrambleBytes(const QByteArray &bytes, quint8 start = fixedStart);

// Marks a scrambled text whose bytes are UTF-8; without it they are Latin-1.
inline const QString utf8Marker = QStringLiteral("~");

// The text scrambled with the fixed start, as lower-case hex: its Latin-1 bytes when Latin-1
// holds every character (the form earlier versions wrote and read), otherwise utf8Marker
// followed by its UTF-8 bytes, so that no character is lost.
QString scrambleText(const QString &text);
// The reverse of either form; a text that is not whole pairs of lower-case hex digits (after
// the marker, if it has one) comes back unchanged.
QString unscrambleText(const QString &text);

// Random start written first as two hex digits, then the scrambled UTF-8 bytes as hex.
QString scrambleWithStart(const QByteArray &bytes, quint8 start);
// The reverse of scrambleWithStart; an empty result for malformed input.
QByteArray unscrambleWithStart(const QString &text, bool *ok = nullptr);

} // namespace Scrambler
