// The options dialog on its own: the version it shows, the limit text, remember and automatic
// sign-in, the default folder chooser, closing, the reset question and the reset after queued
// saves, dragging, and the report button. HOME is throw-away; the settings store written here is the test's own.

#include "../reporting/modalanswer.h"
#include "../settings/isolatedhome.h"
#include "../settings/messagelog.h"

#include "settings/settingsstore.h"
#include "options/defaultfolder.h"
#include "options/optiondialog.h"
#include "reporting/reportdialog.h"
#include "reporting/reportingservice.h"

#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

// Builds OptionDialog objects on the stack, drives them through setters, clicks and sent events,
// and reads the outcome from widgets, accessors and signal spies. QtTest runs a method with a
// _data partner once for each row of its table. Questions to the user are answered by the test
// itself: a lambda takes the place of the folder chooser and ModalAnswer replies to the reset
// question, and both must be in place before the click that needs them. The settings store is a
// member, so what one test saves there is still present for the tests after it.
class OptionDialogTest : public QObject
{
    Q_OBJECT

private slots:
    // QtTest calls this once before the first test, so the log is in place when
    // resetCancelledKeepsEverything counts and reads messages.
    void initTestCase() { MessageLog::install(false); }
    void showOptionsShowsTheVersion();
    void limitText_data();
    void limitText();
    void sliderSendsEveryLimit();
    void rememberGovernsAutoLogin();
    void defaultFolderChoice_data();
    void defaultFolderChoice();
    void chooserStartingPoint_data();
    void chooserStartingPoint();
    void closeHidesAndAsksForSave();
    void resetCancelledKeepsEverything();
    void resetClearsAfterQueuedSaves();
    void dragWithLeftButtonOnly();
    void reportButtonStopsTimerAndShowsReport();

private:
    // The client's store in the throw-away HOME, handed to every dialog.
    SettingsStore settings;

    // Finds a descendant by type and object name. The names come from the dialog's form and are
    // not checked by the compiler, so the warning tells which one no longer matches when the
    // result is null.
    template<typename T>
    static T *child(QWidget *w, const char *name)
    {
        T *c = w->findChild<T *>(QLatin1String(name));
        if (!c)
            qWarning("no child %s", name);
        return c;
    }
};

// Constructing the dialog must not show it; only showOptions does. The version is compared as a
// literal, so this test has to change together with the version the dialog shows.
void OptionDialogTest::showOptionsShowsTheVersion()
{
    OptionDialog dialog(settings, nullptr);
    auto *version = child<QLabel>(&dialog, "versionInfo");
    QVERIFY(!dialog.isVisible());
    dialog.showOptions();
    QVERIFY(dialog.isVisible());
    QCOMPARE(version->text(), QStringLiteral("v14.02.25.1645"));
}

// The rows sit around the change of unit: up to 1000 the number is shown as it is, above that it
// is divided by 1024 and rounded to one decimal. So 1001 gives 0.98, shown as 1.0, 4096 gives
// exactly 4.0, and 12500 gives 12.21, shown as 12.2.
void OptionDialogTest::limitText_data()
{
    QTest::addColumn<int>("kBps");
    QTest::addColumn<QString>("text");
    QTest::newRow("0") << 0 << "0 kB/s";
    QTest::newRow("1000") << 1000 << "1000 kB/s";
    QTest::newRow("1001") << 1001 << "1.0 MB/s";
    QTest::newRow("4096") << 4096 << "4.0 MB/s";
    QTest::newRow("12500") << 12500 << "12.2 MB/s";
}

void OptionDialogTest::limitText()
{
    QFETCH(int, kBps);
    QFETCH(QString, text);
    OptionDialog dialog(settings, nullptr);
    QSignalSpy limits(&dialog, &OptionDialog::newLimit);
    // Through the slider, as the user moves it.
    child<QSlider>(&dialog, "horizontalSlider")->setValue(kBps == 4000 ? 4001 : kBps);
    QCOMPARE(child<QLabel>(&dialog, "limitLabel")->text(), text);
    // A slider signals only when its value changes. Each row differs from the 4000 a new dialog
    // stands at, so exactly one signal is due.
    QCOMPARE(limits.size(), 1);
    QCOMPARE(limits.first().first().toInt(), kBps);
    QCOMPARE(dialog.downloadLimit(), kBps);
}

// Covers setDownloadLimit, which must send a limit even when the slider does not move and so gives
// no change signal of its own.
void OptionDialogTest::sliderSendsEveryLimit()
{
    OptionDialog dialog(settings, nullptr);
    QSignalSpy limits(&dialog, &OptionDialog::newLimit);
    // The stored value where the slider already stands still reaches the session, with its text.
    dialog.setDownloadLimit(4000);
    QCOMPARE(limits.size(), 1);
    // takeFirst empties the spy, so the next size check counts only the signals of the next call.
    QCOMPARE(limits.takeFirst().first().toInt(), 4000);
    // 4000 / 1024 is 3.906, hence 3.9.
    QCOMPARE(child<QLabel>(&dialog, "limitLabel")->text(), QStringLiteral("3.9 MB/s"));
    dialog.setDownloadLimit(4096);
    QCOMPARE(limits.size(), 1);
    QCOMPARE(limits.takeFirst().first().toInt(), 4096);
    // A value beyond the slider's range is what the slider can hold.
    dialog.setDownloadLimit(20000);
    QCOMPARE(limits.size(), 1);
    QCOMPARE(limits.takeFirst().first().toInt(), 12500);
    // The accessor agrees with the signal: both give the slider's maximum of 12500, not the 20000
    // asked for.
    QCOMPARE(dialog.downloadLimit(), 12500);
}

void OptionDialogTest::rememberGovernsAutoLogin()
{
    OptionDialog dialog(settings, nullptr);
    auto *remember = child<QCheckBox>(&dialog, "checkBox");
    auto *autoLog = child<QCheckBox>(&dialog, "autoLog");
    // Automatic sign-in is set before remember on purpose: the later call with true must leave the
    // flag standing.
    dialog.setAutoLogin(true);
    dialog.setRememberPassword(true);
    QVERIFY(autoLog->isEnabled());
    QVERIFY(dialog.autoLogin());

    // The user unchecks "remember": automatic sign-in goes off and cannot be set.
    remember->click();
    QVERIFY(!dialog.rememberPassword());
    QVERIFY(!autoLog->isChecked());
    QVERIFY(!autoLog->isEnabled());
    // Checking it again enables the box but leaves it unchecked.
    remember->click();
    QVERIFY(autoLog->isEnabled());
    QVERIFY(!autoLog->isChecked());

    // Loading settings with remember false and autoLog true: automatic sign-in is off.
    OptionDialog loaded(settings, nullptr);
    // Same order as above, but now the later call with false has to take back a flag that was
    // already set.
    loaded.setAutoLogin(true);
    loaded.setRememberPassword(false);
    QVERIFY(!loaded.autoLogin());
    QVERIFY(!child<QCheckBox>(&loaded, "autoLog")->isEnabled());
}

void OptionDialogTest::defaultFolderChoice_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<bool>("kept");
    QTest::newRow("chosen") << "/srv/gry" << false;
    QTest::newRow("cancelled") << "" << true;
}

void OptionDialogTest::defaultFolderChoice()
{
    QFETCH(QString, answer);
    QFETCH(bool, kept);
    // A folder that really exists, so the chooser is expected to start in it and not in one of its
    // parents.
    QTemporaryDir previous;
    OptionDialog dialog(settings, nullptr);
    dialog.setDefaultDirectory(previous.path());
    QString caption, start;
    QWidget *owner = nullptr;
    dialog.setDirectoryChooser([&](QWidget *parent, const QString &c, const QString &s) {
        owner = parent;
        caption = c;
        start = s;
        return answer;
    });
    QTest::mouseClick(child<QPushButton>(&dialog, "selectDirBtn"), Qt::LeftButton);
    QCOMPARE(owner, &dialog);
    QCOMPARE(caption, QStringLiteral("Prosze wybrac domyślny katalog."));
    QCOMPARE(start, previous.path());
    QCOMPARE(dialog.defaultDirectory(), kept ? previous.path() : answer);
}

// TMP and HOME are placeholders, because the temporary folder does not exist yet when the rows are
// built. The expected start is the nearest existing folder going upwards: TMP/a/b/c/d climbs four
// levels to TMP, and a file gives the folder it lies in. An empty or relative path has no such
// parent to climb to and gives the home folder.
void OptionDialogTest::chooserStartingPoint_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("expected");
    QTest::newRow("exists") << "TMP" << "TMP";
    QTest::newRow("removed game folder") << "TMP/Gry/Saper" << "TMP";
    QTest::newRow("removed with its parents") << "TMP/a/b/c/d" << "TMP";
    QTest::newRow("empty") << "" << "HOME";
    QTest::newRow("relative") << "gry" << "HOME";
    QTest::newRow("a file") << "TMP/plik" << "TMP";
}

void OptionDialogTest::chooserStartingPoint()
{
    QFETCH(QString, folder);
    QFETCH(QString, expected);
    QTemporaryDir tmp;
    // Created for the row that names a file; the other rows ignore it.
    QFile file(tmp.filePath(QStringLiteral("plik")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    // Takes the string by value, since replace changes it in place and the row's own text is
    // needed again further down.
    auto fill = [&](QString s) {
        return s.replace(QLatin1String("TMP"), tmp.path()).replace(QLatin1String("HOME"), QDir::homePath());
    };
    QCOMPARE(DefaultFolder::startingPoint(fill(folder)), fill(expected));

    // The dialog's chooser starts there too.
    OptionDialog dialog(settings, nullptr);
    dialog.setDefaultDirectory(fill(folder));
    QString start;
    dialog.setDirectoryChooser([&](QWidget *, const QString &, const QString &s) {
        start = s;
        return QString();
    });
    // The slot is called by its name as text, so renaming it still compiles; the call then fails
    // at run time, start stays empty and the comparison below fails.
    QMetaObject::invokeMethod(&dialog, "changeDefaultDir");
    QCOMPARE(start, fill(expected));
    // The lambda returned an empty string, so the choice counts as cancelled and the stored folder
    // stays as given, even if it does not exist.
    QCOMPARE(dialog.defaultDirectory(), fill(folder));
}

void OptionDialogTest::closeHidesAndAsksForSave()
{
    OptionDialog dialog(settings, nullptr);
    QSignalSpy closed(&dialog, &OptionDialog::optionsClosed);
    dialog.showOptions();
    QTest::mouseClick(child<QPushButton>(&dialog, "hideBtn"), Qt::LeftButton);
    QVERIFY(!dialog.isVisible());
    QCOMPARE(closed.size(), 1);
}

void OptionDialogTest::resetCancelledKeepsEverything()
{
    {
        // The inner scope and sync put the values on disk before the file is read below. This
        // local object hides the member of the same name until the scope ends.
        QSettings settings(QSettings::NativeFormat, QSettings::UserScope,
                           SettingsStore::organisationName, SettingsStore::applicationName());
        settings.setValue(QStringLiteral("downLimit"), 777);
        settings.setValue(QStringLiteral("login"), QStringLiteral("gracz@example.com"));
        settings.sync();
    }
    const QString file = SettingsStore().fileName();
    QFile f(file);
    QVERIFY(f.open(QIODevice::ReadOnly));
    // The raw bytes are kept, so a cancelled reset that merely rewrote the file differently would
    // be noticed too.
    const QByteArray before = f.readAll();
    f.close();

    OptionDialog dialog(settings, nullptr);
    QSignalSpy restarts(&dialog, &OptionDialog::restartDownloader);
    QSignalSpy confirmed(&dialog, &OptionDialog::resetConfirmed);
    // Must exist before the click: the question is asked and answered while mouseClick is still
    // running, and what was seen is checked right after it returns.
    ModalAnswer answer(QStringLiteral("Anuluj"));
    // Marks the current end of the log, so that only messages written from here on are searched
    // for the cancel note.
    const qsizetype first = MessageLog::count();
    QTest::mouseClick(child<QPushButton>(&dialog, "resetBtn"), Qt::LeftButton);
    QCOMPARE(answer.seen.size(), 1);
    const ModalAnswer::Seen &box = answer.seen.first();
    QCOMPARE(box.title, QStringLiteral("Uwaga!"));
    QCOMPARE(box.text, QStringLiteral("Ta akcja spowoduje reset wszystkich ustawień Downloader'a. Kontynuować?"));
    QCOMPARE(box.buttons, (QStringList{QStringLiteral("OK"), QStringLiteral("Anuluj")}));
    QCOMPARE(box.icon, QMessageBox::Warning);
    QVERIFY(!box.hasParent);
    QVERIFY(MessageLog::since(first).contains(QStringLiteral("anuluj")));
    QCOMPARE(confirmed.size(), 0);
    QCOMPARE(restarts.size(), 0);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), before);
}

// Queues two large saves, confirms the reset while they may still be waiting, then checks that the
// dialog's store ends up empty and another store is untouched.
void OptionDialogTest::resetClearsAfterQueuedSaves()
{
    // Another store in the same HOME: the reset leaves it alone.
    StoredOptions other;
    other.login = QStringLiteral("inny@example.com");
    settings.save(other, {});

    // Saves of a large library handed to the background writer, still on their way, into the
    // store the dialog is handed.
    SettingsStore store(SettingsStore::organisationName, QStringLiteral("OptionDialogTest"));
    // If both stores shared a file, the check at the end that the other login survived would mean
    // nothing.
    QVERIFY(store.fileName() != settings.fileName());
    store.setWritesInBackground(true);
    QList<SavedGame> library;
    // The size makes each write slow enough that the reset is likely to meet it unfinished.
    for (int i = 0; i < 10000; ++i) {
        GameRecord r;
        r.gameTitle = QStringLiteral("Gra %1").arg(i);
        r.torrentUrl = QStringLiteral("http://shop.test/t/%1.torrent").arg(i);
        r.savePath = GameRecord::notDownloadedMarker;
        library.append({r, std::nullopt});
    }
    StoredOptions options;
    options.login = QStringLiteral("gracz@example.com");
    QVERIFY(store.save(options, library));
    // A second, different save queues another write behind the first, so the reset has more than
    // one to deal with.
    options.downLimit = 321;
    QVERIFY(store.save(options, library));

    OptionDialog dialog(store, nullptr);
    QSignalSpy restarts(&dialog, &OptionDialog::restartDownloader);
    QSignalSpy confirmed(&dialog, &OptionDialog::resetConfirmed);
    ModalAnswer answer(QStringLiteral("OK"));
    QTest::mouseClick(child<QPushButton>(&dialog, "resetBtn"), Qt::LeftButton);
    QCOMPARE(answer.seen.size(), 1);
    QCOMPARE(confirmed.size(), 1);
    QCOMPARE(restarts.size(), 1);
    // Nothing written before the reset lands after it.
    SettingsStore::finishWrites();
    QFile file(store.fileName());
    // A cleared store may have no file at all or one with nothing but white space; both count as
    // empty.
    QVERIFY(!file.exists() || (file.open(QIODevice::ReadOnly) && file.readAll().trimmed().isEmpty()));
    QCOMPARE(settings.readOptions().login, other.login);
}

void OptionDialogTest::dragWithLeftButtonOnly()
{
    OptionDialog dialog(settings, nullptr);
    dialog.show();
    dialog.move(100, 100);
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    // Read after the window is exposed, and not assumed to be 100, 100, since a window manager may
    // place it elsewhere.
    const QPoint start = dialog.pos();
    QWidget *panel = child<QWidget>(&dialog, "widget_3");
    // The right button moves nothing.
    QTest::mousePress(panel, Qt::RightButton, {}, QPoint(5, 5));
    // A move event has no button of its own, hence NoButton; the button held down goes in the next
    // argument, and that is what tells this drag from the left one.
    QMouseEvent rightMove(QEvent::MouseMove, QPointF(45, 35), panel->mapToGlobal(QPointF(45, 35)),
                          Qt::NoButton, Qt::RightButton, {});
    QApplication::sendEvent(panel, &rightMove);
    QTest::mouseRelease(panel, Qt::RightButton, {}, QPoint(45, 35));
    QCOMPARE(dialog.pos(), start);
    // The left button drags the frameless window along.
    QTest::mousePress(panel, Qt::LeftButton, {}, QPoint(5, 5));
    QMouseEvent leftMove(QEvent::MouseMove, QPointF(45, 35), panel->mapToGlobal(QPointF(45, 35)),
                         Qt::NoButton, Qt::LeftButton, {});
    // sendEvent delivers the event before it returns, so the position can be compared at once.
    QApplication::sendEvent(panel, &leftMove);
    // The pointer went from 5, 5 to 45, 35 on the panel, so the window moves by 40, 30.
    QCOMPARE(dialog.pos(), start + QPoint(40, 30));
}

void OptionDialogTest::reportButtonStopsTimerAndShowsReport()
{
    OptionDialog dialog(settings, nullptr);
    ReportingService reporting;
    QTimer timer;
    // A minute is far longer than the test takes, so the timer stops being active only if
    // something stops it.
    timer.start(60000);
    reporting.setReportTimer(&timer);
    // The dialog gets the service, with its timer already set, before the report button is
    // clicked.
    dialog.setReportingService(&reporting);
    dialog.showOptions();
    QTest::mouseClick(child<QPushButton>(&dialog, "reportButton"), Qt::LeftButton);
    QVERIFY(!timer.isActive());
    QVERIFY(dialog.reportDialog()->isVisible());
    // Closed with "Zamknij": the timer runs again with the interval it had.
    QTest::mouseClick(child<QPushButton>(dialog.reportDialog(), "closeReportDialogButton"),
                      Qt::LeftButton);
    QVERIFY(!dialog.reportDialog()->isVisible());
    QVERIFY(timer.isActive());
    QCOMPARE(timer.interval(), 60000);
}

int main(int argc, char *argv[])
{
    // Must come before the test object, whose settings store member is constructed with it and has
    // to find the throw-away HOME. Declared first, it is also destroyed last.
    IsolatedHome home;
    QApplication application(argc, argv);
    OptionDialogTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_optiondialog.moc"
