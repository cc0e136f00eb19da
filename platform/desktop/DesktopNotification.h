#pragma once
// One desktop notification through org.freedesktop.Notifications on the session bus. The
// call is sent without waiting for the reply; without a notification server nothing is shown
// and the failure is logged. Main thread (the session bus connection of the application).
#include <QString>

namespace sayloft::desktopNotification {

// False when there is no session bus to send it on.
bool show(const QString& summary, const QString& body);

} // namespace sayloft::desktopNotification
