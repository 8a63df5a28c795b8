#pragma once

#include <QString>

// File names made from outside text (an e-mail address, a torrent's name) that are one plain
// file name on every system the client runs on: never a path, never ".." and never a name
// that Windows reads as something else.
namespace SafeFileName {

// UTF-8 bytes a name made here may have: room under the usual 255 for a temporary name that a
// safe write adds.
inline constexpr int maxBytes = 200;

// stem + suffix (the suffix, such as ".fastresume", is the caller's own and left alone):
// - every path separator ("/", "\"), every character Windows forbids in a name
//   (":", "*", "?", "\"", "<", ">", "|") and every control character (C0, DEL, C1) becomes "_";
// - a stem ending in "." or " " (which Windows drops, so two names would meet) gets "_" after
//   it, and an empty stem becomes "_";
// - a name whose part before its first "." is a device name of Windows (CON, PRN, AUX, NUL,
//   COM0-9, LPT0-9, also with superscript digits, in any letter case, with trailing blanks)
//   gets "_" before it;
// - a stem too long for maxBytes together with the suffix is cut and given 16 hex digits of
//   the SHA-1 of the whole stem, so that two long names stay two names.
QString make(const QString &stem, const QString &suffix = QString());

} // namespace SafeFileName
