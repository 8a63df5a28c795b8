/*
 * Drives one single-shot timer whose interval grows with each error until reset() brings it back
 * to the start.
 */
#include "signinretry.h"

#include <algorithm>

SignInRetry::SignInRetry(QObject *parent)
    : QObject(parent)
{
    timer.setSingleShot(true);
    connect(&timer, &QTimer::timeout, this, &SignInRetry::retryDue);
}

void SignInRetry::scheduleAfterError()
{
    timer.start(delayMs);
    // Doubled after the start, so the waits run 500, 1000, 2000, 4000, 8000, then 10000 ms.
    delayMs = std::min(delayMs * 2, watchdogPeriodMs);
}

void SignInRetry::reset()
{
    timer.stop();
    delayMs = firstDelayMs;
}

bool SignInRetry::isPending() const
{
    return timer.isActive();
}

int SignInRetry::nextDelayMs() const
{
    return delayMs;
}
