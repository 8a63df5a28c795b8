/*
 * Builds a real main window and drives it through its widgets, actions and signals, checking the
 * form, console, tray, dragging, list filters, closing and restarting. init() makes a fresh window
 * for every case and waits for its first console line before clearing the console, so cases can
 * count lines from zero; cleanup() deletes it. Cases reach inner objects by object name through
 * child() and read the console through consoleLines(). Signals of the tray icon, the transfers and
 * the installer are emitted by hand in place of the real events. main() also serves the copy of
 * this program that the restart case starts.
 */
#include "../settings/isolatedhome.h"
#include "../settings/restartedcopy.h"

#include "app/restart.h"
#include "library/gamelist.h"
#include "../common/entryview.h"
#include "library/gameentry.h"
#include "http/httpdownloadstatusdialog.h"
#include "http/httptransfer.h"
#include "install/gameinstaller.h"
#include "mainwindow/completionnotices.h"
#include "mainwindow/consoleline.h"
#include "mainwindow/gametransfers.h"
#include "mainwindow/mainwindow.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDesktopServices>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSaveFile>
#include <QScrollArea>
#include <QSignalSpy>
#include <QSpinBox>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTextStream>
#include <QTimer>
#include <QTranslator>

namespace {

// Where a restarted copy of this test program writes what it was started with.
constexpr char restartRecordVariable[] = "TST_MAINWINDOW_RESTART_RECORD";

// Receives the addresses the window asks the desktop to open.
class UrlCatcher : public QObject
{
    Q_OBJECT
public:
    // Kept in the order they were opened; the case checks the number of them as well as the first.
    QList<QUrl> urls;
public slots:
    // QDesktopServices calls this by its name, so it has to stay a slot that takes a QUrl.
    void open(const QUrl &url) { urls << url; }
};

// Empty parts are dropped so that a cleared console gives an empty list, not a list of one empty
// string. init() relies on this when it waits for the first line.
QStringList consoleLines(MainWindow &window)
{
    auto *console = window.findChild<QPlainTextEdit *>(QStringLiteral("console"));
    return console->toPlainText().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

} // namespace

// Qt Test runs init() and cleanup() around every private slot and around every row of a _data
// table, so each row of a table gets its own window too. The slots ending in _data only fill
// tables.
class MainWindowTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void formHasEveryObject_data();
    void formHasEveryObject();
    void formTextsAndRanges();
    void signedOutWindow();
    void everyButtonHasAName();
    void timersExistAndOnlyRefreshRuns();

    void consoleLineFormat_data();
    void consoleLineFormat();
    void writeToConsoleAppendsTimedLines();

    void shortcutTogglesConsolePanel();
    void trayMenu();
    void trayMenuEnableRules();
    void minimiseButtonHidesToTray();
    void iconActivation_data();
    void iconActivation();
    void minimisingHidesTheWindow();
    void finishedGamesAreToldWhileHidden();
    void detailsOpenTheGamesOwnHttpDialog();
    void dragging_data();
    void dragging();

    void filterWidgetsWriteConsoleLines();
    void filterWidgetsFilterTheList();
    void entriesKeepTheirOwnLook();
    void openLumoOpensShopSite();
    void closeButtonClosesWindow();
    void quitFromTrayWhileHiddenEndsEventLoop();
    void restartEndsLoopAndStartsSameProgram();

private:
    // Looks for the type as well as the name, so an object of another class under the same name
    // gives null. Forms of list entries reuse some of the window's names; cases that look inside
    // an entry search from that entry's form instead.
    template <typename T>
    T *child(const char *name)
    {
        return window->findChild<T *>(QString::fromLatin1(name));
    }

    // Set by init() and deleted by cleanup(), so it is valid only while a case runs.
    MainWindow *window = nullptr;
};

void MainWindowTest::init()
{
    // The real restart function is handed in, because restartEndsLoopAndStartsSameProgram() has to
    // see a new process start.
    window = new MainWindow(Restart::restartApplication);
    // The offscreen platform shows no tray; these cases are of the window with a tray (the
    // window without one is tst_windowhome's).
    window->setTrayCheck([] { return true; });
    // The window asks for the banner page at once; its answer (an error here: no shop is
    // listening) writes one console line. Start each case with an empty console.
    QTRY_VERIFY_WITH_TIMEOUT(!consoleLines(*window).isEmpty(), 30000);
    // The wait has to come before the clearing: an answer arriving later would add a line to cases
    // that compare exact counts, such as the two lines of writeToConsoleAppendsTimedLines().
    window->findChild<QPlainTextEdit *>(QStringLiteral("console"))->clear();
}

void MainWindowTest::cleanup()
{
    // The tray icon, timers and dialogs found under the window are its children and go with it, so
    // nothing of one case is left to answer in the next.
    delete window;
    window = nullptr;
}

// A row holds an object name, the class it must inherit and whether it shows before anyone signs
// in. Names are matched letter for letter, so renaming an object in the form means changing its
// row here.
void MainWindowTest::formHasEveryObject_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("className");
    QTest::addColumn<bool>("shownWhenSignedOut");

    struct Row { const char *name; const char *className; bool shown; };
    // The last value is what isVisible() gives, which depends on the parents too: a child of a
    // hidden panel is false without being hidden itself. torrentBtn is true although its maximum
    // size is 0 by 0, since visibility says nothing of the area drawn.
    const Row rows[] = {
        {"centralWidget", "QWidget", true},
        {"widget_3", "QWidget", true},
        {"widget_4", "QWidget", true},
        {"reportBugButtton", "QPushButton", false},
        {"lumoBtn", "QPushButton", false},
        {"logoutBtn", "QPushButton", false},
        {"optionBtn", "QPushButton", false},
        {"pushButton_3", "QPushButton", true},
        {"pushButton_2", "QPushButton", true},
        {"logGroup", "QGroupBox", true},
        {"widget_7", "QWidget", true},
        {"widget_13", "QWidget", true},
        {"widget_11", "QWidget", true},
        {"mLogin", "QLineEdit", true},
        {"widget_12", "QWidget", true},
        {"mPass", "QLineEdit", true},
        {"widget_10", "QWidget", true},
        {"logBtn", "QPushButton", true},
        {"label_7", "QLabel", false},
        {"torrentBtn", "QPushButton", true},
        {"widget_2", "QWidget", false},
        {"torrenGroup", "QGroupBox", false},
        {"console", "QPlainTextEdit", false},
        {"groupBox", "QGroupBox", false},
        {"label", "QLabel", false},
        {"label_2", "QLabel", false},
        {"label_3", "QLabel", false},
        {"label_4", "QLabel", false},
        {"label_5", "QLabel", false},
        {"label_6", "QLabel", false},
        {"label_8", "QLabel", false},
        {"label_9", "QLabel", false},
        {"label_10", "QLabel", false},
        {"maxConnectionsSpin", "QSpinBox", false},
        {"maxHalfConnectionsSpin", "QSpinBox", false},
        {"maxUploadsSpin", "QSpinBox", false},
        {"uploadLimitSpin", "QSpinBox", false},
        {"connectionsVal", "QLabel", false},
        {"uploadsVal", "QLabel", false},
        {"uploadVal", "QLabel", false},
        {"currentDownload", "QLabel", false},
        {"peersVal", "QLabel", false},
        {"widget_5", "QWidget", false},
        {"widget_8", "QWidget", false},
        {"listRefreshBtn", "QPushButton", false},
        {"comboBox", "QComboBox", false},
        {"filterEdit", "QLineEdit", false},
        {"scrollArea", "QScrollArea", false},
        {"scrollAreaWidgetContents_2", "QWidget", false},
        {"spacerWidget", "QWidget", false},
        {"pushButton", "QPushButton", false},
    };
    for (const Row &row : rows)
        QTest::newRow(row.name) << row.name << row.className << row.shown;
}

void MainWindowTest::formHasEveryObject()
{
    QFETCH(QString, name);
    QFETCH(QString, className);
    QFETCH(bool, shownWhenSignedOut);
    // Until the window is shown isVisible() is false for everything in it, and the rows expecting
    // true could not pass.
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window));

    QObject *object = window->findChild<QObject *>(name);
    QVERIFY2(object, qPrintable(name));
    // A subclass passes as well, so a widget may be replaced by a class derived from the one in
    // the table. Every class listed is a widget class, so the cast below cannot give null once
    // this holds.
    QVERIFY(object->inherits(className.toLatin1().constData()));
    auto *widget = qobject_cast<QWidget *>(object);
    QCOMPARE(widget->isVisible(), shownWhenSignedOut);

    // Layouts named as in the form.
    for (const char *layout : {"verticalLayout", "gridLayout_2", "verticalLayout_2", "gridLayout_3",
                               "gridLayout_9", "horizontalLayout_2", "horizontalLayout"})
        QVERIFY2(window->findChild<QLayout *>(QString::fromLatin1(layout)), layout);
}

// The window is not shown here: the values checked are those it holds right after construction.
void MainWindowTest::formTextsAndRanges()
{
    QCOMPARE(window->objectName(), QStringLiteral("MainWindow"));
    QCOMPARE(window->windowTitle(), QStringLiteral("Vyx Downloader"));

    // One row per spin box. The minimum is 0 for all four; the maximum and the suffix vary, and an
    // empty suffix means that the box shows a bare number.
    struct Spin { const char *name; int maximum; const char *suffix; };
    for (const Spin &spin : {Spin{"maxConnectionsSpin", 1000, ""}, Spin{"maxHalfConnectionsSpin", 1000, ""},
                             Spin{"maxUploadsSpin", 1000, ""}, Spin{"uploadLimitSpin", 12288, " KB/s"}}) {
        auto *box = child<QSpinBox>(spin.name);
        QCOMPARE(box->minimum(), 0);
        QCOMPARE(box->maximum(), spin.maximum);
        QCOMPARE(box->suffix(), QString::fromLatin1(spin.suffix));
    }

    auto *combo = child<QComboBox>("comboBox");
    QStringList items;
    for (int i = 0; i < combo->count(); ++i)
        items << combo->itemText(i);
    // The order matters as well as the texts: filterWidgetsWriteConsoleLines() picks index 1 and
    // expects "Pobrane".
    QCOMPARE(items, (QStringList{QStringLiteral("Wszystkie"), QStringLiteral("Pobrane"),
                                 QStringLiteral("Zainstalowane"), QStringLiteral("Pobierane"),
                                 QStringLiteral("Nie pobrane")}));
    QCOMPARE(combo->currentText(), QStringLiteral("Wszystkie"));

    auto *torrentBtn = child<QPushButton>("torrentBtn");
    QCOMPARE(torrentBtn->text(), QStringLiteral("Zamknij"));
    QCOMPARE(torrentBtn->shortcut(), QKeySequence(QStringLiteral("Ctrl+Alt+Shift+T")));
    // With no room to draw in, the button cannot be seen, yet Qt still counts it as visible and so
    // keeps its shortcut working. Hiding it instead would switch the shortcut off, and
    // shortcutTogglesConsolePanel() would fail.
    QCOMPARE(torrentBtn->maximumSize(), QSize(0, 0));

    QCOMPARE(child<QLineEdit>("mLogin")->placeholderText(), QStringLiteral("login"));
    QCOMPARE(child<QLineEdit>("mPass")->placeholderText(), QStringLiteral("hasło"));
    QCOMPARE(child<QLineEdit>("mPass")->echoMode(), QLineEdit::Password);
    QCOMPARE(child<QLineEdit>("filterEdit")->placeholderText(), QStringLiteral("wyszukaj grę"));
    QVERIFY(child<QPlainTextEdit>("console")->isReadOnly());
    QCOMPARE(child<QGroupBox>("torrenGroup")->title(), QStringLiteral("Konsola"));
    QCOMPARE(child<QGroupBox>("groupBox")->title(), QStringLiteral("Ustawienia"));
    QCOMPARE(child<QLabel>("label_2")->text(), QStringLiteral("Max hafl connections:"));
    QCOMPARE(child<QLabel>("connectionsVal")->text(), QStringLiteral("0"));
    QCOMPARE(child<QLabel>("peersVal")->text(), QStringLiteral("TextLabel"));

    for (const char *name : {"reportBugButtton", "lumoBtn", "logoutBtn", "optionBtn", "pushButton_3",
                             "pushButton_2", "logBtn", "listRefreshBtn", "pushButton"}) {
        // These buttons show an image and no text, which is why everyButtonHasAName() asks for an
        // accessible name.
        auto *button = child<QPushButton>(name);
        QVERIFY2(button->text().isEmpty(), name);
        QCOMPARE(button->cursor().shape(), Qt::PointingHandCursor);
    }
    QCOMPARE(child<QPushButton>("lumoBtn")->size(), QSize(126, 39));
    QCOMPARE(child<QPushButton>("pushButton_2")->size(), QSize(29, 29));
    QVERIFY(child<QPushButton>("pushButton")->isFlat());
    QVERIFY(child<QScrollArea>("scrollArea")->widgetResizable());
    QCOMPARE(child<QScrollArea>("scrollArea")->widget()->objectName(),
             QStringLiteral("scrollAreaWidgetContents_2"));

    // The style sheets reference images that are embedded.
    for (const char *image : {"vyx-topbar-bg", "button-close", "button-minimize", "button-login",
                              "button-shop", "header-your-games", "button-refresh"}) {
        // Both halves are needed: the style sheet must name the image and the resource must exist
        // under that very path. "button-close", for example, gives a path ending in
        // "/button-close.png". A style sheet naming a missing image would still load, only without
        // the picture.
        const QString path = QStringLiteral(":/Corvane/pl/CorvaneData/pl/%1.png").arg(QLatin1String(image));
        QVERIFY2(window->styleSheet().contains(path), image);
        QVERIFY2(QFile::exists(path), qPrintable(path));
    }
    QVERIFY(!window->windowIcon().isNull());
}

void MainWindowTest::signedOutWindow()
{
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    // The minimum and maximum are equal to the size, so the signed-out window cannot be resized.
    QCOMPARE(window->size(), QSize(350, 320));
    QCOMPARE(window->minimumSize(), QSize(350, 320));
    QCOMPARE(window->maximumSize(), QSize(350, 320));
    QVERIFY(window->windowFlags() & Qt::FramelessWindowHint);
    QVERIFY(window->testAttribute(Qt::WA_TranslucentBackground));
    QVERIFY(!window->findChild<QStatusBar *>());
    // Passes when logBtn has the focus or when no widget of the application has it, as can happen
    // if the window is not made active. Focus on another widget, such as a text field, fails.
    QVERIFY(child<QPushButton>("logBtn")->hasFocus() || !QApplication::focusWidget()
            || QApplication::focusWidget() == child<QPushButton>("logBtn"));
}

// A screen reader names a button by its text, or by its accessible name when it shows only an
// image; every button of the window and of its dialogs has one, and the English catalogue
// renders the accessible names (the texts' renderings are checked with their forms).
void MainWindowTest::everyButtonHasAName()
{
    // Loaded but not installed: the window keeps its own texts, and the catalogue is only asked
    // for single renderings below.
    QTranslator english;
    QVERIFY(english.load(QStringLiteral(":/downloader_en.qm")));
    const auto buttons = window->findChildren<QAbstractButton *>();
    // Guards the loop: with no buttons found it would check nothing and pass.
    QVERIFY(buttons.size() > 15);
    int imageButtons = 0;
    for (QAbstractButton *button : buttons) {
        QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(button);
        QVERIFY(accessible);
        // The name as a screen reader gets it, whether it comes from the accessible name or from
        // the button's text.
        const QString name = accessible->text(QAccessible::Name);
        QVERIFY2(!name.trimmed().isEmpty(), qPrintable(button->objectName()));
        // A button without an accessible name of its own got its name from its text, and that
        // rendering is not this case's matter.
        if (button->accessibleName().isEmpty())
            continue;
        ++imageButtons;
        // Catalogue entries are filed under a class name. window() gives the top-level widget the
        // button sits in, so a button of a dialog is looked up under the dialog's class and one of
        // the main window under the main window's.
        const char *context = button->window()->metaObject()->className();
        // An entry missing from the catalogue comes back empty, and one left in the source
        // language comes back equal to the source; the check below refuses both.
        const QString rendered = english.translate(context, button->accessibleName().toUtf8().constData());
        QVERIFY2(!rendered.isEmpty() && rendered != button->accessibleName(),
                 qPrintable(QStringLiteral("%1 %2: %3").arg(QLatin1String(context), button->objectName(),
                                                              button->accessibleName())));
    }
    // Without this the rendering check could be skipped for all buttons, should their accessible
    // names be lost while texts still name them.
    QVERIFY(imageButtons >= 10);
}

// In a fresh window the refresh timer already ticks twice a second, while the other four exist but
// wait to be started. They are looked up by object name, so those names must be kept.
void MainWindowTest::timersExistAndOnlyRefreshRuns()
{
    auto *refresh = child<QTimer>("refreshTimer");
    QVERIFY(refresh);
    QVERIFY(refresh->isActive());
    QCOMPARE(refresh->interval(), 500);
    for (const char *name : {"saveSettingsTimer", "updateListTimer", "loginTimer", "reportTimer"}) {
        auto *timer = child<QTimer>(name);
        QVERIFY2(timer, name);
        QVERIFY2(!timer->isActive(), name);
    }
}

// The rows cover padding to two digits, the 24-hour clock, midnight as 00 and the cutting of
// milliseconds: 23:59:59.999 stays 23:59:59 and is not rounded up to the next day. The last row
// also shows that an empty text leaves the prefix with its trailing space.
void MainWindowTest::consoleLineFormat_data()
{
    QTest::addColumn<QTime>("time");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("line");
    QTest::newRow("morning, zero-padded") << QTime(9, 5, 7) << "Loguje się" << "09:05:07>> Loguje się";
    QTest::newRow("afternoon, 24-hour") << QTime(13, 45, 0) << "x" << "13:45:00>> x";
    QTest::newRow("midnight") << QTime(0, 0, 0) << "a b" << "00:00:00>> a b";
    QTest::newRow("last second") << QTime(23, 59, 59, 999) << "" << "23:59:59>> ";
}

void MainWindowTest::consoleLineFormat()
{
    QFETCH(QTime, time);
    QFETCH(QString, text);
    QFETCH(QString, line);
    QCOMPARE(consoleLine(time, text), line);
}

void MainWindowTest::writeToConsoleAppendsTimedLines()
{
    window->writeToConsole(QStringLiteral("pierwsza"));
    window->writeToConsole(QStringLiteral("<b>druga</b>"));
    const QStringList lines = consoleLines(*window);
    QCOMPARE(lines.size(), 2);
    // The time comes from the real clock, so only its shape is checked. The group takes what
    // follows the prefix: "12:30:05>> pierwsza" gives "pierwsza".
    const QRegularExpression pattern(QStringLiteral("^\\d\\d:\\d\\d:\\d\\d>> (.*)$"));
    const auto first = pattern.match(lines.at(0));
    const auto second = pattern.match(lines.at(1));
    QVERIFY(first.hasMatch());
    QVERIFY(second.hasMatch());
    QCOMPARE(first.captured(1), QStringLiteral("pierwsza"));
    // Shown as the text it is, not as markup.
    QCOMPARE(second.captured(1), QStringLiteral("<b>druga</b>"));
}

void MainWindowTest::shortcutTogglesConsolePanel()
{
    window->show();
    // Key shortcuts are matched for the active window, so the key presses below would do nothing
    // without this and the wait after it.
    QApplication::setActiveWindow(window);
    QVERIFY(QTest::qWaitForWindowActive(window));
    auto *panel = child<QWidget>("widget_2");
    QVERIFY(!panel->isVisible());

    const auto modifiers = Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier;
    // The same keys must open the panel and then close it again, so the case ends in the state it
    // started from and the last check can expect a closed panel.
    QTest::keyClick(window, Qt::Key_T, modifiers);
    QTRY_VERIFY(panel->isVisible());
    QVERIFY(child<QGroupBox>("torrenGroup")->isVisible());
    QTest::keyClick(window, Qt::Key_T, modifiers);
    QTRY_VERIFY(!panel->isVisible());

    // T alone, or without Shift, does nothing.
    QTest::keyClick(window, Qt::Key_T, Qt::ControlModifier | Qt::AltModifier);
    QTest::keyClick(window, Qt::Key_T);
    // That nothing happens cannot be waited for as a change can, so the event loop gets 50 ms in
    // which a wrongly opened panel would show.
    QTest::qWait(50);
    QVERIFY(!panel->isVisible());
}

void MainWindowTest::trayMenu()
{
    auto *tray = child<QSystemTrayIcon>("trayIcon");
    QVERIFY(tray);
    QCOMPARE(tray->toolTip(), QStringLiteral("Vyx Downloader"));
    QVERIFY(!tray->icon().isNull());
    QVERIFY(tray->isVisible());
    QMenu *menu = tray->contextMenu();
    QVERIFY(menu);
    const QList<QAction *> actions = menu->actions();
    // Four with the separator, which counts as an action and takes index 2.
    QCOMPARE(actions.size(), 4);
    QCOMPARE(actions.at(0)->text(), QStringLiteral("Minimalizuj"));
    QCOMPARE(actions.at(1)->text(), QStringLiteral("Przywróć"));
    QVERIFY(actions.at(2)->isSeparator());
    QCOMPARE(actions.at(3)->text(), QStringLiteral("&Zamknij"));
    // The window has not been shown yet, and still the menu starts out as for a window in sight:
    // minimising offered, restoring not.
    QVERIFY(actions.at(0)->isEnabled());
    QVERIFY(!actions.at(1)->isEnabled());
}

// The two actions are always opposite: hiding the window through one disables it and enables the
// other, and restoring swaps them back.
void MainWindowTest::trayMenuEnableRules()
{
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    auto *minimize = child<QAction>("minimizeAction");
    auto *restore = child<QAction>("restoreAction");

    minimize->trigger();
    // No wait is needed, because trigger() runs the connected slots before it returns.
    QVERIFY(!window->isVisible());
    QVERIFY(!minimize->isEnabled());
    QVERIFY(restore->isEnabled());

    restore->trigger();
    QVERIFY(window->isVisible());
    // Restoring has to clear the minimised state as well; a window can be visible to Qt and still
    // be minimised.
    QVERIFY(!window->isMinimized());
    QVERIFY(minimize->isEnabled());
    QVERIFY(!restore->isEnabled());
}

void MainWindowTest::minimiseButtonHidesToTray()
{
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    // The window's own button must leave the tray menu in the same state as the menu's action
    // does, and write a console line besides.
    QTest::mouseClick(child<QPushButton>("pushButton_3"), Qt::LeftButton);
    QVERIFY(!window->isVisible());
    QVERIFY(!child<QAction>("minimizeAction")->isEnabled());
    QVERIFY(child<QAction>("restoreAction")->isEnabled());
    const QStringList lines = consoleLines(*window);
    QVERIFY(!lines.isEmpty());
    // Only the end is compared, since the line begins with the current time.
    QVERIFY2(lines.last().endsWith(QStringLiteral(">> Chowam okno główne")), qPrintable(lines.last()));
}

// brought says whether this kind of activation shows the hidden window. A single and a double
// click do; a context request, a middle click and an unknown reason leave it hidden.
void MainWindowTest::iconActivation_data()
{
    QTest::addColumn<QSystemTrayIcon::ActivationReason>("reason");
    QTest::addColumn<bool>("brought");
    QTest::newRow("double click") << QSystemTrayIcon::DoubleClick << true;
    QTest::newRow("click") << QSystemTrayIcon::Trigger << true;
    QTest::newRow("context menu") << QSystemTrayIcon::Context << false;
    QTest::newRow("middle click") << QSystemTrayIcon::MiddleClick << false;
    QTest::newRow("unknown") << QSystemTrayIcon::Unknown << false;
}

void MainWindowTest::iconActivation()
{
    QFETCH(QSystemTrayIcon::ActivationReason, reason);
    QFETCH(bool, brought);
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    child<QAction>("minimizeAction")->trigger();
    QVERIFY(!window->isVisible());

    // Emitted in the tray's place, as the offscreen platform has no icon to click.
    emit child<QSystemTrayIcon>("trayIcon")->activated(reason);
    // One value settles all three checks: when the window is brought back minimising is enabled
    // and restoring is not, and when it stays hidden it is the other way round.
    QCOMPARE(window->isVisible(), brought);
    QCOMPARE(child<QAction>("minimizeAction")->isEnabled(), brought);
    QCOMPARE(child<QAction>("restoreAction")->isEnabled(), !brought);
    if (brought) {
        QVERIFY(!window->isMinimized());
        QVERIFY(QTest::qWaitForWindowActive(window));
    }
}

void MainWindowTest::finishedGamesAreToldWhileHidden()
{
    // The window's own object is watched, so the case covers how the window connects its sources
    // to it; the rule itself is tested alone in tst_completionnotices.cpp.
    auto *notices = child<CompletionNotices>("completionNotices");
    QVERIFY(notices);
    QSignalSpy told(notices, &CompletionNotices::messageDue);
    // A game fetched over HTTP: its entry's transfer says so.
    const auto httpDownloaded = [this](const QString &title) {
        // Each title gets its own address and its own entry. The transfer's signal is then emitted
        // by hand, so the notice does not depend on a real download.
        GameRecord record;
        record.gameTitle = title;
        record.torrentUrl = QStringLiteral("http://127.0.0.1:1/t/") + title + QStringLiteral(".torrent");
        GameEntry *entry = window->gameList()->addGameEntry(record, std::nullopt);
        emit entry->httpTransfer()->downloaded();
    };

    // In sight, the list says it already.
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    // The same three sources as in the hidden part below, so that a count of 0 here is due to the
    // window being in sight and not to a missing connection.
    emit window->gameTransfers()->gameDownloaded(QStringLiteral("Gra A"));
    emit window->gameInstaller()->gameInstalled(QStringLiteral("Gra A"));
    httpDownloaded(QStringLiteral("Gra A"));
    QCOMPARE(told.count(), 0);

    // Hidden in the tray: each finish is told, by torrent, over HTTP and by the installer.
    child<QAction>("minimizeAction")->trigger();
    QVERIFY(!window->isVisible());
    emit window->gameTransfers()->gameDownloaded(QStringLiteral("Gra B"));
    httpDownloaded(QStringLiteral("Gra C"));
    emit window->gameInstaller()->gameInstalled(QStringLiteral("Gra D"));
    QCOMPARE(told.count(), 3);
    const QString downloaded = QStringLiteral("Pobieranie zakończone. Gra jest gotowa do instalacji.");
    // The whole argument list is compared, so the title, the text and their order are all fixed.
    // The HTTP and torrent finishes share one text.
    QCOMPARE(told.at(0), (QVariantList{QStringLiteral("Gra B"), downloaded}));
    QCOMPARE(told.at(1), (QVariantList{QStringLiteral("Gra C"), downloaded}));
    QCOMPARE(told.at(2), (QVariantList{QStringLiteral("Gra D"),
                                       QStringLiteral("Instalacja zakończona. Gra jest gotowa do uruchomienia.")}));

    // A click on the message brings the window back.
    emit child<QSystemTrayIcon>("trayIcon")->messageClicked();
    // The click has to do all that restoring from the menu does: show the window, clear the
    // minimised state, swap the two actions and make the window active.
    QVERIFY(window->isVisible());
    QVERIFY(!window->isMinimized());
    QVERIFY(child<QAction>("minimizeAction")->isEnabled());
    QVERIFY(!child<QAction>("restoreAction")->isEnabled());
    QVERIFY(QTest::qWaitForWindowActive(window));
}

void MainWindowTest::detailsOpenTheGamesOwnHttpDialog()
{
    // "Szczegóły" of an entry opens the dialog of that game's transfer, made by the window
    // the first time; each game has its own.
    auto add = [this](const QString &title) {
        GameRecord record;
        record.gameTitle = title;
        record.torrentUrl = QStringLiteral("http://127.0.0.1:1/t/") + title;
        return window->gameList()->addGameEntry(record, std::nullopt);
    };
    GameEntry *first = add(QStringLiteral("Gra A"));
    GameEntry *second = add(QStringLiteral("Gra B"));
    // Asking for the dialog must not create it; it appears with the first request for details.
    QVERIFY(!HttpDownloadStatusDialog::of(first->httpTransfer()));
    emit first->httpDetailsRequested();
    HttpDownloadStatusDialog *dialog = HttpDownloadStatusDialog::of(first->httpTransfer());
    QVERIFY(dialog);
    QVERIFY(dialog->isVisible());
    // As a child of the window the dialog is deleted with it in cleanup().
    QCOMPARE(dialog->parent(), window);
    QCOMPARE(dialog->transfer(), first->httpTransfer());
    QCOMPARE(dialog->findChild<QLabel *>(QStringLiteral("productNameLabel"))->text(),
             QStringLiteral("Gra A"));
    // Hiding does not discard the dialog: the second request must bring back the same object,
    // which the pointer comparison proves.
    dialog->hide();
    emit first->httpDetailsRequested();
    QCOMPARE(HttpDownloadStatusDialog::of(first->httpTransfer()), dialog);
    QVERIFY(dialog->isVisible());
    // Opening the first game's dialog twice must not have made one for the second game.
    QVERIFY(!HttpDownloadStatusDialog::of(second->httpTransfer()));
    emit second->httpDetailsRequested();
    QVERIFY(HttpDownloadStatusDialog::of(second->httpTransfer()));
    QVERIFY(HttpDownloadStatusDialog::of(second->httpTransfer()) != dialog);
}

void MainWindowTest::minimisingHidesTheWindow()
{
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    window->showMinimized();
    // Waits, unlike the cases that use the menu action, because the window answers a change of its
    // state instead of being hidden directly.
    QTRY_VERIFY(!window->isVisible());
    // The tray menu keeps its state on this path.
    QVERIFY(child<QAction>("minimizeAction")->isEnabled());
    QVERIFY(!child<QAction>("restoreAction")->isEnabled());

    // The icon must bring the window back even though the restore action stayed disabled on this
    // path.
    emit child<QSystemTrayIcon>("trayIcon")->activated(QSystemTrayIcon::DoubleClick);
    QVERIFY(window->isVisible());
    QVERIFY(!window->isMinimized());
}

// The button pressed and the buttons held during the move are given apart, because they can
// differ: in the last row the left button starts the press but is up again when the pointer moves,
// and the window must stay.
void MainWindowTest::dragging_data()
{
    QTest::addColumn<Qt::MouseButton>("pressed");
    QTest::addColumn<Qt::MouseButtons>("heldWhileMoving");
    QTest::addColumn<bool>("moves");
    QTest::newRow("left button") << Qt::LeftButton << Qt::MouseButtons(Qt::LeftButton) << true;
    QTest::newRow("right button") << Qt::RightButton << Qt::MouseButtons(Qt::RightButton) << false;
    QTest::newRow("middle button") << Qt::MiddleButton << Qt::MouseButtons(Qt::MiddleButton) << false;
    QTest::newRow("left pressed, released before moving")
        << Qt::LeftButton << Qt::MouseButtons(Qt::NoButton) << false;
}

void MainWindowTest::dragging()
{
    QFETCH(Qt::MouseButton, pressed);
    QFETCH(Qt::MouseButtons, heldWhileMoving);
    QFETCH(bool, moves);
    window->move(100, 100);
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    // Read back instead of assuming (100, 100), since the platform may place the window elsewhere.
    const QPoint start = window->pos();

    const QPointF pressAt = window->mapToGlobal(QPointF(5, 5));
    // The events are built and sent by hand, so the positions and the buttons held are exactly
    // those of the row and do not depend on a real pointer.
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), pressAt, pressAt, pressed, pressed,
                      Qt::NoModifier);
    QApplication::sendEvent(window, &press);

    // The pointer goes 40 right and 25 down, from (5, 5) to (45, 30) inside the window. The global
    // position moves by the same amount.
    const QPointF moveTo = pressAt + QPointF(40, 25);
    // A move is caused by no button, hence NoButton; what is still held goes in the next argument,
    // and that is what the last row varies.
    QMouseEvent move(QEvent::MouseMove, QPointF(45, 30), moveTo, moveTo, Qt::NoButton, heldWhileMoving,
                     Qt::NoModifier);
    QApplication::sendEvent(window, &move);

    // A dragged window follows the pointer exactly: from (100, 100) it ends at (140, 125).
    QCOMPARE(window->pos(), moves ? start + QPoint(40, 25) : start);
}

void MainWindowTest::filterWidgetsWriteConsoleLines()
{
    auto *combo = child<QComboBox>("comboBox");
    // Changes the selection from index 0, so the combo box reports a change and one line is
    // written.
    combo->setCurrentIndex(1);
    QStringList lines = consoleLines(*window);
    QCOMPARE(lines.size(), 1);
    QVERIFY2(lines.last().endsWith(QStringLiteral(">> Filtruje liste gier za pomoca opcji - Pobrane")),
             qPrintable(lines.last()));

    // A line is written for every change of the text, so two letters add two lines to the one from
    // the combo box, 3 in all, the first for "W" and the second for "Wi".
    QTest::keyClicks(child<QLineEdit>("filterEdit"), QStringLiteral("Wi"));
    lines = consoleLines(*window);
    QCOMPARE(lines.size(), 3);
    QVERIFY(lines.at(1).endsWith(QStringLiteral(">> Filtruje liste gier za pomoca tekstu- W")));
    QVERIFY(lines.at(2).endsWith(QStringLiteral(">> Filtruje liste gier za pomoca tekstu- Wi")));
}

void MainWindowTest::filterWidgetsFilterTheList()
{
    // Entries show only for the account in this field, so it is filled in before any are added.
    child<QLineEdit>("mLogin")->setText(QStringLiteral("jan@example.com"));
    auto add = [this](const char *title, const char *user) {
        GameRecord record;
        record.gameTitle = QString::fromUtf8(title);
        record.user = QString::fromLatin1(user);
        record.torrentUrl = QStringLiteral("http://127.0.0.1:1/t/") + record.gameTitle;
        return window->gameList()->addGameEntry(record, std::nullopt);
    };
    // The three differ in one respect at a time: Gothic has another title, and "Wiedźmin 2"
    // matches the text typed below but belongs to another user.
    GameEntry *witcher = add("Wiedźmin", "jan@example.com");
    GameEntry *gothic = add("Gothic", "jan@example.com");
    GameEntry *foreign = add("Wiedźmin 2", "ola@example.com");
    // Goes through the entries in a fixed order, so the expected lists do not depend on how the
    // list is sorted. It asks isHidden() because the window is not shown here and isVisible()
    // would be false for all.
    auto shown = [&] {
        QStringList titles;
        for (GameEntry *entry : {witcher, gothic, foreign})
            if (!viewOf(entry)->isHidden())
                titles << entry->gameTitle();
        return titles;
    };

    // Capitals typed against "Wiedźmin" show that case is ignored, and the other user's game stays
    // out although its title matches.
    QTest::keyClicks(child<QLineEdit>("filterEdit"), QStringLiteral("WIE"));
    QCOMPARE(shown(), QStringList{QStringLiteral("Wiedźmin")});
    // None of the entries is downloaded, so this choice empties the list even though the text
    // still matches; both filters must pass.
    child<QComboBox>("comboBox")->setCurrentText(QStringLiteral("Pobrane"));
    QCOMPARE(shown(), QStringList());
    child<QComboBox>("comboBox")->setCurrentText(QStringLiteral("Nie pobrane"));
    QCOMPARE(shown(), QStringList{QStringLiteral("Wiedźmin")});
    // With the text gone "Nie pobrane" still applies and lets both of this user's games through;
    // the other user's stays hidden.
    child<QLineEdit>("filterEdit")->clear();
    QCOMPARE(shown(), (QStringList{QStringLiteral("Wiedźmin"), QStringLiteral("Gothic")}));
}

// The entry's form reuses object names of the window's form (widget_3, pushButton,
// pushButton_2): the window's style rules for its top bar and banner must not reach entries.
void MainWindowTest::entriesKeepTheirOwnLook()
{
    child<QLineEdit>("mLogin")->setText(QStringLiteral("jan@example.com"));
    GameRecord record;
    record.gameTitle = QStringLiteral("Gothic");
    record.user = QStringLiteral("jan@example.com");
    record.torrentUrl = QStringLiteral("http://127.0.0.1:1/t/gothic");
    GameEntry *entry = window->gameList()->addGameEntry(record, std::nullopt);
    // The window is not shown, so the entry is given a size by hand for its form to be laid out
    // and drawn.
    viewOf(entry)->resize(700, 104);
    viewOf(entry)->show();

    // Searched from the entry's form, since the window has a widget_3 of its own that would be the
    // wrong one.
    auto *status = viewOf(entry)->form()->findChild<QWidget *>(QStringLiteral("widget_3"));
    QVERIFY(status);
    const QImage statusImage = status->grab().toImage();
    // A point near the lower left corner, 2 pixels in and 3 above the bottom edge, must have the
    // entry's own background, not that of the window's top bar.
    QCOMPARE(statusImage.pixelColor(2, status->height() - 3), QColor(0xf7, 0xfc, 0xff));

    auto *siteButton = viewOf(entry)->form()->findChild<QPushButton *>(QStringLiteral("pushButton_2"));
    QVERIFY(siteButton);
    // The close button's image is red; the link button must not show it.
    const QImage siteImage = siteButton->grab().toImage();
    // The middle of the button is sampled, where the close image would show. Red above 180 with
    // green and blue both below 110 counts as that image.
    const QColor centre = siteImage.pixelColor(siteImage.width() / 2, siteImage.height() / 2);
    QVERIFY2(!(centre.red() > 180 && centre.green() < 110 && centre.blue() < 110),
             qPrintable(centre.name()));
}

void MainWindowTest::openLumoOpensShopSite()
{
    UrlCatcher catcher;
    // Takes over http addresses for this process, so that no browser is opened and the address can
    // be looked at.
    QDesktopServices::setUrlHandler(QStringLiteral("http"), &catcher, "open");
    QVERIFY(QMetaObject::invokeMethod(window, "openLumo"));
    // Taken back before the checks, because a failing check leaves the function at once and the
    // catcher, a local, would be gone while still registered.
    QDesktopServices::unsetUrlHandler(QStringLiteral("http"));
    QCOMPARE(catcher.urls.size(), 1);
    QCOMPARE(catcher.urls.first().scheme(), QStringLiteral("http"));
    QCOMPARE(catcher.urls.first().path(), QStringLiteral("/"));
    // The host is not fixed here, only that there is one; the scheme and the bare "/" path are.
    QVERIFY(!catcher.urls.first().host().isEmpty());
}

void MainWindowTest::closeButtonClosesWindow()
{
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    QTest::mouseClick(child<QPushButton>("pushButton_2"), Qt::LeftButton);
    // Closing must leave the object alive, as this line and cleanup() still use it.
    QVERIFY(!window->isVisible());
}

void MainWindowTest::quitFromTrayWhileHiddenEndsEventLoop()
{
    // A quit request left over from an earlier window must not end the loop for us.
    QCoreApplication::sendPostedEvents();
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    bool gaveUp = false;
    // Runs once the loop below has started. Quitting earlier would have no effect, since there
    // would be no loop to end.
    QTimer::singleShot(0, this, [this] {
        child<QAction>("minimizeAction")->trigger();
        child<QAction>("quitAction")->trigger();
    });
    // Ends the loop after a minute if the tray action does not, so that a failure is reported
    // instead of hanging. gaveUp tells the two endings apart.
    QTimer::singleShot(60000, this, [&gaveUp] {
        gaveUp = true;
        QCoreApplication::quit();
    });
    QCoreApplication::exec();
    QVERIFY(!gaveUp);
}

void MainWindowTest::restartEndsLoopAndStartsSameProgram()
{
    QTemporaryDir dir;
    const QString record = dir.filePath(QStringLiteral("restarted.txt"));
    // A started process inherits the environment, so the copy finds this variable, and main() then
    // records its arguments instead of running the tests.
    qputenv(restartRecordVariable, record.toLocal8Bit());

    QCoreApplication::sendPostedEvents();
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    bool gaveUp = false;
    // The slot is called by name from within the running loop, which it has to end as well as
    // start the new process.
    QTimer::singleShot(0, window, [this] { QMetaObject::invokeMethod(window, "restart"); });
    QTimer::singleShot(60000, this, [&gaveUp] {
        gaveUp = true;
        QCoreApplication::quit();
    });
    QCoreApplication::exec();
    qunsetenv(restartRecordVariable);
    QVERIFY(!gaveUp);

    // The copy is a separate process and writes its record in its own time, possibly well after
    // the loop here has ended.
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(record), 30000);
    QFile file(record);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // One item a line: the mark, the program, then the full argument list. A run as "tst -v" gives
    // marked, tst, tst, -v, with the program's name twice.
    QStringList expected{QStringLiteral("marked")};
    // Program = our first argument, arguments = our whole list, the first included.
    const QStringList ours = QCoreApplication::arguments();
    expected << ours.first();
    expected << ours;
    QCOMPARE(lines, expected);
}

int main(int argc, char *argv[])
{
    // Has to come first: a copy that went on from here would run the whole test again and restart
    // once more. In an ordinary run the result is empty and main() continues.
    if (const std::optional<int> copy = runAsRestartedCopy(argc, argv, restartRecordVariable))
        return *copy;
    // The window reads and writes the settings store: never the real user's.
    IsolatedHome home;
    // Created after the isolated home and so destroyed before it, as is the test object; whatever
    // they still write at the end goes there too.
    QApplication application(argc, argv);
    MainWindowTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_mainwindow.moc"
