/*
 * Checks the waiting time between sign-in attempts: it doubles with each error up to a ceiling,
 * several errors lead to one attempt, and a reset cancels it.
 */
#include "shop/signinretry.h"

#include <QtTest>

class TestSignInRetry : public QObject
{
    Q_OBJECT
private slots:
    void delayGrowsToWatchdogPeriod();
    void errorsInFlightGiveOneAttempt();
    void replyWithoutErrorCancelsPendingRetry();
};

void TestSignInRetry::delayGrowsToWatchdogPeriod()
{
    SignInRetry retry;
    QList<int> delays;
    for (int i = 0; i < 8; ++i) {
        delays << retry.nextDelayMs();
        retry.scheduleAfterError();
        QVERIFY(retry.isPending());
    }
    // 8000 doubled would be 16000, so the ceiling of 10000 holds from the sixth delay on.
    QCOMPARE(delays, (QList<int>{500, 1000, 2000, 4000, 8000, 10000, 10000, 10000}));
    retry.reset();
    QVERIFY(!retry.isPending());
    QCOMPARE(retry.nextDelayMs(), 500);
}

void TestSignInRetry::errorsInFlightGiveOneAttempt()
{
    SignInRetry retry;
    QSignalSpy due(&retry, &SignInRetry::retryDue);
    retry.scheduleAfterError();
    retry.scheduleAfterError();
    retry.scheduleAfterError();
    QVERIFY(due.wait(10000));
    // Outlasts 2000 ms, the third delay, so a separate attempt for each error would be counted.
    QTest::qWait(2500);
    QCOMPARE(due.count(), 1);
    QVERIFY(!retry.isPending());
}

void TestSignInRetry::replyWithoutErrorCancelsPendingRetry()
{
    SignInRetry retry;
    QSignalSpy due(&retry, &SignInRetry::retryDue);
    retry.scheduleAfterError();
    retry.reset();
    // Twice the first delay of 500 ms.
    QTest::qWait(1000);
    QCOMPARE(due.count(), 0);
}

QTEST_GUILESS_MAIN(TestSignInRetry)
#include "tst_signinretry.moc"
