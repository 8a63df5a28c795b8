/*
 * Wraps Qt's event delivery in a catch-all, so an exception thrown by a handler ends in a message
 * box.
 */
#include "mapplication.h"

#include <QMessageBox>

MApplication::MApplication(int &argc, char **argv)
    : QApplication(argc, argv)
{
}

bool MApplication::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        QMessageBox::critical(nullptr, tr("Blad!"),
                              tr("Plik gry na serwerze jest uszkodzony. Prosze skontaktowac się z "
                                 "biurem obslugi klienta"),
                              QMessageBox::Ok);
    }
    // Reached only after an exception; the event counts as not handled.
    return false;
}
