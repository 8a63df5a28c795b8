/*
 * Checks the library's sort order and its status texts. Random lists are built as LiteralItem,
 * converted by toItems for LibraryOrder, and compared with literalSortPosition and
 * literalSortList, which act as the reference. LibraryOrder answers in indices into the list it
 * was given, so reordered turns its result back into entries before titles are compared. The
 * status, filter and speed tests instead compare fixed tables of Polish texts with expected
 * values. The random generators have fixed seeds, so a failing round comes back on the next run.
 */
#include "library/libraryfilter.h"
#include "library/libraryorder.h"
#include "library/librarystatus.h"
#include "torrent/torrentdisplay.h"
#include "literalorder.h"

#include <QRandomGenerator>
#include <QtTest>

#include <numeric>
#include <random>

using LibraryOrder::Item;

namespace {

// Keeps the sequence of the list, so index k in a LibraryOrder result means list[k] on the
// caller's side too.
std::vector<Item> toItems(const std::vector<LiteralItem> &list)
{
    std::vector<Item> items;
    for (const LiteralItem &x : list)
        items.push_back({x.title, x.weight, x.creationIndex});
    return items;
}

// order[k] is the index in list of the entry that goes to place k: order {2, 0, 1} on A, B, C
// gives C, A, B. Each index must lie inside list, as nothing checks it here.
std::vector<LiteralItem> reordered(const std::vector<LiteralItem> &list, const std::vector<int> &order)
{
    std::vector<LiteralItem> result;
    for (int i : order)
        result.push_back(list[i]);
    return result;
}

QStringList titlesOf(const std::vector<LiteralItem> &list)
{
    QStringList titles;
    for (const LiteralItem &x : list)
        titles << x.title;
    return titles;
}

// A list in a random layout order, creation indices 0..n-1.
std::vector<LiteralItem> randomList(QRandomGenerator &random, int n, const QStringList &titlePool,
                                    const QList<int> &weightPool)
{
    std::vector<LiteralItem> list;
    // Both pools need at least one element once n is above 0, because an index is drawn from each
    // for every entry.
    for (int i = 0; i < n; ++i) {
        list.push_back({titlePool[random.bounded(int(titlePool.size()))],
                        weightPool[random.bounded(int(weightPool.size()))], i});
    }
    // A Fisher-Yates shuffle: each entry from the end down swaps with one at or before it. The
    // creation index travels with its entry, so afterwards the place in the list and the creation
    // index generally differ, and a mix-up of the two shows.
    for (int i = n - 1; i > 0; --i)
        std::swap(list[i], list[random.bounded(i + 1)]);
    return list;
}

QStringList manyTitles(QRandomGenerator &random, int count)
{
    // Both "dragon" and "Dragon", a digit and words with Polish letters are included, so that
    // letter case and characters beyond ASCII affect the comparisons.
    static const QStringList words{"Gothic", "Wiedźmin", "Zmierzch", "Bastion", "dragon", "Dragon",
                                   "Kroniki", "Age", "of", "Żelaza", "Myrtany", "2", "III", "łowca"};
    QStringList titles;
    for (int i = 0; i < count; ++i) {
        QStringList parts;
        // Draws one to three words, since bounded(3) gives 0 to 2. Titles can repeat within the
        // pool as well, so count is an upper limit on the number of different titles.
        for (int w = 1 + random.bounded(3); w > 0; --w)
            parts << words[random.bounded(int(words.size()))];
        titles << parts.join(' ');
    }
    return titles;
}

} // namespace

class TestLibraryOrder : public QObject {
    Q_OBJECT

private slots:
    void sameOrderAsDefinition_data();
    void sameOrderAsDefinition();
    void sameOrderOverSuccessiveTicks();
    void smallListGroupsByWeightThenTitle();
    void equalTitlesAndWeightsEndUpAdjacent();
    void titlesCompareCaseSensitively();
    void longestOrderedRun();
    void statusWords_data();
    void statusWords();
    void weights_data();
    void weights();
    void lineWeights_data();
    void lineWeights();
    void selectedGroup_data();
    void selectedGroup();
    void speedAndTimeText_data();
    void speedAndTimeText();
};

// When titleCount is below size, some titles must repeat: 12 entries drawn from 3 titles put at
// least one title in the list four times or more.
void TestLibraryOrder::sameOrderAsDefinition_data()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("titleCount");
    QTest::addColumn<QList<int>>("weights");

    const QList<int> groups{100, 200, 300, 400};
    QTest::newRow("empty") << 0 << 1 << groups;
    QTest::newRow("one") << 1 << 1 << groups;
    QTest::newRow("two equal") << 2 << 1 << groups;
    QTest::newRow("few, many duplicates") << 12 << 3 << groups;
    QTest::newRow("99 entries") << 99 << 40 << groups;
    QTest::newRow("100 entries") << 100 << 60 << groups;
    QTest::newRow("groups overlap by rank") << 350 << 200 << groups;
    // With a single weight only the titles and the treatment of ties can decide the order.
    QTest::newRow("one group") << 200 << 150 << QList<int>{100};
    // Neighbouring keys make the one-step shift of the duplicated own title decide.
    QTest::newRow("adjacent weights") << 60 << 20 << QList<int>{0, 1, 2, 3};
    // Four titles and three weights allow at most 12 different pairs, so 40 entries must contain
    // some that match in both title and weight.
    QTest::newRow("adjacent weights, all duplicates") << 40 << 4 << QList<int>{0, 1, 2};
}

void TestLibraryOrder::sameOrderAsDefinition()
{
    QFETCH(int, size);
    QFETCH(int, titleCount);
    QFETCH(QList<int>, weights);

    // The seed depends on the row, so rows get different lists that stay the same from run to run:
    // "99 entries" uses 99 * 7919 + 40 = 784021.
    QRandomGenerator random(size * 7919 + titleCount);
    for (int round = 0; round < 20; ++round) {
        const QStringList pool = manyTitles(random, titleCount);
        const std::vector<LiteralItem> list = randomList(random, size, pool, weights);

        const std::vector<int> positions = LibraryOrder::sortPositions(toItems(list));
        // Positions are indexed by place in the list, while the reference looks an entry up by
        // creation index, hence the translation through list[k].
        for (int k = 0; k < size; ++k)
            QCOMPARE(positions[k], literalSortPosition(list, list[k].creationIndex));

        // literalSortList works in place, so it gets a copy and list stays as input for the other
        // side. The comparison is by title, so two entries with the same title may trade places
        // unnoticed here; sameOrderOverSuccessiveTicks compares the entries themselves.
        std::vector<LiteralItem> expected = list;
        literalSortList(expected);
        QCOMPARE(titlesOf(reordered(list, LibraryOrder::sortedOrder(toItems(list)))),
                 titlesOf(expected));
    }
}

void TestLibraryOrder::sameOrderOverSuccessiveTicks()
{
    // The moves start from the order the previous tick left, so both must agree tick
    // after tick while states change.
    QRandomGenerator random(42);
    const QList<int> groups{100, 200, 300, 400};
    std::vector<LiteralItem> fast = randomList(random, 250, manyTitles(random, 120), groups);
    std::vector<LiteralItem> literal = fast;
    for (int tick = 0; tick < 15; ++tick) {
        // One tick changes up to ten entries. The same entry may be drawn twice, in which case the
        // later weight counts, or may draw the weight it already has.
        for (int change = 0; change < 10; ++change) {
            const int creation = random.bounded(int(fast.size()));
            const int weight = groups[random.bounded(int(groups.size()))];
            // The entry is found by creation index rather than by place, so both lists receive the
            // same change wherever the entry stands.
            for (auto *list : {&fast, &literal}) {
                for (LiteralItem &x : *list) {
                    if (x.creationIndex == creation)
                        x.weight = weight;
                }
            }
        }
        fast = reordered(fast, LibraryOrder::sortedOrder(toItems(fast)));
        literalSortList(literal);
        // Creation indices are unique, so this also demands that entries equal in title and weight
        // land in the same sequence on both sides.
        for (std::size_t k = 0; k < fast.size(); ++k)
            QCOMPARE(fast[k].creationIndex, literal[k].creationIndex);
    }
}

// Each weight occurs twice, with its two entries apart in the input. The expected result is four
// pairs by rising weight, each sorted by title: Bastion and Wiedźmin (100), Gothic and Kroniki
// (200), Age and Myrtany (300), Dragon and Zmierzch (400).
void TestLibraryOrder::smallListGroupsByWeightThenTitle()
{
    const std::vector<LiteralItem> list{
        {"Zmierzch", 400, 0}, {"Gothic", 200, 1},  {"Bastion", 100, 2},  {"Age", 300, 3},
        {"Wiedźmin", 100, 4}, {"Kroniki", 200, 5}, {"Dragon", 400, 6},   {"Myrtany", 300, 7},
    };
    const std::vector<int> order = LibraryOrder::sortedOrder(toItems(list));
    QCOMPARE(titlesOf(reordered(list, order)),
             QStringList({"Bastion", "Wiedźmin", "Gothic", "Kroniki", "Age", "Myrtany", "Dragon",
                          "Zmierzch"}));
}

void TestLibraryOrder::equalTitlesAndWeightsEndUpAdjacent()
{
    const std::vector<LiteralItem> list{
        {"Gothic", 100, 0}, {"Age", 100, 1}, {"Zmierzch", 100, 2}, {"Gothic", 100, 3},
    };
    const std::vector<Item> items = toItems(list);
    const std::vector<int> positions = LibraryOrder::sortPositions(items);
    // Entries 0 and 3 match in title and weight, so they must get one shared position although two
    // others stand between them.
    QCOMPARE(positions[0], positions[3]);
    QCOMPARE(titlesOf(reordered(list, LibraryOrder::sortedOrder(items))),
             QStringList({"Age", "Gothic", "Gothic", "Zmierzch"}));
}

// Comparison goes by character code: "B" (0x42) comes before "a" (0x61), and "Ż" (U+017B) after
// both. A locale-aware or case-blind comparison would put "alpha" first.
void TestLibraryOrder::titlesCompareCaseSensitively()
{
    const std::vector<LiteralItem> list{{"alpha", 100, 0}, {"Beta", 100, 1}, {"Żuk", 100, 2}};
    QCOMPARE(titlesOf(reordered(list, LibraryOrder::sortedOrder(toItems(list)))),
             QStringList({"Beta", "alpha", "Żuk"}));
}

void TestLibraryOrder::longestOrderedRun()
{
    // The entries left in place must already be in order, and as many as possible.
    QRandomGenerator random(3);
    for (int n : {0, 1, 2, 7, 40}) {
        for (int round = 0; round < 30; ++round) {
            std::vector<int> order(n);
            std::iota(order.begin(), order.end(), 0);
            // Up to three swaps leave the list nearly sorted. The check on n keeps an empty list
            // from being indexed.
            for (int swaps = random.bounded(4); swaps > 0 && n > 1; --swaps)
                std::swap(order[random.bounded(n)], order[random.bounded(n)]);
            // Rounds 0, 5, 10 and so on are shuffled completely, so that long moves are covered as
            // well.
            if (round % 5 == 0)
                std::shuffle(order.begin(), order.end(), std::mt19937(round));

            const std::vector<bool> stays = LibraryOrder::longestOrderedRun(order);
            int kept = 0;
            int last = -1;
            for (int j = 0; j < n; ++j) {
                if (!stays[j])
                    continue;
                // The kept entries need not be neighbours, but their values must rise strictly.
                // Starting last at -1 lets the value 0 be kept.
                QVERIFY(order[j] > last);
                last = order[j];
                ++kept;
            }
            // A plain quadratic search gives the length to expect. For {2, 0, 1} best becomes {1,
            // 1, 2}, so two entries, 0 and 1, can stay.
            std::vector<int> best(n, 1); // longest ascending run ending at j
            int longest = 0;
            for (int j = 0; j < n; ++j) {
                for (int i = 0; i < j; ++i) {
                    if (order[i] < order[j])
                        best[j] = std::max(best[j], best[i] + 1);
                }
                longest = std::max(longest, best[j]);
            }
            // Only the count is compared, because several choices can be equally long: in {1, 0}
            // either entry may stay.
            QCOMPARE(kept, longest);
        }
    }
}

void TestLibraryOrder::statusWords_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("word");

    QTest::newRow("downloading with percentage") << "pobieranie 45%" << "pobieranie";
    QTest::newRow("checking keeps both words") << "sprawdzanie danych 7%" << "sprawdzanie danych";
    QTest::newRow("paused") << "pauza 100%" << "pauza";
    // Known texts of several words must survive whole; cutting at the first blank would leave just
    // "nie" and lose the group.
    QTest::newRow("not downloaded stays whole") << "nie pobrano" << "nie pobrano";
    QTest::newRow("queued stays whole") << "w kolejce" << "w kolejce";
    QTest::newRow("failed with percentage") << "błąd 3%" << "błąd";
    QTest::newRow("torrent file not fetched stays whole") << "plik gry niedostępny"
                                                          << "plik gry niedostępny";
    QTest::newRow("one word") << "zainstalowano" << "zainstalowano";
    // A text the table does not know is cut at its first blank.
    QTest::newRow("form's initial text is cut") << "proszę czekać" << "proszę";
    QTest::newRow("empty") << "" << "";
}

void TestLibraryOrder::statusWords()
{
    QFETCH(QString, line);
    QFETCH(QString, word);
    QCOMPARE(StatusTable().statusWord(line), word);
}

void TestLibraryOrder::weights_data()
{
    QTest::addColumn<QString>("word");
    QTest::addColumn<int>("weight");

    for (const char *text : {"pobieranie", "pauza", "allokowanie", "sprawdzanie danych", "w kolejce"})
        QTest::newRow(text) << QString::fromUtf8(text) << 100;
    QTest::newRow("zainstalowano") << "zainstalowano" << 200;
    QTest::newRow("instalowanie") << "instalowanie" << 300;
    // "pobrano" and "instalowanie" share weight 300, so these two states sort as one group.
    QTest::newRow("pobrano") << "pobrano" << 300;
    QTest::newRow("nie pobrano") << "nie pobrano" << 400;
    QTest::newRow("błąd") << "błąd" << 100;
    QTest::newRow("plik gry niedostępny") << "plik gry niedostępny" << 100;
    QTest::newRow("unknown text sorts with the downloads") << "proszę" << 100;
    QTest::newRow("letter case matters") << "Pobrano" << 100;
}

void TestLibraryOrder::weights()
{
    QFETCH(QString, word);
    QFETCH(int, weight);
    QCOMPARE(StatusTable().weight(word), weight);
}

void TestLibraryOrder::lineWeights_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<int>("weight");

    QTest::newRow("downloading") << "pobieranie 45%" << 100;
    QTest::newRow("checking") << "sprawdzanie danych 3%" << 100;
    QTest::newRow("queued") << "w kolejce" << 100;
    QTest::newRow("installed") << "zainstalowano" << 200;
    QTest::newRow("downloaded") << "pobrano" << 300;
    QTest::newRow("installing") << "instalowanie" << 300;
    QTest::newRow("not downloaded") << "nie pobrano" << 400;
    QTest::newRow("not downloaded with a number") << "nie pobrano 5%" << 400;
    QTest::newRow("form's initial text") << "proszę czekać" << 100;
    QTest::newRow("failed") << "błąd 12%" << 100;
    QTest::newRow("torrent file not fetched") << "plik gry niedostępny" << 100;
}

void TestLibraryOrder::lineWeights()
{
    QFETCH(QString, line);
    QFETCH(int, weight);
    const StatusTable table;
    QCOMPARE(table.lineWeight(line), weight);
    // lineWeight must agree with taking the word first and weighing it afterwards, so the two
    // routes cannot drift apart.
    QCOMPARE(table.lineWeight(line), table.weight(table.statusWord(line)));
}

void TestLibraryOrder::selectedGroup_data()
{
    QTest::addColumn<QString>("item");
    QTest::addColumn<int>("group");

    // Groups are stored as int, so the column and the comparison need nothing from the enum type.
    QTest::newRow("all") << "Wszystkie" << int(StatusGroup::None);
    QTest::newRow("downloaded") << "Pobrane" << int(StatusGroup::Downloaded);
    QTest::newRow("installed") << "Zainstalowane" << int(StatusGroup::Installed);
    QTest::newRow("downloading") << "Pobierane" << int(StatusGroup::Downloading);
    QTest::newRow("not downloaded") << "Nie pobrane" << int(StatusGroup::NotDownloaded);
    QTest::newRow("unknown item keeps every entry") << "Inne" << int(StatusGroup::None);
    QTest::newRow("letter case matters") << "pobrane" << int(StatusGroup::None);
}

void TestLibraryOrder::selectedGroup()
{
    QFETCH(QString, item);
    QFETCH(int, group);
    QCOMPARE(int(LibraryFilter::selectedGroup(item)), group);
}

void TestLibraryOrder::speedAndTimeText_data()
{
    QTest::addColumn<qint64>("rate");
    QTest::addColumn<QString>("line");
    // 1000000 / 1024 is 976.56, shown as 976.6. The 1800000000 bytes left divide into exactly 1800
    // seconds, and the text expected for that is 0:29:59.
    QTest::newRow("with the time left") << qint64(1000000) << "976.6 kB/s 0:29:59";
    QTest::newRow("no rate, no time: ends in a blank") << qint64(0) << "0.0 kB/s ";
}

void TestLibraryOrder::speedAndTimeText()
{
    QFETCH(qint64, rate);
    QFETCH(QString, line);
    // Both amounts need 64 bits or come close to it: 3600000000 is above the largest signed 32-bit
    // value, 2147483647.
    const qint64 wanted = 3600000000, done = 1800000000;
    // The leading :: is needed because the test slot of the same name hides the free function
    // inside this class.
    QCOMPARE(::speedAndTimeText(TorrentDisplay::speed(rate), TorrentDisplay::remainingTime(wanted, done, rate)),
             line);
}

// The guiless main creates only a QCoreApplication, so these tests need no display. The moc file
// is included because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestLibraryOrder)
#include "tst_libraryorder.moc"
