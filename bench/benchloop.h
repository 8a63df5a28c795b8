#pragma once

// What the benchmarks share besides their figures: a line of progress, a wait in the event loop,
// a wait for a reply, and a probe of how long the event loop went without turning.

#include <QElapsedTimer>
#include <QEventLoop>
#include <QNetworkReply>
#include <QObject>
#include <QString>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <vector>

namespace BenchLoop {

// A line on standard output, at once.
inline void say(const QString &text)
{
    std::printf("%s\n", qPrintable(text));
    std::fflush(stdout);
}

// Runs the event loop for ms milliseconds.
inline void pump(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// Runs the event loop until reply has finished, at most 10 s.
inline QNetworkReply *wait(QNetworkReply *reply)
{
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    QTimer::singleShot(10000, &loop, &QEventLoop::quit);
    if (!reply->isFinished())
        loop.exec();
    return reply;
}

// The longest gap between two ticks of a timer on this thread while it runs: how long the
// window could not answer at a stretch (a window manager's ping, a click), as a user feels it.
// Beside it the most processor time the thread spent between two ticks: on a machine busy with
// other work a gap also holds the time the thread waited for a processor, this does not.
class StallProbe {
public:
    explicit StallProbe(int periodMs = 10, double noteMs = 50)
        : m_periodMs(periodMs), m_noteMs(noteMs)
    {
        m_timer.setTimerType(Qt::PreciseTimer);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { tick(); });
    }
    void start()
    {
        m_clock.start();
        m_last = 0;
        m_longest = 0;
        m_longestEndedAt = 0;
        m_longestBusy = 0;
        m_lastBusy = threadCpuMs();
        m_longGaps.clear();
        m_timer.start(m_periodMs);
    }
    // The most processor time this thread spent between two ticks.
    double longestBusyMs() const { return m_longestBusy; }
    // When the longest gap ended, counted from start().
    double longestEndedAtMs() const { return m_longestEndedAt; }
    // Every gap of more than noteMs: when it ended (from start()) and how long it was.
    struct Gap {
        double endedAtMs;
        double ms;
        double busyMs;
    };
    const std::vector<Gap> &longGaps() const { return m_longGaps; }
    // The longest gap, the one up to now included.
    double stop()
    {
        tick();
        m_timer.stop();
        return m_longest;
    }

private:
    static double threadCpuMs()
    {
        timespec t{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
    }

    void tick()
    {
        const double now = m_clock.nsecsElapsed() / 1e6;
        const double busy = threadCpuMs();
        if (now - m_last > m_longest) {
            m_longest = now - m_last;
            m_longestEndedAt = now;
        }
        m_longestBusy = std::max(m_longestBusy, busy - m_lastBusy);
        if (now - m_last > m_noteMs)
            m_longGaps.push_back({now, now - m_last, busy - m_lastBusy});
        m_last = now;
        m_lastBusy = busy;
    }

    QTimer m_timer;
    QElapsedTimer m_clock;
    int m_periodMs;
    double m_noteMs;
    double m_last = 0;
    double m_longest = 0;
    double m_longestEndedAt = 0;
    double m_lastBusy = 0;
    double m_longestBusy = 0;
    std::vector<Gap> m_longGaps;
};

} // namespace BenchLoop
