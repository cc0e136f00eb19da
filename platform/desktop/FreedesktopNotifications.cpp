/*
 * Talks to the notification server in asynchronous D-Bus calls and hands each answer to the
 * caller's callback as either a value or an error, the other being empty. The watchers are
 * children of this object, which is also the context of their connections, so a callback still
 * waiting when the object is destroyed does not run. The id that post() yields is the one close()
 * takes and actionInvoked reports.
 */
#include "platform/desktop/FreedesktopNotifications.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QVariantMap>

namespace sayloft {

namespace {

const QString service = QStringLiteral("org.freedesktop.Notifications");
const QString path = QStringLiteral("/org/freedesktop/Notifications");
const QString interface = QStringLiteral("org.freedesktop.Notifications");

QDBusMessage method(const QString& name)
{
    return QDBusMessage::createMethodCall(service, path, interface, name);
}

NotificationError errorOf(const QDBusError& error)
{
    // An error without a message is described by its D-Bus name, so that the user's text is not
    // left blank.
    return { error.message().isEmpty() ? error.name() : error.message() };
}

} // namespace

FreedesktopNotifications::FreedesktopNotifications(QDBusConnection bus, QObject* parent)
    : DesktopNotifications(parent), bus_(std::move(bus))
{
    // The slot is looked up by this text at run time: it has to match onActionInvoked's
    // parameters, and those the signal's uint32 and string.
    bus_.connect(service, path, interface, QStringLiteral("ActionInvoked"), this, SLOT(onActionInvoked(uint, QString)));
}

void FreedesktopNotifications::onActionInvoked(uint id, const QString& action)
{
    // Passed on unfiltered, so a listener has to compare the id with those it got from post().
    emit actionInvoked(id, action);
}

void FreedesktopNotifications::capabilities(
    std::function<void(std::optional<QStringList>, std::optional<NotificationError>)> done)
{
    if (!bus_.isConnected()) {
        // Queued so that done runs after capabilities() has returned, as it does when the bus
        // answers.
        QMetaObject::invokeMethod(this, [done = std::move(done)] {
            done(std::nullopt, NotificationError { QStringLiteral("The session bus is not running.") });
        }, Qt::QueuedConnection);
        return;
    }
    auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(method(QStringLiteral("GetCapabilities"))), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [done = std::move(done)](QDBusPendingCallWatcher* w) {
        // The watcher is still emitting its signal here, so it is deleted later, from the event
        // loop.
        w->deleteLater();
        // The typed reply also reports an answer of another signature as an error, so value() is
        // read only when the types match.
        const QDBusPendingReply<QStringList> reply = *w;
        if (reply.isError())
            done(std::nullopt, errorOf(reply.error()));
        else
            done(reply.value(), std::nullopt);
    });
}

void FreedesktopNotifications::post(const DesktopNotification& notification,
    std::function<void(std::optional<uint32_t>, std::optional<NotificationError>)> done)
{
    QVariantMap hints;
    hints.insert(QStringLiteral("desktop-entry"), QStringLiteral("sayloft"));
    if (!notification.category.isEmpty())
        hints.insert(QStringLiteral("x-sayloft-category"), notification.category);
    QDBusMessage notify = method(QStringLiteral("Notify"));
    // The 0u makes each post a new notification, and -1 leaves its duration to the server. Actions
    // are a flat list of key and label pairs, and the key is what ActionInvoked brings back.
    notify << QStringLiteral("Sayloft") << 0u << QStringLiteral("sayloft") << notification.title << notification.body
           << notification.actions << hints << -1;
    auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(notify), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [done = std::move(done)](QDBusPendingCallWatcher* w) {
        w->deleteLater();
        const QDBusPendingReply<uint> reply = *w;
        if (reply.isError())
            done(std::nullopt, errorOf(reply.error()));
        else
            done(reply.value(), std::nullopt);
    });
}

void FreedesktopNotifications::close(uint32_t id)
{
    QDBusMessage message = method(QStringLiteral("CloseNotification"));
    message << id;
    // The reply is dropped, so a failure, such as an id that has already gone, is not reported.
    bus_.asyncCall(message);
}

} // namespace sayloft
