/*
 * Finds and operates another program's widgets through blocking AT-SPI calls over D-Bus. start()
 * has to succeed first, because the lookups and actions go through the connection it opens. A
 * lookup resolves the pid to the program's bus connection and walks its tree afresh, so nothing is
 * cached between calls. press() and setText() take an Element from such a walk and address its
 * service and path directly, without looking it up again.
 */
#include "screenreader.h"

#include <QDBusArgument>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QDeadlineTimer>
#include <QTest>

namespace {

const QString accessibleInterface = QStringLiteral("org.a11y.atspi.Accessible");
const QString rootPath = QStringLiteral("/org/a11y/atspi/accessible/root");
// Limits one call, not a whole walk: a walk makes several calls for each shown element, so it can
// take longer than this in total.
constexpr int callTimeoutMs = 10000;
// Bits of the first word of an AT-SPI state set.
constexpr quint32 stateShowing = 1u << 25;
// Both bits have to be set for an element to count as shown: a first word of 0x42000000 passes,
// 0x40000000 alone does not.
constexpr quint32 stateVisible = 1u << 30;

// An error reply or one without arguments gives an invalid QVariant. Conversions such as
// toString() and toBool() turn that into an empty string or false, so callers handle a failed call
// like an empty answer.
QVariant firstArgument(const QDBusMessage &reply)
{
    return reply.type() == QDBusMessage::ReplyMessage ? reply.arguments().value(0) : QVariant();
}

} // namespace

ScreenReader::~ScreenReader()
{
    // Qt keeps named connections in its own registry, so this one has to be closed by name. The
    // name is empty when start() never got as far as connecting.
    if (!m_busName.isEmpty())
        QDBusConnection::disconnectFromBus(m_busName);
}

QString ScreenReader::start()
{
    QDBusConnection session = QDBusConnection::sessionBus();
    if (!session.isConnected())
        return QStringLiteral("no D-Bus session");
    // Asking for the address starts the accessibility bus (and its registry).
    const QDBusMessage reply = session.call(
        QDBusMessage::createMethodCall(QStringLiteral("org.a11y.Bus"), QStringLiteral("/org/a11y/bus"),
                                       QStringLiteral("org.a11y.Bus"), QStringLiteral("GetAddress")),
        QDBus::Block, callTimeoutMs);
    const QString address = firstArgument(reply).toString();
    if (address.isEmpty())
        return QStringLiteral("no accessibility bus: ") + reply.errorMessage();
    QDBusMessage enable = QDBusMessage::createMethodCall(
        QStringLiteral("org.a11y.Bus"), QStringLiteral("/org/a11y/bus"),
        QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Set"));
    // Set expects the value as a D-Bus variant. Without the QDBusVariant wrapper a plain boolean
    // would be sent and the signature would not match.
    enable << QStringLiteral("org.a11y.Status") << QStringLiteral("IsEnabled")
           << QVariant::fromValue(QDBusVariant(true));
    const QDBusMessage enabled = session.call(enable, QDBus::Block, callTimeoutMs);
    if (enabled.type() != QDBusMessage::ReplyMessage)
        return QStringLiteral("accessibility not switched on: ") + enabled.errorMessage();
    // The object's address in the name keeps two readers that live at the same time from sharing a
    // connection. The name is stored before connecting, so the destructor also cleans up after a
    // failed attempt.
    m_busName = QStringLiteral("screenreader-%1").arg(quintptr(this));
    m_bus = QDBusConnection::connectToBus(address, m_busName);
    if (!m_bus.isConnected())
        return QStringLiteral("cannot connect to the accessibility bus at ") + address;
    return QString();
}

QString ScreenReader::serviceOf(qint64 pid)
{
    // The program's own connection to the accessibility bus.
    QDBusConnectionInterface *bus = m_bus.interface();
    // There is no interface while the bus is not connected, for instance before start().
    if (!bus)
        return QString();
    const QStringList names = bus->registeredServiceNames().value();
    for (const QString &name : names) {
        // Unique names start with a colon; well-known names are only aliases of them. One process
        // may hold several connections, so a matching pid alone does not settle it.
        if (name.startsWith(QLatin1Char(':')) && bus->servicePid(name).value() == quint32(pid)) {
            // Only the connection that serves the tree answers for its root.
            const QDBusMessage reply = m_bus.call(
                QDBusMessage::createMethodCall(name, rootPath, accessibleInterface,
                                               QStringLiteral("GetRoleName")),
                QDBus::Block, callTimeoutMs);
            if (reply.type() == QDBusMessage::ReplyMessage)
                return name;
        }
    }
    return QString();
}

void ScreenReader::collect(const QString &service, const QString &path, QList<Element> *out, int depth)
{
    // Bounds the recursion should the tree be very deep or loop back on itself. The root is depth
    // 0, and elements below depth 64 are dropped.
    if (depth > 64)
        return;
    auto call = [&](const QString &method) {
        return m_bus.call(QDBusMessage::createMethodCall(service, path, accessibleInterface, method),
                          QDBus::Block, callTimeoutMs);
    };
    // The root stands for the application, not a widget, so it is neither tested for visibility
    // nor listed; only its children are followed.
    if (path != rootPath) {
        const QList<quint32> states = qdbus_cast<QList<quint32>>(firstArgument(call(QStringLiteral("GetState"))));
        // Returning before GetChildren is what cuts off the whole subtree. A failed GetState gives
        // an empty list and counts as hidden too.
        if (states.isEmpty() || !(states.first() & stateShowing) || !(states.first() & stateVisible))
            return;
        QDBusMessage get = QDBusMessage::createMethodCall(service, path,
                                                          QStringLiteral("org.freedesktop.DBus.Properties"),
                                                          QStringLiteral("Get"));
        get << accessibleInterface << QStringLiteral("Name");
        const QString name =
            firstArgument(m_bus.call(get, QDBus::Block, callTimeoutMs)).value<QDBusVariant>().variant().toString();
        out->append({service, path, firstArgument(call(QStringLiteral("GetRoleName"))).toString(), name});
    }
    const QDBusArgument children = firstArgument(call(QStringLiteral("GetChildren"))).value<QDBusArgument>();
    QList<QString> paths;
    children.beginArray();
    while (!children.atEnd()) {
        QString childService;
        QDBusObjectPath childPath;
        children.beginStructure();
        children >> childService >> childPath;
        children.endStructure();
        // The child's service is read only to get past it: children are always asked on the
        // service the walk began with.
        paths << childPath.path();
    }
    children.endArray();
    for (const QString &child : std::as_const(paths))
        collect(service, child, out, depth + 1);
}

QList<ScreenReader::Element> ScreenReader::shown(qint64 pid)
{
    QList<Element> found;
    const QString service = serviceOf(pid);
    if (!service.isEmpty())
        collect(service, rootPath, &found, 0);
    return found;
}

std::optional<ScreenReader::Element> ScreenReader::find(qint64 pid, const QString &role,
                                                        const QRegularExpression &name)
{
    // hasMatch() also accepts a match inside a longer text, so a whole match depends on the
    // pattern being anchored, as exactly() makes it.
    for (const Element &element : shown(pid)) {
        if (element.role == role && name.match(element.name).hasMatch())
            return element;
    }
    return std::nullopt;
}

std::optional<ScreenReader::Element> ScreenReader::waitFor(qint64 pid, const QString &role,
                                                           const QRegularExpression &name, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    // Looks at least once, even with a timeout of 0. The deadline is tested only between walks, so
    // a slow walk can overrun it.
    do {
        if (auto element = find(pid, role, name))
            return element;
        QTest::qWait(200);
    } while (!deadline.hasExpired());
    return std::nullopt;
}

bool ScreenReader::press(const Element &button)
{
    const QString actionInterface = QStringLiteral("org.a11y.atspi.Action");
    const QDBusMessage actions = m_bus.call(
        QDBusMessage::createMethodCall(button.service, button.path, actionInterface,
                                       QStringLiteral("GetActions")),
        QDBus::Block, callTimeoutMs);
    const QDBusArgument list = firstArgument(actions).value<QDBusArgument>();
    // DoAction takes a position, not a name. With the actions "SetFocus" and "Press" in that
    // order, this becomes 1; it stays -1 when there is no "Press".
    int press = -1;
    int index = 0;
    list.beginArray();
    while (!list.atEnd()) {
        QString actionName, description, keys;
        list.beginStructure();
        list >> actionName >> description >> keys;
        list.endStructure();
        if (press < 0 && actionName == QLatin1String("Press"))
            press = index;
        ++index;
    }
    list.endArray();
    if (press < 0)
        return false;
    QDBusMessage doAction = QDBusMessage::createMethodCall(button.service, button.path, actionInterface,
                                                           QStringLiteral("DoAction"));
    doAction << press;
    return firstArgument(m_bus.call(doAction, QDBus::Block, callTimeoutMs)).toBool();
}

bool ScreenReader::setText(const Element &field, const QString &text)
{
    QDBusMessage set = QDBusMessage::createMethodCall(field.service, field.path,
                                                      QStringLiteral("org.a11y.atspi.EditableText"),
                                                      QStringLiteral("SetTextContents"));
    set << text;
    return firstArgument(m_bus.call(set, QDBus::Block, callTimeoutMs)).toBool();
}

QString ScreenReader::describe(qint64 pid)
{
    QString text;
    for (const Element &element : shown(pid))
        text += element.role + QStringLiteral(": ") + element.name + QLatin1Char('\n');
    return text;
}

QRegularExpression ScreenReader::exactly(const QString &text)
{
    // Escaping comes first so that characters such as parentheses are taken literally; the anchors
    // then keep "Save" from matching "Save as".
    return QRegularExpression(QRegularExpression::anchoredPattern(QRegularExpression::escape(text)));
}
