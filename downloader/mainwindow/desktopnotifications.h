#pragma once

#include <QList>
#include <QObject>
#include <QString>

// Messages shown by the desktop's notification service (org.freedesktop.Notifications on the
// session bus), for a desktop without a system tray to show them. A click on a message (its
// default action) is reported as activated(). Without a session bus or a service, messages
// are dropped: they only repeat what the window's list says.
class DesktopNotifications : public QObject {
    Q_OBJECT

public:
    static inline const QString service = QStringLiteral("org.freedesktop.Notifications");
    static inline const QString path = QStringLiteral("/org/freedesktop/Notifications");

    // appName: the name the desktop shows as the sender.
    explicit DesktopNotifications(const QString &appName, QObject *parent = nullptr);

    // Sends the message; does not wait for the service.
    void show(const QString &title, const QString &text);

signals:
    // The user clicked one of our messages.
    void activated();

private slots:
    void actionInvoked(uint id, const QString &action);
    void notificationClosed(uint id, uint reason);

private:
    QString appName;
    QList<uint> shown;   // ids the service gave our messages that are still up
};
