/*
 * Asks PolicyKit over D-Bus whether this connection may do an action and reduces the reply to one
 * bool. check() builds the call from a subject and an empty details map, sends it without waiting,
 * and reads the answer in a handler tied to the caller's context. An error reply or one without
 * arguments counts as no.
 */
#include "platform/packagekit/PolkitAuthority.h"

#include "platform/base/Log.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusVariant>
#include <QMap>

namespace sayloft::PolkitAuthority {

namespace {

const QString service = QStringLiteral("org.freedesktop.PolicyKit1");
const QString path = QStringLiteral("/org/freedesktop/PolicyKit1/Authority");
const QString interface = QStringLiteral("org.freedesktop.PolicyKit1.Authority");
// CheckAuthorization's flags: 0 = never start an authentication dialog.
constexpr uint noInteraction = 0;

// The subject (sa{sv}): a system-bus name, resolved by polkitd to our process and user.
QDBusArgument busNameSubject(const QString& uniqueName)
{
    // The order of these calls produces the D-Bus signature: a kind string, then a map with the
    // single entry "name", whose value is a unique bus name such as ":1.42".
    QDBusArgument subject;
    subject.beginStructure();
    subject << QStringLiteral("system-bus-name");
    subject.beginMap(QMetaType::fromType<QString>(), QMetaType::fromType<QDBusVariant>());
    subject.beginMapEntry();
    subject << QStringLiteral("name") << QDBusVariant(uniqueName);
    subject.endMapEntry();
    subject.endMap();
    subject.endStructure();
    return subject;
}

QDBusArgument noDetails()
{
    QDBusArgument details;
    // Even an empty map must state its key and value types, because the signature a{ss} is sent
    // with the message.
    details.beginMap(QMetaType::fromType<QString>(), QMetaType::fromType<QString>());
    details.endMap();
    return details;
}

} // namespace

void check(QDBusConnection bus, const QString& action, QObject* context, std::function<void(bool)> done)
{
    QDBusMessage call = QDBusMessage::createMethodCall(service, path, interface, QStringLiteral("CheckAuthorization"));
    call << QVariant::fromValue(busNameSubject(bus.baseService())) << action << QVariant::fromValue(noDetails())
         << noInteraction << QString();
    // Being a child of `context`, the watcher is deleted with it, and `done` is then not called.
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call), context);
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, context, [action, done = std::move(done)](QDBusPendingCallWatcher* w) {
        w->deleteLater();
        const QDBusMessage reply = w->reply();
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
            applog::error("PolicyKit could not be asked about " + action.toStdString() + ": "
                + (reply.errorName() + QStringLiteral(" ") + reply.errorMessage()).toStdString());
            done(false);
            return;
        }
        // (bba{ss}): authorized, a password would be asked for, details.
        bool authorized = false;
        bool challenge = false;
        QMap<QString, QString> details;
        // The const matters: QDBusArgument's const beginStructure() reads, while the non-const one
        // starts writing.
        const QDBusArgument result = reply.arguments().constFirst().value<QDBusArgument>();
        result.beginStructure();
        result >> authorized >> challenge >> details;
        result.endStructure();
        // The challenge flag only changes the log text: authorized false with challenge true logs
        // "needs a password", and the caller still gets false.
        applog::info("PolicyKit: " + action.toStdString() + (authorized ? " allowed" : challenge ? " needs a password" : " refused"));
        done(authorized);
    });
}

} // namespace sayloft::PolkitAuthority
