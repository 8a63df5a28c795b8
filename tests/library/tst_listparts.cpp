// The three parts the game list is made of, each driven alone: the order (ListOrder), which
// entries show (ListVisibility) and how many keep their forms (FormBudget).
#include "library/formbudget.h"
#include "library/gameentry.h"
#include "library/listelement.h"
#include "library/listorder.h"
#include "library/listvisibility.h"

#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QtTest>

#include <memory>

namespace {

const QString account = QStringLiteral("gracz@example.com");

ListElement *entry(QWidget *parent, const QString &title, EntryState state,
                   const QString &user = account)
{
    auto *game = new GameEntry(parent);
    game->setGameTitle(title);
    game->setUser(user);
    game->showState(state);
    return new ListElement(game, parent);
}

QList<QPointer<ListElement>> views(const QList<ListElement *> &entries)
{
    return {entries.cbegin(), entries.cend()};
}

} // namespace

class TestListParts : public QObject {
    Q_OBJECT

private slots:
    void orderSortsOnlyAfterAChange();
    void visibilityHoldsABatchBackAndShowsItOutOfView();
    void visibilityFollowsTheFilter();
    void formBudgetDropsFormsOutOfView();
};

// The layout's entries go in the library order; a sort with nothing changed since leaves the
// layout alone, and a changed status line or title is followed.
void TestListParts::orderSortsOnlyAfterAChange()
{
    QWidget content;
    auto *layout = new QVBoxLayout(&content);
    auto *spacer = new QWidget(&content);
    ListOrder order(layout, spacer);
    const struct {
        const char *title;
        EntryState state;
    } games[] = {{"Gamma", EntryState::NotDownloaded},
                 {"Alfa", EntryState::Installed},
                 {"Beta", EntryState::NotDownloaded},
                 {"Delta", EntryState::Downloading}};
    QList<ListElement *> entries;
    for (const auto &g : games) {
        entries << entry(&content, QString::fromUtf8(g.title), g.state);
        layout->addWidget(entries.last());
        order.add(entries.last(), int(entries.size()) - 1);
    }
    layout->insertWidget(1, spacer);
    const auto titles = [layout] {
        QStringList shown;
        for (int j = 0; j < layout->count(); ++j) {
            if (auto *e = qobject_cast<ListElement *>(layout->itemAt(j)->widget()))
                shown << e->entry()->gameTitle();
            else
                shown << QStringLiteral("|");
        }
        return shown;
    };
    QVERIFY(order.sort());
    QCOMPARE(titles(), QStringList({"Delta", "Alfa", "Beta", "Gamma", "|"}));
    QVERIFY(!order.sort());

    entries[2]->entry()->showState(EntryState::Downloading); // Beta
    QVERIFY(!order.sort()); // not told: the weight found before holds
    order.keyChanged(entries[2]->entry());
    QVERIFY(order.sort());
    QCOMPARE(titles(), QStringList({"Beta", "Delta", "Alfa", "Gamma", "|"}));
    entries[3]->entry()->setGameTitle(QStringLiteral("Aaa")); // Delta
    order.keyChanged(entries[3]->entry());
    QVERIFY(!order.sort()); // the titles' ranks found before hold
    order.titleChanged();
    QVERIFY(order.sort());
    QCOMPARE(titles(), QStringList({"Aaa", "Beta", "Alfa", "Gamma", "|"}));

    layout->removeWidget(entries[3]);
    order.remove(entries[3]->entry());
    delete entries[3];
    QVERIFY(!order.sort());
    QCOMPARE(titles(), QStringList({"Beta", "Alfa", "Gamma", "|"}));
}

// Entries held by a batch stay hidden through any filter; at its end those that pass show a
// slice at a time, out of the list's view until it places them, and the others stay hidden.
void TestListParts::visibilityHoldsABatchBackAndShowsItOutOfView()
{
    QWidget content;
    content.resize(700, 600);
    content.show();
    QVERIFY(QTest::qWaitForWindowExposed(&content));
    ListVisibility visibility;
    QVERIFY(visibility.beginBatch());
    QVERIFY(!visibility.beginBatch());
    QVERIFY(!visibility.endBatch());
    QVERIFY(visibility.inBatch());
    QList<ListElement *> entries;
    for (int i = 0; i < 7; ++i) {
        entries << entry(&content, QStringLiteral("%1 %2").arg(i % 2 ? "Gothic" : "Gra").arg(i),
                         EntryState::NotDownloaded);
        visibility.hold(entries.last());
    }
    visibility.setFilter(QStringLiteral("gothic"), QStringLiteral("Wszystkie"));
    visibility.apply(views(entries), account);
    for (ListElement *e : entries)
        QVERIFY(e->isHidden());

    QCOMPARE(visibility.showHeld(4, account), 3);
    QVERIFY(visibility.hasShownUnplaced());
    for (int i = 0; i < 7; ++i) {
        ListElement *e = entries[i];
        QCOMPARE(e->isVisible(), i < 4 && i % 2 == 1);
        if (e->isVisible())
            QVERIFY(!content.rect().intersects(e->geometry()));
    }
    // The held ones are still left alone by the filter; those shown follow it.
    visibility.setFilter(QString(), QStringLiteral("Wszystkie"));
    visibility.apply(views(entries), account);
    for (int i = 0; i < 7; ++i)
        QCOMPARE(entries[i]->isVisible(), i < 4);
    QCOMPARE(visibility.showHeld(10, account), 0);
    QVERIFY(visibility.endBatch());
    QVERIFY(visibility.takeShownUnplaced());
    QVERIFY(!visibility.hasShownUnplaced());
    for (ListElement *e : entries)
        QVERIFY(e->isVisible());
}

void TestListParts::visibilityFollowsTheFilter()
{
    QWidget content;
    QList<ListElement *> entries{entry(&content, "Gothic", EntryState::Paused),
                                 entry(&content, "Gothic II", EntryState::Downloaded),
                                 entry(&content, "Gothic 3", EntryState::Paused, "inny@example.com"),
                                 entry(&content, "Heroes", EntryState::Downloading)};
    ListVisibility visibility;
    visibility.setFilter(QStringLiteral("GOTH"), QStringLiteral("Pobierane"));
    QList<bool> passes;
    for (ListElement *e : entries)
        passes << visibility.passes(e->entry(), account);
    QCOMPARE(passes, QList<bool>({true, false, false, false}));
    content.show();
    visibility.apply(views(entries), account);
    QList<bool> shown;
    for (ListElement *e : entries)
        shown << e->isVisible();
    QCOMPARE(shown, passes);
}

// Forms built for being painted beyond the budget: those out of view are dropped after the
// paint, those in view and those asked for stay.
void TestListParts::formBudgetDropsFormsOutOfView()
{
    QScrollArea area;
    auto *content = new QWidget;
    auto *layout = new QVBoxLayout(content);
    area.setWidget(content);
    area.setWidgetResizable(true);
    area.resize(760, 300);
    FormBudget budget(2);
    QList<ListElement *> entries;
    for (int i = 0; i < 8; ++i) {
        entries << entry(content, QStringLiteral("Gra %1").arg(i), EntryState::NotDownloaded);
        layout->addWidget(entries.last());
    }
    for (ListElement *e : entries)
        connect(e, &ListElement::formBuilt, &budget, &FormBudget::formPainted);
    entries.first()->form(); // asked for: kept out of view too
    area.show();
    QVERIFY(QTest::qWaitForWindowExposed(&area));
    QTRY_VERIFY(entries[1]->hasForm());

    // Down the list a page at a time: each page builds the forms of what comes into view.
    QScrollBar *bar = area.verticalScrollBar();
    while (bar->value() < bar->maximum()) {
        bar->setValue(bar->value() + bar->pageStep());
        QTRY_VERIFY(std::all_of(entries.cbegin(), entries.cend(), [](ListElement *e) {
            return e->visibleRegion().isEmpty() || e->hasForm();
        }));
    }
    QTRY_VERIFY(std::all_of(entries.cbegin(), entries.cend(), [](ListElement *e) {
        return e->hasForm() == (!e->visibleRegion().isEmpty() || e->isFormKept());
    }));
    QVERIFY(entries.first()->hasForm());
    QVERIFY(!entries[1]->hasForm());
    QVERIFY(budget.paintedFormCount() <= 2 + 3);
}

QTEST_MAIN(TestListParts)
#include "tst_listparts.moc"
