#pragma once

// The widget that shows a game entry in its list, found among the application's widgets as a
// user would find it on screen.

#include "library/gameentry.h"
#include "library/listelement.h"

#include <QApplication>
#include <QWidget>

inline ListElement *viewOf(const GameEntry *entry)
{
    const QList<QWidget *> widgets = QApplication::allWidgets();
    for (QWidget *widget : widgets) {
        auto *view = qobject_cast<ListElement *>(widget);
        if (view && view->entry() == entry)
            return view;
    }
    return nullptr;
}
