#pragma once

#include <QString>
#include <QTime>

// One line of the console log: the time of day on a 24-hour clock, two digits each for
// hours, minutes and seconds, then ">> " and the text, e.g. "09:05:07>> Loguje się".
QString consoleLine(const QTime &time, const QString &text);
