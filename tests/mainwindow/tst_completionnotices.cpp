// When the tray tells of a finished game: only while the window is out of sight.
#include "mainwindow/completionnotices.h"

#include <QSignalSpy>
#include <QtTest>

class CompletionNoticesTest : public QObject {
    Q_OBJECT

private slots:
    void toldFromTheWindowsStateAtTheTime();
};

// The notices object is called directly and the spy counts what it sends, so no tray or window is
// involved. B arrives while the window counts as shown and adds nothing; C and D arrive hidden and
// bring the count to 2.
void CompletionNoticesTest::toldFromTheWindowsStateAtTheTime()
{
    CompletionNotices notices;
    QSignalSpy told(&notices, &CompletionNotices::messageDue);
    // Without a window to ask, it counts as shown.
    notices.gameDownloaded(QStringLiteral("A"));
    QCOMPARE(told.count(), 0);

    bool shown = true;
    // The lambda reads the local through a reference, so changing shown below changes the answer
    // without setting the callback again.
    notices.setWindowShown([&] { return shown; });
    notices.gameInstalled(QStringLiteral("B"));
    QCOMPARE(told.count(), 0);
    shown = false;
    notices.gameInstalled(QStringLiteral("C"));
    notices.gameDownloaded(QStringLiteral("D"));
    QCOMPARE(told.count(), 2);
    QCOMPARE(told.at(0).at(0).toString(), QStringLiteral("C"));
    QCOMPARE(told.at(0).at(1).toString(),
             QStringLiteral("Instalacja zakończona. Gra jest gotowa do uruchomienia."));
    QCOMPARE(told.at(1).at(0).toString(), QStringLiteral("D"));
    QCOMPARE(told.at(1).at(1).toString(),
             QStringLiteral("Pobieranie zakończone. Gra jest gotowa do instalacji."));
    shown = true;
    // E must leave the count at 2: hiding once does not switch the notices on for good.
    notices.gameDownloaded(QStringLiteral("E"));
    QCOMPARE(told.count(), 2);
}

QTEST_GUILESS_MAIN(CompletionNoticesTest)
#include "tst_completionnotices.moc"
