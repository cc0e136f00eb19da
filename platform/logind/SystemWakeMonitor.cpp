/*
 * Listens on the system bus for logind's PrepareForSleep signal, which carries true before sleep
 * and false after it, and emits didWake for false only. The bus is tried once, in the constructor,
 * so a bus that is missing then is not looked for again.
 */
#include "platform/logind/SystemWakeMonitor.h"

#include <QDBusConnection>

namespace sayloft {

SystemWakeMonitor& SystemWakeMonitor::shared()
{
    static SystemWakeMonitor* monitor = new SystemWakeMonitor(); // lives for the process
    return *monitor;
}

SystemWakeMonitor::SystemWakeMonitor()
{
    QDBusConnection bus = QDBusConnection::systemBus();
    if (bus.isConnected()) {
        bus.connect(QStringLiteral("org.freedesktop.login1"), QStringLiteral("/org/freedesktop/login1"),
                    QStringLiteral("org.freedesktop.login1.Manager"), QStringLiteral("PrepareForSleep"), this,
                    SLOT(prepareForSleep(bool)));
    }
}

void SystemWakeMonitor::prepareForSleep(bool goingToSleep)
{
    if (!goingToSleep)
        emit didWake();
}

} // namespace sayloft
