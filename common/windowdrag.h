#pragma once

#include <QMouseEvent>
#include <QPoint>
#include <QWidget>

// Moves a frameless window with the left mouse button: a press remembers where the window was
// grabbed, a move with the button held follows the pointer. Each returns false for an event it
// leaves alone (another button), which the window then hands to its base class.
class WindowDrag {
public:
    bool press(const QWidget *window, QMouseEvent *event)
    {
        if (event->button() != Qt::LeftButton)
            return false;
        m_grab = event->globalPosition().toPoint() - window->frameGeometry().topLeft();
        event->accept();
        return true;
    }

    bool follow(QWidget *window, QMouseEvent *event)
    {
        if (!(event->buttons() & Qt::LeftButton))
            return false;
        window->move(event->globalPosition().toPoint() - m_grab);
        event->accept();
        return true;
    }

private:
    QPoint m_grab;
};
