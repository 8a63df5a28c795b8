#pragma once

#include <QList>
#include <QObject>
#include <QPointer>

class ListElement;

// Entries build their forms when they are painted; once more than `limit` have one, the forms
// of those out of view are dropped, after the paint that asked for the last one (what is in
// view then keeps its form). Forms asked for with ListElement::form() stay.
class FormBudget : public QObject {
    Q_OBJECT

public:
    explicit FormBudget(int limit, QObject *parent = nullptr);

    // The entry built its form for being painted (ListElement::formBuilt).
    void formPainted(ListElement *entry);
    int paintedFormCount() const { return int(m_painted.size()); }

private:
    void dropFormsOutOfView();

    int m_limit;
    QList<QPointer<ListElement>> m_painted;
    bool m_dropQueued = false;
};
