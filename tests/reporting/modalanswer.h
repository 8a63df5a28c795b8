/*
 * A 20 ms timer looks for the active modal widget, because a message box blocks the test's own
 * code while its event loop still delivers timers. look() marks each box with a property, so it is
 * recorded only once, and then closes it. The object has to be made before the code that opens a
 * box.
 */
#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QObject>
#include <QStringList>
#include <QTimer>

// Answers every modal message box that appears while it lives: notes its object name, title,
// text and buttons, and clicks the button with the given text (mnemonics ignored).
class ModalAnswer : public QObject
{
public:
    struct Seen {
        QString objectName;
        QString title;
        QString text;
        QStringList buttons;
        bool hasParent = false;
        QMessageBox::Icon icon = QMessageBox::NoIcon;
    };

    explicit ModalAnswer(QString button) : buttonText(std::move(button))
    {
        connect(&timer, &QTimer::timeout, this, &ModalAnswer::look);
        timer.start(20);
    }

    QList<Seen> seen;

private:
    void look()
    {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box || box->property("answered").toBool())
            return;
        box->setProperty("answered", true);
        Seen s{box->objectName(), box->windowTitle(), box->text(), {}, box->parent() != nullptr,
               box->icon()};
        QAbstractButton *wanted = nullptr;
        for (QAbstractButton *button : box->buttons()) {
            const QString plain = QString(button->text()).remove(QLatin1Char('&'));
            s.buttons << plain;
            if (plain == buttonText)
                wanted = button;
        }
        // Noted before the click, which can end the box's event loop and let the waiting test code
        // run on.
        seen << s;
        if (wanted)
            wanted->click();
        else
            box->done(-1);
    }

    QString buttonText;
    QTimer timer;
};
