/*
 * Records forms as they are painted and, past the limit, queues one sweep that frees those out of
 * view.
 */
#include "formbudget.h"

#include "listelement.h"

FormBudget::FormBudget(int limit, QObject *parent) : QObject(parent), m_limit(limit)
{
}

void FormBudget::formPainted(ListElement *entry)
{
    m_painted.append(entry);
    if (m_painted.size() <= m_limit || m_dropQueued)
        return;
    // One queued sweep serves all paints reported before it runs.
    m_dropQueued = true;
    QMetaObject::invokeMethod(this, &FormBudget::dropFormsOutOfView, Qt::QueuedConnection);
}

void FormBudget::dropFormsOutOfView()
{
    m_dropQueued = false;
    QList<QPointer<ListElement>> kept;
    for (const QPointer<ListElement> &entry : std::as_const(m_painted)) {
        // Destroyed entries and forms already gone leave the list.
        if (!entry || !entry->hasForm())
            continue;
        if (entry->isFormKept() || !entry->visibleRegion().isEmpty())
            kept.append(entry);
        else
            entry->dropForm();
    }
    m_painted = kept;
}
