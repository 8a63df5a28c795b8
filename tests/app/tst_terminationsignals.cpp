// SIGTERM, SIGHUP and SIGINT reach the event loop instead of ending the process, and get their
// default action back when the client lets go of them.
#include "app/terminationsignals.h"

#include <QCoreApplication>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>

#include <csignal>
#include <unistd.h>

class TerminationSignalsTest : public QObject {
    Q_OBJECT

private slots:
    void signalReachesTheLoop_data();
    void signalReachesTheLoop();
    void defaultActionComesBack();
};

void TerminationSignalsTest::signalReachesTheLoop_data()
{
    QTest::addColumn<int>("number");
    QTest::newRow("SIGTERM (logout, systemctl --user stop)") << int(SIGTERM);
    QTest::newRow("SIGHUP (terminal closed)") << int(SIGHUP);
    QTest::newRow("SIGINT (Ctrl+C)") << int(SIGINT);
}

void TerminationSignalsTest::signalReachesTheLoop()
{
    QFETCH(int, number);
    TerminationSignals termination;
    QVERIFY(termination.isActive());
    QSignalSpy received(&termination, &TerminationSignals::received);
    QVERIFY(::kill(::getpid(), number) == 0);
    QVERIFY(received.wait(10000));
    QCOMPARE(received.count(), 1);
    QCOMPARE(received.first().first().toInt(), number);
    // Twice in a row: each one is told.
    QVERIFY(::kill(::getpid(), number) == 0);
    QTRY_COMPARE(received.count(), 2);
}

void TerminationSignalsTest::defaultActionComesBack()
{
    // A child process: this one must not die of it.
    QProcess child;
    child.setProgram(QCoreApplication::applicationFilePath());
    child.setArguments({QStringLiteral("--release-then-terminate")});
    child.start();
    QVERIFY(child.waitForFinished(30000));
    QCOMPARE(child.exitStatus(), QProcess::CrashExit);
    QCOMPARE(child.readAllStandardOutput(), QByteArray("released\n"));
}

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    if (app.arguments().contains(QStringLiteral("--release-then-terminate"))) {
        { TerminationSignals termination; }
        std::fputs("released\n", stdout);
        std::fflush(stdout);
        ::kill(::getpid(), SIGTERM);
        return 0;
    }
    TerminationSignalsTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_terminationsignals.moc"
