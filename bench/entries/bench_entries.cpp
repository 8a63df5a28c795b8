// What one game entry costs without network or shop: N entries built into a scrolled list,
// shown, each with a cover, then the memory on top of the empty list. A second pass takes the
// style sheets off every widget of every entry, to show how much of the memory is theirs.
//   bench_entries [entries=1000]
// BENCH_ENTRIES_VARIANT: "placeholder" (entries without their form, as out of view), "bare"
// (forms without their style sheets), "container" (the sheets merged onto the list).
#include "benchfigure.h"

#include "library/gameentry.h"
#include "library/listelement.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QNetworkAccessManager>
#include <QPixmap>
#include <QScrollArea>
#include <QVBoxLayout>

#include <cstdio>
#include <malloc.h>

namespace {

long rssKb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.simplified().split(' ').value(1).toLong();
    }
    return 0;
}

void settle()
{
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
}

} // namespace

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    const int count = argc > 1 ? atoi(argv[1]) : 1000;

    QScrollArea area;
    // BENCH_ENTRIES_SHEET=1: a style sheet on the list's window as the main window has one
    // (rules for other widgets only), to show what its cascade costs the entries.
    if (qEnvironmentVariableIntValue("BENCH_ENTRIES_SHEET") == 1)
        area.setStyleSheet(QStringLiteral(
            "QScrollBar:vertical { background: transparent; width: 8px; margin: 0; }\n"
            "QScrollBar::handle:vertical { background: rgb(207, 207, 207); border-radius: 4px; }\n"
            "QWidget#centralWidget > QWidget#widget_3 QPushButton { border: none; }\n"
            "QPushButton#logoutBtn { background-color: red; }\n"
            "QLineEdit#mLogin, QLineEdit#mPass { background-color: #f7fcff; }\n"));
    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("scrollAreaWidgetContents_2"));
    auto *layout = new QVBoxLayout(content);
    area.setWidget(content);
    area.setWidgetResizable(true);
    area.resize(760, 600);
    area.show();
    settle();
    malloc_trim(0);
    const long before = rssKb();

    QImage cover(ListElement::coverWidth, ListElement::coverHeight, QImage::Format_RGB32);
    cover.fill(Qt::darkCyan);
    const QByteArray variant = qgetenv("BENCH_ENTRIES_VARIANT");
    QString merged;
    QElapsedTimer clock;
    clock.start();
    QList<ListElement *> entries;
    for (int i = 0; i < count; ++i) {
        // The game and the widget that shows it, as in the main window; no request leaves.
        auto *game = new GameEntry(content);
        auto *entry = new ListElement(game, content);
        game->setGameTitle(QStringLiteral("Gra numer %1").arg(i));
        game->showState(EntryState::NotDownloaded);
        if (variant == "placeholder") {
            // As the list holds entries out of view: no form.
            layout->addWidget(entry);
            entries << entry;
            continue;
        }
        entry->form()->findChild<QLabel *>(QStringLiteral("cover"))->setPixmap(QPixmap::fromImage(cover));
        if (variant == "bare" || variant == "container") {
            QList<QWidget *> widgets = entry->form()->findChildren<QWidget *>();
            widgets << entry;
            for (QWidget *widget : std::as_const(widgets)) {
                const QString sheet = widget->styleSheet();
                if (sheet.isEmpty())
                    continue;
                if (variant == "container" && i == 0)
                    merged += sheet.contains(QLatin1Char('{'))
                        ? sheet : QStringLiteral("#%1 { %2 }\n").arg(widget->objectName(), sheet);
                widget->setStyleSheet(QString());
            }
        }
        layout->addWidget(entry);
        entries << entry;
    }
    if (!merged.isEmpty())
        content->setStyleSheet(merged);
    const double buildMs = clock.nsecsElapsed() / 1e6;
    settle();
    malloc_trim(0);
    const long built = rssKb();
    const double perEntry = double(built - before) / count;
    std::printf("%d entries: built in %.0f ms (%.0f µs each), %ld KB -> %ld KB, %.1f KB per entry\n",
                count, buildMs, 1000 * buildMs / count, before, built, perEntry);

    int sheets = 0;
    for (ListElement *entry : std::as_const(entries)) {
        for (QWidget *widget : entry->form()->findChildren<QWidget *>()) {
            if (!widget->styleSheet().isEmpty()) {
                ++sheets;
                widget->setStyleSheet(QString());
            }
        }
        if (!entry->styleSheet().isEmpty()) {
            ++sheets;
            entry->setStyleSheet(QString());
        }
    }
    settle();
    malloc_trim(0);
    const long bare = rssKb();
    std::printf("  %d widgets with a style sheet of their own (%.1f per entry); without them %ld KB"
                " (%.1f KB per entry less)\n",
                sheets, double(sheets) / count, bare, double(built - bare) / count);

    BenchFigure::atMost(QStringLiteral("%1 entries without network: memory per entry").arg(count),
                        perEntry, 60, 1, " KB");
    BenchFigure::shown(QStringLiteral("%1 entries: build time per entry").arg(count),
                       BenchFigure::number(1000 * buildMs / count, 0, " µs"));
    BenchFigure::shown(QStringLiteral("%1 entries: style sheets per entry").arg(count),
                       QString::number(double(sheets) / count, 'f', 1));
    return 0;
}
