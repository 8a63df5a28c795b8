#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <optional>

// Tells the user through the tray that a game has finished downloading or installing while
// the main window is out of sight (hidden in the tray or minimised). While the window is
// shown, its list says it already and no message is given. The window hands the messages to
// its tray icon and shows itself when one is clicked.
class CompletionNotices : public QObject {
    Q_OBJECT

public:
    enum class Event { Downloaded, Installed };
    struct Message {
        QString title;
        QString text;
        friend bool operator==(const Message &, const Message &) = default;
    };

    explicit CompletionNotices(QObject *parent = nullptr);

    // Whether the window can be seen now; without one it counts as shown (nothing is said).
    void setWindowShown(std::function<bool()> shown) { m_windowShown = std::move(shown); }

    // The message for an event of a game, or none while the window is shown.
    static std::optional<Message> decide(Event event, const QString &gameTitle, bool windowShown);

public slots:
    void gameDownloaded(const QString &gameTitle);
    void gameInstalled(const QString &gameTitle);

signals:
    // A message for the tray icon.
    void messageDue(const QString &title, const QString &text);

private:
    void tell(Event event, const QString &gameTitle);

    std::function<bool()> m_windowShown;
};
