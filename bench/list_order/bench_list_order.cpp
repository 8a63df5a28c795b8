// One refresh tick's list work at 1000 (or more) entries: a round of setStatus over every entry and
// sortList, side by side with the order worked out step by step as defined
// (literalsortlist.h). Both lists get the same titles, states and changes; after every
// tick they must show the same order.
//
//   bench_list_order [entries=1000] [ticks=200] [literal ticks=4, -1 for none]

#include "benchfigure.h"
#include "library/gameentry.h"
#include "library/gamelist.h"
#include "library/listelement.h"
#include "literalsortlist.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QRandomGenerator>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <numeric>
#include <vector>

namespace {

// Used both as the user of every record and as the answer of the list's account provider, so
// records and list agree on the account.
const QString account = QStringLiteral("gracz@example.com");
// Divisor for the share-of-a-tick figures. The label of the last figure spells out 500 ms, so the
// two have to change together.
constexpr double tickMs = 500.0;

// Joins a random first word, second word and suffix. There are at most 28 * 24 * 14 = 9408
// combinations, so a run with 10,000 entries repeats titles even without the deliberate copies.
QStringList gameTitles(QRandomGenerator &random, int count)
{
    static const QStringList first{
        "Wiedźmin",  "Kroniki",  "Zmierzch",  "Ostatni",   "Żelazny",   "Królestwo", "Legenda",
        "Twierdza",  "Czarna",   "Wyprawa",   "Cienie",    "Łowcy",     "Sokół",     "Dragon",
        "Age of",    "Empire",   "Shadow",    "Knights of", "Star",     "Dark",      "Heroes of",
        "Realm of",  "Pirates",  "Tactical",  "Farming",   "Euro Truck", "City",     "Total"};
    static const QStringList second{
        "Myrtany",  "Bogów",    "Bastion",  "Wilk",     "Smoków",   "Mroku",     "Północy",
        "Róża",     "Wonders",  "Empires",  "Legends",  "Tactics",  "Racing",    "Simulator",
        "Tycoon",   "Might",    "Chronicles", "Quest",  "Kingdoms", "Commander", "Frontier",
        "Siege",    "Warfare",  "Odyssey"};
    static const QStringList suffix{"",    "",    "",   "",   " 2",           " 3",
                                    " II", " III", ": Gold Edition", ": Edycja Kolekcjonerska",
                                    ": Dziki Gon", " - Complete", " Remastered", ": Przebudzenie"};
    QStringList titles;
    for (int i = 0; i < count; ++i) {
        // Some games come twice (an edition of the same title, a second purchase).
        if (i > 0 && random.bounded(100) < 3) {
            // The list holds exactly i titles here, so the index is in range. The i > 0 test keeps
            // the first round from choosing out of an empty list.
            titles << titles[random.bounded(i)];
            continue;
        }
        titles << first[random.bounded(int(first.size()))] + ' '
                      + second[random.bounded(int(second.size()))]
                      + suffix[random.bounded(int(suffix.size()))];
    }
    return titles;
}

// Compares one draw from 0 to 99 with rising limits, so each state's share is the distance to the
// limit before it: 15 % Downloaded (55 to 69), 20 % Downloading (70 to 89), and 2 % Installing for
// the 98 and 99 left over. The tests depend on their order.
EntryState randomState(QRandomGenerator &random)
{
    const int r = random.bounded(100);
    if (r < 40) return EntryState::NotDownloaded;
    if (r < 55) return EntryState::Installed;
    if (r < 70) return EntryState::Downloaded;
    if (r < 90) return EntryState::Downloading;
    if (r < 95) return EntryState::Paused;
    if (r < 97) return EntryState::Queued;
    if (r < 98) return EntryState::Checking;
    return EntryState::Installing;
}

// The state both lists are fed from, kept outside the widgets. The position in the vector is the
// entry's creation index, and progress stays between 0 and 99 from one tick to the next.
struct Game {
    EntryState state;
    int progress;
};

// One list as the main window holds it: entries in a layout inside a scroll area.
struct List {
    QScrollArea area;
    // The scroll area takes ownership of content in the constructor, and content owns the layout
    // and the spacer. Members are destroyed in reverse order, so games goes before area deletes
    // the widgets it was given.
    QWidget *content = new QWidget;
    QVBoxLayout *layout = new QVBoxLayout(content);
    QWidget *spacer = new QWidget(content);
    std::unique_ptr<GameList> games;
    std::vector<Literal::StatusWidgets> literalWidgets;

    List()
    {
        layout->addWidget(spacer);
        area.setWidget(content);
        area.setWidgetResizable(true);
        area.resize(775, 600);
        // Created in the body, once the spacer is in the layout and content sits in the scroll
        // area.
        games = std::make_unique<GameList>(content, layout, spacer);
        games->setAccountEmailProvider([] { return account; });
    }

    // Translates the widgets' order in the layout into indices, because the two lists hold
    // different objects and pointers could not be compared. Two games with the same title keep
    // different indices, so a swap between them counts as a difference too.
    std::vector<int> order() const
    {
        std::vector<int> indices;
        for (int j = 0; j < layout->count(); ++j) {
            // The spacer is in the same layout; it is no ListElement, so the cast yields null and
            // it is skipped.
            if (auto *entry = qobject_cast<ListElement *>(layout->itemAt(j)->widget()))
                indices.push_back(games->gameEntries().value(entry->entry()));
        }
        return indices;
    }
};

// The refresh loop's round: every entry gets its status again, downloads advance.
// literal: setStatus as defined instead of the entry's own.
void statusRound(List &list, const std::vector<Game> &games, bool literal)
{
    // Creation order, not display order: games[i] belongs to the i-th entry created, however often
    // the list has been sorted since.
    const QList<GameEntry *> entries = list.games->entriesByCreation();
    // Filled in the first literal round and kept, so the widget lookup is paid once. It falls into
    // tick 0, whose figures are kept apart.
    if (literal && list.literalWidgets.empty()) {
        for (ListElement *entry : list.games->elementsByCreation())
            list.literalWidgets.emplace_back(entry);
    }
    for (int i = 0; i < entries.size(); ++i) {
        const EntryDisplay display = entryDisplay(games[i].state);
        // A state without a percentage gets 0, whatever progress its game still carries.
        const int progress = display.showPercent ? games[i].progress : 0;
        if (literal) {
            // Writes straight to the labels. Literal::sortList reads its weights back from the
            // status label, so this has to come before the sort of the same tick.
            list.literalWidgets[i].setStatus(progress, Literal::tr(display.statusText),
                                             display.showPercent, display.highlight, display.busy);
            entries[i]->setActionButton(Literal::tr(display.actionText), display.actionEnabled);
            entries[i]->setCancelVisible(display.cancelVisible);
        } else {
            entries[i]->showState(games[i].state, games[i].progress);
        }
        // Done for both lists alike, so it weighs equally on both timings. Entry 61, for example,
        // shows 161 kB/s, 1 min.
        if (games[i].state == EntryState::Downloading)
            entries[i]->setSpeedText(QStringLiteral("%1 kB/s, %2 min").arg(100 + i).arg(i % 60));
    }
}

// Changes the shared games once per tick. A download gains 0 to 2 points.
void advance(std::vector<Game> &games, QRandomGenerator &random)
{
    for (Game &game : games) {
        // The addition sits behind the state test, so only downloading games move or use up a
        // random number. A game at 99 that draws 1 reaches 100 and becomes Downloaded with
        // progress 0.
        if (game.state == EntryState::Downloading && (game.progress += random.bounded(3)) >= 100) {
            game.state = EntryState::Downloaded;
            game.progress = 0;
        }
    }
    // Now and then the user starts, pauses or installs something.
    for (int n = random.bounded(3); n > 0; --n) {
        // The same game may be drawn twice, and its new state may equal the old one, so a tick
        // changes at most two games this way.
        Game &game = games[random.bounded(int(games.size()))];
        game.state = randomState(random);
        game.progress = random.bounded(100);
    }
}

// One sample per tick in each vector, in milliseconds. The same index means the same tick, which
// total() relies on.
struct Figures {
    std::vector<double> status, sort, events;

    static double mean(const std::vector<double> &v)
    {
        // A row without ticks, such as the literal ones when that list is off, gives 0 instead of
        // dividing by zero.
        return v.empty() ? 0 : std::accumulate(v.begin(), v.end(), 0.0) / double(v.size());
    }
    // Takes a copy because it sorts. Picks the nearest rank without interpolation: for 199 samples
    // and p = 0.95, 0.95 * 198 + 0.5 = 188.6 gives index 188.
    static double percentile(std::vector<double> v, double p)
    {
        if (v.empty())
            return 0;
        std::sort(v.begin(), v.end());
        return v[std::min(v.size() - 1, std::size_t(p * double(v.size() - 1) + 0.5))];
    }
    // Adds up tick by tick, since the median or p95 of the sums can't be had from those of the
    // parts.
    std::vector<double> total() const
    {
        std::vector<double> sum(status.size());
        for (std::size_t i = 0; i < sum.size(); ++i)
            sum[i] = status[i] + sort[i];
        return sum;
    }
    void print(const char *name) const
    {
        const std::vector<double> total = this->total();
        // The columns follow the header line printed in main; a new or moved column has to change
        // in both.
        std::printf("%-40s %5zu %9.3f %9.3f %9.3f %9.3f %9.3f %8.3f%% %9.3f\n", name, total.size(),
                    mean(status), mean(sort), mean(total), percentile(total, 0.5),
                    percentile(total, 0.95), 100.0 * mean(total) / tickMs, mean(events));
        if (qEnvironmentVariableIsSet("BENCH_DETAIL"))
            std::printf("    p95 setStatus %.3f sortList %.3f; max setStatus %.3f sortList %.3f\n",
                        percentile(status, 0.95), percentile(sort, 0.95), percentile(status, 1),
                        percentile(sort, 1));
    }
};

double elapsedMs(QElapsedTimer &timer)
{
    return double(timer.nsecsElapsed()) / 1e6;
}

} // namespace

// Fills two lists from the same titles, then per tick advances the games once, runs both lists
// over them and compares their orders. The literal list drops out after its last tick; the fast
// one goes on alone.
int main(int argc, char *argv[])
{
    // Has to be set before QApplication, which loads the platform plugin. Offscreen needs no
    // display; a platform chosen by the caller is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QT_LOGGING_RULES", "default.debug=false");
    // Line buffering shows each result as it comes, even when the output goes to a pipe.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    QApplication app(argc, argv);
    // atoi gives 0 for text that is no number, which becomes 1. At least one game is needed, as
    // advance draws an index below the size.
    const int count = argc > 1 ? std::max(1, atoi(argv[1])) : 1000;
    const int ticks = argc > 2 ? std::max(1, atoi(argv[2])) : 200;
    // -1: no literal list (its setStatus builds every entry's form, too much for 10,000).
    const int literalTicks = argc > 3 ? std::max(-1, atoi(argv[3])) : 4;

    // A fixed seed repeats the same draws in every run. Titles are drawn before the states, so
    // changing gameTitles also shifts the states.
    QRandomGenerator random(20240601);
    const QStringList titles = gameTitles(random, count);
    std::vector<Game> games;
    for (int i = 0; i < count; ++i)
        games.push_back({randomState(random), random.bounded(100)});

    List fast;
    List literal;
    QElapsedTimer timer;
    for (List *list : {&fast, &literal}) {
        if (list == &literal && literalTicks < 0)
            continue;
        timer.start();
        // As the window lists a library: one batch, ordered when it ends.
        list->games->beginBatch();
        for (const QString &title : titles) {
            GameRecord record;
            record.gameTitle = title;
            record.user = account;
            record.torrentUrl = "http://127.0.0.1:1/" + title + ".torrent";
            list->games->addGameEntry(record, std::nullopt);
        }
        // Each call does a part of the closing work; endBatch follows once a call returns false.
        while (list->games->batchEndStep()) {
        }
        list->games->endBatch();
        list->area.show();
        std::printf("%d entries listed in %.0f ms (one batch)\n", count,
                    elapsedMs(timer));
    }
    // Handles the events left from filling and showing the lists, so they don't count towards tick
    // 0.
    QCoreApplication::processEvents();

    Figures fastFigures, fastFirst, literalFigures, literalFirst, literalLinearFigures;
    int mismatches = 0;
    // literal: setStatus and sortList as defined; linearSearch: find "the first
    // occurrence" by walking the lists, as a list's indexOf does.
    auto tick = [&](List &list, Figures &figures, bool literal, bool linearSearch) {
        timer.restart();
        statusRound(list, games, literal);
        figures.status.push_back(elapsedMs(timer));
        timer.restart();
        if (literal)
            Literal::sortList(list.layout, list.spacer, list.games->elementsByCreation(), linearSearch);
        else
            list.games->sortList();
        figures.sort.push_back(elapsedMs(timer));
        timer.restart();
        // Leaves no pending layout or painting to slow down the next measurement.
        QCoreApplication::processEvents();
        figures.events.push_back(elapsedMs(timer));
    };

    // Tick 0 changes every entry's state at once; it is shown apart. The literal list
    // follows the same ticks up to literalTicks, the last of them searching linearly.
    for (int t = 0; t < ticks; ++t) {
        advance(games, random);
        tick(fast, t == 0 ? fastFirst : fastFigures, false, false);
        // With 4, ticks 0 to 4 run on the literal list; with -1 even tick 0 is skipped.
        if (t > literalTicks)
            continue;
        // With 4, ticks 1 to 3 use binary search and tick 4 the linear one. For 0 or 1 there is no
        // linear tick, which would otherwise take the place of the first tick or the only ordinary
        // one.
        const bool linear = t == literalTicks && t > 1;
        tick(literal, t == 0 ? literalFirst : linear ? literalLinearFigures : literalFigures, true,
             linear);
        if (fast.order() != literal.order()) {
            ++mismatches;
            std::printf("tick %d: the orders differ\n", t);
        }
    }

    std::printf("\nper tick, ms (tick period %.0f ms)\n", tickMs);
    std::printf("%-40s %5s %9s %9s %9s %9s %9s %9s %9s\n", "", "ticks", "setStatus", "sortList",
                "total", "median", "p95", "of tick", "events");
    fastFigures.print("this implementation");
    literalFigures.print("literal");
    literalLinearFigures.print("literal, linear first-occurrence search");
    std::printf("first tick, every entry changes state:\n");
    fastFirst.print("this implementation");
    literalFirst.print("literal");
    std::printf("\n'events' is the event processing after the tick (layout, painting), not part "
                "of the tick's list work.\n");
    std::printf("orders compared after %d ticks: %s\n", std::min(ticks, literalTicks + 1),
                mismatches ? "DIFFERENT" : "identical");

    const QString entries = QString::number(count);
    // Tick 0 is not in this mean. A mean of 2.5 ms gives 100 * 2.5 / 500 = 0.5 %.
    BenchFigure::below(QStringLiteral("a tick's setStatus + sortList, %1 entries (mean, share of 500 ms)")
                           .arg(entries),
                       100.0 * Figures::mean(fastFigures.total()) / tickMs, 1.0, 3, " %");
    BenchFigure::shown(QStringLiteral("first tick, every entry changes state"),
                       BenchFigure::number(Figures::mean(fastFirst.total()), 0, " ms"));
    BenchFigure::holds(QStringLiteral("same order as worked out step by step"),
                       mismatches == 0, mismatches ? QStringLiteral("different") : QStringLiteral("identical"),
                       QStringLiteral("identical"));
    // Only a difference in order sets the exit code; the timings don't.
    return mismatches ? 1 : 0;
}
