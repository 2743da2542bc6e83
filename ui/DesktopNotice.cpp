#include "ui/DesktopNotice.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QStringList>
#include <QVariantMap>

#include <cstdio>

void showDesktopNotice(const QString& text)
{
    std::fprintf(stderr, "quillet2005: %s\n", qPrintable(text));
    std::fflush(stderr);
    // Without a session bus of its own, the bus library would try to start one.
    if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
        return;
    const QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return;
    const QString notifications = QStringLiteral("org.freedesktop.Notifications");
    QDBusMessage call = QDBusMessage::createMethodCall(notifications, QStringLiteral("/org/freedesktop/Notifications"),
                                                       notifications, QStringLiteral("Notify"));
    // Application, no notification to replace, icon, summary, body, no actions, no hints, the server's timeout.
    call << QStringLiteral("Quillet 2005") << 0U << QStringLiteral("quillet2005") << QStringLiteral("Quillet 2005")
         << text << QStringList() << QVariantMap() << -1;
    // The line on standard error is there whether or not a notification service answers.
    bus.send(call);
}
