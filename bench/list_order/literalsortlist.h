#pragma once

// The list order worked out on the widgets exactly as its definition reads: for every
// entry, by creation index, the titles and weights of the whole list are gathered from
// the layout and sorted again, and the entry is moved to its position in the layout.
// Lives here only, as the yardstick of the benchmark.

#include "library/listelement.h"

#include <QCoreApplication>
#include <QLabel>
#include <QProgressBar>
#include <QStringList>
#include <QVBoxLayout>

#include <algorithm>

namespace Literal {

inline QString tr(const char *text)
{
    return QCoreApplication::translate("ListElement", text);
}

// setStatus as defined, every widget set on every call.
struct StatusWidgets {
    QProgressBar *progressBar;
    QLabel *statusLabel;
    QLabel *statusText;
    QLabel *preloader;

    explicit StatusWidgets(const ListElement *entry)
        : progressBar(const_cast<ListElement *>(entry)->form()->findChild<QProgressBar *>("progressBar")),
          statusLabel(const_cast<ListElement *>(entry)->form()->findChild<QLabel *>("statusLabel")),
          statusText(const_cast<ListElement *>(entry)->form()->findChild<QLabel *>("statusText")),
          preloader(const_cast<ListElement *>(entry)->form()->findChild<QLabel *>("preloader"))
    {
    }

    void setStatus(int progress, const QString &text, bool showPercent, bool highlight, bool busy)
    {
        progressBar->setValue(progress);
        progressBar->setVisible(showPercent);
        statusLabel->setVisible(showPercent);
        statusText->setText(showPercent ? QCoreApplication::translate("ListElement", "%1 %2%")
                                              .arg(text, QString::number(progress))
                                        : QCoreApplication::translate("ListElement", "%1").arg(text));
        statusText->setStyleSheet(
            QStringLiteral("font: 12pt \"TitilliumText25L\";\nfont-weight: 750;\ncolor: %1;")
                .arg(highlight ? QStringLiteral("#ff6601") : QStringLiteral("#adc941")));
        preloader->setVisible(busy);
    }
};

inline QString sortStatusText(const ListElement *entry)
{
    // The label itself: the literal setStatus writes to the widgets, not through the entry.
    const QString text =
        const_cast<ListElement *>(entry)->form()->findChild<QLabel *>("statusText")->text();
    if (text == tr("nie pobrano") || text == tr("w kolejce"))
        return text;
    const qsizetype blank = text.lastIndexOf(QLatin1Char(' '));
    return blank < 0 ? text : text.left(blank);
}

inline int statusWeight(const QString &text)
{
    if (text == tr("pobieranie") || text == tr("pauza") || text == tr("allokowanie")
        || text == tr("sprawdzanie danych") || text == tr("w kolejce"))
        return 100;
    if (text == tr("zainstalowano"))
        return 200;
    if (text == tr("instalowanie") || text == tr("pobrano"))
        return 300;
    if (text == tr("nie pobrano"))
        return 400;
    return 100;
}

// linearSearch: find "the first occurrence" by walking the lists, as a list's indexOf
// does; otherwise by binary search in the sorted lists.
inline int sortPosition(QVBoxLayout *layout, const ListElement *self, bool linearSearch)
{
    QStringList a{self->entry()->gameTitle()};
    QList<int> w{statusWeight(sortStatusText(self))};
    for (int j = 0; j < layout->count(); ++j) {
        if (auto *entry = qobject_cast<ListElement *>(layout->itemAt(j)->widget())) {
            a << entry->entry()->gameTitle();
            w << statusWeight(sortStatusText(entry));
        }
    }
    QStringList b = a;
    std::sort(b.begin(), b.end());
    for (int k = 0; k < a.size(); ++k) {
        w[k] += linearSearch ? int(b.indexOf(a[k]))
                             : int(std::lower_bound(b.begin(), b.end(), a[k]) - b.begin());
    }
    const int g = w[0];
    std::sort(w.begin(), w.end());
    return linearSearch ? int(w.indexOf(g))
                        : int(std::lower_bound(w.begin(), w.end(), g) - w.begin());
}

inline void sortList(QVBoxLayout *layout, QWidget *spacer, const QList<ListElement *> &byCreation,
                     bool linearSearch)
{
    layout->removeWidget(spacer);
    for (ListElement *entry : byCreation) {
        int p = sortPosition(layout, entry, linearSearch);
        p = std::min(p, int(layout->count()));
        layout->removeWidget(entry);
        layout->insertWidget(p, entry);
    }
    layout->addWidget(spacer);
}

} // namespace Literal
