// Loaded into the built client with LD_PRELOAD by bench_start: a timer in the client's own event
// loop that notes when each stage of the start is first seen, from the widgets alone (the
// client is not changed for it):
//   app       the application object exists
//   window    the main window is shown
//   signin    the sign-in is under way (the sign-in panel's busy circle shows)
//   signedin  the signed-in layout shows (the list's scroll area)
//   listed    the list holds all BENCH_START_GAMES entries, all shown
//   ready     and the list is placed and painted in order: its top entry shows
//             BENCH_START_FIRST_TITLE; the tick that sees it is the event loop answering
// Each stage is one line "stage <CLOCK_MONOTONIC ns>" in the file BENCH_START_PROBE; the
// ready line adds the peak and current resident memory (kB), the longest gap between two ticks
// from the window shown to ready (ms), and the files the process maps (for a cold start).
// BENCH_START_CLOSE_MS: closes the main window that long after ready, as a click on its close
// button does (settings saved, the program ends).

#include <QApplication>
#include <QCoreApplication>
#include <QFile>
#include <QLabel>
#include <QLayout>
#include <QSet>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <ctime>

namespace {

qint64 monotonicNs()
{
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return qint64(t.tv_sec) * 1000000000 + t.tv_nsec;
}

class StartProbe : public QObject {
public:
    StartProbe()
        : m_out(qEnvironmentVariable("BENCH_START_PROBE")),
          m_games(qEnvironmentVariableIntValue("BENCH_START_GAMES")),
          m_firstTitle(qEnvironmentVariable("BENCH_START_FIRST_TITLE"))
    {
        note("app");
        m_timer.setTimerType(Qt::PreciseTimer);
        connect(&m_timer, &QTimer::timeout, this, [this] { tick(); });
        m_timer.start(5);
    }

private:
    void note(const QByteArray &stage, const QByteArray &more = QByteArray())
    {
        if (m_seen.contains(stage))
            return;
        m_seen.insert(stage);
        QFile file(m_out);
        if (file.open(QIODevice::Append))
            file.write(stage + ' ' + QByteArray::number(monotonicNs()) + more + '\n');
    }

    static QWidget *mainWindow()
    {
        const QWidgetList tops = QApplication::topLevelWidgets();
        for (QWidget *top : tops) {
            if (qstrcmp(top->metaObject()->className(), "MainWindow") == 0)
                return top;
        }
        return nullptr;
    }

    void tick()
    {
        const qint64 now = monotonicNs();
        if (m_lastTick > 0 && m_seen.contains("window"))
            m_longestGapNs = std::max(m_longestGapNs, now - m_lastTick);
        m_lastTick = now;

        QWidget *window = mainWindow();
        if (!window || !window->isVisible())
            return;
        note("window");
        if (auto *busy = window->findChild<QWidget *>(QStringLiteral("label_7")); busy && busy->isVisible())
            note("signin");
        auto *area = window->findChild<QWidget *>(QStringLiteral("scrollArea"));
        if (!area || !area->isVisible())
            return;
        note("signedin");
        auto *content = window->findChild<QWidget *>(QStringLiteral("scrollAreaWidgetContents_2"));
        if (!content || !content->layout())
            return;
        int shown = 0;
        for (QObject *child : content->children()) {
            auto *widget = qobject_cast<QWidget *>(child);
            if (widget && qstrcmp(widget->metaObject()->className(), "ListElement") == 0
                && !widget->isHidden())
                ++shown;
        }
        if (shown < m_games)
            return;
        note("listed");
        QLayout *layout = content->layout();
        if (!content->updatesEnabled() || !layout->isEnabled() || layout->count() == 0)
            return;
        QWidget *top = layout->itemAt(0)->widget();
        auto *title = top ? top->findChild<QLabel *>(QStringLiteral("gameTitle")) : nullptr;
        if (!title || !title->text().contains(m_firstTitle) || top->geometry().top() > 20)
            return;
        ready(now);
    }

    void ready(qint64 now)
    {
        m_timer.stop();
        QByteArray more;
        QFile status(QStringLiteral("/proc/self/status"));
        if (status.open(QIODevice::ReadOnly)) {
            for (const QByteArray &line : status.readAll().split('\n')) {
                if (line.startsWith("VmHWM:") || line.startsWith("VmRSS:"))
                    more += ' ' + line.simplified().split(' ').value(1);
            }
        }
        more += ' ' + QByteArray::number(m_longestGapNs / 1e6, 'f', 1);
        // The files the process maps, once each: what a cold start reads from the disk.
        QFile maps(QStringLiteral("/proc/self/maps"));
        QSet<QByteArray> files;
        if (maps.open(QIODevice::ReadOnly)) {
            for (const QByteArray &line : maps.readAll().split('\n')) {
                const qsizetype slash = line.indexOf(" /");
                if (slash > 0)
                    files.insert(line.mid(slash + 1).trimmed());
            }
        }
        QFile file(m_out);
        if (file.open(QIODevice::Append)) {
            for (const QByteArray &name : std::as_const(files))
                file.write("maps " + name + '\n');
        }
        note("ready", more);
        const int closeMs = qEnvironmentVariableIntValue("BENCH_START_CLOSE_MS");
        if (qEnvironmentVariableIsSet("BENCH_START_CLOSE_MS")) {
            QTimer::singleShot(closeMs, this, [] {
                if (QWidget *window = mainWindow())
                    window->close();
            });
        }
    }

    QString m_out;
    int m_games = 0;
    QString m_firstTitle;
    QTimer m_timer;
    QSet<QByteArray> m_seen;
    qint64 m_lastTick = 0;
    qint64 m_longestGapNs = 0;
};

void startProbe()
{
    if (qEnvironmentVariableIsEmpty("BENCH_START_PROBE"))
        return;
    (new StartProbe)->setParent(QCoreApplication::instance());
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(startProbe)
