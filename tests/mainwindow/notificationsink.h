#pragma once
// A stand-in for the desktop's notification service (org.freedesktop.Notifications), for
// tests on a private session bus: it keeps every message it is given and can report a click.

#include <QDBusConnection>
#include <QDBusMessage>
#include <QObject>
#include <QStringList>
#include <QVariantMap>

class NotificationSink : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")

public:
    struct Message {
        QString app;
        QString title;
        QString body;
        QStringList actions;
        uint id = 0;
    };

    // Owns the service on its own connection, so that a client in the same process talks to
    // it through the bus like any other.
    bool start(const QString &connectionName = QStringLiteral("notificationSink"))
    {
        bus = QDBusConnection::connectToBus(QDBusConnection::SessionBus, connectionName);
        return bus.isConnected()
            && bus.registerObject(QStringLiteral("/org/freedesktop/Notifications"), this,
                                  QDBusConnection::ExportAllSlots)
            && bus.registerService(QStringLiteral("org.freedesktop.Notifications"));
    }

    QList<Message> messages;

    // The user clicks message id.
    void click(uint id)
    {
        QDBusMessage signal = QDBusMessage::createSignal(
            QStringLiteral("/org/freedesktop/Notifications"),
            QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("ActionInvoked"));
        signal << id << QStringLiteral("default");
        bus.send(signal);
    }

public slots:
    uint Notify(const QString &app, uint, const QString &, const QString &title,
                const QString &body, const QStringList &actions, const QVariantMap &, int)
    {
        messages.append({app, title, body, actions, ++lastId});
        emit received();
        return lastId;
    }
    QStringList GetCapabilities() { return {QStringLiteral("body"), QStringLiteral("actions")}; }
    void CloseNotification(uint) {}

signals:
    void received();

private:
    QDBusConnection bus{QString()};
    uint lastId = 0;
};
