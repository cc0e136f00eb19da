/*
 * Answers whether the microphone, key listening, key posting and the accessibility bus can be
 * used. The key checks need Qt to run on its xcb platform, accessibility is asked over D-Bus in
 * blocking calls, and the microphone's answer comes from a function set from outside and guarded
 * by a mutex.
 */
#include "platform/Permissions.h"

#include "platform/x11/X11KeyPoster.h"
#include "platform/x11/X11KeySource.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QGuiApplication>

#include <mutex>

namespace sayloft::permissions {
namespace {

std::mutex checkMutex;
std::function<bool()> microphoneCheck;

bool onX11()
{
    // Without an application object there is no platform to ask about, which counts as no.
    return QGuiApplication::instance() != nullptr && QGuiApplication::platformName() == QLatin1String("xcb");
}

// A D-Bus call bounded so that a hung bus costs a quarter second, not the default 25 s.
constexpr int busTimeoutMs = 250;

} // namespace

bool microphone()
{
    std::function<bool()> check;
    {
        std::lock_guard lock(checkMutex);
        // Copied under the lock and called outside it, so that a slow check does not hold up
        // setMicrophoneCheck() and may even call it.
        check = microphoneCheck;
    }
    // Until a check is set, the microphone counts as permitted.
    return check ? check() : true;
}

void setMicrophoneCheck(std::function<bool()> check)
{
    std::lock_guard lock(checkMutex);
    microphoneCheck = std::move(check);
}

bool listen()
{
    // An extension never disappears from a running server: a yes is kept.
    static bool available = false;
    // A no is not kept: the next call asks again.
    if (!available)
        available = onX11() && X11KeySource::isAvailable();
    return available;
}

bool post()
{
    return onX11() && X11KeyPoster::shared().isAvailable();
}

bool accessibility()
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return false;
    QDBusMessage address = QDBusMessage::createMethodCall(
        QStringLiteral("org.a11y.Bus"), QStringLiteral("/org/a11y/bus"), QStringLiteral("org.a11y.Bus"),
        QStringLiteral("GetAddress"));
    // A timeout here returns false without the second call. The worst case is a slow answer here
    // and a timeout below, about 250 + 250 = 500 ms on the calling thread.
    const QDBusMessage addressReply = bus.call(address, QDBus::Block, busTimeoutMs);
    if (addressReply.type() != QDBusMessage::ReplyMessage || addressReply.arguments().isEmpty()
        || addressReply.arguments().first().toString().isEmpty())
        return false;
    QDBusMessage enabled = QDBusMessage::createMethodCall(QStringLiteral("org.a11y.Bus"),
        QStringLiteral("/org/a11y/bus"), QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    enabled << QStringLiteral("org.a11y.Status") << QStringLiteral("IsEnabled");
    const QDBusMessage enabledReply = bus.call(enabled, QDBus::Block, busTimeoutMs);
    if (enabledReply.type() != QDBusMessage::ReplyMessage || enabledReply.arguments().isEmpty())
        return false;
    // Properties.Get wraps the value in a variant, so the boolean is one level down. An argument
    // that is no variant gives false.
    return enabledReply.arguments().first().value<QDBusVariant>().variant().toBool();
}

bool cursorContextReadable()
{
    // When post() says yes, the blocking bus calls are skipped.
    return post() || accessibility();
}

} // namespace sayloft::permissions
