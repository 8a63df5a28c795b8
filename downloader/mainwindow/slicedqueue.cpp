#include "slicedqueue.h"

SlicedQueue::SlicedQueue(QObject *parent, int sliceMs) : QObject(parent), m_sliceMs(sliceMs)
{
    m_timer.setSingleShot(true);
    m_timer.setInterval(0);
    connect(&m_timer, &QTimer::timeout, this, &SlicedQueue::runSlice);
}

void SlicedQueue::enqueue(std::function<void()> step)
{
    const bool wasIdle = !isBusy();
    m_steps.push_back(std::move(step));
    if (wasIdle) {
        emit started();
        m_timer.start();
    }
}

void SlicedQueue::runSlice()
{
    if (m_steps.empty()) {
        emit drained();
        return;
    }
    QElapsedTimer clock;
    clock.start();
    m_running = true;
    // A step may add steps; they run after the ones before them.
    while (!m_steps.empty() && clock.elapsed() < m_sliceMs) {
        std::function<void()> step = std::move(m_steps.front());
        m_steps.pop_front();
        step();
    }
    m_running = false;
    // The next slice, or drained() when the steps ran out.
    m_timer.start();
}
