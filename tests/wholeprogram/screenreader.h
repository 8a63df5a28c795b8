#pragma once
// What a screen reader sees of a running program: its accessibility tree over AT-SPI, on the
// accessibility bus of the current D-Bus session. Finds the widgets a person sees by their role
// and the text they show, and presses buttons the way a screen reader does, without knowing
// where on the screen they are.

#include <QDBusConnection>
#include <QList>
#include <QRegularExpression>
#include <QString>

#include <optional>

class ScreenReader
{
public:
    struct Element {
        QString service;  // the program's connection on the accessibility bus
        QString path;
        QString role;     // AT-SPI role name: "push button", "label", "dialog"...
        QString name;     // what it shows: a button's or a label's text, a window's title
    };

    ScreenReader() = default;
    ~ScreenReader();
    ScreenReader(const ScreenReader &) = delete;
    ScreenReader &operator=(const ScreenReader &) = delete;

    // Starts the session's accessibility bus and switches accessibility on, as a screen reader
    // does when it starts; programs started afterwards show their tree. Empty when done, else
    // what went wrong.
    QString start();

    // Every element of that process's windows that is on the screen (hidden widgets and
    // everything inside them are left out), parents before children.
    QList<Element> shown(qint64 pid);
    // The first shown element of that role whose text matches name as a whole.
    std::optional<Element> find(qint64 pid, const QString &role, const QRegularExpression &name);
    // Waits (up to timeoutMs) for such an element.
    std::optional<Element> waitFor(qint64 pid, const QString &role, const QRegularExpression &name,
                                   int timeoutMs);
    // Presses a button through its "Press" action. False when it has none or the program
    // does not answer.
    bool press(const Element &button);
    // Replaces what an editable field holds, as a screen reader's user writes it. False when
    // the field refuses.
    bool setText(const Element &field, const QString &text);
    // Every shown element, one a line (role, then text), for failure messages.
    QString describe(qint64 pid);

    // A pattern matching exactly this text.
    static QRegularExpression exactly(const QString &text);

private:
    QString serviceOf(qint64 pid);
    void collect(const QString &service, const QString &path, QList<Element> *out, int depth);

    QDBusConnection m_bus{QString()};
    QString m_busName;
};
