#include "transferformat.h"

#include <QCoreApplication>
#include <QStringList>

#include <cmath>

namespace {

// The catalogues hold these texts under the status dialog, which showed them first.
const char context[] = "HttpDownloadStatusDialog";

QString twoDecimals(double value)
{
    return QString::number(value, 'f', 2);
}

// The Polish unit word of a number: 1: first form; 2 to 4: second; anything else (22
// included): third.
// Polish: 1; 2-4, 22-24, 32-34... but not 12-14; the rest (0, 5-21, 25-31...).
const char *plural(qint64 n, const char *one, const char *few, const char *many)
{
    if (n == 1)
        return one;
    if (n % 10 >= 2 && n % 10 <= 4 && !(n % 100 >= 12 && n % 100 <= 14))
        return few;
    return many;
}

} // namespace

TransferFormat::Formatted TransferFormat::formatSpeed(double speed)
{
    if (speed < 1024)
        return {twoDecimals(speed), QStringLiteral("B/s")};
    if (speed < 1048576)
        return {twoDecimals(speed / 1024), QStringLiteral("KB/s")};
    return {twoDecimals(speed / 1048576), QStringLiteral("MB/s")};
}

TransferFormat::Formatted TransferFormat::formatSize(double bytes)
{
    if (bytes < 1024)
        return {twoDecimals(bytes), QStringLiteral("B")};
    if (bytes < 1048576)
        return {twoDecimals(bytes / 1024), QStringLiteral("KB")};
    if (bytes < 1073741824)
        return {twoDecimals(bytes / 1048576), QStringLiteral("MB")};
    return {twoDecimals(bytes / 1073741824), QStringLiteral("GB")};
}

QString TransferFormat::formatRemaining(double bytesLeft, double speed, int maxParts)
{
    if (!(speed > 0))
        return QStringLiteral("-");
    if (maxParts <= 0)
        return QString();
    maxParts = qMin(maxParts, 6);
    const double seconds = bytesLeft / speed + 0.5;
    // A duration beyond any sensible figure is shown as the largest one.
    const qint64 total = seconds >= 9.0e15 ? qint64(9e15) : qint64(qMax(0.0, seconds));

    // Each part's text is picked by the Polish rule among three sources, which are the Polish
    // texts themselves; a catalogue renders each of the three with the plural forms of its own
    // language, chosen by that language's rules from the number.
    struct Part {
        qint64 n;
        const char *one, *few, *many;
    };
    const Part parts[6] = {
        {total / (60LL * 60 * 24 * 30 * 12),
         QT_TRANSLATE_N_NOOP("HttpDownloadStatusDialog", "%n rok"),
         QT_TRANSLATE_N_NOOP("HttpDownloadStatusDialog", "%n lata"),
         QT_TRANSLATE_N_NOOP("HttpDownloadStatusDialog", "%n lat")},
        {total / (60LL * 60 * 24 * 30) % 12,
         QT_TRANSLATE_N_NOOP("HttpDownloadStatusDialog", "%n miesiąc"),
         QT_TRANSLATE_N_NOOP("HttpDownloadStatusDialog", "%n miesiące"),
         QT_TRANSLATE_N_NOOP("HttpDownloadStatusDialog", "%n miesięcy")},
        {total / (60LL * 60 * 24) % 30,
         QT_TRANSLATE_N_NOOP("HttpDownloadStatusDialog", "%n dzień"),
         QT_TRANSLATE_N_NOOP("HttpDownloadStatusDialog", "%n dni"),
         QT_TRANSLATE_N_NOOP("HttpDownloadStatusDialog", "%n dni")},
        {total / 3600 % 24,
         QT_TRANSLATE_N_NOOP("HttpDownloadStatusDialog", "%n godzina"),
         QT_TRANSLATE_N_NOOP("HttpDownloadStatusDialog", "%n godziny"),
         QT_TRANSLATE_N_NOOP("HttpDownloadStatusDialog", "%n godzin")},
        {total / 60 % 60,
         QT_TRANSLATE_N_NOOP("HttpDownloadStatusDialog", "%n minuta"),
         QT_TRANSLATE_N_NOOP("HttpDownloadStatusDialog", "%n minuty"),
         QT_TRANSLATE_N_NOOP("HttpDownloadStatusDialog", "%n minut")},
        {total % 60,
         QT_TRANSLATE_N_NOOP("HttpDownloadStatusDialog", "%n sekunda"),
         QT_TRANSLATE_N_NOOP("HttpDownloadStatusDialog", "%n sekundy"),
         QT_TRANSLATE_N_NOOP("HttpDownloadStatusDialog", "%n sekund")},
    };
    QStringList written;
    for (const Part &part : parts) {
        if (written.isEmpty() && part.n == 0)
            continue;
        // The years are the only unbounded part, and they stay far below 2^31 (see total).
        written << QCoreApplication::translate(context, plural(part.n, part.one, part.few, part.many),
                                             nullptr, int(part.n));
        if (written.size() == maxParts)
            break;
    }
    return written.join(QLatin1Char(' '));
}
