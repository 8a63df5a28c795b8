#pragma once

#include <QObject>
#include <QTimer>

// The pause before a new sign-in attempt after a network error. A refused connection fails at
// once, so retrying at once would spin; the pause doubles from firstDelayMs with every error
// in a row, up to the 10 s period of the sign-in watchdog, and a reply without network error
// starts the series again. Errors that arrive while a retry is pending (several attempts can be
// in flight) restart the one pending retry with the longer delay: one attempt follows.
class SignInRetry : public QObject
{
    Q_OBJECT
public:
    static constexpr int firstDelayMs = 500;
    static constexpr int watchdogPeriodMs = 10000;

    explicit SignInRetry(QObject *parent = nullptr);

    // A reply with a network error arrived: retryDue() follows after the next delay.
    void scheduleAfterError();
    // A reply without network error arrived.
    void reset();

    bool isPending() const;
    // The delay the next error will wait.
    int nextDelayMs() const;

signals:
    void retryDue();

private:
    QTimer timer;
    int delayMs = firstDelayMs;
};
