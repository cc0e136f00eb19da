/*
 * Builds one Notify call and hands it to the session bus without waiting for an answer. The result
 * tells only whether the call could be sent: true does not mean that the notification was shown,
 * since an error from the server is not seen here.
 */
#include "platform/desktop/DesktopNotification.h"

#include "platform/base/Log.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QStringList>
#include <QVariantMap>

namespace sayloft::desktopNotification {

bool show(const QString& summary, const QString& body)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        applog::error("notification not shown: no session bus");
        return false;
    }
    // The C++ types of the arguments make up the D-Bus signature, so 0u has to stay unsigned; as
    // replaces_id, 0 replaces nothing.
    QDBusMessage call = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.Notifications"),
        QStringLiteral("/org/freedesktop/Notifications"), QStringLiteral("org.freedesktop.Notifications"),
        QStringLiteral("Notify"));
    // app_name, replaces_id, app_icon, summary, body, actions, hints, expire_timeout (-1: the server's default)
    call << QStringLiteral("Sayloft") << 0u << QString() << summary << body << QStringList() << QVariantMap() << -1;
    if (!bus.send(call)) {
        applog::error("notification not shown: " + bus.lastError().message().toStdString());
        return false;
    }
    return true;
}

} // namespace sayloft::desktopNotification
