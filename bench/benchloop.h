#pragma once

// What the benchmarks share besides their figures: a line of progress, a wait in the event loop,
// and a wait for a reply.

#include <QEventLoop>
#include <QNetworkReply>
#include <QObject>
#include <QString>
#include <QTimer>

#include <cstdio>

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

} // namespace BenchLoop
