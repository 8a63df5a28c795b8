// When the tray tells of a finished game: only while the window is out of sight.
#include "mainwindow/completionnotices.h"

#include <QSignalSpy>
#include <QtTest>

using Event = CompletionNotices::Event;
Q_DECLARE_METATYPE(CompletionNotices::Event)

class CompletionNoticesTest : public QObject {
    Q_OBJECT

private slots:
    void decide_data();
    void decide();
    void toldFromTheWindowsStateAtTheTime();
};

void CompletionNoticesTest::decide_data()
{
    QTest::addColumn<Event>("event");
    QTest::addColumn<bool>("windowShown");
    QTest::addColumn<QString>("text"); // empty: nothing told

    const QString downloaded = QStringLiteral("Pobieranie zakończone. Gra jest gotowa do instalacji.");
    const QString installed = QStringLiteral("Instalacja zakończona. Gra jest gotowa do uruchomienia.");
    QTest::newRow("downloaded, hidden") << Event::Downloaded << false << downloaded;
    QTest::newRow("installed, hidden") << Event::Installed << false << installed;
    QTest::newRow("downloaded, shown") << Event::Downloaded << true << QString();
    QTest::newRow("installed, shown") << Event::Installed << true << QString();
}

void CompletionNoticesTest::decide()
{
    QFETCH(Event, event);
    QFETCH(bool, windowShown);
    QFETCH(QString, text);
    const auto message = CompletionNotices::decide(event, QStringLiteral("Gwiezdny Kurier"), windowShown);
    QCOMPARE(message.has_value(), !text.isEmpty());
    if (message)
        QCOMPARE(*message, (CompletionNotices::Message{QStringLiteral("Gwiezdny Kurier"), text}));
}

void CompletionNoticesTest::toldFromTheWindowsStateAtTheTime()
{
    CompletionNotices notices;
    QSignalSpy told(&notices, &CompletionNotices::messageDue);
    // Without a window to ask, it counts as shown.
    notices.gameDownloaded(QStringLiteral("A"));
    QCOMPARE(told.count(), 0);

    bool shown = true;
    notices.setWindowShown([&] { return shown; });
    notices.gameInstalled(QStringLiteral("B"));
    QCOMPARE(told.count(), 0);
    shown = false;
    notices.gameInstalled(QStringLiteral("C"));
    notices.gameDownloaded(QStringLiteral("D"));
    QCOMPARE(told.count(), 2);
    QCOMPARE(told.at(0).at(0).toString(), QStringLiteral("C"));
    QCOMPARE(told.at(1).at(0).toString(), QStringLiteral("D"));
    shown = true;
    notices.gameDownloaded(QStringLiteral("E"));
    QCOMPARE(told.count(), 2);
}

QTEST_GUILESS_MAIN(CompletionNoticesTest)
#include "tst_completionnotices.moc"
