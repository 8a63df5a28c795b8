/*
 * Sends messages to the desktop's notification service over the session bus and turns clicks on
 * them into activated(). The constructor subscribes to the service's two signals; show() sends a
 * message without waiting, and the id in the service's reply goes into shown. The slots work from
 * that list: a click counts only for an id in it, and a closed message's id leaves it.
 */
#include "desktopnotifications.h"

// Built without Qt's D-Bus module (Windows, macOS), messages have nowhere to go.
#if __has_include(<QDBusConnection>)
#define CORVANE_DESKTOP_BUS 1
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QVariantMap>
#endif

namespace {
[[maybe_unused]] const QString interfaceName = QStringLiteral("org.freedesktop.Notifications");
}

DesktopNotifications::DesktopNotifications(const QString &appName, QObject *parent)
    : QObject(parent), appName(appName)
{
#ifdef CORVANE_DESKTOP_BUS
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return;
    // The service's signals concern other programs' messages too, so the slots must tell ours by
    // id. The slot signatures have to match the D-Bus argument types, here uint32 and string.
    bus.connect(service, path, interfaceName, QStringLiteral("ActionInvoked"), this,
                SLOT(actionInvoked(uint,QString)));
    bus.connect(service, path, interfaceName, QStringLiteral("NotificationClosed"), this,
                SLOT(notificationClosed(uint,uint)));
#endif
}

void DesktopNotifications::show(const QString &title, const QString &text)
{
#ifndef CORVANE_DESKTOP_BUS
    Q_UNUSED(title);
    Q_UNUSED(text);
#else
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return;
    QDBusMessage call = QDBusMessage::createMethodCall(service, path, interfaceName,
                                                       QStringLiteral("Notify"));
    // The body is plain text: servers that read markup would otherwise interpret a title.
    QString body = text;
    // The ampersand goes first: "<" becomes "&lt;", and replacing "&" afterwards would turn that
    // into "&amp;lt;".
    body.replace(QLatin1Char('&'), QStringLiteral("&amp;"))
        .replace(QLatin1Char('<'), QStringLiteral("&lt;"))
        .replace(QLatin1Char('>'), QStringLiteral("&gt;"));
    // "default" is the action of a click on the message itself.
    call << appName << uint(0) << QString() << title << body
         << QStringList{QStringLiteral("default"), title} << QVariantMap() << int(-1);
    // The watcher is a child of this object, so a call still pending at destruction goes with it.
    auto *watcher = new QDBusPendingCallWatcher(bus.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher *w) {
        const QDBusPendingReply<uint> reply = *w;
        // An error reply, for example when no service runs, carries no id and is dropped.
        if (reply.isValid())
            shown.append(reply.value());
        w->deleteLater();
    });
#endif
}

void DesktopNotifications::actionInvoked(uint id, const QString &action)
{
    if (action == QLatin1String("default") && shown.contains(id))
        emit activated();
}

void DesktopNotifications::notificationClosed(uint id, uint)
{
    shown.removeAll(id);
}
