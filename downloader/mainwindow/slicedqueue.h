#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <deque>
#include <functional>

// Work in many small steps (one game made into an entry, say), run a slice at a time from the
// event loop: each slice runs steps in order for about sliceMs, then lets the events waiting
// meanwhile through, so the window keeps answering however long the queue. Steps added while
// the queue runs go to its end. started() comes before the first step of a busy spell and
// drained() after its last one, in a turn of the event loop of its own (what it sets off adds
// nothing to the last slice).
class SlicedQueue : public QObject {
    Q_OBJECT

public:
    static constexpr int defaultSliceMs = 30;

    explicit SlicedQueue(QObject *parent = nullptr, int sliceMs = defaultSliceMs);

    void enqueue(std::function<void()> step);
    bool isBusy() const { return !m_steps.empty() || m_running || m_timer.isActive(); }
    qsizetype pending() const { return qsizetype(m_steps.size()); }

signals:
    void started();
    void drained();

private:
    void runSlice();

    std::deque<std::function<void()>> m_steps;
    QTimer m_timer;
    int m_sliceMs;
    bool m_running = false;
};
