#pragma once
// PolicyKit's authority (org.freedesktop.PolicyKit1 on the system bus), asked whether this
// process may do one of PackageKit's actions without a password: the same question PackageKit
// asks for a transaction, but with no dialog. Asynchronous; the answer arrives on the main loop.
// Main thread only.
#include <QDBusConnection>
#include <QObject>
#include <QString>

#include <functional>

namespace sayloft::PolkitAuthority {

// What PackageKit checks for installing trusted updates, and for triggering the offline update.
inline const QString systemUpdate = QStringLiteral("org.freedesktop.packagekit.system-update");
inline const QString triggerOfflineUpdate = QStringLiteral("org.freedesktop.packagekit.trigger-offline-update");

// `done(authorized)` runs once, unless `context` goes first: false when the policy would ask
// for a password, says no, or cannot be asked. The subject is this connection's bus name, as
// PackageKit sees its callers.
void check(QDBusConnection bus, const QString& action, QObject* context, std::function<void(bool authorized)> done);

} // namespace sayloft::PolkitAuthority
