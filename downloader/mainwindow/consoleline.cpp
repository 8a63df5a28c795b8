/*
 * Joins the time, ">> " and the text; an invalid time formats as nothing.
 */
#include "consoleline.h"

QString consoleLine(const QTime &time, const QString &text)
{
    return time.toString(QStringLiteral("HH:mm:ss")) + QStringLiteral(">> ") + text;
}
