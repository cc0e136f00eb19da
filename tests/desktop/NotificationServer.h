/*
 * start() exports the object and claims the name; after that each incoming call reaches
 * handleMessage(), which picks a branch by member name, records what tests look at and sends one
 * reply. Tests read the notices and closed lists directly while the event loop runs. click() goes
 * the other way, sending a signal without consulting those lists.
 */
#pragma once
// A small org.freedesktop.Notifications server for the desktop tests: it answers
// GetCapabilities, GetServerInformation, Notify and CloseNotification on its own connection to
// the session bus (or the bus at a given address), records every Notify, and can send
// ActionInvoked as a user's click would. Main thread.
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QStringList>
#include <QVariantMap>

#include <vector>

namespace sayloft::desktoptest {

class NotificationServer final : public QDBusVirtualObject {
public:
    struct Notice {
        uint id = 0;
        QString appName, icon, summary, body;
        QStringList actions;
        QVariantMap hints;
    };

    // The connection name is fixed, so keep one instance alive per process: a second would be
    // handed the same connection.
    explicit NotificationServer(QStringList capabilities = { "actions", "body" })
        : bus_(QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("test-notification-server"))),
          capabilities_(std::move(capabilities))
    {
    }
    explicit NotificationServer(const QString& busAddress, QStringList capabilities = { "actions", "body" })
        : bus_(QDBusConnection::connectToBus(busAddress, QStringLiteral("test-notification-server"))),
          capabilities_(std::move(capabilities))
    {
    }
    ~NotificationServer() override
    {
        bus_.unregisterObject(path());
        bus_.unregisterService(service());
        // This only frees the name for a later instance; the connection itself lasts until bus_,
        // the last reference held here, is destroyed.
        QDBusConnection::disconnectFromBus(QStringLiteral("test-notification-server"));
    }

    static QString service() { return QStringLiteral("org.freedesktop.Notifications"); }
    static QString path() { return QStringLiteral("/org/freedesktop/Notifications"); }

    // False when the bus is missing or another server already has the name.
    bool start()
    {
        // The object goes up before the name, so a client that sees the name appear already finds
        // something answering at the path.
        return bus_.isConnected() && bus_.registerVirtualObject(path(), this)
            && bus_.registerService(service());
    }

    void click(uint id, const QString& action)
    {
        QDBusMessage signal = QDBusMessage::createSignal(path(), service(), QStringLiteral("ActionInvoked"));
        signal << id << action;
        bus_.send(signal);
    }

    std::vector<Notice> notices;
    std::vector<uint> closed;

    QString introspect(const QString&) const override { return {}; }

    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override
    {
        const QString member = message.member();
        const QVariantList args = message.arguments();
        QDBusMessage reply;
        if (member == QStringLiteral("GetCapabilities")) {
            // Wrapped in one QVariant the list travels as a single array argument, while the
            // QVariantList below becomes four separate strings.
            reply = message.createReply(QVariant(capabilities_));
        } else if (member == QStringLiteral("GetServerInformation")) {
            reply = message.createReply(QVariantList { "test", "sayloft", "1", "1.2" });
        } else if (member == QStringLiteral("Notify") && args.size() == 8) {
            Notice notice;
            // Counting starts at 1, since 0 means "no notification" in the protocol. The
            // replaces-id in args[1] is ignored, so a second Notify replacing 1 still gets 2 and
            // its own entry.
            notice.id = ++lastId_;
            notice.appName = args[0].toString();
            notice.icon = args[2].toString();
            notice.summary = args[3].toString();
            notice.body = args[4].toString();
            notice.actions = args[5].toStringList();
            // A map arrives still marshalled as a QDBusArgument, so it needs the cast.
            notice.hints = qdbus_cast<QVariantMap>(args[6]);
            notices.push_back(notice);
            reply = message.createReply(QVariant::fromValue(notice.id));
        } else if (member == QStringLiteral("CloseNotification") && args.size() == 1) {
            closed.push_back(args[0].toUInt());
            reply = message.createReply();
        } else {
            // Known members with the wrong argument count land here too.
            reply = message.createErrorReply(QDBusError::UnknownMethod, member);
        }
        connection.send(reply);
        return true;
    }

private:
    QDBusConnection bus_;
    QStringList capabilities_;
    uint lastId_ = 0;
};

} // namespace sayloft::desktoptest
