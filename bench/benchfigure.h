#pragma once

// The figures a benchmark stands by, each printed as one line that tools/bench.sh gathers into
// its closing table:
//   figure<TAB>what<TAB>measured<TAB>goal<TAB>met | missed | -
// A benchmark prints whatever else it likes besides; only these lines reach the table.

#include <QString>

#include <cstdio>

namespace BenchFigure {

inline void line(const QString &what, const QString &measured, const QString &goal,
                 const char *verdict)
{
    std::printf("figure\t%s\t%s\t%s\t%s\n", qPrintable(what), qPrintable(measured),
                qPrintable(goal.isEmpty() ? QStringLiteral("-") : goal), verdict);
    std::fflush(stdout);
}

inline QString number(double value, int decimals, const char *unit)
{
    return QString::number(value, 'f', decimals) + QString::fromUtf8(unit);
}

// A goal as it was set: 1.2, 80, 0.5, without trailing zeros.
inline QString goalNumber(double goal, const char *unit)
{
    return QString::number(goal, 'g', 6) + QString::fromUtf8(unit);
}

// A figure without a goal, shown for what it tells.
inline void shown(const QString &what, const QString &measured)
{
    line(what, measured, QString(), "-");
}

// Met when the value is at most the goal. A value below zero is a run that failed.
inline void atMost(const QString &what, double value, double goal, int decimals,
                   const char *unit = "")
{
    line(what, value < 0 ? QStringLiteral("failed") : number(value, decimals, unit),
         QStringLiteral("≤ ") + goalNumber(goal, unit),
         value >= 0 && value <= goal ? "met" : "missed");
}

// Met when the value is below the goal.
inline void below(const QString &what, double value, double goal, int decimals,
                  const char *unit = "")
{
    line(what, value < 0 ? QStringLiteral("failed") : number(value, decimals, unit),
         QStringLiteral("< ") + goalNumber(goal, unit),
         value >= 0 && value < goal ? "met" : "missed");
}

// Met when the value is at least the goal.
inline void atLeast(const QString &what, double value, double goal, int decimals,
                    const char *unit = "")
{
    line(what, value < 0 ? QStringLiteral("failed") : number(value, decimals, unit),
         QStringLiteral("≥ ") + goalNumber(goal, unit),
         value >= goal ? "met" : "missed");
}

// A yes-or-no outcome, such as two orders being the same.
inline void holds(const QString &what, bool held, const QString &measured, const QString &goal)
{
    line(what, measured, goal, held ? "met" : "missed");
}

} // namespace BenchFigure
