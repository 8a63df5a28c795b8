/*
 * Sets values on a GameEntry and checks what the entry reports and what the widgets of its
 * ListElement display. ShownEntry joins the two, and formWidget and shown look up widgets by
 * object name, building the form if there is none yet. The entry holds the state, so a form can be
 * dropped and built again without losing anything, and several tests depend on when that first
 * build happens. Translators and URL handlers apply to the whole process, so the tests that
 * install them also take them off again.
 */
#include "faketranslator.h"
#include "library/gameentry.h"
#include "library/listelement.h"
#include "shop/entryrequests.h"

#include <QDesktopServices>
#include <QLabel>
#include <QMovie>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

namespace {

// A game entry with the widget that shows it.
struct ShownEntry : GameEntry {
    // As a member, the view is constructed after the GameEntry base and destroyed before it, so
    // the entry it points to outlives it.
    ListElement view{this};
};

// Asking for a widget has a side effect: form() builds the form when there is none. Checks that no
// form exists must therefore come before the first call. A wrong name or type ends the whole run
// through qFatal, so callers use the result without a null check.
template <typename T = QWidget>
T *formWidget(ShownEntry &entry, const char *name)
{
    T *widget = entry.view.form()->findChild<T *>(QLatin1String(name));
    if (!widget)
        qFatal("entry has no %s", name);
    return widget;
}

// isVisibleTo tells whether the widget would be visible if the view were shown. isVisible would be
// false throughout, since most tests never show the view.
bool shown(ShownEntry &entry, const char *name)
{
    return formWidget(entry, name)->isVisibleTo(&entry.view);
}

} // namespace

// Stands in for the desktop's URL handling. QDesktopServices calls the handler by method name, so
// open has to stay a slot that takes a QUrl.
class UrlCatcher : public QObject {
    Q_OBJECT
public:
    QList<QUrl> urls;
public slots:
    void open(const QUrl &url) { urls << url; }
};

class TestListElement : public QObject {
    Q_OBJECT

private slots:
    void displayStates_data();
    void displayStates();
    void setStatusPatterns_data();
    void setStatusPatterns();
    void setStatusSignalsOnceAndKeepsProgressWhileHidden();
    void sortStatusTextFollowsTheCatalogue();
    void targetPlatform_data();
    void targetPlatform();
    void updatePlatformInfo_data();
    void updatePlatformInfo();
    void httpModeSwitchesSections();
    void savePathGivesTheHttpLocation();
    void buttonsForwardTheirPresses();
    void gamePageOpensOnlyWebAddresses_data();
    void gamePageOpensOnlyWebAddresses();
    void serverTextIsPlainText();
    void busyIndicatorAnimatesOnlyWhenSeen();
    void languageChangeKeepsWhatWasSet();
    void sameStateShownAgainRestoresWhatElseChanged();
    void formIsBuiltWhenNeededAndShowsWhatWasSet();
    void paintedEntryBuildsItsForm();
};

void TestListElement::displayStates_data()
{
    QTest::addColumn<int>("state"); // -1: the form's initial state
    QTest::addColumn<int>("progress");
    QTest::addColumn<QString>("statusLine");
    QTest::addColumn<bool>("barShown");
    QTest::addColumn<QString>("colour");
    QTest::addColumn<bool>("busy");
    QTest::addColumn<QString>("action");
    QTest::addColumn<bool>("actionEnabled");
    QTest::addColumn<bool>("cancelShown");

    // An entry without any state still displays something: a bar at 24, the busy indicator, and
    // both buttons available.
    QTest::newRow("initial") << -1 << 24 << "proszę czekać" << true << "#94b802" << true
                             << "prosze czekać" << true << true;
    // States without a percentage expect progress 0. As the test first sets 99, this also shows
    // that the bar's value is replaced even though the bar is hidden.
    QTest::newRow("not downloaded") << int(EntryState::NotDownloaded) << 0 << "nie pobrano" << false
                                    << "#ff6601" << false << "pobierz" << true << false;
    QTest::newRow("queued") << int(EntryState::Queued) << 0 << "w kolejce" << false << "#adc941"
                            << false << "proszę czekać" << false << true;
    QTest::newRow("checking") << int(EntryState::Checking) << 37 << "sprawdzanie danych 37%" << true
                              << "#adc941" << false << "proszę czekać" << false << true;
    QTest::newRow("downloading") << int(EntryState::Downloading) << 45 << "pobieranie 45%" << true
                                 << "#adc941" << false << "pauza" << true << true;
    QTest::newRow("paused") << int(EntryState::Paused) << 80 << "pauza 80%" << true << "#adc941"
                            << false << "wznów" << true << true;
    QTest::newRow("downloaded") << int(EntryState::Downloaded) << 0 << "pobrano" << false
                                << "#adc941" << false << "instaluj" << true << false;
    // The one state here that leaves the user nothing to press: the action button is disabled and
    // cancel is hidden.
    QTest::newRow("installing") << int(EntryState::Installing) << 0 << "instalowanie" << false
                                << "#ff6601" << true << "proszę czekać" << false << false;
    QTest::newRow("installed") << int(EntryState::Installed) << 0 << "zainstalowano" << false
                               << "#adc941" << false << "uruchom" << true << false;
    // Differs from "paused" only in its text and colour: the bar stays, and the same button
    // resumes.
    QTest::newRow("failed") << int(EntryState::Failed) << 12 << "błąd 12%" << true << "#ff6601"
                            << false << "wznów" << true << true;
    // There is no progress to show without the torrent file, so the bar is hidden and the button
    // offers a new try instead of resuming.
    QTest::newRow("torrent file not fetched") << int(EntryState::FetchFailed) << 0
                                              << "plik gry niedostępny" << false << "#ff6601"
                                              << false << "ponów" << true << true;
    QTest::newRow("game does not fit") << int(EntryState::NoSpace) << 25 << "brak miejsca 25%" << true
                                       << "#ff6601" << false << "wznów" << true << true;
}

void TestListElement::displayStates()
{
    QFETCH(int, state);
    QFETCH(int, progress);
    QFETCH(QString, statusLine);
    QFETCH(bool, barShown);
    QFETCH(QString, colour);
    QFETCH(bool, busy);
    QFETCH(QString, action);
    QFETCH(bool, actionEnabled);
    QFETCH(bool, cancelShown);

    ShownEntry entry;
    // Start from a different state, so that each row shows what its state sets.
    if (state >= 0) {
        // Checking at 99 shows the bar and cancel and disables the action button. A state that
        // forgot to set one of these would keep the value from here and fail its row.
        entry.showState(EntryState::Checking, 99);
        entry.showState(EntryState(state), progress);
    }

    QCOMPARE(entry.statusLine(), statusLine);
    QCOMPARE(formWidget<QProgressBar>(entry, "progressBar")->value(), progress);
    QCOMPARE(shown(entry, "progressBar"), barShown);
    // The label beside the bar appears and disappears together with it.
    QCOMPARE(shown(entry, "statusLabel"), barShown);
    // The colour exists only inside the style sheet text, so the whole sheet is printed on failure
    // to show which colour was there.
    QVERIFY2(formWidget(entry, "statusText")->styleSheet().contains(colour),
             qPrintable(formWidget(entry, "statusText")->styleSheet()));
    QCOMPARE(shown(entry, "preloader"), busy);
    QCOMPARE(entry.actionButtonText(), action);
    QCOMPARE(formWidget(entry, "pushButton")->isEnabled(), actionEnabled);
    QCOMPARE(shown(entry, "cancelAndDeleteBtn"), cancelShown);
    if (state >= 0)
        QCOMPARE(entry.entryState(), std::optional<EntryState>(EntryState(state)));
    else
        QVERIFY(!entry.entryState());
    // A status set by hand is no display state.
    entry.setStatus(1, QStringLiteral("plik 1/3"), false, false, false);
    // Setting a status directly clears the remembered state, whatever row came before. Code that
    // reads entryState() must therefore cope with an empty optional.
    QVERIFY(!entry.entryState());
}

void TestListElement::setStatusPatterns_data()
{
    QTest::addColumn<int>("progress");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("showPercent");
    QTest::addColumn<QString>("line");

    QTest::newRow("with percentage") << 45 << "pobieranie" << true << "pobieranie 45%";
    QTest::newRow("zero percent") << 0 << "pauza" << true << "pauza 0%";
    QTest::newRow("without percentage") << 45 << "pobrano" << false << "pobrano";
    // Chained arg() calls would damage this text: putting it into "%1 %2%" gives "gra %2 %1 %2%",
    // and the next call would then replace the %1 that belongs to the text. Both values have to be
    // filled in at once.
    QTest::newRow("placeholders in the text stay text") << 7 << "gra %2 %1" << true << "gra %2 %1 7%";
    QTest::newRow("markup stays text") << 3 << "<b>x</b>" << false << "<b>x</b>";
}

void TestListElement::setStatusPatterns()
{
    QFETCH(int, progress);
    QFETCH(QString, text);
    QFETCH(bool, showPercent);
    QFETCH(QString, line);

    ShownEntry entry;
    // The fourth argument selects the colour, #ff6601 when true and #adc941 when false, and the
    // fifth the busy indicator. Neither matters for the texts compared here.
    entry.setStatus(progress, text, showPercent, false, false);
    QCOMPARE(entry.statusLine(), line);
    QCOMPARE(shown(entry, "progressBar"), showPercent);
    QCOMPARE(shown(entry, "statusLabel"), showPercent);
}

void TestListElement::setStatusSignalsOnceAndKeepsProgressWhileHidden()
{
    ShownEntry entry;
    QSignalSpy changed(&entry, &GameEntry::statusChanged);
    // The percentage is off, so the bar is hidden, yet it must still take the value 63. One call
    // changes text, colour and progress but may send only one signal.
    entry.setStatus(63, QStringLiteral("pobrano"), false, true, false);
    QCOMPARE(changed.count(), 1);
    QCOMPARE(formWidget<QProgressBar>(entry, "progressBar")->value(), 63);
    QVERIFY(formWidget(entry, "statusText")->styleSheet().contains("#ff6601"));

    entry.setStatus(64, QStringLiteral("pobieranie"), true, false, false);
    QCOMPARE(changed.count(), 2);
    QVERIFY(formWidget(entry, "statusText")->styleSheet().contains("#adc941"));
}

void TestListElement::sortStatusTextFollowsTheCatalogue()
{
    FakeTranslator english;
    english.add("ListElement", "nie pobrano", "not downloaded");
    english.add("ListElement", "w kolejce", "in queue");
    english.add("ListElement", "pobieranie", "downloading");
    // The patterns that join word and percentage are looked up in the catalogue like the words, so
    // the fake one supplies them too.
    english.add("ListElement", "%1 %2%", "%1 %2%");
    english.add("ListElement", "%1", "%1");
    QVERIFY(QCoreApplication::installTranslator(&english));

    // The texts sorted by must be in the language displayed. Were they compared with the Polish
    // words only, "in queue" would count as unknown and be cut to "in".
    ShownEntry entry;
    entry.showState(EntryState::NotDownloaded);
    QCOMPARE(entry.statusLine(), QStringLiteral("not downloaded"));
    QCOMPARE(entry.sortStatusText(), QStringLiteral("not downloaded"));
    entry.showState(EntryState::Queued);
    QCOMPARE(entry.sortStatusText(), QStringLiteral("in queue"));
    entry.showState(EntryState::Downloading, 12);
    QCOMPARE(entry.statusLine(), QStringLiteral("downloading 12%"));
    // The percentage is removed from the translated line in the same way as from the Polish one.
    QCOMPARE(entry.sortStatusText(), QStringLiteral("downloading"));

    QCoreApplication::removeTranslator(&english);
    // With the catalogue gone, "not downloaded" is no known status any more and is cut at its
    // first blank. This shows that the translated words are not remembered past the language they
    // belong to.
    entry.setStatus(0, QStringLiteral("not downloaded"), false, true, false);
    QCOMPARE(entry.sortStatusText(), QStringLiteral("not"));
}

// Platform 1 stands for macOS and 0 for Windows. The rule is a case-sensitive "MAC" at the start,
// after any leading blanks or tabs, and nothing particular has to follow it, as "\tMACX" shows.
void TestListElement::targetPlatform_data()
{
    QTest::addColumn<QString>("regPath");
    QTest::addColumn<int>("platform");

    QTest::newRow("MAC") << "MAC/Applications/Gra.app" << 1;
    QTest::newRow("two blanks then MAC") << "  MAC/Gra.app" << 1;
    QTest::newRow("tab then MAC") << "\tMACX" << 1;
    QTest::newRow("lower case mac") << "mac/Gra.app" << 0;
    QTest::newRow("Mac") << "Mac/Gra.app" << 0;
    QTest::newRow("MAC not at the start") << "HKEY_LOCAL_MACHINE\\SOFTWARE\\MAC" << 0;
    // "HKEY_LOCAL_MACHINE" itself contains "MAC", so searching anywhere in the path would take
    // ordinary registry paths for macOS games.
    QTest::newRow("registry") << "HKEY_LOCAL_MACHINE\\SOFTWARE\\Gra" << 0;
    QTest::newRow("empty") << "" << 0;
}

void TestListElement::targetPlatform()
{
    QFETCH(QString, regPath);
    QFETCH(int, platform);

    ShownEntry entry;
    entry.setRegPath(regPath);
    QCOMPARE(entry.targetPlatform(), 0); // decided when listed, not by the setter
    entry.decideTargetPlatform();
    QCOMPARE(entry.targetPlatform(), platform);
}

// The notice replaces the buttons only when the check is on and the platforms differ. Either
// condition alone leaves the buttons in place.
void TestListElement::updatePlatformInfo_data()
{
    QTest::addColumn<QString>("regPath");
    QTest::addColumn<bool>("restrict");
    QTest::addColumn<int>("clientPlatform");
    QTest::addColumn<bool>("buttonsShown");
    QTest::addColumn<QString>("notice"); // empty: no notice

    QTest::newRow("no check, other platform") << "MAC/x" << false << 0 << true << "";
    QTest::newRow("check, same platform") << "HKEY\\x" << true << 0 << true << "";
    QTest::newRow("windows game on a macOS client") << "HKEY\\x" << true << 1 << false << "Windows";
    QTest::newRow("macOS game on a windows client") << "MAC/x" << true << 0 << false << "Mac OS X";
    QTest::newRow("macOS game on a macOS client") << "MAC/x" << true << 1 << true << "";
}

void TestListElement::updatePlatformInfo()
{
    QFETCH(QString, regPath);
    QFETCH(bool, restrict);
    QFETCH(int, clientPlatform);
    QFETCH(bool, buttonsShown);
    QFETCH(QString, notice);

    ShownEntry entry;
    entry.setRegPath(regPath);
    // Must come before the first updatePlatformInfo call, which relies on targetPlatform(). That
    // call always passes the other platform, so its first argument alone decides: expecting
    // buttons means hiding them first, and expecting the notice means showing the buttons first.
    entry.decideTargetPlatform();
    // From the opposite display, so that each row shows both switches.
    entry.updatePlatformInfo(buttonsShown, 1 - entry.targetPlatform());
    entry.updatePlatformInfo(restrict, clientPlatform);

    QCOMPARE(shown(entry, "buttonsCont"), buttonsShown);
    // Exactly one of the two containers is visible at any time.
    QCOMPARE(shown(entry, "operatingSystemInfoCont"), !buttonsShown);
    if (!notice.isEmpty()) {
        QCOMPARE(formWidget<QLabel>(entry, "operatingSystemInfo")->text(), notice);
        // The header is the same for both platforms; only the name below it changes.
        QCOMPARE(formWidget<QLabel>(entry, "operatingSystemInfoHeader")->text(),
                 QStringLiteral("Instalacja tylko na:"));
    }
}

void TestListElement::httpModeSwitchesSections()
{
    ShownEntry entry;
    QVERIFY(!entry.httpDownloadMode());
    QVERIFY(shown(entry, "torrentDownloadSection"));
    QVERIFY(!shown(entry, "httpDownloadSection"));

    entry.setHttpMode(true);
    QVERIFY(entry.httpDownloadMode());
    QVERIFY(!shown(entry, "torrentDownloadSection"));
    QVERIFY(shown(entry, "httpDownloadSection"));

    // Switching back matters as much as switching on: each section has to be shown or hidden again
    // explicitly, so that exactly one is visible.
    entry.setHttpMode(false);
    QVERIFY(!entry.httpDownloadMode());
    QVERIFY(shown(entry, "torrentDownloadSection"));
    QVERIFY(!shown(entry, "httpDownloadSection"));
}

void TestListElement::savePathGivesTheHttpLocation()
{
    ShownEntry entry;
    entry.setSavePath(QStringLiteral("/home/gracz/Gry"));
    QCOMPARE(entry.httpDownloadLocation(), QStringLiteral("/home/gracz/Gry"));
    // The location can be read directly or as part of the download state, and both must give the
    // same answer.
    QCOMPARE(entry.httpDownloadState().downloadLocation, QStringLiteral("/home/gracz/Gry"));

    // The marker fills the place of a path but is none. savePath() returns it unchanged, while the
    // HTTP location becomes empty, so the marker is not used as a folder. Setting a real path
    // first shows that the old location is cleared as well.
    entry.setSavePath(GameRecord::notDownloadedMarker);
    QCOMPARE(entry.savePath(), GameRecord::notDownloadedMarker);
    QCOMPARE(entry.httpDownloadLocation(), QString());
    QCOMPARE(entry.httpDownloadState().downloadLocation, QString());
}

void TestListElement::buttonsForwardTheirPresses()
{
    ShownEntry entry;
    QSignalSpy action(&entry, &GameEntry::buttonClicked);
    QSignalSpy cancel(&entry, &GameEntry::cancelAndDeleteClicked);
    // click() emits its signals before it returns, so the counters can be read at once without
    // running an event loop.
    formWidget<QPushButton>(entry, "pushButton")->click();
    QCOMPARE(action.count(), 1);
    // A press of the action button must not reach the cancel signal.
    QCOMPARE(cancel.count(), 0);
    formWidget<QPushButton>(entry, "cancelAndDeleteBtn")->click();
    QCOMPARE(cancel.count(), 1);

    // Opening the page is the job of EntryRequests, which has to watch the entry before the button
    // is pressed.
    EntryRequests requests;
    requests.watch(&entry);
    UrlCatcher catcher;
    // With the handler in place the address goes to the catcher and no browser starts. It is
    // removed before the catcher goes out of scope.
    QDesktopServices::setUrlHandler(QStringLiteral("https"), &catcher, "open");
    entry.setGameSite(QStringLiteral("https://sklep.example/gra/wiedzmin?x=1&y=2"));
    formWidget<QPushButton>(entry, "pushButton_2")->click();
    QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
    // The query must arrive complete, with both parameters and the & between them.
    QCOMPARE(catcher.urls, QList<QUrl>{QUrl("https://sklep.example/gra/wiedzmin?x=1&y=2")});
}

// An address passes only if its scheme is http or https and it names a host. A port or a numeric
// host is no obstacle.
void TestListElement::gamePageOpensOnlyWebAddresses_data()
{
    QTest::addColumn<QString>("site");
    QTest::addColumn<bool>("opens");
    QTest::newRow("https") << "https://sklep.example/gra/wiedzmin?x=1&y=2" << true;
    QTest::newRow("http") << "http://127.0.0.1:18443/games/101" << true;
    QTest::newRow("file") << "file:///etc/passwd" << false;
    QTest::newRow("UNC path") << "\\\\server\\share\\setup.exe" << false;
    QTest::newRow("custom protocol handler") << "steam://run/10" << false;
    QTest::newRow("javascript") << "javascript:alert(1)" << false;
    // The scheme alone would pass; this row fails on the missing host, as the three slashes leave
    // everything to the path.
    QTest::newRow("http without host") << "http:///etc/passwd" << false;
    QTest::newRow("empty") << "" << false;
}

// The game page's address comes from the shop: whatever it names, only a web page reaches the
// desktop's URL handler. Every scheme of the table is caught here, so nothing is really opened.
void TestListElement::gamePageOpensOnlyWebAddresses()
{
    QFETCH(QString, site);
    QFETCH(bool, opens);
    // The empty scheme catches addresses that have none, which would otherwise go on to the
    // desktop if they were let through.
    const QStringList schemes{"", "http", "https", "file", "steam", "javascript"};
    UrlCatcher catcher;
    for (const QString &scheme : schemes)
        QDesktopServices::setUrlHandler(scheme, &catcher, "open");
    ShownEntry entry;
    EntryRequests requests;
    requests.watch(&entry);
    entry.setGameSite(site);
    formWidget<QPushButton>(entry, "pushButton_2")->click();
    // The page can be opened by the button or by calling the view's goToSite slot, and both must
    // apply the same rule. The slot is called by name, so QVERIFY also catches it being renamed.
    QVERIFY(QMetaObject::invokeMethod(&entry.view, "goToSite"));
    for (const QString &scheme : schemes)
        QDesktopServices::unsetUrlHandler(scheme);
    // Two requests were made, so an allowed address is expected twice and a refused one not at
    // all.
    const QList<QUrl> wanted = opens ? QList<QUrl>{QUrl(site), QUrl(site)} : QList<QUrl>();
    QCOMPARE(catcher.urls, wanted);
}

void TestListElement::serverTextIsPlainText()
{
    ShownEntry entry;
    // Markup and line break are stored untouched. Harmless display comes from the label's format,
    // not from changing the text.
    entry.setGameTitle(QStringLiteral("<img src=x><b>Gra</b>\nDruga linia"));
    QCOMPARE(entry.gameTitle(), QStringLiteral("<img src=x><b>Gra</b>\nDruga linia"));
    // A QLabel left at its default format guesses whether a text is rich text, so a title with
    // tags would be rendered as HTML. Each label that can carry such text has to be set to plain
    // text explicitly.
    for (const char *name : {"gameTitle", "statusText", "statusLabel", "operatingSystemInfo"})
        QCOMPARE(formWidget<QLabel>(entry, name)->textFormat(), Qt::PlainText);
}

void TestListElement::busyIndicatorAnimatesOnlyWhenSeen()
{
    ShownEntry entry;
    QMovie *movie = formWidget<QLabel>(entry, "preloader")->movie();
    // Without a readable animation the state checks below would say nothing about the entry, so
    // this is settled first.
    QVERIFY(movie && movie->isValid());
    // A new entry is busy from the start, so showing it is enough to start the animation.
    entry.view.show();
    QCOMPARE(movie->state(), QMovie::Running);
    entry.setStatus(0, QStringLiteral("pobrano"), false, false, false);
    QVERIFY(movie->state() != QMovie::Running);
    entry.setStatus(0, QStringLiteral("instalowanie"), false, true, true);
    QCOMPARE(movie->state(), QMovie::Running);
    // The status is still busy here. Hiding the view alone must stop the animation, so that
    // entries out of sight cost no time.
    entry.view.hide();
    QVERIFY(movie->state() != QMovie::Running);
}

void TestListElement::languageChangeKeepsWhatWasSet()
{
    // One entry keeps its initial texts and the other has had them replaced. A language change
    // should translate the first kind and leave the second alone.
    ShownEntry fresh;
    ShownEntry used;
    used.setGameTitle(QStringLiteral("Wiedźmin"));
    used.showState(EntryState::Downloading, 10);
    used.setSpeedText(QStringLiteral("1 MB/s"));

    FakeTranslator english;
    english.add("ListElement", "strona gry", "game page");
    english.add("ListElement", "anuluj", "cancel");
    english.add("ListElement", "proszę czekać", "please wait");
    // If translating the form wrote this text into its labels, the speed label checked below would
    // lose "1 MB/s".
    english.add("ListElement", "TextLabel", "TextLabel");
    QVERIFY(QCoreApplication::installTranslator(&english));
    QCoreApplication::processEvents(); // the change reaches top-level widgets as a posted event

    // Neither entry has a form until this loop, since setters do not build one. The forms made
    // here must take their fixed texts from the new catalogue.
    for (ShownEntry *entry : {&fresh, &used}) {
        QCOMPARE(formWidget<QPushButton>(*entry, "pushButton_2")->text(), QStringLiteral("game page"));
        QCOMPARE(formWidget<QPushButton>(*entry, "cancelAndDeleteBtn")->text(), QStringLiteral("cancel"));
    }
    // Nobody set this status, so it follows the language.
    QCOMPARE(fresh.statusLine(), QStringLiteral("please wait"));
    QCOMPARE(used.gameTitle(), QStringLiteral("Wiedźmin"));
    // The catalogue has no entry for "pobieranie" or "pauza", so these texts stay Polish although
    // the language changed.
    QCOMPARE(used.statusLine(), QStringLiteral("pobieranie 10%"));
    QCOMPARE(used.actionButtonText(), QStringLiteral("pauza"));
    QCOMPARE(formWidget<QLabel>(used, "statusLabel")->text(), QStringLiteral("1 MB/s"));
    QCoreApplication::removeTranslator(&english);
}

// The refresh loop shows the same state again on every tick; whatever changed a part of what
// the state sets in between (a button, the status, the catalogue) is put back by it.
void TestListElement::sameStateShownAgainRestoresWhatElseChanged()
{
    ShownEntry entry;
    // State and progress are the same on each call. An update that is skipped because both are
    // unchanged would leave the alterations made below in place.
    const auto showAgain = [&entry] { entry.showState(EntryState::Downloading, 40); };
    showAgain();
    QCOMPARE(entry.statusLine(), QStringLiteral("pobieranie 40%"));
    QVERIFY(shown(entry, "cancelAndDeleteBtn"));

    entry.setCancelVisible(false);
    showAgain();
    QVERIFY(shown(entry, "cancelAndDeleteBtn"));

    entry.setActionButton(QStringLiteral("wznów"), true);
    showAgain();
    QCOMPARE(entry.actionButtonText(), QStringLiteral("pauza"));
    // The text is checked in the entry and in the widget, as one could be restored without the
    // other.
    QCOMPARE(formWidget<QPushButton>(entry, "pushButton")->text(), QStringLiteral("pauza"));

    // This also clears the remembered state, so showing the state again has to bring back both the
    // line and entryState().
    entry.setStatus(0, QStringLiteral("błąd"), false, false, false);
    showAgain();
    QCOMPARE(entry.statusLine(), QStringLiteral("pobieranie 40%"));
    QCOMPARE(entry.entryState(), std::optional<EntryState>(EntryState::Downloading));

    // A change of progress alone, from 40 to 41, must also get through.
    entry.showState(EntryState::Downloading, 41);
    QCOMPARE(entry.statusLine(), QStringLiteral("pobieranie 41%"));

    FakeTranslator english;
    english.add("ListElement", "pobieranie", "downloading");
    english.add("ListElement", "pauza", "pause");
    QVERIFY(QCoreApplication::installTranslator(&english));
    QCoreApplication::processEvents();
    // State and progress equal those shown last; only the language differs. The line and the
    // button text have to be made anew all the same.
    entry.showState(EntryState::Downloading, 41);
    QCOMPARE(entry.statusLine(), QStringLiteral("downloading 41%"));
    QCOMPARE(entry.actionButtonText(), QStringLiteral("pause"));
    QCoreApplication::removeTranslator(&english);
}

// The entry holds what it shows; its form is made only when asked for (or painted) and,
// dropped and made again, shows what was set meanwhile.
void TestListElement::formIsBuiltWhenNeededAndShowsWhatWasSet()
{
    ShownEntry entry;
    entry.setGameTitle(QStringLiteral("Gothic"));
    entry.setRegPath(QStringLiteral("MAC/Gothic.app"));
    entry.decideTargetPlatform();
    entry.showState(EntryState::Downloading, 30);
    entry.setSpeedText(QStringLiteral("2 MB/s"));
    // None of the setters above may build the form. The entry answers for its texts by itself,
    // which keeps long lists cheap.
    QVERIFY(!entry.view.hasForm());
    QVERIFY(entry.view.findChildren<QWidget *>().isEmpty());
    QCOMPARE(entry.statusLine(), QStringLiteral("pobieranie 30%"));
    QCOMPARE(entry.actionButtonText(), QStringLiteral("pauza"));

    // This first lookup builds the form, which must then show everything set before it existed.
    QCOMPARE(formWidget<QLabel>(entry, "gameTitle")->text(), QStringLiteral("Gothic"));
    QCOMPARE(formWidget<QLabel>(entry, "statusText")->text(), QStringLiteral("pobieranie 30%"));
    QCOMPARE(formWidget<QProgressBar>(entry, "progressBar")->value(), 30);
    QCOMPARE(formWidget<QLabel>(entry, "statusLabel")->text(), QStringLiteral("2 MB/s"));
    QCOMPARE(formWidget<QPushButton>(entry, "pushButton")->text(), QStringLiteral("pauza"));
    QVERIFY(shown(entry, "cancelAndDeleteBtn"));
    // The game is for macOS, but updatePlatformInfo has not been called yet, so the buttons are
    // still shown.
    QVERIFY(shown(entry, "buttonsCont"));

    entry.view.dropForm();
    QVERIFY(!entry.view.hasForm());
    // hasForm() is false at once, but the widgets are only marked for deletion. No event loop runs
    // here, so the deferred deletes have to be sent by hand before the children are gone.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(entry.view.findChildren<QWidget *>().isEmpty());
    // Changed while without a form.
    entry.setGameTitle(QStringLiteral("Gothic II"));
    entry.showState(EntryState::Downloaded);
    // An empty speed text must replace the old one; a new form that skipped empty values could not
    // show this change.
    entry.setSpeedText(QString());
    // Client platform 0 with the check on does not match the macOS game, so the rebuilt form must
    // show the notice instead of the buttons.
    entry.updatePlatformInfo(true, 0);
    QVERIFY(!entry.view.hasForm());

    // Builds the second form. The checks that follow compare it with the changes made in between,
    // not with what the first form displayed.
    QCOMPARE(formWidget<QLabel>(entry, "gameTitle")->text(), QStringLiteral("Gothic II"));
    QCOMPARE(formWidget<QLabel>(entry, "statusText")->text(), QStringLiteral("pobrano"));
    QVERIFY(formWidget(entry, "statusText")->styleSheet().contains("#adc941"));
    QVERIFY(!shown(entry, "progressBar"));
    QVERIFY(!shown(entry, "preloader"));
    QCOMPARE(formWidget<QLabel>(entry, "statusLabel")->text(), QString());
    QCOMPARE(formWidget<QPushButton>(entry, "pushButton")->text(), QStringLiteral("instaluj"));
    QVERIFY(!shown(entry, "cancelAndDeleteBtn"));
    QVERIFY(!shown(entry, "buttonsCont"));
    QVERIFY(shown(entry, "operatingSystemInfoCont"));
    QCOMPARE(formWidget<QLabel>(entry, "operatingSystemInfo")->text(), QStringLiteral("Mac OS X"));

    // The HTTP mode is also held by the entry, so a form built after the switch opens with the
    // right section.
    entry.view.dropForm();
    entry.setHttpMode(true);
    QVERIFY(shown(entry, "httpDownloadSection"));
    QVERIFY(!shown(entry, "torrentDownloadSection"));

    // The buttons of a form made again still reach the entry.
    QSignalSpy action(&entry, &GameEntry::buttonClicked);
    // This is the third form of the same entry. One press must give exactly one signal, so
    // connections may neither be missing nor add up over the rebuilds.
    formWidget<QPushButton>(entry, "pushButton")->click();
    QCOMPARE(action.count(), 1);
}

void TestListElement::paintedEntryBuildsItsForm()
{
    ShownEntry entry;
    entry.showState(EntryState::NotDownloaded);
    // The spy has to exist before the view is shown, because the first paint is what builds the
    // form and sends the signal.
    QSignalSpy built(&entry.view, &ListElement::formBuilt);
    QVERIFY(!entry.view.hasForm());
    entry.view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&entry.view));
    // Painting happens some time after the window is exposed, so the condition is polled while
    // events are processed.
    QTRY_VERIFY(entry.view.hasForm());
    QCOMPARE(built.count(), 1);
    // A form made by painting is not marked as kept.
    QVERIFY(!entry.view.isFormKept());
    // Looks the label up directly, since formWidget would call form() and could build the very
    // form whose existence is being tested.
    auto *status = entry.view.findChild<QLabel *>(QStringLiteral("statusText"));
    QVERIFY(status);
    // The view really is on screen here, so isVisible can be used, unlike in the other tests.
    QVERIFY(status->isVisible());
    QCOMPARE(status->text(), QStringLiteral("nie pobrano"));
    QCOMPARE(entry.view.height(), ListElement::formHeight);
}

// Widgets need a QApplication, which this main creates, so the tests need a Qt platform plugin to
// run.
QTEST_MAIN(TestListElement)
#include "tst_listelement.moc"
