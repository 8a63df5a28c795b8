// The game entry as a model: what it shows for each display state, and what it says changed,
// with no widget in the test.
#include "faketranslator.h"
#include "library/gameentry.h"

#include <QSignalSpy>
#include <QtTest>

namespace {

// The aspects named by displayChanged() since the spy began, or-ed together.
int aspectsOf(const QSignalSpy &spy)
{
    int aspects = 0;
    // Aspects are bit flags: or-ing them keeps each one named by at least one emission, and a spy
    // with no emissions gives 0. Emissions recorded before the step of interest count too, unless
    // the spy is cleared first.
    for (const QList<QVariant> &emission : spy)
        aspects |= emission.at(0).toInt();
    return aspects;
}

} // namespace

class TestGameEntry : public QObject {
    Q_OBJECT

private slots:
    void displayStates_data();
    void displayStates();
    void sameStateAgainChangesNothing();
    void languageChangePutsTheSameStatusIntoNewWords();
    void platformNotice();
};

// Where percentShown is true, the expected line is the state's word followed by the progress, as
// 45 gives "pobieranie 45%". The other rows have progress 0 and a line without a number.
void TestGameEntry::displayStates_data()
{
    QTest::addColumn<int>("state"); // -1: as constructed
    QTest::addColumn<int>("progress");
    QTest::addColumn<QString>("statusLine");
    QTest::addColumn<bool>("percentShown");
    QTest::addColumn<bool>("highlight");
    QTest::addColumn<bool>("busy");
    QTest::addColumn<QString>("action");
    QTest::addColumn<bool>("actionEnabled");
    QTest::addColumn<bool>("cancelShown");

    QTest::newRow("initial") << -1 << 0 << "proszę czekać" << false << false << false
                             << "prosze czekać" << true << true;
    QTest::newRow("not downloaded") << int(EntryState::NotDownloaded) << 0 << "nie pobrano" << false
                                    << true << false << "pobierz" << true << false;
    QTest::newRow("queued") << int(EntryState::Queued) << 0 << "w kolejce" << false << false << false
                            << "proszę czekać" << false << true;
    QTest::newRow("checking") << int(EntryState::Checking) << 37 << "sprawdzanie danych 37%" << true
                              << false << false << "proszę czekać" << false << true;
    QTest::newRow("downloading") << int(EntryState::Downloading) << 45 << "pobieranie 45%" << true
                                 << false << false << "pauza" << true << true;
    QTest::newRow("paused") << int(EntryState::Paused) << 80 << "pauza 80%" << true << false << false
                            << "wznów" << true << true;
    QTest::newRow("downloaded") << int(EntryState::Downloaded) << 0 << "pobrano" << false << false
                                << false << "instaluj" << true << false;
    QTest::newRow("installing") << int(EntryState::Installing) << 0 << "instalowanie" << false
                                << true << true << "proszę czekać" << false << false;
    QTest::newRow("installed") << int(EntryState::Installed) << 0 << "zainstalowano" << false
                               << false << false << "uruchom" << true << false;
    // A failed download keeps the progress it had and offers to go on, while the entry whose
    // torrent file was not fetched has no percent to show and offers to try again.
    QTest::newRow("failed") << int(EntryState::Failed) << 12 << "błąd 12%" << true << true << false
                            << "wznów" << true << true;
    QTest::newRow("torrent file not fetched") << int(EntryState::FetchFailed) << 0
                                              << "plik gry niedostępny" << false << true << false
                                              << "ponów" << true << true;
    QTest::newRow("folder missing") << int(EntryState::FolderMissing) << 0 << "brak folderu gry"
                                    << false << true << false << "sprawdź" << true << false;
    QTest::newRow("game does not fit") << int(EntryState::NoSpace) << 25 << "brak miejsca 25%"
                                       << true << true << false << "wznów" << true << true;
}

void TestGameEntry::displayStates()
{
    QFETCH(int, state);
    QFETCH(int, progress);
    QFETCH(QString, statusLine);
    QFETCH(bool, percentShown);
    QFETCH(bool, highlight);
    QFETCH(bool, busy);
    QFETCH(QString, action);
    QFETCH(bool, actionEnabled);
    QFETCH(bool, cancelShown);

    GameEntry entry;
    QSignalSpy changed(&entry, &GameEntry::displayChanged);
    // A row of -1 skips this branch and looks at the entry as the constructor left it.
    if (state >= 0) {
        // From a different state, so that each row shows what its state sets.
        entry.showState(EntryState::Checking, 99);
        entry.showState(EntryState(state), progress);
        QCOMPARE(entry.entryState(), std::optional<EntryState>(EntryState(state)));
        QVERIFY(entry.status());
        QCOMPARE(entry.status()->progress, progress);
        QCOMPARE(entry.status()->showPercent, percentShown);
        QCOMPARE(entry.status()->highlight, highlight);
        QCOMPARE(entry.status()->busy, busy);
        QCOMPARE(*entry.actionText(), action);
        // The spy began before the step through Checking, so the aspects of both calls are
        // gathered here. The row for Checking itself only goes from 99 to 37 in its second call,
        // which leaves the button alone; its ActionButton aspect comes from the first.
        QVERIFY(aspectsOf(changed) & GameEntry::StatusLine);
        QVERIFY(aspectsOf(changed) & GameEntry::ActionButton);
    } else {
        // An entry with no state has no status and no action text of its own. The getters compared
        // below still answer, with the default texts of the "initial" row.
        QVERIFY(!entry.entryState());
        QVERIFY(!entry.status());
        QVERIFY(!entry.actionText());
        QCOMPARE(changed.count(), 0);
    }
    QCOMPARE(entry.statusLine(), statusLine);
    QCOMPARE(entry.actionButtonText(), action);
    QCOMPARE(entry.isActionEnabled(), actionEnabled);
    QCOMPARE(entry.isCancelVisible(), cancelShown);
    // A status set by hand is no display state.
    entry.setStatus(1, QStringLiteral("plik 1/3"), false, false, false);
    QVERIFY(!entry.entryState());
}

// The refresh loop shows every entry's state again on every tick: that says nothing changed,
// while whatever changed a part of the state in between is put back and said.
void TestGameEntry::sameStateAgainChangesNothing()
{
    GameEntry entry;
    entry.showState(EntryState::Downloading, 40);
    entry.setSpeedText(QStringLiteral("1 MB/s"));
    // The spies begin after the setup, so the first showState() and speed text are not in their
    // counts.
    QSignalSpy changed(&entry, &GameEntry::displayChanged);
    QSignalSpy order(&entry, &GameEntry::orderKeyChanged);
    QSignalSpy status(&entry, &GameEntry::statusChanged);
    entry.showState(EntryState::Downloading, 40);
    entry.setSpeedText(QStringLiteral("1 MB/s"));
    // These are the very parts that Downloading at 40 sets, this time given by hand. The word
    // comes without the percent, which the flag adds. Equal parts are no display change, yet
    // statusChanged() is still emitted, and the showState() just before, with nothing new, emits
    // none.
    entry.setStatus(40, QStringLiteral("pobieranie"), true, false, false);
    QCOMPARE(changed.count(), 0);
    QCOMPARE(order.count(), 0);
    QCOMPARE(status.count(), 1); // every setStatus says so

    // Takes back one part of what the state Downloading had set, without touching the state
    // itself.
    entry.setCancelVisible(false);
    QCOMPARE(aspectsOf(changed), int(GameEntry::CancelButton));
    changed.clear();
    entry.showState(EntryState::Downloading, 40);
    // Repeating the state puts back only the part that differs and names only that one, so the
    // line and the main button are not reported.
    QCOMPARE(aspectsOf(changed), int(GameEntry::CancelButton));
    QVERIFY(entry.isCancelVisible());
    QCOMPARE(order.count(), 0);

    changed.clear();
    entry.showState(EntryState::Downloading, 41);
    QCOMPARE(aspectsOf(changed), int(GameEntry::StatusLine));
    // One percent more counts as a changed order key, although the word in the line, and so the
    // group it belongs to, is the same.
    QCOMPARE(order.count(), 1);
    QCOMPARE(entry.statusLine(), QStringLiteral("pobieranie 41%"));
}

void TestGameEntry::languageChangePutsTheSameStatusIntoNewWords()
{
    GameEntry entry;
    entry.showState(EntryState::Downloading, 41);
    FakeTranslator english;
    // The state's words are looked up in the context "ListElement". Only the two texts that
    // Downloading shows are translated, its status and its button.
    english.add("ListElement", "pobieranie", "downloading");
    english.add("ListElement", "pauza", "pause");
    QVERIFY(QCoreApplication::installTranslator(&english));
    // Until the entry hears of the change, the same state is nothing new.
    entry.showState(EntryState::Downloading, 41);
    // The repeated state equals the one already shown, so the entry keeps the line it has and does
    // not look the word up again.
    QCOMPARE(entry.statusLine(), QStringLiteral("pobieranie 41%"));

    entry.languageChanged();
    // Begun after languageChanged(), so what it records comes from the showState() that follows.
    QSignalSpy changed(&entry, &GameEntry::displayChanged);
    entry.showState(EntryState::Downloading, 41);
    QCOMPARE(entry.statusLine(), QStringLiteral("downloading 41%"));
    QCOMPARE(entry.actionButtonText(), QStringLiteral("pause"));
    QCOMPARE(aspectsOf(changed), GameEntry::StatusLine | GameEntry::ActionButton);
    // Puts the Polish words back for the tests that run after this one.
    QCoreApplication::removeTranslator(&english);
}

void TestGameEntry::platformNotice()
{
    GameEntry entry;
    // The platform is read from the start of this path; the leading spaces must not keep MAC from
    // being recognised.
    entry.setRegPath(QStringLiteral("  MAC/Gra.app"));
    entry.decideTargetPlatform();
    QCOMPARE(entry.targetPlatform(), GameRecord::macPlatform);
    QSignalSpy changed(&entry, &GameEntry::displayChanged);
    // With false as the first argument, platforms that differ raise no notice and cause no signal.
    entry.updatePlatformInfo(false, GameRecord::windowsPlatform);
    QCOMPARE(changed.count(), 0);
    QVERIFY(!entry.isPlatformNoticeShown());
    entry.updatePlatformInfo(true, GameRecord::windowsPlatform);
    QVERIFY(entry.isPlatformNoticeShown());
    // The notice names the platform the game is for, not the one passed in as the current
    // platform.
    QCOMPARE(entry.platformNotice(), std::optional<QString>(QStringLiteral("Mac OS X")));
    QCOMPARE(aspectsOf(changed), int(GameEntry::PlatformNotice));
    entry.updatePlatformInfo(true, GameRecord::macPlatform);
    QVERIFY(!entry.isPlatformNoticeShown());
    // One emission for the notice appearing and one for it going away again once both platforms
    // are the same.
    QCOMPARE(changed.count(), 2);
}

QTEST_MAIN(TestGameEntry)
#include "tst_gameentry.moc"
