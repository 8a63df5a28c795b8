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

// Latin-1 form of the text, scrambled with the fixed start, as lower-case hex.
QString scrambleText(const QString &text);
// The reverse; a text that is not whole pairs of lower-case hex digits comes back unchanged.
QString unscrambleText(const QString &text);

// Random start written first as two hex digits, then the scrambled UTF-8 bytes as hex.
QString scrambleWithStart(const QByteArray &bytes, quint8 start);
// The reverse of scrambleWithStart; an empty result for malformed input.
QByteArray unscrambleWithStart(const QString &text, bool *ok = nullptr);

} // namespace Scrambler
