// Sign-in with a large catalogue against the local demo shop over TLS: the time from the click
// on the sign-in button until every game is listed and the list is in order, the longest the
// event loop went without turning meanwhile (gaps between the ticks of a 10 ms timer), how
// many sign-in requests went out; the longest gap of the same probe over the whole first
// sign-in as the user sees it, from the window's appearance until the library is saved (with
// the most processor time the window's thread spent in one gap, for a busy machine); then the
// client's memory and threads with all entries shown (covers loaded) and its CPU while idle.
// Run inside a loopback-only namespace (the shop takes the client's fixed shop port):
//   tools/in-loopback-netns.sh build/bench/signin/bench_signin [sizes=10,1000,10000] [rounds=3]
//       [managers=100] [idle seconds=20] [listing limit seconds=180]
// For each size two catalogues: the shop's bulk games (reply already in title order) and the
// same number of games in random order; sizes above 1000 run one round. The smallest size is
// the baseline for the thread count. Last, a probe of what a network manager per entry would
// cost in threads. QT_QPA_PLATFORM=xcb with a DISPLAY (Xvfb) measures with real painting.

#include "benchfigure.h"
#include "benchloop.h"
#include "benchshop.h"
#include "demoshop.h"
#include "isolatedhome.h"

#include "library/gamelist.h"
#include "library/listelement.h"
#include "shop/entryrequests.h"
#include "mainwindow/mainwindow.h"
#include "settings/settingsstore.h"
#include "shop/shopaddress.h"
#include "shop/shoprequest.h"
#include "tlstrust.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QLayout>
#include <QLineEdit>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <QDateTime>
#include <QEventLoop>
#include <QFileInfo>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>
#include <cstdio>
#include <ctime>
#include <malloc.h>
#include <vector>

namespace {

// The client writes every reply body to the debug output; a terminal would add its own cost.
void dropMessage(QtMsgType type, const QMessageLogContext &, const QString &text)
{
    if (type != QtDebugMsg && type != QtInfoMsg)
        std::fprintf(stderr, "%s\n", qPrintable(text));
}

struct ProcessFigures {
    long rssKb = 0;
    long peakRssKb = 0;
    int threads = 0;
};

ProcessFigures processFigures()
{
    ProcessFigures figures;
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return figures;
    const QList<QByteArray> lines = status.readAll().split('\n');
    for (const QByteArray &line : lines) {
        const QList<QByteArray> parts = line.simplified().split(' ');
        if (parts.size() < 2)
            continue;
        if (parts[0] == "VmRSS:")
            figures.rssKb = parts[1].toLong();
        else if (parts[0] == "VmHWM:")
            figures.peakRssKb = parts[1].toLong();
        else if (parts[0] == "Threads:")
            figures.threads = parts[1].toInt();
    }
    return figures;
}

QStringList threadNames()
{
    QStringList names;
    const QStringList tasks = QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &task : tasks) {
        QFile comm(QStringLiteral("/proc/self/task/") + task + QStringLiteral("/comm"));
        if (comm.open(QIODevice::ReadOnly))
            names << QString::fromUtf8(comm.readAll()).trimmed();
    }
    names.sort();
    return names;
}

// The entries in the order the list shows them.
QList<ListElement *> shownOrder(MainWindow &window)
{
    QList<ListElement *> order;
    auto *content = window.findChild<QWidget *>(QStringLiteral("scrollAreaWidgetContents_2"));
    QLayout *layout = content->layout();
    for (int i = 0; i < layout->count(); ++i) {
        if (auto *entry = qobject_cast<ListElement *>(layout->itemAt(i)->widget()))
            order << entry;
    }
    return order;
}

// Every entry shows the same state here, so the library order is the title order.
bool inTitleOrder(const QList<ListElement *> &order)
{
    for (qsizetype i = 1; i < order.size(); ++i) {
        if (order[i - 1]->entry()->gameTitle() > order[i]->entry()->gameTitle())
            return false;
    }
    return true;
}

template <typename Condition>
bool waitUntil(Condition condition, int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    while (!condition()) {
        if (clock.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

double cpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

// Whether the settings file holds a library of a given size, looked at on a thread of its own:
// reading a file of megabytes on the window's thread would add to the gaps being measured.
class SavedLibraryWatch {
public:
    SavedLibraryWatch(const QString &file, int games)
        : m_thread([this, file, games] {
              const QByteArray size = "\nsize=" + QByteArray::number(games) + "\n";
              QDateTime seen;
              while (!m_stop.load()) {
                  const QFileInfo info(file);
                  if (info.exists() && info.lastModified() != seen) {
                      seen = info.lastModified();
                      QFile settings(file);
                      if (settings.open(QIODevice::ReadOnly) && settings.readAll().contains(size)) {
                          m_saved.store(true);
                          return;
                      }
                  }
                  std::this_thread::sleep_for(std::chrono::milliseconds(20));
              }
          })
    {
    }
    ~SavedLibraryWatch()
    {
        m_stop.store(true);
        m_thread.join();
    }
    bool saved() const { return m_saved.load(); }

private:
    std::atomic<bool> m_saved{false};
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

struct Round {
    double replyMs = 0;    // click -> the reply is being read ("Autoryzuje")
    double listedMs = 0;   // click -> all entries listed
    int ticks = 0;         // list sorts after that until the list is in order
    double orderedMs = 0;  // click -> in order (the sorts' own time only, not their period)
    double stallMs = 0;    // longest gap between timer ticks from the click until in order
    // The same from the window's appearance until the library is saved (first sign-in), and
    // when that gap ended, counted from the appearance.
    double wholeStallMs = 0;
    double wholeStallAtMs = 0;
    double wholeBusyMs = 0;   // the most processor time the window's thread spent in one gap
    double savedMs = 0;    // click -> the settings file holds every game
    int requests = 0;      // sign-in requests sent meanwhile
    int listed = 0;        // entries built (fewer than the games when listing timed out)
    bool complete = true;  // all listed within the limit
    // With everything shown (measureShown only)
    double kbPerEntry = -1;
    int threadsBefore = 0;
    int threadsShown = 0;
    double idleCpuPercent = -1;
};

int idleSeconds = 20;
int listingLimitSeconds = 180;

// The list is sorted again by the status refresh every 500 ms; here the sorts follow each other.
constexpr int refreshPeriodMs = 500;
constexpr int maxTicks = 200;

Round signInOnce(int games, bool measureShown)
{
    QTemporaryDir work;
    QDir::setCurrent(work.path());
    QFile::remove(SettingsStore().fileName());

    Round round;
    SavedLibraryWatch saved(SettingsStore().fileName(), games);
    auto *window = new MainWindow;
    BenchLoop::StallProbe whole;
    window->show();
    whole.start();
    auto *console = window->findChild<QPlainTextEdit *>(QStringLiteral("console"));
    waitUntil([console] { return console->toPlainText().contains(QStringLiteral("banner")); }, 30000);
    const ProcessFigures idle = processFigures();
    const int requestsBefore = console->toPlainText().count(QStringLiteral("Wysylam post na"));

    QElapsedTimer clock;
    BenchLoop::StallProbe stalls;
    QObject::connect(console, &QPlainTextEdit::textChanged, window, [&] {
        if (round.replyMs == 0 && console->toPlainText().endsWith(QStringLiteral("Autoryzuje")))
            round.replyMs = clock.nsecsElapsed() / 1e6;
    });
    window->findChild<QLineEdit *>(QStringLiteral("mLogin"))->setText(DemoShop::email);
    window->findChild<QLineEdit *>(QStringLiteral("mPass"))->setText(DemoShop::password);
    clock.start();
    stalls.start();
    window->findChild<QPushButton *>(QStringLiteral("logBtn"))->click();

    GameList *list = window->gameList();
    // Listed: every entry built and none left to build (built in slices, they show at the end).
    round.complete = waitUntil([&] {
        return list->entriesByCreation().size() == games && !window->isBuildingLibrary();
    }, listingLimitSeconds * 1000);
    round.listedMs = clock.nsecsElapsed() / 1e6;
    round.listed = int(list->entriesByCreation().size());
    double sorting = 0;
    while (!inTitleOrder(shownOrder(*window)) && round.ticks < maxTicks) {
        QElapsedTimer sort;
        sort.start();
        list->sortList();
        sorting += sort.nsecsElapsed() / 1e6;
        ++round.ticks;
    }
    round.orderedMs = round.listedMs + sorting;
    round.stallMs = stalls.stop();
    // On to the first save of the whole library (the save timer's period after sign-in).
    if (!waitUntil([&saved] { return saved.saved(); }, 60000))
        std::printf("  the library was not saved within 60 s\n");
    round.savedMs = clock.nsecsElapsed() / 1e6;
    round.wholeStallMs = whole.stop();
    round.wholeStallAtMs = whole.longestEndedAtMs();
    round.wholeBusyMs = whole.longestBusyMs();
    for (const BenchLoop::StallProbe::Gap &gap : whole.longGaps())
        std::printf("    gap of %.0f ms (%.0f ms of it busy), ending %.0f ms after the window"
                    " appeared\n", gap.ms, gap.busyMs, gap.endedAtMs);
    round.requests = console->toPlainText().count(QStringLiteral("Wysylam post na")) - requestsBefore;
    if (round.ticks >= maxTicks)
        round.ticks = -1;
    if (!round.complete) {
        std::printf("  not all listed after %d s: %d of %d entries built\n", listingLimitSeconds,
                    round.listed, games);
        measureShown = false;
    }

    if (measureShown) {
        const ProcessFigures listed = processFigures();
        const QList<ListElement *> all = list->elementsByCreation();
        std::printf("  listed and ordered: RSS %ld KB, entries with their form built: %ld\n",
                    listed.rssKb, long(std::count_if(all.cbegin(), all.cend(), [](ListElement *e) {
                        return e->hasForm();
                    })));
        // All entries on screen with their covers.
        const QList<ListElement *> entries = list->elementsByCreation();
        const auto *requests = window->findChild<EntryRequests *>();
        QElapsedTimer covers;
        covers.start();
        waitUntil([&entries, requests] {
            return std::none_of(entries.cbegin(), entries.cend(), [requests](ListElement *e) {
                return requests->isCoverLoading(e->entry());
            });
        }, 120000);
        const double coversMs = covers.nsecsElapsed() / 1e6;
        QElapsedTimer settle;
        settle.start();
        waitUntil([&settle] { return settle.elapsed() >= 1000; }, 2000);
        const ProcessFigures shown = processFigures();
        const auto formed = std::count_if(entries.cbegin(), entries.cend(),
                                          [](ListElement *e) { return e->hasForm(); });
        malloc_trim(0);
        std::printf("  entries with their form built: %ld; RSS with the heap trimmed %ld KB\n",
                    long(formed), processFigures().rssKb);
        std::printf("  RSS before sign-in %ld KB, all listed %ld KB, covers loaded (%.0f ms later) %ld KB,"
                    " peak %ld KB: %.0f KB per entry\n",
                    idle.rssKb, listed.rssKb, coversMs, shown.rssKb, shown.peakRssKb,
                    double(shown.rssKb - idle.rssKb) / games);
        std::printf("  threads before sign-in %d, with the list shown %d: %s\n", idle.threads,
                    shown.threads, qPrintable(threadNames().join(QStringLiteral(", "))));
        round.kbPerEntry = double(shown.rssKb - idle.rssKb) / games;
        round.threadsBefore = idle.threads;
        round.threadsShown = shown.threads;

        // Idle: the window left alone with the list shown; its own timers keep running.
        if (idleSeconds > 0) {
            QEventLoop loop;
            QTimer::singleShot(idleSeconds * 1000, &loop, &QEventLoop::quit);
            const double cpuBefore = cpuMs();
            QElapsedTimer wall;
            wall.start();
            loop.exec();
            round.idleCpuPercent = 100 * (cpuMs() - cpuBefore) / double(wall.elapsed());
            std::printf("  idle for %d s with the list shown: CPU %.2f %% of one core\n",
                        idleSeconds, round.idleCpuPercent);
        }
    }
    delete window;
    QDir::setCurrent(QDir::tempPath());
    return round;
}

// Medians of the rounds; memory and threads of the first.
Round runVariant(const char *name, int games, int rounds, bool measureShown)
{
    Round first;
    std::printf("%s, %d games:\n", name, games);
    std::vector<double> reply;
    std::vector<double> listed;
    std::vector<double> ordered;
    std::vector<double> stalls;
    std::vector<double> wholeStalls;
    std::vector<double> wholeBusy;
    int requests = 0;
    bool complete = true;
    for (int r = 0; r < rounds; ++r) {
        const Round round = signInOnce(games, measureShown && r == 0);
        if (r == 0)
            first = round;
        reply.push_back(round.replyMs);
        listed.push_back(round.listedMs);
        ordered.push_back(round.orderedMs);
        stalls.push_back(round.stallMs);
        wholeStalls.push_back(round.wholeStallMs);
        wholeBusy.push_back(round.wholeBusyMs);
        requests = std::max(requests, round.requests);
        complete = complete && round.complete;
        std::printf("  round %d: reply read after %.0f ms, all listed after %.0f ms, in order after"
                    " %d more sorts (%.0f ms of sorting; %d ms apart in the client); longest stall"
                    " %.0f ms; %d sign-in requests\n",
                    r + 1, round.replyMs, round.listedMs, round.ticks,
                    round.orderedMs - round.listedMs, refreshPeriodMs, round.stallMs, round.requests);
        std::printf("  round %d: library saved %.0f ms after the click; longest stall from the"
                    " window's appearance until then %.0f ms, ending %.0f ms after it appeared;"
                    " most processor time in one gap %.0f ms\n",
                    r + 1, round.savedMs, round.wholeStallMs, round.wholeStallAtMs,
                    round.wholeBusyMs);
    }
    std::printf("  median: reply %.0f ms, listed %.0f ms (merge %.0f ms), sorted %.0f ms\n",
                median(reply), median(listed), median(listed) - median(reply), median(ordered));
    Round medians = first;
    medians.replyMs = median(reply);
    medians.listedMs = median(listed);
    medians.orderedMs = complete ? median(ordered) : -1;
    medians.stallMs = *std::max_element(stalls.begin(), stalls.end());
    medians.wholeStallMs = *std::max_element(wholeStalls.begin(), wholeStalls.end());
    medians.wholeBusyMs = *std::max_element(wholeBusy.begin(), wholeBusy.end());
    medians.requests = requests;
    medians.complete = complete;
    return medians;
}

void printFigures(const char *variant, int games, const Round &round)
{
    const QString name = QStringLiteral("%1 games %2").arg(games).arg(QString::fromUtf8(variant));
    BenchFigure::atMost(name + QStringLiteral(": reply read to listed and ordered (median)"),
                        round.complete ? round.orderedMs - round.replyMs : -1,
                        games <= 1000 ? 500 : 3000, 0, " ms");
    BenchFigure::atMost(name + QStringLiteral(": longest event-loop stall, click to ordered"),
                        round.stallMs, 100, 0, " ms");
    BenchFigure::atMost(name + QStringLiteral(": longest event-loop stall, window shown to library saved"),
                        round.wholeStallMs, 100, 0, " ms");
    // The same without the time the window's thread waited for a processor (a busy machine).
    BenchFigure::shown(name + QStringLiteral(": most processor time in one event-loop gap, window"
                                             " shown to library saved"),
                       BenchFigure::number(round.wholeBusyMs, 0, " ms"));
    BenchFigure::atMost(name + QStringLiteral(": sign-in requests sent"), round.requests, 1, 0);
}

// What one network access manager per entry would cost: each makes one request.
void managerProbe(int managers)
{
    const int before = processFigures().threads;
    std::vector<QNetworkAccessManager *> owned;
    int finished = 0;
    QObject context;
    for (int i = 0; i < managers; ++i) {
        auto *manager = new QNetworkAccessManager;
        owned.push_back(manager);
        ShopRequest::get(manager, ShopAddress::shopBaseUrl() + QStringLiteral("/images/covers/bulk.png"),
                         &context, [&finished](QNetworkReply *) { ++finished; });
    }
    waitUntil([&] { return finished == managers; }, 120000);
    const int during = processFigures().threads;
    for (QNetworkAccessManager *manager : owned)
        delete manager;
    std::printf("%d network managers, one request each: threads %d -> %d (%+d)\n", managers,
                before, during, during - before);
}

} // namespace

int main(int argc, char *argv[])
{
    // Line by line: a run cut short still shows how far it came.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    IsolatedHome home;
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/corvane-bus");
    // Offscreen unless a platform is named (xcb under Xvfb paints as a desktop does).
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    installTrustedCertificates();
    qInstallMessageHandler(dropMessage);
    const QStringList args = QCoreApplication::arguments();
    QList<int> sizes;
    for (const QString &size : (args.size() > 1 ? args[1] : QStringLiteral("10,1000,10000"))
                                   .split(QLatin1Char(','), Qt::SkipEmptyParts))
        sizes << size.toInt();
    std::sort(sizes.begin(), sizes.end());
    const int rounds = args.size() > 2 ? args[2].toInt() : 3;
    const int managers = args.size() > 3 ? args[3].toInt() : 100;
    if (args.size() > 4)
        idleSeconds = args[4].toInt();
    if (args.size() > 5)
        listingLimitSeconds = args[5].toInt();

    QTemporaryDir root;
    DemoShop shop;
    QString error;
    if (!shop.setUp(root.filePath(QStringLiteral("shop")), &error) || !shop.start(&error)) {
        std::fprintf(stderr, "demo shop: %s\n", qPrintable(error));
        return 1;
    }

    int baselineThreads = -1;
    for (const int games : sizes) {
        const int sizeRounds = games > 1000 ? 1 : rounds;
        QJsonObject bulk = DemoShop::account(DemoShop::email, DemoShop::password, 1001, {},
                                             DemoShop::demoLimits());
        bulk.insert(QStringLiteral("bulk_games"), games);
        shop.writeAccounts({bulk});
        const Round bulkRound = runVariant("bulk games (reply in title order)", games, sizeRounds, true);

        // The same number of games, listed by the shop in random order.
        BenchShop::writeGamesInRandomOrder(shop, games);
        const Round randomRound = runVariant("games in random order", games, sizeRounds, false);
        shop.restoreDefaults();

        if (baselineThreads < 0) {
            baselineThreads = bulkRound.threadsShown;
            if (sizes.size() > 1) {
                BenchFigure::shown(QStringLiteral("%1 games: threads before sign-in, with the list shown").arg(games),
                                   QStringLiteral("%1, %2").arg(bulkRound.threadsBefore).arg(bulkRound.threadsShown));
                continue;
            }
        }
        printFigures("in title order", games, bulkRound);
        printFigures("in random order", games, randomRound);
        BenchFigure::atMost(QStringLiteral("%1 games: memory per entry, covers loaded").arg(games),
                            bulkRound.kbPerEntry, 60, 0, " KB");
        // No more threads than with the smallest library, give or take a few.
        BenchFigure::atMost(QStringLiteral("%1 games: threads with the list shown (%2 with %3 games)")
                                .arg(games).arg(baselineThreads).arg(sizes.first()),
                            bulkRound.threadsShown, baselineThreads + 3, 0);
        BenchFigure::shown(QStringLiteral("%1 games: CPU while idle %2 s, share of one core")
                               .arg(games).arg(idleSeconds),
                           BenchFigure::number(bulkRound.idleCpuPercent, 2, " %"));
    }

    if (managers > 0)
        managerProbe(managers);
    shop.stop();
    return 0;
}
