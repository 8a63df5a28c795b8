#pragma once

#include <QApplication>

// The client's application object. An exception that escapes the delivery of an event
// (a slot, a timer, an event handler) must not take the whole client down: the user is
// told that the game data is damaged and the program goes on.
class MApplication : public QApplication
{
    Q_OBJECT

public:
    MApplication(int &argc, char **argv);

    bool notify(QObject *receiver, QEvent *event) override;
};
