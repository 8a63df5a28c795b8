/*
 * Checks that an exception thrown while MApplication delivers an event ends in one critical
 * message box and that the event loop then goes on, while ordinary events keep their handler's
 * result. Each data row throws from a different place. A polling timer, started before the throw,
 * plays the user: it notes what the box shows in a SeenBox and presses OK, and the test compares
 * those notes afterwards.
 */
#include "app/mapplication.h"

#include <QAbstractButton>
#include <QMessageBox>
#include <QPointer>
#include <QTest>
#include <QTimer>

#include <stdexcept>

namespace {

// Throws from its event handler, as a faulty handler of the client would.
class ThrowingObject : public QObject
{
public:
    enum Kind { StdException, Integer };
    explicit ThrowingObject(Kind kind) : kind(kind) {}

    bool event(QEvent *event) override
    {
        if (event->type() != QEvent::User)
            return QObject::event(event);
        if (kind == StdException)
            throw std::runtime_error("broken data");
        // A catch of std::exception misses an int, so this case passes only if the guard catches
        // other types as well.
        throw 42;
    }

private:
    Kind kind;
};

// The title doubles as the sign that a box was seen: the test waits until it is no longer empty.
struct SeenBox {
    QString title;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    int buttons = 0;
    bool hadParent = false;
};

} // namespace

class ExceptionGuardTest : public QObject
{
    Q_OBJECT

private slots:
    void exceptionShowsBoxAndProgramContinues_data();
    void exceptionShowsBoxAndProgramContinues();
    void ordinaryEventsPassThrough();

private:
    // Closes the first message box that appears and records what it showed.
    void closeNextBox(SeenBox *seen);
};

// Call this before the exception is thrown. A modal box may run its own event loop and hold up the
// test's code, but timers still fire in that loop, so the box can be closed from there.
void ExceptionGuardTest::closeNextBox(SeenBox *seen)
{
    auto *poll = new QTimer(this);
    connect(poll, &QTimer::timeout, this, [poll, seen] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box)
            return;
        // Everything is read before the click, since the box may be gone once it is closed.
        seen->title = box->windowTitle();
        seen->text = box->text();
        seen->icon = box->icon();
        seen->buttons = int(box->buttons().size());
        seen->hadParent = box->parentWidget() != nullptr;
        box->button(QMessageBox::Ok)->click();
        // Deferred, because this code runs inside the timer's own signal and the timer must
        // outlive it.
        poll->deleteLater();
    });
    poll->start(50);
}

void ExceptionGuardTest::exceptionShowsBoxAndProgramContinues_data()
{
    QTest::addColumn<QString>("where");
    QTest::newRow("event handler, std exception") << "event";
    QTest::newRow("event handler, non-std exception") << "event-int";
    QTest::newRow("slot called from a timer") << "timer";
    QTest::newRow("slot of a queued signal") << "queued";
}

void ExceptionGuardTest::exceptionShowsBoxAndProgramContinues()
{
    QFETCH(QString, where);
    SeenBox seen;
    closeNextBox(&seen);

    bool later = false;
    bool delivered = true;
    if (where == QLatin1String("event") || where == QLatin1String("event-int")) {
        ThrowingObject target(where == QLatin1String("event") ? ThrowingObject::StdException
                                                               : ThrowingObject::Integer);
        QEvent event(QEvent::User);
        // Called directly, so the guard has to return here with a result: an event whose handler
        // threw counts as not handled.
        delivered = QApplication::sendEvent(&target, &event);
        QCOMPARE(delivered, false);
    } else if (where == QLatin1String("timer")) {
        // Nothing is thrown yet: the slot runs once the wait below turns the event loop, so the
        // exception leaves an event that the loop itself delivers.
        QTimer::singleShot(0, this, [] { throw std::logic_error("slot failed"); });
    } else {
        QMetaObject::invokeMethod(this, [] { throw std::runtime_error("queued failed"); },
                                  Qt::QueuedConnection);
    }
    // The program keeps running: events after the failing one are still delivered.
    QTimer::singleShot(0, this, [&later] { later = true; });
    QTRY_VERIFY_WITH_TIMEOUT(later && !seen.title.isEmpty(), 30000);

    QCOMPARE(seen.title, QStringLiteral("Blad!"));
    QCOMPARE(seen.text, QStringLiteral("Plik gry na serwerze jest uszkodzony. Prosze skontaktowac "
                                       "się z biurem obslugi klienta"));
    QCOMPARE(seen.icon, QMessageBox::Critical);
    QCOMPARE(seen.buttons, 1);
    QVERIFY(!seen.hadParent);
}

void ExceptionGuardTest::ordinaryEventsPassThrough()
{
    // Without an exception the handler's own answer comes back, and no box appears.
    class Answering : public QObject
    {
    public:
        bool answer = false;
        int seen = 0;
        bool event(QEvent *event) override
        {
            if (event->type() != QEvent::User)
                return QObject::event(event);
            ++seen;
            return answer;
        }
    } target;
    QEvent event(QEvent::User);
    target.answer = true;
    // Both answers are tried, as a guard that returned a fixed value would pass one of them.
    QCOMPARE(QApplication::sendEvent(&target, &event), true);
    target.answer = false;
    QCOMPARE(QApplication::sendEvent(&target, &event), false);
    QCOMPARE(target.seen, 2);
    QVERIFY(!QApplication::activeModalWidget());
}

int main(int argc, char *argv[])
{
    // Built by hand because QTEST_MAIN would create a plain QApplication, without the behaviour
    // under test.
    MApplication application(argc, argv);
    ExceptionGuardTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_mapplication.moc"
