/*
 * Exercises GameList with real widgets: making entries from records, finding them by address,
 * ordering, filtering, batches and the building of forms for entries in view. A record goes in
 * through addGameEntry(), and element() finds the ListElement that shows the resulting entry.
 * Tests then change entries and compare the layout with an order or a set of titles worked out
 * apart from the list. Tests on the fixture get a fresh content widget, layout and spacer from
 * init(), while those that depend on scrolling build a ScrolledList. A batch runs from
 * beginBatch() through the additions to endBatch(), and a large one calls batchEndStep() until it
 * returns false before that, with events handled in between where the window would do so.
 */
#include "edition.h"
#include "faketranslator.h"
#include "library/gameentry.h"
#include "library/gamelist.h"
#include "library/libraryorder.h"
#include "library/librarystatus.h"
#include "library/listelement.h"
#include "literalorder.h"

#include <QLabel>
#include <QPushButton>
#include <QRandomGenerator>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QVBoxLayout>
#include <QtTest>

#include <memory>
#include <random>

namespace {

// The owner of entries made by game() and add() unless another is named, and the signed-in account
// until a test changes m_account.
const QString account = QStringLiteral("gracz@example.com");

// The address is made from the title's hash, so two records with the same title also share their
// identity, while different titles as good as never do.
GameRecord game(const QString &title, const QString &user = account)
{
    GameRecord record;
    record.gameTitle = title;
    record.torrentUrl = QStringLiteral("http://127.0.0.1:1/torrents/") + QString::number(qHash(title))
                        + QStringLiteral(".torrent");
    record.user = user;
    return record;
}

// The weights as the order defines them; texts of no group sort with the downloads.
int definedWeight(const QString &statusLine)
{
    // The keys are the Polish status words without their percent, so this table fits only lines
    // set while no translator is installed.
    static const QHash<QString, int> weights{
        {"pobieranie", 100}, {"pauza", 100},   {"allokowanie", 100},   {"sprawdzanie danych", 100},
        {"w kolejce", 100},  {"zainstalowano", 200}, {"instalowanie", 300}, {"pobrano", 300},
        {"nie pobrano", 400}};
    QString word = statusLine;
    // Cuts off the percent: "pobieranie 45%" becomes "pobieranie". The two excepted texts have a
    // space but no number, and cutting them would leave "nie" or "w". A waiting "proszę czekać" is
    // cut to "proszę", which is not in the table and so weighs 100.
    if (word != "nie pobrano" && word != "w kolejce" && word.contains(' '))
        word = word.left(word.lastIndexOf(' '));
    return weights.value(word, 100);
}

// Counts the events of one type that reach the objects it watches.
class EventCounter : public QObject {
public:
    // The count belongs to the caller and has to outlive this object, which writes through the
    // pointer on each matching event.
    EventCounter(QEvent::Type type, int *count) : m_type(type), m_count(count) {}
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == m_type)
            ++*m_count;
        // The base class answers false, so the event goes on to the watched object; counting must
        // not swallow it.
        return QObject::eventFilter(watched, event);
    }

private:
    QEvent::Type m_type;
    int *m_count;
};

// The list's layout, counting its passes over the entries.
class CountingLayout : public QVBoxLayout {
public:
    using QVBoxLayout::QVBoxLayout;
    // A layout places its items in this call, so one call is one pass over the entries. Tests set
    // passes to 0 just before the step they measure.
    void setGeometry(const QRect &rect) override
    {
        ++passes;
        QVBoxLayout::setGeometry(rect);
    }
    int passes = 0;
};

// A list as the window holds it: the entries in a layout inside a scroll area.
struct ScrolledList {
    QScrollArea area;
    // A plain pointer, because the scroll area takes ownership in the constructor's setWidget();
    // the layout and the spacer go with the content.
    QWidget *content = new QWidget;
    CountingLayout *layout = new CountingLayout(content);
    QWidget *spacer = new QWidget(content);
    // Declared last and so destroyed first, while the content, layout and spacer it was given
    // still exist.
    GameList list{content, layout, spacer};

    ScrolledList()
    {
        layout->addWidget(spacer);
        area.setWidget(content);
        // Lets the content grow to the height its layout needs, so the scroll bar's range follows
        // the entries shown.
        area.setWidgetResizable(true);
        // This height bounds how many entries are in view at once; the tests that expect fewer
        // than ten forms rest on it.
        area.resize(760, 500);
        list.setAccountEmailProvider([] { return account; });
    }
};

} // namespace

class TestGameList : public QObject {
    Q_OBJECT

private slots:
    // QtTest calls init() and cleanup() around each test function and around each row of a table,
    // so every row starts from an empty list.
    void init();
    void cleanup();
    void catalogueTextsLoseLineBreaks();
    void entryIsListedAtItsCreationIndex();
    void accountDecidesWhatTheEntryShows_data();
    void accountDecidesWhatTheEntryShows();
    void httpStateIsKeptOnlyInHttpMode();
    void downloadedGameForTheOtherPlatformShowsTheNotice();
    void identityIgnoresTheShopHost_data();
    void identityIgnoresTheShopHost();
    void identityFollowsAChangedAddress();
    void unknownSenderIsNoEntry();
    void sortListGivesTheDefinedOrder();
    void sortListLeavesAnOrderedLayoutAlone();
    void sortFollowsEveryChangeOfItsKeys();
    void batchEndPlacesEveryEntry();
    void batchEndStepsSettleTheOrderAndShowInSlices();
    void batchBegunWhileOneEndsLeavesTheListPainted();
    void listStaysPaintedWhileABatchEnds();
    void filter_data();
    void filter();
    void filterComparesTranslatedTexts();
    void filterHoldsThroughABatch();
    void formsOnlyForEntriesInView();
    void formsBuiltTogetherLayOutTheListOnce();
    void clearedFilterLaysOutTheListOnce();

private:
    QStringList layoutTitles() const;
    ListElement *add(const QString &title, int state, const QString &user = account);

    // Owns the layout and the spacer below as its children, which is why those are plain pointers.
    std::unique_ptr<QWidget> m_content;
    QVBoxLayout *m_layout = nullptr;
    QWidget *m_spacer = nullptr;
    std::unique_ptr<GameList> m_list;
    // The provider set in init() reads this at each call, so assigning it is enough to sign in as
    // someone else.
    QString m_account = account;
};

void TestGameList::init()
{
    m_content = std::make_unique<QWidget>();
    m_layout = new QVBoxLayout(m_content.get());
    m_spacer = new QWidget(m_content.get());
    m_layout->addWidget(m_spacer);
    m_list = std::make_unique<GameList>(m_content.get(), m_layout, m_spacer);
    m_account = account;
    m_list->setAccountEmailProvider([this] { return m_account; });
}

void TestGameList::cleanup()
{
    // The list goes first, because it was given pointers to widgets that die with the content.
    m_list.reset();
    m_content.reset();
}

QStringList TestGameList::layoutTitles() const
{
    QStringList titles;
    for (int j = 0; j < m_layout->count(); ++j) {
        // The spacer is a plain QWidget, so the cast gives null and skips it wherever it stands.
        // Entries that are hidden are listed too.
        if (auto *entry = qobject_cast<ListElement *>(m_layout->itemAt(j)->widget()))
            titles << entry->entry()->gameTitle();
    }
    return titles;
}

// state: an EntryState, or -1 to leave what addGameEntry shows.
ListElement *TestGameList::add(const QString &title, int state, const QString &user)
{
    ListElement *entry = m_list->element(m_list->addGameEntry(game(title, user), std::nullopt));
    // The progress of 50 shows in the line only for states with a percent; the others keep their
    // bare word.
    if (state >= 0)
        entry->entry()->showState(EntryState(state), 50);
    return entry;
}

// The sort keeps each title's rank and each status line's weight between sorts; whatever
// changes them (a title, a state, an entry coming or going, the catalogue) is seen: after
// each change the list takes the order worked out afresh from the entries as they are.
void TestGameList::sortFollowsEveryChangeOfItsKeys()
{
    // A fixed seed plays the same changes on each run, so a failure can be repeated. The remainder
    // below does the choosing because the standard distributions may give different numbers in
    // different libraries.
    std::mt19937 random(7);
    const auto pick = [&random](qsizetype size) { return int(random() % quint32(size)); };
    // "Age" is there twice and the numbers added to titles repeat, so equal titles occur and the
    // creation index has to settle them.
    const QStringList titles{"Gothic", "Age", "Zmierzch", "Bastion", "Wiedźmin", "Diablo",
                             "Age", "Myst"};
    const EntryState states[] = {EntryState::NotDownloaded, EntryState::Downloading,
                                 EntryState::Installed, EntryState::Downloaded, EntryState::Paused};
    for (int i = 0; i < 30; ++i)
        add(titles[pick(titles.size())] + QString::number(i % 7), int(states[pick(5)]));
    m_list->sortList();

    FakeTranslator english;
    english.add("ListElement", "zainstalowano", "pobrano");  // installed now weighs as downloaded
    // Reads the titles and lines anew and builds a new StatusTable on each call, so nothing the
    // list has kept can slip into the expectation.
    const auto expected = [this] {
        const StatusTable table;
        std::vector<LibraryOrder::Item> items;
        QList<ListElement *> listed;
        for (int j = 0; j < m_layout->count(); ++j) {
            if (auto *entry = qobject_cast<ListElement *>(m_layout->itemAt(j)->widget())) {
                // listed and items grow side by side, so an index returned by sortedOrder() picks
                // the matching element.
                listed << entry;
                items.push_back({entry->entry()->gameTitle(), table.lineWeight(entry->entry()->statusLine()),
                                 m_list->gameEntries().value(entry->entry())});
            }
        }
        QStringList order;
        for (const int at : LibraryOrder::sortedOrder(items))
            order << listed[at]->entry()->gameTitle();
        return order;
    };
    for (int step = 0; step < 200; ++step) {
        // Fetched again in each step, because case 2 deletes an entry.
        const QList<ListElement *> entries = m_list->elementsByCreation();
        // pick(4) gives 0 to 3, so the catalogue changes only in step 150: 150 steps run before it
        // and 49 after it.
        switch (step == 150 ? 4 : pick(4)) {
        case 0:
            entries[pick(entries.size())]->entry()->setGameTitle(titles[pick(titles.size())]
                                                        + QString::number(step % 5));
            break;
        case 1:
            entries[pick(entries.size())]->entry()->showState(states[pick(5)], pick(100));
            break;
        case 2:
            // The entry is deleted directly and the list is not told, so it has to notice by
            // itself. The addition after it keeps the number of entries at 30.
            delete entries[pick(entries.size())]->entry();
            add(titles[pick(titles.size())], int(states[pick(5)]));
            break;
        case 3:
            // Sets a status line by hand, which changes the weight without any display state
            // behind it.
            entries[pick(entries.size())]->entry()->setStatus(pick(100), QStringLiteral("pobieranie"), true,
                                                      false, false);
            break;
        case 4:
            // The catalogue changes: the weights follow it, the lines stay as they were set.
            QVERIFY(QCoreApplication::installTranslator(&english));
            break;
        }
        // Has to be worked out before sortList(), since the result depends on the order the layout
        // has at that moment and one sort need not settle it completely.
        const QStringList want = expected();
        m_list->sortList();
        QCOMPARE(layoutTitles(), want);
    }
    QCoreApplication::removeTranslator(&english);
}

// A batch of entries (the library restored at sign-in) is laid out when it ends, each entry
// below the one before it, in the list's order, without anything else moving the window.
void TestGameList::batchEndPlacesEveryEntry()
{
    m_content->resize(760, 800);
    m_content->show();
    // The entries count as visible only once their window is shown, and placed() below looks at
    // visible ones alone.
    QVERIFY(QTest::qWaitForWindowExposed(m_content.get()));
    m_list->beginBatch();
    add(QStringLiteral("Alfa"), int(EntryState::Downloaded));
    add(QStringLiteral("Beta"), int(EntryState::NotDownloaded));
    add(QStringLiteral("Gamma"), int(EntryState::Installed));
    // Lets events left over from opening the window and from the additions pass, so that the
    // placing seen below is the work of the batch's end.
    QTest::qWait(50);
    m_list->endBatch();

    // Holds when exactly three entries are visible and none starts above the last row of the one
    // before. QRect::bottom() is y + height - 1: an entry at 0 with height 100 ends at 99, and a
    // neighbour at 100 passes.
    const auto placed = [this] {
        QList<ListElement *> shown;
        for (int j = 0; j < m_layout->count(); ++j) {
            auto *entry = qobject_cast<ListElement *>(m_layout->itemAt(j)->widget());
            if (entry && entry->isVisible())
                shown << entry;
        }
        if (shown.size() != 3)
            return false;
        for (int j = 1; j < shown.size(); ++j) {
            if (shown[j]->y() < shown[j - 1]->geometry().bottom())
                return false;
        }
        return true;
    };
    // Tried again and again, since a layout may be carried out by an event still waiting in the
    // queue.
    QTRY_VERIFY_WITH_TIMEOUT(placed(), 10000);
}

void TestGameList::catalogueTextsLoseLineBreaks()
{
    GameRecord record;
    record.gameTitle = QStringLiteral("Wiedźmin\r\n<b>3</b>");
    record.coverPath = QStringLiteral("http://static.127.0.0.1:1/static.okladki/\r\nw3.png\n");
    record.gameSite = QStringLiteral("http://127.0.0.1:1/gra\n");
    record.torrentUrl = QStringLiteral("http://127.0.0.1:1/w3.torrent\r\n");
    record.user = QStringLiteral("gracz\n@example.com");
    record.savePath = QStringLiteral("/home/gracz/Gry\n");
    record.torrentName = QStringLiteral("Wiedźmin 3\r\n");
    // The break sits inside the text here, so trimming the ends alone would not give "setup.exe".
    record.setupPath = QStringLiteral("setup\r.exe");
    record.gameExe = QStringLiteral("\"w3.exe\" -fullscreen\n");
    record.regPath = QStringLiteral("HKEY_LOCAL_MACHINE\\W3\r\n");

    ListElement *entry = m_list->element(m_list->addGameEntry(record, std::nullopt));
    // The title, and below it the user and the torrent name, are compared with the record as
    // given: their line breaks are kept. Addresses, folders, commands and the registry path lose
    // theirs.
    QCOMPARE(entry->entry()->gameTitle(), record.gameTitle);
    // Besides the line breaks, two parts of the address are rewritten: "static." goes from the
    // host, and the folder static.okladki becomes okladki.
    QCOMPARE(entry->entry()->coverPath(), QStringLiteral("http://127.0.0.1:1/okladki/w3.png"));
    QCOMPARE(entry->entry()->gameSite(), QStringLiteral("http://127.0.0.1:1/gra"));
    QCOMPARE(entry->entry()->torrentUrl(), QStringLiteral("http://127.0.0.1:1/w3.torrent"));
    QCOMPARE(entry->entry()->user(), record.user);
    QCOMPARE(entry->entry()->savePath(), QStringLiteral("/home/gracz/Gry"));
    QCOMPARE(entry->entry()->torrentName(), record.torrentName);
    QCOMPARE(entry->entry()->setupPath(), QStringLiteral("setup.exe"));
    QCOMPARE(entry->entry()->gameExe(), QStringLiteral("\"w3.exe\" -fullscreen"));
    QCOMPARE(entry->entry()->regPath(), QStringLiteral("HKEY_LOCAL_MACHINE\\W3"));
    // As plain text the label shows the <b> in the title as characters instead of reading it as
    // markup.
    QCOMPARE(entry->form()->findChild<QLabel *>("gameTitle")->textFormat(), Qt::PlainText);
}

void TestGameList::entryIsListedAtItsCreationIndex()
{
    QSignalSpy added(m_list.get(), &GameList::gameEntryAdded);
    ListElement *first = add("Bastion", -1);
    ListElement *second = add("Age", -1);
    ListElement *third = add("Gothic", -1, "inny@example.com");

    // The map's value is the creation index, counted from 0 over all entries, including that of
    // another account.
    QCOMPARE(m_list->gameEntries().value(first->entry()), 0);
    QCOMPARE(m_list->gameEntries().value(second->entry()), 1);
    QCOMPARE(m_list->gameEntries().value(third->entry()), 2);
    // Adding places entries in the layout by the list's order, while this view keeps the order in
    // which they were made.
    QCOMPARE(m_list->elementsByCreation(), QList<ListElement *>({first, second, third}));
    QCOMPARE(added.count(), 3);
    QCOMPARE(added.at(1).at(0).value<GameEntry *>(), second->entry());
    QCOMPARE(first->parentWidget(), m_content.get());
    // Three entries and the spacer; the hidden entry of the other account keeps its place in the
    // layout.
    QCOMPARE(m_layout->count(), 4);
    QCOMPARE(m_layout->itemAt(3)->widget(), m_spacer);
    // Not downloaded (400) comes after the other account's waiting entry (100).
    QCOMPARE(layoutTitles(), QStringList({"Gothic", "Age", "Bastion"}));
}

void TestGameList::accountDecidesWhatTheEntryShows_data()
{
    QTest::addColumn<bool>("ownAccount");
    QTest::addColumn<bool>("downloaded");
    QTest::addColumn<bool>("httpMode");
    QTest::addColumn<QString>("savePath");
    QTest::addColumn<QString>("torrentName");
    QTest::addColumn<QString>("request"); // the signal asked for, if any
    QTest::addColumn<QString>("statusLine");
    QTest::addColumn<QString>("action");

    // This marker in savePath stands for a game with no folder chosen. The rows below show that a
    // torrent is restored only with both a folder and a torrent name: "/gry" without a name and a
    // name with the marker both end as not downloaded.
    const QString marker = GameRecord::notDownloadedMarker;
    QTest::newRow("new game") << true << false << false << marker << "" << ""
                              << "nie pobrano" << "pobierz";
    QTest::newRow("folder chosen, torrent never added") << true << false << false << "/gry" << ""
                                                        << "" << "nie pobrano" << "pobierz";
    QTest::newRow("torrent name but no folder") << true << false << false << marker << "W3" << ""
                                                << "nie pobrano" << "pobierz";
    QTest::newRow("torrent started before") << true << false << false << "/gry" << "W3"
                                            << "torrent" << "proszę czekać" << "prosze czekać";
    QTest::newRow("downloaded") << true << true << false << "/gry" << "W3" << "install"
                                << "proszę czekać" << "prosze czekać";
    // A finished game asks for its install state in HTTP mode too; the mode decides only while the
    // download is unfinished.
    QTest::newRow("downloaded in http mode") << true << true << true << "/gry" << "W3" << "install"
                                             << "proszę czekać" << "prosze czekać";
    // A restored HTTP-mode entry shows its saved progress, paused.
    QTest::newRow("http mode") << true << false << true << "/gry" << "" << "http"
                               << "pauza 0%" << "prosze czekać";
    // For another account nothing is requested, however far the game has got, and the entry keeps
    // the texts it was built with.
    QTest::newRow("other account, new") << false << false << false << marker << "" << ""
                                        << "proszę czekać" << "prosze czekać";
    QTest::newRow("other account, started") << false << false << false << "/gry" << "W3" << ""
                                            << "proszę czekać" << "prosze czekać";
    QTest::newRow("other account, downloaded") << false << true << false << "/gry" << "W3" << ""
                                               << "proszę czekać" << "prosze czekać";
}

void TestGameList::accountDecidesWhatTheEntryShows()
{
    QFETCH(bool, ownAccount);
    QFETCH(bool, downloaded);
    QFETCH(bool, httpMode);
    QFETCH(QString, savePath);
    QFETCH(QString, torrentName);
    QFETCH(QString, request);
    QFETCH(QString, statusLine);
    QFETCH(QString, action);

    // The requests are emitted from within addGameEntry(), so the spies have to exist before it is
    // called.
    QSignalSpy torrent(m_list.get(), &GameList::torrentRestoreRequested);
    QSignalSpy install(m_list.get(), &GameList::installStateRequested);
    QSignalSpy http(m_list.get(), &GameList::httpViewRequested);

    GameRecord record = game("Wiedźmin", ownAccount ? account : QStringLiteral("inny@example.com"));
    record.isDownloaded = downloaded;
    record.httpDownloadMode = httpMode;
    record.savePath = savePath;
    record.torrentName = torrentName;
    m_content->show();
    ListElement *entry = m_list->element(m_list->addGameEntry(record, std::nullopt));
    QCoreApplication::processEvents(); // a queued show of the layout must not reveal it

    // isHidden() asks for the entry's own hiding, apart from whether its window is on screen.
    QCOMPARE(entry->isHidden(), !ownAccount);
    // Each count is checked in every row, so a row also proves that the other two requests were
    // not made.
    QCOMPARE(torrent.count(), request == "torrent" ? 1 : 0);
    QCOMPARE(install.count(), request == "install" ? 1 : 0);
    QCOMPARE(http.count(), request == "http" ? 1 : 0);
    QCOMPARE(entry->entry()->statusLine(), statusLine);
    QCOMPARE(entry->entry()->actionButtonText(), action);
    QCOMPARE(entry->entry()->httpDownloadMode(), httpMode);
    if (!request.isEmpty()) {
        QSignalSpy &spy = request == "torrent" ? torrent : request == "install" ? install : http;
        QCOMPARE(spy.at(0).at(0).value<GameEntry *>(), entry->entry());
    }
}

void TestGameList::httpStateIsKeptOnlyInHttpMode()
{
    HttpDownloadState saved;
    saved.fileCurrent = 2;
    saved.fileTotal = 5;
    saved.bytesReceivedGlobal = 1234;
    saved.downloadLocation = QStringLiteral("/stare");
    saved.isPaused = false;

    GameRecord record = game("Gothic");
    record.savePath = QStringLiteral("/gry");
    record.httpDownloadMode = true;
    ListElement *http = m_list->element(m_list->addGameEntry(record, saved));
    // The saved state is kept whole, even its download location, although the transfer itself
    // works with another folder.
    QCOMPARE(http->entry()->httpDownloadState(), saved);
    // The transfer's own folder comes from savePath, not from the saved state.
    QCOMPARE(http->entry()->httpDownloadLocation(), QStringLiteral("/gry"));

    // The record is reused with its old torrent address, so the three entries share one identity;
    // addGameEntry() still makes a new entry each time.
    record.gameTitle = QStringLiteral("Gothic II");
    record.httpDownloadMode = false;
    ListElement *torrent = m_list->element(m_list->addGameEntry(record, saved));
    // The saved state was handed over here as well and has to be dropped, leaving a default one.
    QCOMPARE(torrent->entry()->httpDownloadState(), HttpDownloadState{});

    record.gameTitle = QStringLiteral("Gothic 3");
    record.httpDownloadMode = true;
    ListElement *noState = m_list->element(m_list->addGameEntry(record, std::nullopt));
    QCOMPARE(noState->entry()->httpDownloadState(), HttpDownloadState{});
}

void TestGameList::downloadedGameForTheOtherPlatformShowsTheNotice()
{
    // Set before the entries are added, so that adding them already compares the game's platform
    // with this one.
    m_list->setPlatform(GameRecord::macPlatform);
    GameRecord windowsGame = game("Wiedźmin");
    // A registry path marks a game for Windows, which differs from the platform set above.
    windowsGame.regPath = QStringLiteral("HKEY_LOCAL_MACHINE\\W");
    windowsGame.isDownloaded = true;
    windowsGame.savePath = QStringLiteral("/gry");
    ListElement *downloaded = m_list->element(m_list->addGameEntry(windowsGame, std::nullopt));
    // The content is never shown in this test, so isVisible() would be false for everything.
    // isVisibleTo() asks instead whether the part would show if its entry did.
    QVERIFY(!downloaded->form()->findChild<QWidget *>("buttonsCont")->isVisibleTo(downloaded));
    QVERIFY(downloaded->form()->findChild<QWidget *>("operatingSystemInfoCont")->isVisibleTo(downloaded));
    QCOMPARE(downloaded->form()->findChild<QLabel *>("operatingSystemInfo")->text(), QStringLiteral("Windows"));

    windowsGame.gameTitle = QStringLiteral("Gothic");
    // The same game before its download: the buttons stay, as the notice takes their place only
    // once the game is downloaded.
    windowsGame.isDownloaded = false;
    windowsGame.savePath = GameRecord::notDownloadedMarker;
    ListElement *notDownloaded = m_list->element(m_list->addGameEntry(windowsGame, std::nullopt));
    QVERIFY(notDownloaded->form()->findChild<QWidget *>("buttonsCont")->isVisibleTo(notDownloaded));

    GameRecord macGame = game("Zmierzch");
    macGame.regPath = QStringLiteral("  MAC/Zmierzch.app");
    ListElement *mac = m_list->element(m_list->addGameEntry(macGame, std::nullopt));
    QCOMPARE(mac->entry()->targetPlatform(), GameRecord::macPlatform);
}

void TestGameList::identityIgnoresTheShopHost_data()
{
    QTest::addColumn<QString>("listed");
    QTest::addColumn<QString>("asked");
    QTest::addColumn<bool>("same");

    const QString host = currentEdition().shopHost;
    // With an empty host the rows that leave it out would compare an address with itself and prove
    // nothing.
    QVERIFY(!host.isEmpty());
    QTest::newRow("equal") << "http://" + host + "/t/1.torrent" << "http://" + host + "/t/1.torrent" << true;
    QTest::newRow("host left out") << "http://" + host + "/t/1.torrent" << "http:///t/1.torrent" << true;
    QTest::newRow("host twice") << "http://" + host + "/" + host + "/1.torrent" << "http:////1.torrent" << true;
    QTest::newRow("other path") << "http://" + host + "/t/1.torrent" << "http://" + host + "/t/2.torrent" << false;
    // A foreign host is not taken out, so it keeps the two addresses apart although their paths
    // are equal.
    QTest::newRow("other host") << "http://" + host + "/t/1.torrent" << "http://mirror.example/t/1.torrent" << false;
    QTest::newRow("letter case") << "http://" + host + "/t/A.torrent" << "http://" + host + "/t/a.torrent" << false;
    // An entry without an address is found by asking for an empty one.
    QTest::newRow("both empty") << "" << "" << true;
}

void TestGameList::identityIgnoresTheShopHost()
{
    QFETCH(QString, listed);
    QFETCH(QString, asked);
    QFETCH(bool, same);

    add("Inna gra", -1); // an entry that matches nothing
    GameRecord record = game("Wiedźmin", "inny@example.com"); // the identity ignores the account
    record.torrentUrl = listed;
    ListElement *entry = m_list->element(m_list->addGameEntry(record, std::nullopt));

    // The plain comparison and both lookups are held to one expectation, so a lookup cannot come
    // to follow a rule of its own.
    QCOMPARE(GameList::sameGame(listed, asked, currentEdition().shopHost), same);
    QCOMPARE(m_list->hasGameEntry(asked), same);
    QCOMPARE(m_list->element(m_list->gameEntryByTorrent(asked)), same ? entry : nullptr);
}

void TestGameList::identityFollowsAChangedAddress()
{
    ListElement *entry = add("Wiedźmin", -1);
    const QString before = entry->entry()->torrentUrl();
    QVERIFY(m_list->hasGameEntry(before));
    entry->entry()->setTorrentUrl(QStringLiteral("http://127.0.0.1:1/nowy.torrent"));
    // The list has to follow an address changed on the entry itself: the old one finds nothing and
    // the new one finds the same entry.
    QVERIFY(!m_list->hasGameEntry(before));
    QCOMPARE(m_list->element(m_list->gameEntryByTorrent(QStringLiteral("http://127.0.0.1:1/nowy.torrent"))), entry);

    // The first of two entries with one identity, by creation.
    ListElement *twin = add("Wiedźmin bis", -1);
    twin->entry()->setTorrentUrl(entry->entry()->torrentUrl());
    // The twin was made later, so the older entry is the one returned.
    QCOMPARE(m_list->element(m_list->gameEntryByTorrent(entry->entry()->torrentUrl())), entry);
}

void TestGameList::unknownSenderIsNoEntry()
{
    ListElement *entry = add("Wiedźmin", -1);
    // A real GameEntry that was never added: the right type is not enough to be known.
    GameEntry stranger;
    QObject other;
    QCOMPARE(m_list->knownEntry(entry->entry()), entry->entry());
    QCOMPARE(m_list->knownEntry(&stranger), nullptr);
    QCOMPARE(m_list->knownEntry(&other), nullptr);
    QCOMPARE(m_list->knownEntry(nullptr), nullptr);
    // Asking about strangers must not add them.
    QCOMPARE(m_list->gameEntries().size(), 1);
}

void TestGameList::sortListGivesTheDefinedOrder()
{
    QRandomGenerator random(7);
    // Holds titles that differ only in letter case, titles that begin another one, and a first
    // letter outside ASCII. Drawing 130 entries from so few also gives many equal titles.
    const QStringList pool{"Wiedźmin", "Gothic", "Gothic II", "gothic", "Bastion", "Zmierzch",
                           "Age of Wonders", "Heroes III", "Kroniki Myrtany", "Żelazny Wilk",
                           "Sanitarium", "Ostatni Bastion"};
    // Drawing -1 leaves the entry as it is, so some changes change nothing.
    const QList<int> states{-1,
                            int(EntryState::NotDownloaded), int(EntryState::Queued),
                            int(EntryState::Checking),      int(EntryState::Downloading),
                            int(EntryState::Paused),        int(EntryState::Downloaded),
                            int(EntryState::Installing),    int(EntryState::Installed)};
    for (int i = 0; i < 130; ++i) {
        // About one entry in ten belongs to someone else. Those are hidden but take part in the
        // sort like the rest.
        const bool other = random.bounded(10) == 0;
        add(pool[random.bounded(int(pool.size()))] + (random.bounded(3) ? "" : " 2"), -1,
            other ? "inny@example.com" : account);
    }
    const QList<ListElement *> entries = m_list->elementsByCreation();
    // Each round starts from the order the last one left, as repeated sorts in the window do.
    for (int tick = 0; tick < 6; ++tick) {
        for (int change = 0; change < 25; ++change) {
            ListElement *entry = entries[random.bounded(int(entries.size()))];
            const int state = states[random.bounded(int(states.size()))];
            if (state >= 0)
                entry->entry()->showState(EntryState(state), random.bounded(101));
        }
        std::vector<LiteralItem> expected;
        for (int j = 0; j < m_layout->count(); ++j) {
            if (auto *entry = qobject_cast<ListElement *>(m_layout->itemAt(j)->widget())) {
                expected.push_back({entry->entry()->gameTitle(), definedWeight(entry->entry()->statusLine()),
                                    m_list->gameEntries().value(entry->entry())});
            }
        }
        // Sorts the copied items in place. They were gathered from the layout before the list's
        // own sort, so both start from the same order.
        literalSortList(expected);

        m_list->sortList();
        QStringList expectedTitles;
        // The creation index is added so that entries with equal titles cannot stand in for each
        // other.
        for (const LiteralItem &x : expected)
            expectedTitles << x.title + "#" + QString::number(x.creationIndex);
        QStringList titles;
        // Leaves out the last item, which is the spacer; it is checked by itself below.
        for (int j = 0; j < m_layout->count() - 1; ++j) {
            auto *entry = qobject_cast<ListElement *>(m_layout->itemAt(j)->widget());
            titles << entry->entry()->gameTitle() + "#" + QString::number(m_list->gameEntries().value(entry->entry()));
        }
        QCOMPARE(titles, expectedTitles);
        QCOMPARE(m_layout->itemAt(m_layout->count() - 1)->widget(), m_spacer);
    }
}

void TestGameList::sortListLeavesAnOrderedLayoutAlone()
{
    for (const char *title : {"Gothic", "Age", "Zmierzch", "Bastion"})
        add(title, int(EntryState::Downloading));
    m_list->sortList();
    // Carries out the layout work still due. activate() returns true only when it had something to
    // redo, so false after the next sort means that the sort touched no item.
    m_layout->activate();

    m_list->sortList();
    QVERIFY(!m_layout->activate()); // nothing to lay out again

    // A state change that moves an entry does reorder.
    m_list->entriesByCreation().at(1)->showState(EntryState::Installed);
    m_list->sortList();
    QVERIFY(m_layout->activate());
    // All four weighed 100 and stood by title. "Age", second by creation, now weighs 200 as
    // installed and drops to the end.
    QCOMPARE(layoutTitles(), QStringList({"Bastion", "Gothic", "Zmierzch", "Age"}));
    QCOMPARE(m_layout->itemAt(m_layout->count() - 1)->widget(), m_spacer);

    // The spacer goes back to the end wherever it was.
    m_layout->removeWidget(m_spacer);
    m_layout->insertWidget(1, m_spacer);
    m_list->sortList();
    QCOMPARE(layoutTitles(), QStringList({"Bastion", "Gothic", "Zmierzch", "Age"}));
    QCOMPARE(m_layout->itemAt(m_layout->count() - 1)->widget(), m_spacer);
    m_layout->removeWidget(m_spacer);
    m_list->sortList();
    // Four entries and the spacer, which the sort adds again even when it is no longer in the
    // layout.
    QCOMPARE(m_layout->count(), 5);
    QCOMPARE(m_layout->itemAt(4)->widget(), m_spacer);
}

// A large batch filled in another order ends in short steps, with events between them as in
// the window: sorts until the order holds (one sort plays its moves out on the current order
// and leaves a shuffled list unsorted), then the held-back entries appear a slice at a time,
// and only those in view once placed get their forms.
void TestGameList::batchEndStepsSettleTheOrderAndShowInSlices()
{
    ScrolledList scrolled;
    QScrollArea &area = scrolled.area;
    QVBoxLayout *layout = scrolled.layout;
    GameList &list = scrolled.list;
    area.show();
    QVERIFY(QTest::qWaitForWindowExposed(&area));

    // Three full slices and a remainder of 7, so that the last step shows a slice that is not
    // full.
    constexpr int count = 3 * GameList::batchShowSlice + 7;
    QStringList titles;
    // The numbers are padded to four digits, which makes the order by text the same as the order
    // by number.
    for (int i = 0; i < count; ++i)
        titles << QStringLiteral("Gra %1").arg(i, 4, 10, QLatin1Char('0'));
    QStringList shuffled = titles;
    std::shuffle(shuffled.begin(), shuffled.end(), std::mt19937(12));

    list.beginBatch();
    for (const QString &title : std::as_const(shuffled))
        list.addGameEntry(game(title), std::nullopt);
    const QList<ListElement *> entries = list.elementsByCreation();
    // Counts entries no longer held back, whether or not they are in view.
    const auto shown = [&entries] {
        return std::count_if(entries.cbegin(), entries.cend(),
                             [](ListElement *entry) { return !entry->isHidden(); });
    };
    const auto formed = [&entries] {
        return std::count_if(entries.cbegin(), entries.cend(),
                             [](ListElement *entry) { return entry->hasForm(); });
    };
    const auto listedTitles = [layout] {
        QStringList listed;
        for (int j = 0; j < layout->count(); ++j) {
            if (auto *entry = qobject_cast<ListElement *>(layout->itemAt(j)->widget()))
                listed << entry->entry()->gameTitle();
        }
        return listed;
    };

    int sorts = 0;
    qsizetype before = 0;
    while (list.batchEndStep()) {
        // Handles events between steps, where a paint could build forms too early or show the list
        // half sorted.
        QTest::qWait(1);
        const qsizetype now = shown();
        // Showing starts only once the order holds, so a step after which nothing is shown yet is
        // counted as a sort.
        if (now == 0)
            ++sorts;
        // A single step may bring out at most one slice; more would block the window for longer.
        QVERIFY2(now - before <= GameList::batchShowSlice, qPrintable(QString::number(now - before)));
        before = now;
        // Entries are shown before they are placed, and a form built now would be built for one
        // that may end far out of view.
        QCOMPARE(formed(), 0);
    }
    // More than one sort shows that the shuffle really needed several; staying below the maximum
    // shows that the steps stopped because the order was right, not because they ran out.
    QVERIFY2(sorts > 1 && sorts < GameList::maxBatchEndSorts, qPrintable(QString::number(sorts)));
    QCOMPARE(shown(), count);
    QCOMPARE(listedTitles(), titles);
    list.endBatch();
    // sortList() says whether it moved anything. False means that the order left by the steps is
    // final.
    QVERIFY(!list.sortList());
    QCOMPARE(listedTitles(), titles);
    QCOMPARE(layout->itemAt(layout->count() - 1)->widget(), scrolled.spacer);

    // Placed one below the other, the first few in view paint and build their forms.
    QTRY_VERIFY(formed() > 0);
    // The area is 500 pixels high, so only a handful of the entries can be in view.
    QVERIFY2(formed() < 10, qPrintable(QString::number(formed())));
    for (int j = 1; j < 20; ++j)
        QVERIFY(layout->itemAt(j)->widget()->y() > layout->itemAt(j - 1)->widget()->y());
}

// A batch begun while another one ends (a catalogue refresh arriving meanwhile): the end of
// the first places what it showed (until then out of view); the second holds its own entries
// back until it ends.
void TestGameList::batchBegunWhileOneEndsLeavesTheListPainted()
{
    m_content->resize(760, 800);
    m_content->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_content.get()));
    m_list->beginBatch();
    for (const char *title : {"Gamma", "Alfa", "Beta"})
        add(title, int(EntryState::NotDownloaded));
    // Runs the steps to their end but leaves out endBatch(), so the entries are shown and not yet
    // placed.
    while (m_list->batchEndStep()) {
    }
    // In creation order, so first[0] is Gamma, first[1] is Alfa and first[2] is Beta.
    const QList<ListElement *> first = m_list->elementsByCreation().mid(0, 3);
    for (ListElement *entry : first) {
        QVERIFY(entry->isVisible());
        // Visible already, but kept outside the content's area until the batch ends, so nothing is
        // painted in a wrong place.
        QVERIFY(!m_content->rect().intersects(entry->geometry()));
    }

    m_list->beginBatch();
    ListElement *late = add(QStringLiteral("Delta"), int(EntryState::NotDownloaded));
    // Closes the first batch only. The second is still open, so its entry stays hidden and stands
    // unsorted at the end.
    m_list->endBatch();
    QVERIFY(late->isHidden());
    QCOMPARE(layoutTitles(), QStringList({"Alfa", "Beta", "Gamma", "Delta"}));
    QVERIFY(first[1]->y() < first[2]->y() && first[2]->y() < first[0]->y());
    QVERIFY(m_content->rect().contains(first[0]->geometry()));

    while (m_list->batchEndStep()) {
    }
    m_list->endBatch();
    QVERIFY(late->isVisible());
    QCOMPARE(layoutTitles(), QStringList({"Alfa", "Beta", "Delta", "Gamma"}));
    // Once its own batch has ended, Delta takes its place between Beta and Gamma.
    QVERIFY(late->y() > first[2]->y() && late->y() < first[0]->y());
}

// While a large batch ends (a catalogue refresh with many new games) the entries already
// listed go on showing what happens to them: the list is never held from painting.
void TestGameList::listStaysPaintedWhileABatchEnds()
{
    ScrolledList scrolled;
    GameList &list = scrolled.list;
    // The title sorts ahead of every title added later, so this entry stays at the top and in view
    // throughout.
    ListElement *listed = list.element(list.addGameEntry(game(QStringLiteral("Aaa pierwsza")), std::nullopt));
    scrolled.area.show();
    QVERIFY(QTest::qWaitForWindowExposed(&scrolled.area));
    // The label looked for next is part of the form, which is built only once the entry has been
    // in view.
    QTRY_VERIFY(listed->hasForm());
    auto *status = listed->findChild<QLabel *>(QStringLiteral("statusText"));
    QVERIFY(status);
    int paints = 0;
    EventCounter counter(QEvent::Paint, &paints);
    status->installEventFilter(&counter);

    list.beginBatch();
    // Two slices, so that after the first one is shown the batch still has work left.
    for (int i = 0; i < 2 * GameList::batchShowSlice; ++i)
        list.addGameEntry(game(QStringLiteral("Gra %1").arg(i, 4, 10, QLatin1Char('0'))), std::nullopt);
    // Sorted, then a slice shown: the batch is half way through its end.
    while (list.batchEndStep() && std::none_of(list.elementsByCreation().cbegin() + 1,
                                                list.elementsByCreation().cend(),
                                                [](ListElement *e) { return e->isVisible(); })) {
        QCoreApplication::processEvents();
    }
    // Lets paints already due go by before the count is read, so that a higher count comes from
    // the state change that follows.
    QCoreApplication::processEvents();
    const int before = paints;
    listed->entry()->showState(EntryState::Downloading, 40);
    QTRY_VERIFY(paints > before);
    QCOMPARE(status->text(), listed->entry()->statusLine());

    // Finishes the remaining steps, so that endBatch() closes a batch whose entries are all sorted
    // and shown.
    while (list.batchEndStep())
        QCoreApplication::processEvents();
    list.endBatch();
}

void TestGameList::filter_data()
{
    QTest::addColumn<QString>("search");
    QTest::addColumn<QString>("group");
    QTest::addColumn<QStringList>("visible");

    // The titles the signed-in account owns, in creation order, as filter() below collects them.
    // "Gothic 3" is missing because it belongs to someone else.
    const QStringList own{"Wiedźmin 3", "Gothic",    "Gothic II", "Heroes", "Kroniki Myrtany",
                          "Zmierzch Bogów", "Sanitarium", "Bastion", "Ostatni", "Błędna",
                          "Bez Pliku"};
    QTest::newRow("all") << "" << "Wszystkie" << own;
    // The text may stand anywhere in the title. "Gothic 3" would match too, but its account keeps
    // it hidden.
    QTest::newRow("title part in other case") << "gOTH" << "Wszystkie" << QStringList{"Gothic", "Gothic II"};
    QTest::newRow("non-latin letters in other case") << "WIEDŹ" << "Wszystkie" << QStringList{"Wiedźmin 3"};
    QTest::newRow("no title matches") << "xyz" << "Wszystkie" << QStringList{};
    // Failed downloads belong to the downloads: they wait for the user there.
    QTest::newRow("downloading keeps paused, queued, checking and failed")
        << "" << "Pobierane"
        << QStringList{"Wiedźmin 3", "Gothic", "Sanitarium", "Bastion", "Błędna", "Bez Pliku"};
    // Installing goes with the downloaded games, just as both share the weight 300 in the order.
    QTest::newRow("downloaded keeps installing") << "" << "Pobrane" << QStringList{"Gothic II", "Heroes"};
    QTest::newRow("installed") << "" << "Zainstalowane" << QStringList{"Kroniki Myrtany"};
    QTest::newRow("not downloaded") << "" << "Nie pobrane" << QStringList{"Zmierzch Bogów"};
    QTest::newRow("group and title") << "gothic" << "Pobrane" << QStringList{"Gothic II"};
    // A group name the list does not know hides nothing, so only the account and the title still
    // decide.
    QTest::newRow("unknown group keeps every state") << "" << "Inne" << own;
}

void TestGameList::filter()
{
    QFETCH(QString, search);
    QFETCH(QString, group);
    QFETCH(QStringList, visible);

    add("Wiedźmin 3", int(EntryState::Downloading));
    add("Gothic", int(EntryState::Paused));
    add("Gothic II", int(EntryState::Downloaded));
    add("Heroes", int(EntryState::Installing));
    add("Kroniki Myrtany", int(EntryState::Installed));
    add("Zmierzch Bogów", int(EntryState::NotDownloaded));
    add("Gothic 3", -1, "inny@example.com");
    add("Sanitarium", int(EntryState::Queued));
    add("Bastion", int(EntryState::Checking));
    add("Ostatni", -1);
    // last() is "Ostatni", just added. Its line becomes "proszę czekać 24%", which belongs to no
    // group, so only the rows without a known group show it.
    m_list->elementsByCreation().last()->entry()->setStatus(24, "proszę czekać", true, false, true);
    add("Błędna", int(EntryState::Failed));
    add("Bez Pliku", int(EntryState::FetchFailed));

    // Start from entries all shown, so that the filter has to hide them.
    for (ListElement *entry : m_list->elementsByCreation())
        entry->show();
    const QStringList before = layoutTitles();
    m_list->filter(search, group);

    QStringList shown;
    for (ListElement *entry : m_list->elementsByCreation()) {
        if (!entry->isHidden())
            shown << entry->entry()->gameTitle();
    }
    QCOMPARE(shown, visible);
    QCOMPARE(layoutTitles(), before); // filtering never reorders
}

void TestGameList::filterComparesTranslatedTexts()
{
    FakeTranslator english;
    // Group names come from the context "MainWindow" and status words from "ListElement", so both
    // are needed for the two to meet.
    english.add("MainWindow", "Pobrane", "Downloaded");
    english.add("ListElement", "pobrano", "downloaded");
    english.add("ListElement", "instalowanie", "installing");
    // Installed before the entries are added, because a status line is put into words when the
    // state is shown.
    QVERIFY(QCoreApplication::installTranslator(&english));

    add("Gothic", int(EntryState::Downloaded));
    add("Heroes", int(EntryState::Installing));
    add("Bastion", int(EntryState::NotDownloaded));
    QCOMPARE(m_list->entriesByCreation().at(0)->statusLine(), QStringLiteral("downloaded"));

    m_list->filter("", "Downloaded");
    QList<bool> hidden;
    for (ListElement *entry : m_list->elementsByCreation())
        hidden << entry->isHidden();
    // By creation: the downloaded and the installing game stay, the one not downloaded is hidden.
    QCOMPARE(hidden, QList<bool>({false, false, true}));

    // The untranslated item text names no group any more.
    m_list->filter("", "Pobrane");
    // Under this catalogue "Pobrane" is an unknown name, and an unknown group keeps every state.
    for (ListElement *entry : m_list->elementsByCreation())
        QVERIFY(!entry->isHidden());

    // Signing in as someone else hides every entry of the first account.
    m_account = QStringLiteral("ktos@example.com");
    // The account is asked for again on each call of filter(), so the change of user takes effect
    // here.
    m_list->filter("", "Wszystkie");
    for (ListElement *entry : m_list->elementsByCreation())
        QVERIFY(entry->isHidden());
    QCoreApplication::removeTranslator(&english);
}

// In a scrolled list only the entries in view get their forms; scrolling through the whole
// list leaves forms on those in view and on no more than a few others.
// A filter typed while a large library is listed: at no moment of the batch, nor after it,
// does the list show a title that does not match, and nothing shows (and builds its form)
// before it is placed.
void TestGameList::filterHoldsThroughABatch()
{
    ScrolledList scrolled;
    GameList &list = scrolled.list;
    scrolled.area.show();
    QVERIFY(QTest::qWaitForWindowExposed(&scrolled.area));
    const QString search = QStringLiteral("gothic");
    const auto matches = [&search](const QString &title) {
        return title.contains(search, Qt::CaseInsensitive);
    };
    // Every entry shown matches. While entries are added nothing is shown; while the batch ends
    // they are shown (the list not painted) but none builds its form.
    enum Moment { Adding, Ending, Ended };
    // A failing QVERIFY leaves only this lambda, which is why the test asks currentTestFailed()
    // after the calls made inside the batch.
    const auto check = [&](Moment moment) {
        for (ListElement *entry : list.elementsByCreation()) {
            if (!entry->isHidden()) {
                QVERIFY2(matches(entry->entry()->gameTitle()), qPrintable(entry->entry()->gameTitle()));
                QVERIFY(moment != Adding);
            }
            if (moment != Ended)
                QVERIFY(!entry->hasForm());
        }
    };

    // More than one slice, so that the end of the batch has to show entries in more than one step
    // if the filter does not thin them out.
    constexpr int count = GameList::batchShowSlice + 300;
    const auto title = [](int i) {
        // Each seventh entry matches: 0, 7, 14 and so on are called "Gothic", the others "Gra".
        return (i % 7 == 0 ? QStringLiteral("Gothic %1") : QStringLiteral("Gra %1"))
            .arg(i, 4, 10, QLatin1Char('0'));
    };
    list.beginBatch();
    for (int i = 0; i < count / 2; ++i)
        list.addGameEntry(game(title(i)), std::nullopt);
    // Typed when half of the entries are in. The first half has to be filtered as it stands, and
    // the second half as it is added.
    list.filter(search, QStringLiteral("Wszystkie"));
    QCoreApplication::processEvents();
    check(Adding);
    if (QTest::currentTestFailed())
        return;
    for (int i = count / 2; i < count; ++i)
        list.addGameEntry(game(title(i)), std::nullopt);
    // An event waiting in the queue must not reveal the entries just added.
    QCoreApplication::processEvents();
    check(Adding);
    if (QTest::currentTestFailed())
        return;
    while (list.batchEndStep()) {
        QCoreApplication::processEvents();
        check(Ending);
        if (QTest::currentTestFailed())
            return;
    }
    list.endBatch();
    QCoreApplication::processEvents();
    check(Ended);

    QStringList shown;
    QStringList wanted;
    for (ListElement *entry : list.elementsByCreation()) {
        if (!entry->isHidden())
            shown << entry->entry()->gameTitle();
        if (matches(entry->entry()->gameTitle()))
            wanted << entry->entry()->gameTitle();
    }
    std::sort(shown.begin(), shown.end());
    std::sort(wanted.begin(), wanted.end());
    // Without a single match the comparison below would hold for two empty lists.
    QVERIFY(!wanted.isEmpty());
    QCOMPARE(shown, wanted);
    // Placed in order, one below the other; only those in view build their forms.
    QList<ListElement *> placed;
    for (int j = 0; j < scrolled.layout->count(); ++j) {
        auto *entry = qobject_cast<ListElement *>(scrolled.layout->itemAt(j)->widget());
        // Hidden entries get no place from the layout, so their positions say nothing.
        if (entry && !entry->isHidden())
            placed << entry;
    }
    for (int j = 1; j < placed.size(); ++j)
        QVERIFY(placed[j]->y() > placed[j - 1]->y());
    QTRY_VERIFY(placed.first()->hasForm());
    // The last match lies far below the area's 500 pixels and has not been painted.
    QVERIFY(!placed.last()->hasForm());

    // Outside a batch a new entry takes the filter too.
    ListElement *late = list.element(list.addGameEntry(game(QStringLiteral("Inna gra")), std::nullopt));
    // "Inna gra" does not contain the search text still in force.
    QVERIFY(late->isHidden());
    list.filter(QString(), QStringLiteral("Wszystkie"));
    QVERIFY(late->isVisible());
}

void TestGameList::formsOnlyForEntriesInView()
{
    ScrolledList scrolled;
    QScrollArea &area = scrolled.area;
    QVBoxLayout *layout = scrolled.layout;
    GameList &list = scrolled.list;
    constexpr int count = 300;
    list.beginBatch();
    for (int i = 0; i < count; ++i)
        list.addGameEntry(game(QStringLiteral("Gra %1").arg(i, 3, 10, QLatin1Char('0'))), std::nullopt);
    list.endBatch();
    area.show();
    QVERIFY(QTest::qWaitForWindowExposed(&area));

    const QList<ListElement *> entries = list.elementsByCreation();
    // A widget scrolled wholly out of the area, or hidden, has an empty visible region; one that
    // shows by a single row counts as in view.
    const auto inView = [](ListElement *entry) { return !entry->visibleRegion().isEmpty(); };
    const auto formed = [&entries] {
        return std::count_if(entries.cbegin(), entries.cend(),
                             [](ListElement *entry) { return entry->hasForm(); });
    };
    // Before any scrolling this holds both ways: entries in view have a form and the others have
    // none.
    QTRY_VERIFY(std::all_of(entries.cbegin(), entries.cend(), [&](ListElement *entry) {
        return entry->hasForm() == inView(entry);
    }));
    QVERIFY(formed() > 0);
    QVERIFY(formed() < 10);
    auto *top = entries.first();
    QCOMPARE(top->findChild<QLabel *>(QStringLiteral("statusText"))->text(), top->entry()->statusLine());

    // Down the whole list a page at a time, each page painted.
    QScrollBar *bar = area.verticalScrollBar();
    while (bar->value() < bar->maximum()) {
        // setValue() stops at the maximum, so the loop ends even when the last page is shorter.
        bar->setValue(bar->value() + bar->pageStep());
        // Only one way here, since entries scrolled out of view may keep their forms for a while.
        QTRY_VERIFY(std::all_of(entries.cbegin(), entries.cend(), [&](ListElement *entry) {
            return !inView(entry) || entry->hasForm();
        }));
        // The limit is allowed to be passed by about what one view holds, as an entry in view
        // needs its form whatever the count.
        QVERIFY2(formed() <= GameList::paintedFormLimit + 10, qPrintable(QString::number(formed())));
    }
    QCoreApplication::processEvents();
    // The first entry has been out of view the longest, and by now its form has been dropped.
    QVERIFY(!top->hasForm());
    QVERIFY(entries.last()->hasForm());
    QVERIFY(formed() <= GameList::paintedFormLimit + 10);

    // A form asked for stays, in view or not.
    top->form();
    // Scrolls to the middle, to the top and to the end, so that other entries are painted and
    // forms are dropped again.
    bar->setValue(bar->maximum() / 2);
    QTRY_VERIFY(list.paintedFormCount() > 0);
    bar->setValue(0);
    bar->setValue(bar->maximum());
    QCoreApplication::processEvents();
    // Still there after the scrolling, unlike the form this entry had got by being painted, which
    // was gone at the end of the first run.
    QVERIFY(top->hasForm());
}

// Entries scrolled into view build their forms; the list (thousands of entries in the window)
// is not laid out again for each of them.
void TestGameList::formsBuiltTogetherLayOutTheListOnce()
{
    ScrolledList scrolled;
    GameList &list = scrolled.list;
    list.beginBatch();
    for (int i = 0; i < 300; ++i)
        list.addGameEntry(game(QStringLiteral("Gra %1").arg(i, 3, 10, QLatin1Char('0'))), std::nullopt);
    list.endBatch();
    scrolled.area.show();
    QVERIFY(QTest::qWaitForWindowExposed(&scrolled.area));
    const QList<ListElement *> entries = list.elementsByCreation();
    const auto formed = [&entries] {
        return std::count_if(entries.cbegin(), entries.cend(),
                             [](ListElement *entry) { return entry->hasForm(); });
    };
    QTRY_VERIFY(formed() > 0);
    // Lets the layout passes caused by the first forms finish, so that they are not counted below.
    QTest::qWait(50);

    const auto before = formed();
    scrolled.layout->passes = 0;
    QScrollBar *bar = scrolled.area.verticalScrollBar();
    bar->setValue(bar->maximum() / 2);
    // Waits for at least three new forms, since with a single one a pass per form could not be
    // told from a shared pass.
    QTRY_VERIFY(formed() >= before + 3);
    QTest::qWait(50);
    const auto built = formed() - before;
    // Building forms may lay out the list, but one pass for each form would make the two numbers
    // equal and fail here.
    QVERIFY2(scrolled.layout->passes < built,
             qPrintable(QStringLiteral("%1 passes for %2 forms").arg(scrolled.layout->passes).arg(built)));
}

// Clearing a filter shows every entry it hid; the list is laid out once for all of them, not
// once for each (thousands of entries). They come back placed in order, one below the other.
void TestGameList::clearedFilterLaysOutTheListOnce()
{
    ScrolledList scrolled;
    GameList &list = scrolled.list;
    list.beginBatch();
    for (int i = 0; i < 200; ++i)
        list.addGameEntry(game(QStringLiteral("Gra %1").arg(i, 3, 10, QLatin1Char('0'))), std::nullopt);
    list.endBatch();
    scrolled.area.show();
    QVERIFY(QTest::qWaitForWindowExposed(&scrolled.area));
    // No title contains this text, so every entry is hidden and clearing the filter has all 200 to
    // bring back.
    list.filter(QStringLiteral("brak takiej gry"), QStringLiteral("Wszystkie"));
    QCoreApplication::processEvents();
    const QList<ListElement *> entries = list.elementsByCreation();
    QVERIFY(std::all_of(entries.cbegin(), entries.cend(), [](ListElement *e) { return e->isHidden(); }));

    // Reset after the events above, so only the passes made by clearing the filter count.
    scrolled.layout->passes = 0;
    list.filter(QString(), QStringLiteral("Wszystkie"));
    QVERIFY2(scrolled.layout->passes <= 2, qPrintable(QString::number(scrolled.layout->passes)));
    QVERIFY(std::all_of(entries.cbegin(), entries.cend(), [](ListElement *e) { return e->isVisible(); }));
    // No events are handled since the filter was cleared, so the entries must already have been
    // placed when filter() returned.
    for (qsizetype j = 1; j < entries.size(); ++j)
        QVERIFY(entries[j]->y() > entries[j - 1]->y());
}

QTEST_MAIN(TestGameList)
#include "tst_gamelist.moc"
